#include "lists/wndVariableListEditor.h"

#include "compose/wndMain.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/menuMain.h"

namespace qv
{

namespace
{
const QString kOne = QStringLiteral("value");
const QString kMany = QStringLiteral("values");
} // namespace

wndVariableListEditor::wndVariableListEditor(wndMain* document, VariableListRef workingCopy)
    : ListEditorWindow(
        document, workingCopy ? workingCopy->Name : QString(), ColumnCount, QStringLiteral("New Variable"))
    , TempVariableList(workingCopy ? std::move(workingCopy) : VariableList::Create())
{
    resize(480, 403);
    setMinimumSize(300, 250);
    ListBoxStriped* list = lstVariables();
    list->setObjectName(QStringLiteral("lstVariables"));
    list->SetColumnWidths(QStringLiteral("50,*"));
    list->SetHeading(ColNumber, QStringLiteral("#"));
    list->SetHeading(ColValue, QStringLiteral("Value"));
    list->SetColumnType(ColValue, 3);
    connect(list, &ListBoxStriped::CellAction, this, [this](int row, int column) {
        const int pos = TempVariableList->returnVariableArrayPosFromUniqueID(lstVariables()->RowTag(row).toInt());
        if (pos < 0 || column != ColValue)
            return;
        TempVariableList->MyVariables()[pos]->SetValue(lstVariables()->Cell(row, column));
        SetWindowModifiedVRX(true);
    });

    AddMenuHandler(this, QStringLiteral("FileNewVariable"), [this](int) {
        NewItem();
        return true;
    });
    bindMenuHandlers();
    reloadRows();
    SetWindowModifiedVRX(false);
}

int wndVariableListEditor::itemCount() const { return TempVariableList->MyVariables().Count(); }

void wndVariableListEditor::reloadRows()
{
    ListBoxStriped* list = lstVariables();
    list->DeleteAllRows();
    const RecordArray<QVBVariable>& values = TempVariableList->MyVariables();
    for (int i = 0; i < values.Count(); ++i) {
        list->AddRow(QString());
        fillRow(list->LastIndex(), *values[i]);
    }
    updateCount(kOne, kMany);
}

void wndVariableListEditor::fillRow(int row, const QVBVariable& variable)
{
    lstVariables()->SetRowTag(row, variable.UniqueID());
    lstVariables()->SetCell(row, ColNumber, QString::number(row + 1));
    lstVariables()->SetCell(row, ColValue, variable.Value());
}

void wndVariableListEditor::NewItem()
{
    QVBVariableRef v = QVBVariable::Create();
    v->SetUniqueID(TempVariableList->generateNewVariableUID());
    TempVariableList->MyVariables().Append(v);
    lstVariables()->AddRow(QString());
    fillRow(lstVariables()->LastIndex(), *v);
    startEditingNewRow(ColValue, kOne, kMany);
}

QString wndVariableListEditor::deleteQuestion(int count) const
{
    return count == 1 ? QStringLiteral("Are you sure you want to delete the selected value?")
                      : QStringLiteral("Are you sure you want to delete the ") + QString::number(count)
            + QStringLiteral(" selected values?");
}

void wndVariableListEditor::removeRows(const std::vector<int>& rows)
{
    RecordArray<QVBVariable>& values = TempVariableList->MyVariables();
    for (const int row : rows) {
        const int pos = TempVariableList->returnVariableArrayPosFromUniqueID(lstVariables()->RowTag(row).toInt());
        if (pos >= 0)
            values.Remove(pos);
    }
}

std::vector<int> wndVariableListEditor::SelectedItemIndexes() const
{
    std::vector<int> indexes;
    const ListBoxStriped* list = lstItems();
    for (int row = 0; row < list->RowCount(); ++row)
        if (list->Selected(row))
            if (const int pos = TempVariableList->returnVariableArrayPosFromUniqueID(list->RowTag(row).toInt());
                pos >= 0)
                indexes.push_back(pos);
    return indexes;
}

bool wndVariableListEditor::SaveList()
{
    const int32_t id = TempVariableList->UniqueID;
    const int32_t pos = IsGlobal() ? modGlobals::FindGlobalVariableList(id)
        : wParent                  ? wParent->returnVariableListArrayPosFromUID(id)
                                   : -1;
    if (pos < 0) {
        reportListGone(TempVariableList->Name);
        return false;
    }
    if (IsGlobal()) {
        modGlobals::GlobalVariableLists[static_cast<size_t>(pos)] = TempVariableList->duplicateMe();
    } else {
        wParent->xVariableLists()[static_cast<size_t>(pos)] = TempVariableList->duplicateMe();
        wParent->SetWindowModifiedVRX(true);
    }
    SetWindowModifiedVRX(false);
    return true;
}

void wndVariableListEditor::Event_EnableMenuItems()
{
    ListEditorWindow::Event_EnableMenuItems();
    if (MenuItem* item = menuMain::FileNewVariable())
        item->setEnabled(true);
}

} // namespace qv
