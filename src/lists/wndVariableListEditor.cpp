/*
 * Implements the editor window for one variable list, working on TempVariableList, either the copy
 * passed in or a new empty list. The list box shows one value per row and tags each row with the
 * variable's UniqueID, so edits, deletions, positions and selections are mapped back to the
 * working copy through that tag rather than the row index. Toolbar clicks, menu commands and keys
 * funnel into ToolbarHandleClick, editSelectedRow, NewItem and variableDelete. SaveList copies a
 * duplicate of the working copy over the stored global or document list, and the search field
 * filters the rows by value.
 */
#include "lists/wndVariableListEditor.h"

#include "compose/wndMain.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/base/ListEditorHost.h"
#include "ui/base/TBVariables.h"
#include "ui/controls/BluebarVRX.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/UtilityButtonBar.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/menuMain.h"
#include "util/ShowMessage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QTimer>

namespace qv
{

namespace
{
// Toolbar commands arrive as this prefix plus a word such as new or delete; ToolbarHandleClick
// also accepts the short button names.
const QString kCommandPrefix = QStringLiteral("com.orvintasoft.quillvane.macToolbarVariableEditor.");

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

BluebarVRX* barPiece(int type, QWidget* parent)
{
    auto* piece = new BluebarVRX(parent);
    piece->BlueType = type;
    return piece;
}
} // namespace

wndVariableListEditor::wndVariableListEditor(wndMain* document, VariableListRef workingCopy)
    : ListEditorWindow(document, workingCopy ? workingCopy->Name : QString(), 1, QStringLiteral("New Variable"))
    , TempVariableList(workingCopy ? std::move(workingCopy) : VariableList::Create())
{
    resize(505, 403);
    setMinimumSize(425, 250);

    // The search bar above the list and the status line below it take the
    // place of the shared button bar.
    buttonBar()->hide();
    QVBoxLayout* column = contentLayout();

    auto* searchBar = new QWidget(centralWidget());
    searchBar->setFixedHeight(31);
    auto* row = new QHBoxLayout(searchBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    cvsSearchLeftEmpty = barPiece(0, searchBar);
    cvsDrop = barPiece(1, searchBar);
    cvsDrop->setFixedWidth(23);
    auto* box = new QWidget(searchBar);
    box->setFixedWidth(185);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(0);
    cvsSearchBoxTop = barPiece(2, box);
    cvsSearchBoxTop->setFixedHeight(7);
    txtSearch = new TextFieldUndo(box);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setFrame(false);
    txtSearch->setFixedHeight(16);
    txtSearch->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    cvsSearchBoxBottom = barPiece(3, box);
    cvsSearchBoxBottom->setFixedHeight(8);
    boxColumn->addWidget(cvsSearchBoxTop);
    boxColumn->addWidget(txtSearch);
    boxColumn->addWidget(cvsSearchBoxBottom);
    cvsCancel = barPiece(4, searchBar);
    cvsCancel->setObjectName(QStringLiteral("cvsCancel"));
    cvsCancel->setFixedWidth(22);
    // Only the left piece stretches, while the drop, box and cancel pieces keep fixed widths of
    // 23, 185 and 22, so any extra width goes to the left of the search box.
    row->addWidget(cvsSearchLeftEmpty, 1);
    row->addWidget(cvsDrop);
    row->addWidget(box);
    row->addWidget(cvsCancel);
    // Inserting at index 0 puts the search bar above the list.
    column->insertWidget(0, searchBar);

    cvsStatusBar = new UtilityButtonBar(centralWidget());
    cvsStatusBar->setObjectName(QStringLiteral("cvsStatusBar"));
    cvsStatusBar->TextFont = QStringLiteral("SmallSystem");
    cvsStatusBar->CaptionAlignment = 0;
    cvsStatusBar->HasTopBorder = true;
    cvsStatusBar->setFixedHeight(23);
    cvsStatusBar->SetCaption(QStringLiteral("0 variables | 0 selected"));
    column->addWidget(cvsStatusBar);
    column->addSpacing(10);

    // A single full-width column with no heading; typing in the list searches column 0.
    ListBoxStriped* list = lstVariables();
    list->setObjectName(QStringLiteral("lstVariables"));
    list->SetHasHeading(false);
    list->UseEnhancedSorting = false;
    list->KeydownSearch = true;
    list->DefaultSearchColumn = 0;
    list->SetColumnWidths(QStringLiteral("*"));
    list->SetColumnType(0, 3);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list asks this editor about each key first; returning true consumes it.
    list->KeyDown = [this](const QString& key) { return lstVariables_KeyDown(key); };
    connect(list, &ListBoxStriped::Change, this, &wndVariableListEditor::lstVariables_Change);
    connect(list, &ListBoxStriped::CellAction, this, &wndVariableListEditor::lstVariables_CellAction);
    connect(list, &ListBoxStriped::DoubleClick, this, &wndVariableListEditor::lstVariables_DoubleClick);

    // Single-shot at 333 ms and restarted on every keystroke, so typing "abc" with 100 ms between
    // keys reloads once, 333 ms after the c.
    tmSearch = new QTimer(this);
    tmSearch->setSingleShot(true);
    tmSearch->setInterval(333);
    connect(tmSearch, &QTimer::timeout, this, &wndVariableListEditor::tmSearch_Action);
    connect(txtSearch, &TextFieldUndo::TextChange, this, &wndVariableListEditor::txtSearch_TextChange);
    txtSearch->OnKeyDown = [this](const QString& key) { return txtSearch_KeyDown(key); };
    // The field raises Action for Return and Enter (and keeps them from its
    // key handler).
    connect(txtSearch, &TextFieldUndo::Action, this, [this] { txtSearch_KeyDown(QStringLiteral("\r")); });
    connect(cvsCancel, &BluebarVRX::StopSearch, this, &wndVariableListEditor::cvsCancel_StopSearch);

    TBVariables1 = new TBVariables(this);
    addToolBar(TBVariables1);
    // A null item is ignored; otherwise the item's name is the command.
    connect(TBVariables1, &NativeToolbar::Action, this, [this](ToolButton* item) {
        if (item)
            ToolbarHandleClick(item->Name());
    });

    // File > New Variable takes the same path as the toolbar's New button.
    AddMenuHandler(this, QStringLiteral("FileNewVariable"), [this](int) {
        ToolbarHandleClick(kCommandPrefix + QStringLiteral("new"));
        return true;
    });
    // The menu bar has no toolbar items; their handlers answer "not handled".
    AddMenuHandler(this, QStringLiteral("ViewHideShowToolbar"), [](int) { return false; });
    AddMenuHandler(this, QStringLiteral("ViewCustomizeToolbar"), [](int) { return false; });
    bindMenuHandlers();

    // Starts unmodified, then fills the rows and sets the toolbar buttons and caption from the
    // empty selection.
    SetWindowModifiedVRX(false);
    ReloadList();
    lstVariables_Change();
}

void wndVariableListEditor::showEvent(QShowEvent* event)
{
    ListEditorWindow::showEvent(event);
    // showEvent runs on every show; the flag clears the selection on the first one only.
    if (!opened_) {
        opened_ = true;
        lstVariables()->SetListIndex(-1);
    }
}

int wndVariableListEditor::itemCount() const { return lstVariables()->RowCount(); }

void wndVariableListEditor::ReloadList()
{
    ListBoxStriped* list = lstVariables();
    const QString search = txtSearch->text();
    // Rows are rebuilt from the working copy in its order; a nonempty search keeps only values
    // that contain it, letter case ignored.
    list->DeleteAllRows();
    for (const QVBVariableRef& v : TempVariableList->MyVariables()) {
        if (!search.isEmpty() && !v->Value().contains(search, Qt::CaseInsensitive))
            continue;
        list->AddRow(QString());
        const int row = list->LastIndex();
        list->SetRowTag(row, v->UniqueID());
        list->SetCell(row, 0, v->Value());
    }
    UpdateCount();
}

void wndVariableListEditor::UpdateCount()
{
    const ListBoxStriped* list = lstVariables();
    const int rows = list->RowCount();
    // One row gives " 1 variable", any other count "N variables". With exactly one selected, the
    // position is the variable's 1-based place in the working copy, not its row: under a filter,
    // row 0 may show the fifth variable, giving " | Position: 5". Two or more add " | N selected";
    // none adds nothing.
    QString caption = rows == 1 ? QStringLiteral(" 1 variable") : QString::number(rows) + QStringLiteral(" variables");
    const int selected = list->SelCount();
    if (selected == 1) {
        const int pos = TempVariableList->returnVariableArrayPosFromUniqueID(list->RowTag(list->ListIndex()).toInt());
        if (pos >= 0)
            caption += QStringLiteral(" | Position: ") + QString::number(pos + 1);
    } else if (selected > 1) {
        caption += QStringLiteral(" | ") + QString::number(selected) + QStringLiteral(" selected");
    }
    cvsStatusBar->SetCaption(caption);
}

void wndVariableListEditor::lstVariables_Change()
{
    const int selected = lstVariables()->SelCount();
    // Edit needs exactly one selected row, Delete at least one.
    TBVariables1->TBEdit->setEnabled(selected == 1);
    TBVariables1->TBDelete->setEnabled(selected >= 1);
    UpdateCount();
}

bool wndVariableListEditor::lstVariables_KeyDown(const QString& key)
{
    // Keys are left to the cell editor while a cell is being edited.
    if (key.isEmpty() || lstVariables()->IsEditing())
        return false;
    // Character codes 3, 10 and 13 (the last two line feed and carriage return) start editing; 8
    // and 127, backspace and delete, delete the selection when a row is current, and are consumed
    // even when there is none.
    switch (key.at(0).unicode()) {
    case 3:
    case 10:
    case 13:
        editSelectedRow();
        return true;
    case 8:
    case 127:
        if (lstVariables()->ListIndex() != -1)
            variableDelete();
        return true;
    default:
        return false;
    }
}

void wndVariableListEditor::lstVariables_DoubleClick() { editSelectedRow(); }

void wndVariableListEditor::editSelectedRow()
{
    const int row = lstVariables()->ListIndex();
    // Nothing happens without a current row or while a cell is already being edited.
    if (row < 0 || lstVariables()->IsEditing())
        return;
    lstVariables()->setFocus();
    lstVariables()->EditCell(row, 0);
}

void wndVariableListEditor::lstVariables_CellAction(int row, int column)
{
    if (column != 0)
        return;
    // The row tag leads to the variable; a row whose variable is no longer in the working copy is
    // ignored.
    const int pos = TempVariableList->returnVariableArrayPosFromUniqueID(lstVariables()->RowTag(row).toInt());
    if (pos < 0)
        return;
    const QString text = lstVariables()->Cell(row, column);
    QVBVariable& variable = *TempVariableList->MyVariables()[pos];
    // Letter case counts: "abc" edited into "ABC" is a change the user wants kept.
    if (text == variable.Value())
        return;
    variable.SetValue(text);
    // Only under a search is the list rebuilt, since the new value may no longer contain the
    // search text and its row must then disappear.
    if (!txtSearch->text().isEmpty())
        ReloadList();
    SetWindowModifiedVRX(true);
}

void wndVariableListEditor::NewItem()
{
    // The working copy receives a duplicate of v while the row is built from v with the new
    // UniqueID as tag, so the row and the stored variable share that identifier.
    QVBVariableRef v = QVBVariable::Create();
    v->SetUniqueID(TempVariableList->generateNewVariableUID());
    TempVariableList->MyVariables().Append(v->duplicateMe());
    ListBoxStriped* list = lstVariables();
    // The row is added directly rather than through ReloadList, so it shows even if the current
    // search text would hide it.
    list->AddRow(QString());
    const int row = list->LastIndex();
    list->SetCell(row, 0, v->Value());
    list->SetRowTag(row, v->UniqueID());
    list->SetListIndex(row);
    UpdateCount();
    SetWindowModifiedVRX(true);
    list->setFocus();
    list->EditCell(row, 0);
}

QString wndVariableListEditor::deleteQuestion(int count) const
{
    const ListBoxStriped* list = lstVariables();
    QString message;
    if (count == 1) {
        // With one row, the question quotes its value from the working copy, or the cell text if
        // that variable is no longer there.
        const int pos = TempVariableList->returnVariableArrayPosFromUniqueID(list->RowTag(list->ListIndex()).toInt());
        const QString value
            = pos >= 0 ? TempVariableList->MyVariables()[pos]->Value() : list->Cell(list->ListIndex(), 0);
        message = QStringLiteral("Are you sure you wish to remove the variable \"") + value + QStringLiteral("\"?");
    } else {
        message = QStringLiteral("Are you sure you wish to remove the selected variables?");
    }
    return message + QStringLiteral("\n\nThis action cannot be undone.");
}

void wndVariableListEditor::variableDelete()
{
    // A question already on screen blocks a second one.
    if (wMsg_)
        return;
    std::vector<int> rows;
    for (int r = lstVariables()->RowCount() - 1; r >= 0; --r)
        if (lstVariables()->Selected(r))
            rows.push_back(r);
    if (rows.empty())
        return;
    show();
    raise();
    // Holding Control deletes without asking.
    if (!(QApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
        wMsg_ = true;
        const QPointer<wndVariableListEditor> self(this);
        const bool confirmed = questions().ConfirmDelete(this, deleteQuestion(static_cast<int>(rows.size())));
        // The question runs its own event loop; if the window was deleted meanwhile, none of its
        // members may be touched, so it returns before clearing the flag.
        if (!self)
            return;
        wMsg_ = false;
        if (!confirmed)
            return;
    }
    removeRows(rows);
    ReloadList();
    lstVariables_Change();
    SetWindowModifiedVRX(true);
}

void wndVariableListEditor::removeRows(const std::vector<int>& rows)
{
    RecordArray<QVBVariable>& values = TempVariableList->MyVariables();
    for (const int row : rows) {
        // Each row's position is looked up by its tag after the earlier removals, so positions
        // shifted by a removal never remove the wrong variable.
        const int pos = TempVariableList->returnVariableArrayPosFromUniqueID(lstVariables()->RowTag(row).toInt());
        if (pos >= 0)
            values.Remove(pos);
    }
}

// Positions in the working copy of the selected rows, in row order, skipping rows whose variable
// is gone.
std::vector<int> wndVariableListEditor::SelectedItemIndexes() const
{
    std::vector<int> indexes;
    const ListBoxStriped* list = lstVariables();
    for (int row = 0; row < list->RowCount(); ++row)
        if (list->Selected(row))
            if (const int pos = TempVariableList->returnVariableArrayPosFromUniqueID(list->RowTag(row).toInt());
                pos >= 0)
                indexes.push_back(pos);
    return indexes;
}

void wndVariableListEditor::txtSearch_TextChange()
{
    if (!modGlobals::EnableLiveSearch)
        return;
    tmSearch->stop();
    tmSearch->start();
}

void wndVariableListEditor::tmSearch_Action()
{
    ReloadList();
    setSearchActive(true);
}

bool wndVariableListEditor::txtSearch_KeyDown(const QString& key)
{
    if (key.isEmpty())
        return false;
    const ushort code = key.at(0).unicode();
    // Only code 13 or 3 searches at once; any other key is left to the field.
    if (code != 13 && code != 3)
        return false;
    tmSearch->stop();
    ReloadList();
    setSearchActive(!txtSearch->text().isEmpty());
    return true;
}

void wndVariableListEditor::cvsCancel_StopSearch()
{
    txtSearch->setText(QString());
    tmSearch->stop();
    ReloadList();
}

void wndVariableListEditor::setSearchActive(bool active)
{
    cvsCancel->SearchActive = active;
    cvsCancel->update();
}

void wndVariableListEditor::ToolbarHandleClick(const QString& command)
{
    // A command matches by its full prefixed name or by the short button name, letter case
    // ignored: "TBNEW" and the prefix plus "New" both mean New.
    const auto is = [&](const char* word, const char* shortName) {
        return sameText(command, kCommandPrefix + QLatin1String(word)) || sameText(command, QLatin1String(shortName));
    };
    if (is("new", "TBNew")) {
        NewItem();
    } else if (is("edit", "Tbedit")) {
        editSelectedRow();
    } else if (is("delete", "TBDelete")) {
        variableDelete();
    } else if (is("import", "TBImport")) {
        OpenVariableImport(*this);
    } else if (is("export", "TBExport")) {
        OpenVariableExport(*this);
    } else {
        QApplication::beep();
        ShowMessage(
            QStringLiteral("Event was not handled for this toolbar item. Please contact Orvinta Software."), false);
    }
}

bool wndVariableListEditor::SaveList()
{
    const int32_t id = TempVariableList->UniqueID;
    // A document list's editor without a document parent gets -1 and is reported gone, like a list
    // that can no longer be found.
    const int32_t pos = IsGlobal() ? modGlobals::FindGlobalVariableList(id)
        : wParent                  ? wParent->returnVariableListArrayPosFromUID(id)
                                   : -1;
    if (pos < 0) {
        reportListGone(TempVariableList->Name);
        return false;
    }
    if (IsGlobal()) {
        // A duplicate is stored, so further edits in this editor do not reach the stored list
        // until the next save.
        modGlobals::GlobalVariableLists[static_cast<size_t>(pos)] = TempVariableList->duplicateMe();
        // A saved global list is on disk at once, as a contact list is, not
        // only at the quit.
        modGlobals::SaveProgramSettingsInBackground();
    } else {
        wParent->xVariableLists()[static_cast<size_t>(pos)] = TempVariableList->duplicateMe();
        // Replacing a document's list marks that document modified.
        wParent->SetWindowModifiedVRX(true);
    }
    SetWindowModifiedVRX(false);
    return true;
}

bool wndVariableListEditor::Event_CancelClose(bool appQuitting)
{
    // The editor of a deleted list closes even while its question shows
    // (the deletion dismissed it).
    if (wMsg_ && !property("doNotSave").toBool()) {
        show();
        raise();
        return true;
    }
    // The base closes the import and export windows opened on this editor
    // first, whatever the answer to the save question.
    wMsg_ = true;
    // wMsg_ stays set during the base call, so variableDelete opens no question meanwhile and a
    // repeated close request is refused; it is cleared only if the window survives the call.
    const QPointer<wndVariableListEditor> self(this);
    const bool refuse = ListEditorWindow::Event_CancelClose(appQuitting);
    if (self)
        wMsg_ = false;
    return refuse;
}

void wndVariableListEditor::Event_EnableMenuItems()
{
    // After the base's handling, File > New Variable is enabled while this window is active.
    ListEditorWindow::Event_EnableMenuItems();
    if (MenuItem* item = menuMain::FileNewVariable())
        item->setEnabled(true);
}

} // namespace qv
