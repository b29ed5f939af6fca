/*
 * Runs the window that lists every global contact and variable list with a check box and deletes
 * the checked ones. ReloadLists fills the tree from modGlobals, keeping each list's kind in the
 * Type column and its UniqueID in a hidden column; toggling a box re-evaluates whether Delete is
 * enabled. btnDelete_Action reads those two columns back, asks for confirmation only when an open
 * editor of a checked list is waiting on a sheet of its own, then closes every editor of each
 * checked list and erases the list from its global array. Afterwards the assign-list sheets are
 * refilled and the rows rebuilt.
 */
#include "lists/wndListDeleteGlobal.h"

#include "compose/ComposeSheet.h"
#include "compose/DocumentWorkers.h"
#include "ui/base/SingleWindow.h"
#include "lists/wndContactListEditor.h"
#include "lists/wndVariableListEditor.h"
#include "settings/modGlobals.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

namespace qv
{

namespace
{
// Column indexes of the tree; ColID is hidden and holds the list's UniqueID as text.
enum Column { ColName, ColType, ColID };

// The open editors of the global list of that kind and identifier (from the
// last window to the first).
template <class Editor> QList<Editor*> globalEditors(int32_t id)
{
    QList<Editor*> editors;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Only top-level windows of the given editor class that edit a global list with that
    // identifier are kept, so an editor of a document's own list with the same number is left
    // alone.
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        if (auto* e = qobject_cast<Editor*>(windows[i]); e && e->IsGlobal() && e->WorkingListID() == id)
            editors << e;
    return editors;
}

// Closes, without the save question, every open editor of the global list of
// that kind and identifier.
template <class Editor> void closeGlobalEditors(int32_t id)
{
    for (Editor* e : globalEditors<Editor>(id))
        CloseEditorOfDeletedList(e);
}

// Whether an editor of that list waits for the answer to a question of its own.
template <class Editor> bool editorWaits(int32_t id)
{
    // True as soon as WorkerShowsSheet reports a sheet for any one of those editors.
    for (Editor* e : globalEditors<Editor>(id))
        if (WorkerShowsSheet(e))
            return true;
    return false;
}
} // namespace

wndListDeleteGlobal::wndListDeleteGlobal()
{
    // Registered so that ShowDialog brings this window forward instead of opening a second one.
    SingleWindow::Register(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Delete Global Lists"));
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 14, 20, 20);
    lblInfo[0] = new QLabel(
        QStringLiteral("Select global lists for deletion, and press the Delete button when ready."), content);
    QFont bold = lblInfo[0]->font();
    bold.setBold(true);
    lblInfo[0]->setFont(bold);
    lblInfo[0]->setWordWrap(true);
    lblInfo[1] = new QLabel(QStringLiteral("This change cannot be undone."), content);
    QFont small = lblInfo[1]->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblInfo[1]->setFont(small);
    lstGlobalLists = new QTreeWidget(content);
    lstGlobalLists->setObjectName(QStringLiteral("lstGlobalLists"));
    lstGlobalLists->setColumnCount(3);
    lstGlobalLists->setHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Type"), QString() });
    lstGlobalLists->setColumnHidden(ColID, true);
    lstGlobalLists->setRootIsDecorated(false);
    lstGlobalLists->setAlternatingRowColors(true);
    lstGlobalLists->setSelectionMode(QAbstractItemView::SingleSelection);
    lstGlobalLists->header()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    lstGlobalLists->header()->setStretchLastSection(false);
    lstGlobalLists->setColumnWidth(ColType, 70);
    lstGlobalLists->setMinimumHeight(202);
    column->addWidget(lblInfo[0]);
    column->addWidget(lblInfo[1]);
    column->addWidget(lstGlobalLists, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), content);
    btnDelete = new QPushButton(QStringLiteral("Delete"), content);
    btnDelete->setDefault(true);
    btnDelete->setEnabled(false);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnDelete);
    column->addLayout(buttons);
    setCentralWidget(content);
    // Escape presses Cancel and Return or Enter press Delete; clicking a disabled button does
    // nothing, so the keys cannot delete while no box is checked.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, btnCancel, &QPushButton::click);
    for (const int key : { Qt::Key_Return, Qt::Key_Enter })
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, btnDelete, &QPushButton::click);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDelete_Action(); });
    connect(lstGlobalLists, &QTreeWidget::itemChanged, this, &wndListDeleteGlobal::lstGlobalLists_CellAction);
    AddMenuHandlers();
    resize(379, 333);
    // Never so narrow that the menu bar hides a menu.
    if (QWidget* bar = menuWidget())
        setMinimumWidth(bar->sizeHint().width());
    ReloadLists();
    lstGlobalLists->setFocus();
}

wndListDeleteGlobal* wndListDeleteGlobal::ShowDialog() { return SingleWindow::Bring<wndListDeleteGlobal>([] { return new wndListDeleteGlobal(); }); }

