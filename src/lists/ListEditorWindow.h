#pragma once

#include "ui/base/ListEditorHost.h"
#include "ui/base/WindowVRX.h"

#include <QPointer>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv
{

class ListBoxStriped;
class wndMain;

// What the list editors share: a list of rows edited in place with a bar
// below it (a New button, Delete, and the count). An editor works on a copy
// of one list, a local list of the document wParent or, without a
// document, one of the program's global lists; File > Save writes it back
// (SaveList), and closing with unsaved changes asks Save, Don't Save or
// Cancel, unless the document set the "doNotSave" property because it is
// deleting the list. The windows it opens (import, export...) see it as a
// ListEditorHost; while an import runs, it refuses to close.
class ListEditorWindow : public WindowVRX, public ListEditorHost
{
    Q_OBJECT
public:
    QPointer<wndMain> wParent;
    // The list is a global one (the editor was opened without a document).
    bool IsGlobal() const { return global_; }
    // The editor's close is asking whether to save: a close asked for
    // meanwhile does nothing (the quit refuses to go on).
    bool IsAskingToSave() const { return askingToSave_; }

    ListBoxStriped* lstItems() const { return lstItems_; }
    QPushButton* btnNew() const { return btnNew_; }
    QPushButton* btnDelete() const { return btnDelete_; }
    QLabel* lblCount() const { return lblCount_; }

    // Appends a new entry, selects its row and opens it for typing.
    virtual void NewItem() = 0;
    // Deletes the entries of the selected rows after asking.
    void DeleteSelected();
    // Writes the working copy back into the document and clears the
    // modified mark; false (with a message) when the document no longer
    // has the list.
    bool SaveList() override = 0;

    // ListEditorHost
    WindowVRX* EditorWindow() override { return this; }
    void WorkingCopyChanged() override;

    // The questions the editors ask; tests answer them. SaveChanges gives
    // 0 Save, 1 Don't Save, 2 Cancel.
    struct Questions {
        std::function<int(ListEditorWindow* editor)> SaveChanges;
        std::function<bool(ListEditorWindow* editor, const QString& message)> ConfirmDelete;
    };
    static Questions& questions();
    // Back to the questions shown to the user.
    static void ResetQuestions();

protected:
    // The window titled after the list, with a list of columnCount columns
    // whose New button reads newCaption; a null document makes the editor
    // one of a global list.
    ListEditorWindow(wndMain* document, const QString& listName, int columnCount, const QString& newCaption);
    // Binds File > Save and the base window's items; call once the
    // subclass bound its own.
    void bindMenuHandlers();
    bool Event_CancelClose(bool appQuitting) override;
    void Event_EnableMenuItems() override;
    void Event_Modified() override;

    // The subclass's entries: their number, the question before deleting
    // count of them, and removing those of rows (in descending order).
    virtual int itemCount() const = 0;
    virtual QString deleteQuestion(int count) const = 0;
    virtual void removeRows(const std::vector<int>& rows) = 0;
    // Fills the list from the working copy.
    virtual void reloadRows() = 0;
    // Shows the number of entries ("1 contact", "2 contacts").
    void updateCount(const QString& singular, const QString& plural);
    // A row was added at the end for a new entry: select it, open column
    // for typing and mark the editor modified.
    void startEditingNewRow(int column, const QString& singular, const QString& plural);
    // Shows that the list was not saved because it is gone from its document.
    void reportListGone(const QString& name);
    // The window's column of parts (the list, then the button bar), for
    // editors that add their own bars around the list.
    QVBoxLayout* contentLayout() const { return contentLayout_; }
    QWidget* buttonBar() const { return buttonBar_; }

private:
    void updateButtons();

    bool global_ = false;
    bool askingToSave_ = false;
    ListBoxStriped* lstItems_ = nullptr;
    QPushButton* btnNew_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* buttonBar_ = nullptr;
};

// Asks, in a sheet on parent, the question message ("text\n\nexplanation")
// with the buttons "&Delete" (the default) and Cancel; true for Delete.
bool ConfirmDeleteQuestion(QWidget* parent, const QString& message);

} // namespace qv
