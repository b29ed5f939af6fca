#pragma once

#include "transfer/ThreadImporter.h"
#include "ui/base/WindowVRX.h"

#include <QPointer>

class QMimeData;
class QStackedWidget;

namespace qv
{

class ListEditorHost;
class TBImport;
class ccImportAB;
class ccImportCSV;
class ccImportText;
class ccImportWeb;

// The import window of a list editor: four import panels (CSV file,
// delimited text file, address book, subscription web service), one per
// page, switched by the toggle buttons of its toolbar; the title and the
// height follow the panel shown. The window imports nothing itself: it
// links the panels to the editor's working list and carries the two flags
// of a running import (isImporting, bCancel). While an import runs it
// refuses to switch panels and to close (a close asks the import to stop).
//
// Open() is the list editors' Import: every call makes a new window. The
// window belongs to the editor (wParent): the editor closes it when it
// closes, and refuses to close while an import into it runs.
class wndImport : public WindowVRX, public ImportWindowLink
{
    Q_OBJECT
public:
    explicit wndImport(QWidget* parent = nullptr);
    ~wndImport() override;

    // The opening sequence of the list editors' Import: create, hide,
    // ToolbarInitialize, wParent, short name and password (contact lists),
    // Initialize, show.
    static wndImport* Open(ListEditorHost& editor);

    // The list editor that opened the window; null once it is gone.
    QPointer<WindowVRX> wParent;
    QString ShortListName;
    QString listPassword;

    void SetEditor(ListEditorHost& editor);
    bool EditorAlive() const { return !wParent.isNull(); }
    // The working list imported into (one of them is set).
    ContactListRef EditorContacts() const { return wParent ? contacts_ : nullptr; }
    VariableListRef EditorVariables() const { return wParent ? variables_ : nullptr; }
    // What an import needs of the editor; holding it keeps the editor open.
    ImportEditorLink EditorLink();

    QStackedWidget* panMain() const { return panMain_; }
    ccImportCSV* myImportCSV() const { return csv_; }
    ccImportText* myImportText() const { return text_; }
    ccImportAB* myImportAB() const { return ab_; }
    ccImportWeb* myImportWeb() const { return web_; }
    TBImport* TBImport1() const { return toolbar_; }

    void Initialize();
    // Shows panel index (0 CSV, 1 text, 2 address book, 3 web).
    void ChangeTitle(int index, bool animate);
    void ToolbarInitialize() { }
    void FinishedImport(bool completed) override;
    // A panel's Cancel: asks a running import to stop, else closes.
    void CancelOrClose();
    void CloseImportWindow() override;

    // The heights of the content area for each panel.
    static int PanelHeight(int index);

protected:
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ToolbarHandleClick(const QString& name);
    void TBImport1_Open();
    void setContentHeight(int height);
    QString droppedFile(const QMimeData* data) const;

    QStackedWidget* panMain_ = nullptr;
    ccImportCSV* csv_ = nullptr;
    ccImportText* text_ = nullptr;
    ccImportAB* ab_ = nullptr;
    ccImportWeb* web_ = nullptr;
    TBImport* toolbar_ = nullptr;
    ListEditorHost* host_ = nullptr;
    ContactListRef contacts_;
    VariableListRef variables_;
};

} // namespace qv
