/*
 * A sheet that lists the global and local variable lists and, on Choose, inserts a variable tag
 * for the picked list into the text control that had focus, replacing the selection saved before
 * the sheet opened. The caller sets mSequential, xFocusControl and the saved selection, then calls
 * LoadData. The tag takes its scope from column 1 and its name from column 0 of the chosen row.
 */
#include "compose/wndAssignVariableList.h"

#include "compose/TextTargets.h"
#include "compose/wndMain.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "util/gui/ResourcePictures.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qv
{

wndAssignVariableList::wndAssignVariableList(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("Choose List Variable"))
{
    lstLists = AddListChoice(QStringLiteral("Select a list:"), true, [this] { btnChoose_Action(); });
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnChoose = AddButton(QStringLiteral("Choose"), true);
    btnChoose->setEnabled(false);
    // Choose stays disabled until a row is selected; LoadData disables it again after refilling.
    connect(lstLists, &ListBoxStriped::Change, this, [this] { btnChoose->setEnabled(lstLists->ListIndex() != -1); });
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
    const Picture bookmark = ResourcePictures::bookmark16();
    FillListChoice(lstLists, global, local, bookmark ? *bookmark : QImage());
    btnChoose->setEnabled(false);
}

void wndAssignVariableList::btnChoose_Action()
{
    const int row = lstLists->ListIndex();
    if (row < 0 || !wParent)
        return;
    // xFocusControl is a QPointer, so if the control was destroyed meanwhile it reads null,
    // nothing is inserted, and the sheet still closes.
    if (xFocusControl) {
        const QString tag
            = (mSequential ? QStringLiteral("[--Variable:Sequential:") : QStringLiteral("[--Variable:Random:"))
            + lstLists->Cell(row, 1) + QStringLiteral(":") + lstLists->Cell(row, 0) + QStringLiteral("--]");
        // The saved selection is restored first, so the tag replaces what was selected when the
        // sheet opened. The window is marked modified only when ReplaceSelection reports success.
        TextTargets::Select(xFocusControl, SavedSelStart, SavedSelLength);
        if (TextTargets::ReplaceSelection(xFocusControl, tag))
            wParent->SetWindowModifiedVRX(true);
    }
    close();
}

} // namespace qv
