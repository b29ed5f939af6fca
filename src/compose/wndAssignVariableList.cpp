#include "compose/wndAssignVariableList.h"

#include "compose/TextTargets.h"
#include "compose/wndMain.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qv
{

wndAssignVariableList::wndAssignVariableList(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("Choose List Variable"))
{
    Body()->addWidget(new QLabel(QStringLiteral("Select a list:")));
    lstLists = new ListBoxStriped();
    lstLists->setObjectName(QStringLiteral("lstLists"));
    lstLists->SetColumnCount(2);
    lstLists->SetHasHeading(true);
    lstLists->SetHeading(0, QStringLiteral("Name"));
    lstLists->SetHeading(1, QStringLiteral("Scope"));
    lstLists->SetColumnWidths(QStringLiteral("*,80"));
    lstLists->setMinimumSize(320, 200);
    Body()->addWidget(lstLists);
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnChoose = AddButton(QStringLiteral("Choose"), true);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnChoose, &QPushButton::clicked, this, [this] { btnChoose_Action(); });
    connect(lstLists, &ListBoxStriped::DoubleClick, this, [this] { btnChoose_Action(); });
}

void wndAssignVariableList::LoadData()
{
    lstLists->DeleteAllRows();
    for (const VariableListRef& l : modGlobals::GlobalVariableLists)
        lstLists->AddRow(QStringList { l->Name, QStringLiteral("Global") });
    if (wParent)
        for (const VariableListRef& l : wParent->xVariableLists())
            lstLists->AddRow(QStringList { l->Name, QStringLiteral("Local") });
}

void wndAssignVariableList::btnChoose_Action()
{
    const int row = lstLists->ListIndex();
    if (row < 0 || !wParent)
        return;
    if (xFocusControl) {
        const QString tag
            = (mSequential ? QStringLiteral("[--Variable:Sequential:") : QStringLiteral("[--Variable:Random:"))
            + lstLists->Cell(row, 1) + QStringLiteral(":") + lstLists->Cell(row, 0) + QStringLiteral("--]");
        TextTargets::Select(xFocusControl, SavedSelStart, SavedSelLength);
        if (TextTargets::ReplaceSelection(xFocusControl, tag))
            wParent->SetWindowModifiedVRX(true);
    }
    close();
}

} // namespace qv
