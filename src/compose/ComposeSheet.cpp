/*
 * Builds the frame that compose sheets share, and the list-of-lists control that several of them
 * use. The constructor makes a central widget holding a column with the body layout, a stretch,
 * and a button row. That row starts with its own stretch, so buttons added later sit at the right.
 * Subclasses fill the body, add buttons through AddButton and list choices through AddListChoice,
 * and fill those lists with FillListChoice. ReloadAssignSheets works across windows: it walks the
 * top-level widgets and reloads those that are wndAssignContactList or wndAssignVariableList.
 */
#include "compose/ComposeSheet.h"

#include "compose/wndAssignContactList.h"
#include "compose/wndAssignVariableList.h"
#include "compose/wndMain.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace qv
{

ComposeSheet::ComposeSheet(wndMain* parent, const QString& title)
    : WindowVRX(parent)
    , wParent(parent)
{
    // With WA_DeleteOnClose the sheet object is deleted when it closes, so no pointer to it is
    // usable after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Sheet | Qt::Dialog);
    setWindowTitle(title);
    IncludeInWindowMenu = false;
    setMenuBar(nullptr);
    auto* content = new QWidget(this);
    setCentralWidget(content);
    auto* column = new QVBoxLayout(content);
    body_ = new QVBoxLayout();
    column->addLayout(body_);
    column->addStretch(1);
    buttons_ = new QHBoxLayout();
    // This leading stretch pushes each button added later toward the right end of the row, in the
    // order the buttons are added.
    buttons_->addStretch(1);
    column->addLayout(buttons_);
}

QPushButton* ComposeSheet::AddButton(const QString& caption, bool isDefault, bool isCancel)
{
    auto* b = new QPushButton(caption, centralWidget());
    // Auto-default is off, so a button that gains focus does not become the Return target; Return
    // is bound explicitly by the shortcut below.
    b->setAutoDefault(false);
    b->setDefault(isDefault);
    buttons_->addWidget(b);
    if (isDefault) {
        // The shortcut belongs to the sheet rather than to the button, so Return clicks the
        // default button whichever control has the focus.
        auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
        connect(enter, &QShortcut::activated, b, &QPushButton::click);
    }
    if (isCancel) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, b, &QPushButton::click);
    }
    return b;
}

ListBoxStriped* ComposeSheet::AddListChoice(const QString& label, bool scopeColumn, std::function<void()> choose)
{
    body_->addWidget(new QLabel(label));
    auto* list = new ListBoxStriped();
    list->setObjectName(QStringLiteral("lstLists"));
    list->SetColumnCount(scopeColumn ? 2 : 1);
    list->SetHasHeading(false);
    list->DoNotUseGradient = true;
    list->KeydownSearch = true;
    list->DefaultSearchColumn = 0;
    if (scopeColumn)
        list->SetColumnWidths(QStringLiteral("*,70"));
    list->setMinimumSize(260, 215);
    body_->addWidget(list);
    // The handler runs choose only when the list reports a selected row (ListIndex 0 or more);
    // otherwise the double click does nothing.
    connect(list, &ListBoxStriped::DoubleClick, this, [list, choose = std::move(choose)] {
        if (list->ListIndex() >= 0)
            choose();
    });
    return list;
}

void ComposeSheet::FillListChoice(
    ListBoxStriped* list, const QStringList& global, const QStringList& local, const QImage& localPicture)
{
    // Rows are rebuilt from scratch, global names first: global {"A"} and local {"B","C"} give
    // rows A (Global), B and C (Local) at indices 0, 1 and 2.
    list->DeleteAllRows();
    const auto add = [list](const QString& name, const QString& scope, const QImage& picture) {
        list->AddRow(name);
        const int row = list->LastIndex();
        list->SetRowPicture(row, picture);
        // The scope word goes into the cell tag of column 0 in both layouts, so it can be read
        // even when there is no column 1.
        list->SetCellTag(row, 0, scope);
        if (list->ColumnCount() > 1)
            list->SetCell(row, 1, scope);
    };
    for (const QString& name : global)
        add(name, QStringLiteral("Global"), modGlobals::iconGlobalList);
    for (const QString& name : local)
        add(name, QStringLiteral("Local"), localPicture);
    // After a refill no row is selected.
    list->SetListIndex(-1);
}

void ReloadAssignSheets()
{
    // Only top-level widgets are scanned, and the qobject_cast picks out the two assign-sheet
    // classes; other windows are ignored.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* contacts = qobject_cast<wndAssignContactList*>(w))
            contacts->LoadData();
        else if (auto* variables = qobject_cast<wndAssignVariableList*>(w))
            variables->LoadData();
    }
}

} // namespace qv
