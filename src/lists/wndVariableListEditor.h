#pragma once

#include "lists/ListEditorWindow.h"
#include "model/VariableList.h"

namespace qv
{

// The editor of one local variable list of a mailing document: a row per
// value, edited in place, with New Variable and Delete. It works on
// TempVariableList, a copy of the stored list, which SaveList writes back as
// a fresh copy into the document's lists (found again by the copy's
// UniqueID), marking the document modified.
class wndVariableListEditor : public ListEditorWindow
{
    Q_OBJECT
public:
    wndVariableListEditor(wndMain* document, VariableListRef workingCopy);

    VariableListRef TempVariableList;

    enum Column { ColNumber, ColValue, ColumnCount };

    ListBoxStriped* lstVariables() const { return lstItems(); }

    // Appends an empty value and opens it for typing.
    void NewItem() override;
    bool SaveList() override;
    VariableListRef WorkingVariableList() const override { return TempVariableList; }
    std::vector<int> SelectedItemIndexes() const override;
    int32_t WorkingListID() const { return TempVariableList->UniqueID; }

protected:
    void Event_EnableMenuItems() override;
    int itemCount() const override;
    QString deleteQuestion(int count) const override;
    void removeRows(const std::vector<int>& rows) override;
    void reloadRows() override;

private:
    void fillRow(int row, const QVBVariable& variable);
};

} // namespace qv