void wndListDeleteGlobal::ReloadLists()
{
    // Signals are blocked while the rows are built, so setting each box unchecked does not reach
    // lstGlobalLists_CellAction and Delete keeps whatever state it had.
    const QSignalBlocker quiet(lstGlobalLists);
    lstGlobalLists->clear();
    const QIcon icon
        = modGlobals::iconGlobalList.isNull() ? QIcon() : QIcon(QPixmap::fromImage(modGlobals::iconGlobalList));
    struct Row {
        QString name;
        QString type;
        int32_t id;
    };
    // Contact lists are added before variable lists and the sort is stable, so with equal names
    // such as "Alpha" and "alpha" the contact list stays first.
    std::vector<Row> rows;
    for (const ContactListRef& l : modGlobals::GlobalContactLists)
        rows.push_back({ l->Name, QStringLiteral("Contacts"), l->UniqueID });
    for (const VariableListRef& l : modGlobals::GlobalVariableLists)
        rows.push_back({ l->Name, QStringLiteral("Variables"), l->UniqueID });
    // By name, letter case ignored, as the lists are named everywhere else.
    std::stable_sort(rows.begin(), rows.end(),
        [](const Row& a, const Row& b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    for (const Row& r : rows) {
        auto* item = new QTreeWidgetItem(lstGlobalLists, { r.name, r.type, QString::number(r.id) });
        // The check box sits in the name column, and every row starts unchecked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ColName, Qt::Unchecked);
        item->setIcon(ColName, icon);
    }
}

void wndListDeleteGlobal::lstGlobalLists_CellAction(QTreeWidgetItem*, int)
{
    // All rows are scanned rather than the changed item alone, since another box may still be
    // checked after one is cleared.
    bool anyChecked = false;
    for (int i = 0; i < lstGlobalLists->topLevelItemCount(); ++i)
        anyChecked = anyChecked || lstGlobalLists->topLevelItem(i)->checkState(ColName) == Qt::Checked;
    btnDelete->setEnabled(anyChecked);
}

void wndListDeleteGlobal::btnDelete_Action()
{
    // The rows stay as they are until the end, and each list is found anew
    // by its kind and identifier: removing one does not disturb the next.
    struct Checked {
        bool variables;
        int32_t id;
    };
    std::vector<Checked> checked;
    QStringList waiting;
    for (int i = 0; i < lstGlobalLists->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstGlobalLists->topLevelItem(i);
        if (item->checkState(ColName) != Qt::Checked)
            continue;
        // The kind comes from the Type text and the identifier from the hidden column, read back
        // as a number.
        const Checked c { item->text(ColType) == QLatin1String("Variables"), item->text(ColID).toInt() };
        checked.push_back(c);
        // The names of lists whose editor waits are quoted for the question, giving for example
        // "News", "Staff".
        if (c.variables ? editorWaits<wndVariableListEditor>(c.id) : editorWaits<wndContactListEditor>(c.id))
            waiting << QLatin1Char('"') + item->text(ColName) + QLatin1Char('"');
    }
    // The question runs its own event loop, during which this window may be deleted; then nothing
    // is deleted and nothing of it is touched.
    const QPointer<wndListDeleteGlobal> self(this);
    // An editor waiting for an answer (whether to save) is never closed
    // around its question: the deletion asks first, and deletes nothing
    // unless the user agrees.
    if (!waiting.isEmpty()) {
        // One waiting list uses the singular "list", several use "lists", with the quoted names
        // joined by commas.
        const QString message
            = (waiting.size() == 1 ? QStringLiteral("Are you sure you want to permanently delete the list entitled ")
                                   : QStringLiteral("Are you sure you want to permanently delete the lists entitled "))
            + waiting.join(QStringLiteral(", ")) + QStringLiteral("?\n\n") + EditorWaitsExplanation();
        if (!ConfirmDeleteQuestion(this, message) || !self)
            return;
    }
    // Each list's editors are closed before the list is erased, and its position is looked up
    // again at that moment, so erasures earlier in the loop cannot shift it; a list already gone
    // is skipped.
    for (const Checked& c : checked) {
        if (c.variables) {
            closeGlobalEditors<wndVariableListEditor>(c.id);
            if (const int32_t pos = modGlobals::FindGlobalVariableList(c.id); pos >= 0)
                modGlobals::GlobalVariableLists.erase(modGlobals::GlobalVariableLists.begin() + pos);
        } else {
            closeGlobalEditors<wndContactListEditor>(c.id);
            if (const int32_t pos = modGlobals::FindGlobalContactList(c.id); pos >= 0)
                modGlobals::GlobalContactLists.erase(modGlobals::GlobalContactLists.begin() + pos);
        }
    }
    // The assign sheets are refilled even if this window is gone; the rows are rebuilt only while
    // it still exists.
    ReloadAssignSheets();
    if (self)
        ReloadLists();
}

} // namespace qv
