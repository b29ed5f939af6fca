#pragma once

#include "lists/ListEditorWindow.h"
#include "model/VariableList.h"

#include <QPointer>

class QTimer;

namespace qv
{

class BluebarVRX;
class TBVariables;
class TextFieldUndo;
class UtilityButtonBar;

// The editor of one variable list: a global one (no document) or a local list
// of the document wParent. One row per value, in list order, the row tag
// holding the value's UniqueID; a value is edited in place (Return, Enter or
// a double click), added (New, File > New Variable) and deleted (Delete,
// Backspace, the toolbar; with a question unless Ctrl is held). The search
// field above the list narrows the rows to the values that contain its text
// (letter case ignored): Return searches, and with live search on the list
// follows the text 333 ms after the last change. The status line counts the
// rows shown and tells the selected value's position in the whole list.
//
// Everything works on TempVariableList, a copy of the stored list; SaveList
// (File > Save, or Save when closing) writes a fresh copy back into the
// document's lists (marking the document modified) or the global lists, found
// again by UniqueID; when the list is gone it says so and keeps the copy.
// Closing closes the import and export windows opened on this editor first;
// while a question of the editor shows, closing is refused.
class wndVariableListEditor : public ListEditorWindow
{
    Q_OBJECT
public:
    wndVariableListEditor(wndMain* document, VariableListRef workingCopy);

    VariableListRef TempVariableList;

    ListBoxStriped* lstVariables() const { return lstItems(); }
    TextFieldUndo* txtSearch = nullptr;
    BluebarVRX* cvsCancel = nullptr;
    BluebarVRX* cvsDrop = nullptr;
    BluebarVRX* cvsSearchLeftEmpty = nullptr;
    BluebarVRX* cvsSearchBoxTop = nullptr;
    BluebarVRX* cvsSearchBoxBottom = nullptr;
    UtilityButtonBar* cvsStatusBar = nullptr;
    QTimer* tmSearch = nullptr;
    TBVariables* TBVariables1 = nullptr;

    // Appends an empty value and opens it for typing.
    void NewItem() override;
    bool SaveList() override;
    VariableListRef WorkingVariableList() const override { return TempVariableList; }
    std::vector<int> SelectedItemIndexes() const override;
    int32_t WorkingListID() const { return TempVariableList->UniqueID; }

    // Refills the rows from the working copy, filtered by the search text.
    void ReloadList();
    // The status line: the rows shown, then the selected value's position or
    // the number selected.
    void UpdateCount();
    // Deletes the values of the selected rows, after asking unless Ctrl is
    // held; nothing while a question shows or when no row is selected.
    void variableDelete();
    // Runs a toolbar command named by its long identifier
    // ("com.orvintasoft.quillvane.macToolbarVariableEditor.new", ".edit",
    // ".delete", ".import", ".export") or its item name ("TBNew"...), letter
    // case ignored; any other text beeps and tells so.
    void ToolbarHandleClick(const QString& command);

    void txtSearch_TextChange();
    bool txtSearch_KeyDown(const QString& key);
    void tmSearch_Action();
    void cvsCancel_StopSearch();
    void lstVariables_Change();
    bool lstVariables_KeyDown(const QString& key);
    void lstVariables_CellAction(int row, int column);
    void lstVariables_DoubleClick();

protected:
    bool Event_CancelClose(bool appQuitting) override;
    void Event_EnableMenuItems() override;
    void showEvent(QShowEvent* event) override;
    int itemCount() const override;
    QString deleteQuestion(int count) const override;
    void removeRows(const std::vector<int>& rows) override;
    void reloadRows() override { ReloadList(); }

private:
    // Opens the value of the row ListIndex for typing (nothing without one).
    void editSelectedRow();
    void setSearchActive(bool active);

    // A question of this editor (save or delete) is showing.
    bool wMsg_ = false;
    bool opened_ = false;
};

} // namespace qv
