/*
 * Builds the Set Text Size sheet and applies its size when Set is pressed. The handler first
 * restores the selection saved in SavedSelStart and SavedSelLength on the editor that modType
 * picks. It then either styles that selection (1) or wraps it in a font-size span (2), marks the
 * parent window modified and closes. The caller sets modType and the saved selection before the
 * sheet is used, since they default to 1, 0 and 0.
 */
#include "compose/wndSetTextSize.h"

#include "compose/StyledSizes.h"
#include "compose/TextTargets.h"
#include "compose/wndMain.h"
#include "editor/gui/CustomEditField.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace qv
{

wndSetTextSize::wndSetTextSize(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("Set Text Size"))
{
    resize(202, 96);
    auto* form = new QFormLayout();
    txtSize = new TextFieldUndo_OLD();
    txtSize->setText(QStringLiteral("14"));
    txtSize->setObjectName(QStringLiteral("txtSize"));
    txtSize->setMaxLength(3);
    // The validator accepts zero to three digits, the empty text included, so toInt below can
    // yield 0 but never a negative size.
    txtSize->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), txtSize));
    // The default 14 starts selected, so the first keystroke replaces it.
    txtSize->selectAll();
    form->addRow(QStringLiteral("Size:"), txtSize);
    Body()->addLayout(form);
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnSet = AddButton(QStringLiteral("Set"), true);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSet_Action(); });
}

void wndSetTextSize::btnSet_Action()
{
    if (!wParent) {
        close();
        return;
    }
    if (modType == 1) {
        TextAreaUndo* editor = wParent->txtWYSIWYG;
        TextTargets::Select(editor, SavedSelStart, SavedSelLength);
        // Empty text or "0" gives 0 here, and then only the selection is restored, with no size
        // applied.
        const int size = txtSize->text().toInt();
        if (size > 0)
            StyledSizes::ApplySize(editor, size);
    } else if (modType == 2) {
        CustomEditField* editor = wParent->txtRawHTML;
        TextTargets::Select(editor, SavedSelStart, SavedSelLength);
        // The digits go in as a pixel size, e.g. 18 around "Hi" gives <span
        // style='font-size:18px;'>Hi</span>.
        TextTargets::ReplaceSelection(editor,
            QStringLiteral("<span style='font-size:") + txtSize->text() + QStringLiteral("px;'>")
                + TextTargets::SelText(editor) + QStringLiteral("</span>"));
    }
    wParent->SetWindowModifiedVRX(true);
    close();
}

} // namespace qv
