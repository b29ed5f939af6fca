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
    lstLists = AddListChoice([this] { btnChoose_Action(); });
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnChoose = AddButton(QStringLiteral("Choose"), true);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnChoose, &QPushButton::clicked, this, [this] { btnChoose_Action(); });
}

void wndAssignVariableList::LoadData()
{
    QStringList global, local;
    for (const auto& l : modGlobals::GlobalVariableLists)
        global << l->Name;
    if (wParent)
        for (const auto& l : wParent->xVariableLists())
            local << l->Name;
    FillListChoice(lstLists, global, local);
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
