/*
 * Holds the part shared by the contact and variable list editors: a striped multi-select list with
 * New and Delete buttons and a count label. It also handles the delete confirmation, the save
 * question on close, and enabling File > Save. Subclasses supply the rows (reloadRows, removeRows,
 * itemCount, deleteQuestion) and saving (SaveList). The two questions go through a static,
 * replaceable Questions pair, and ResetQuestions restores the sheet-based defaults.
 */
#include "lists/ListEditorWindow.h"

#include "compose/wndMain.h"
#include "ui/base/SaveChangesQuestion.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/menuMain.h"
#include "util/ShowMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv
{

namespace
{
// The answer is mapped to the numbers Event_CancelClose expects: 0 is save, 1 is don't save, and 2
// (Cancel) keeps the window open.
int askSaveSheet(ListEditorWindow* w)
{
    switch (AskSaveChanges(w, QStringLiteral("this list"))) {
    case SaveChangesAnswer::Save:
        return 0;
    case SaveChangesAnswer::DontSave:
        return 1;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return 2;
}

bool confirmDeleteSheet(ListEditorWindow* w, const QString& message) { return ConfirmDeleteQuestion(w, message); }
} // namespace

bool ConfirmDeleteQuestion(QWidget* parent, const QString& message)
{
    // "message\n\nexplanation": the explanation goes below, in the small text.
    const qsizetype cut = message.indexOf(QStringLiteral("\n\n"));
    QMessageBox box(
        QMessageBox::Warning, QString(), cut < 0 ? message : message.left(cut), QMessageBox::NoButton, parent);
    if (cut >= 0)
        box.setInformativeText(message.mid(cut + 2));
    box.setWindowModality(Qt::WindowModal);
    QPushButton* yes = box.addButton(QStringLiteral("&Delete"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(yes);
    box.exec();
    // Only a click on Delete confirms; Cancel or closing the box returns false.
    return box.clickedButton() == yes;
}

// The callers share this one static pair, so replacing a member changes every editor until
// ResetQuestions.
ListEditorWindow::Questions& ListEditorWindow::questions()
{
    static Questions q { askSaveSheet, confirmDeleteSheet };
    return q;
}

void ListEditorWindow::ResetQuestions() { questions() = Questions { askSaveSheet, confirmDeleteSheet }; }

// A null document makes the editor global, and the title gets the suffix " (Global)"; otherwise it
// gets " (Local)".
ListEditorWindow::ListEditorWindow(
    wndMain* document, const QString& listName, int columnCount, const QString& newCaption)
    : wParent(document)
    , global_(document == nullptr)
{
    setWindowTitle(listName + (global_ ? QStringLiteral(" (Global)") : QStringLiteral(" (Local)")));
    auto* content = new QWidget(this);
    auto* layout = contentLayout_ = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    lstItems_ = new ListBoxStriped(content);
    lstItems_->setObjectName(QStringLiteral("lstItems"));
    lstItems_->SetColumnCount(columnCount);
    lstItems_->SetHasHeading(true);
    lstItems_->SetMultipleSelection(true);
    lstItems_->DoNotUseGradient = true;
    lstItems_->UseEnhancedSorting = true;
    layout->addWidget(lstItems_, 1);

    auto* bar = buttonBar_ = new QWidget(content);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    btnNew_ = new QPushButton(newCaption, bar);
    btnNew_->setObjectName(QStringLiteral("btnNew"));
    btnDelete_ = new QPushButton(QStringLiteral("Delete"), bar);
    btnDelete_->setObjectName(QStringLiteral("btnDelete"));
    lblCount_ = new QLabel(bar);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    barLayout->addWidget(btnNew_);
    barLayout->addWidget(btnDelete_);
    barLayout->addStretch(1);
    barLayout->addWidget(lblCount_);
    layout->addWidget(bar);
    setCentralWidget(content);

    connect(btnNew_, &QPushButton::clicked, this, [this] { NewItem(); });
    connect(btnDelete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(lstItems_, &ListBoxStriped::Change, this, [this] { updateButtons(); });
    // Backspace (8) and Delete (127) delete the selection, but not while a cell is being edited,
    // where those keys edit the text. Returning false leaves the key to the list.
    lstItems_->KeyDown = [this](const QString& key) {
        if (key.isEmpty() || lstItems_->IsEditing())
            return false;
        const ushort code = key.at(0).unicode();
        if (code == 8 || code == 127) {
            DeleteSelected();
            return true;
        }
        return false;
    };
    updateButtons();
}

void ListEditorWindow::DeleteSelected()
{
    std::vector<int> rows;
    // Selected rows are gathered from the bottom up, so selecting rows 1 and 4 gives {4, 1}.
    for (int r = lstItems_->RowCount() - 1; r >= 0; --r)
        if (lstItems_->Selected(r))
            rows.push_back(r);
    // With nothing selected no question is shown. A refusal leaves the list and its modified flag
    // unchanged.
    if (rows.empty() || !questions().ConfirmDelete(this, deleteQuestion(static_cast<int>(rows.size()))))
        return;
    removeRows(rows);
    reloadRows();
    SetWindowModifiedVRX(true);
}

// Delete is enabled only while the list has a current row (ListIndex of 0 or more).
void ListEditorWindow::updateButtons() { btnDelete_->setEnabled(lstItems_->ListIndex() >= 0); }

void ListEditorWindow::updateCount(const QString& singular, const QString& plural)
{
    const int n = itemCount();
    // For example, one item gives "1 " plus the singular word, and zero or three give the plural
    // word.
    lblCount_->setText(QString::number(n) + u' ' + (n == 1 ? singular : plural));
    updateButtons();
}

void ListEditorWindow::startEditingNewRow(int column, const QString& singular, const QString& plural)
{
    // The caller must already have appended the new row: the last row is selected and its cell is
    // opened for editing.
    const int row = lstItems_->RowCount() - 1;
    lstItems_->SetListIndex(row);
    updateCount(singular, plural);
    SetWindowModifiedVRX(true);
    lstItems_->setFocus();
    lstItems_->EditCell(row, column);
}

void ListEditorWindow::bindMenuHandlers()
{
    AddMenuHandler(this, QStringLiteral("FileSave"), [this](int) {
        SaveList();
        return true;
    });
    AddMenuHandlers();
}

void ListEditorWindow::WorkingCopyChanged()
{
    reloadRows();
    SetWindowModifiedVRX(true);
}

// Returns true to keep the window open. Owned windows are closed first, and a running import
// always blocks the close.
bool ListEditorWindow::Event_CancelClose(bool)
{
    CloseOwnedWindows();
    if (IsImportRunning()) {
        show();
        raise();
        ShowMessage(QStringLiteral("This list cannot be closed while an import into it is running. Stop the import "
                                   "or wait for it to finish, then close the list again."));
        return true;
    }
    if (property("doNotSave").toBool() || !GetWindowModifiedVRX())
        return false;
    show();
    raise();
    // The question is modal, so the window may be destroyed while it shows. In that case the close
    // goes ahead, and askingToSave_ is left alone because the object no longer exists.
    const QPointer<ListEditorWindow> self(this);
    askingToSave_ = true;
    const int answer = questions().SaveChanges(this);
    if (!self)
        return false;
    askingToSave_ = false;
    // The list was deleted while the question showed (which dismissed it):
    // the changes go with the list.
    if (property("doNotSave").toBool())
        return false;
    switch (answer) {
    case 0:
        // If saving fails, the window stays open.
        return !SaveList();
    case 1:
        return false;
    default:
        return true;
    }
}

void ListEditorWindow::Event_EnableMenuItems()
{
    // File > Save is only ever enabled here, and only while there are unsaved changes.
    if (MenuItem* item = menuMain::FileSave(); item && GetWindowModifiedVRX())
        item->setEnabled(true);
}

void ListEditorWindow::Event_Modified()
{
    // A change that leaves the focus where it was (a key in the list) brings
    // File > Save up at once, so that its key works before a menu opens.
    if (FrontWindowForMenus() == this)
        RunMenuEnablingPass();
}

// The wording depends on whether the list was a global one or belonged to a document.
void ListEditorWindow::reportListGone(const QString& name)
{
    ShowMessage(QStringLiteral("The list \"") + name
        + (global_ ? QStringLiteral("\" could not be saved: it is no longer among the global lists.")
                   : QStringLiteral("\" could not be saved: its document no longer has it.")));
}

} // namespace qv
