/*
 * Lays out the shared new-list controls in a two-column grid and checks a typed name. The labels
 * are right-aligned in the left column, and the fields sit in the right column, which stretches.
 * NameAccepted passes the name to ListNameRule::Check and turns the verdict into feedback: an
 * accepted name returns true, an empty one beeps and takes the focus back to the field, and a
 * refused one shows the rule's message.
 */
#include "compose/NewListForm.h"

#include "document/ListNameRule.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "util/ShowMessage.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace qv
{

NewListForm::NewListForm(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    // With zero margins, the form sits flush inside whichever window embeds it.
    grid->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(QStringLiteral("Name:"), this);
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtName = new TextFieldUndo_OLD(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMinimumWidth(184);
    auto* type = new QLabel(QStringLiteral("Type:"), this);
    type->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    radType[0] = new QRadioButton(QStringLiteral("Contact List"), this);
    radType[0]->setObjectName(QStringLiteral("radType0"));
    radType[1] = new QRadioButton(QStringLiteral("Variables List"), this);
    radType[1]->setObjectName(QStringLiteral("radType1"));
    // Contact List starts checked, so IsVariableList is false until the user picks the other
    // button; the two buttons share a parent, which makes them auto-exclusive.
    radType[0]->setChecked(true);
    grid->addWidget(name, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(type, 1, 0);
    grid->addWidget(radType[0], 1, 1);
    grid->addWidget(radType[1], 2, 1);
    // Only column 1 stretches, so the labels keep their width when the form widens.
    grid->setColumnStretch(1, 1);
    // The tab order runs from the name to Contact List to Variables List, matching the visual
    // top-to-bottom order.
    setTabOrder(txtName, radType[0]);
    setTabOrder(radType[0], radType[1]);
}

bool NewListForm::IsVariableList() const { return radType[1]->isChecked(); }

bool NewListForm::NameAccepted(const QStringList& namesOfSameKind)
{
    const ListNameRule rule = ListNameRule::Check(txtName->text(), namesOfSameKind);
    switch (rule.verdict) {
    case ListNameRule::Verdict::Accepted:
        return true;
    case ListNameRule::Verdict::Empty:
        QApplication::beep();
        txtName->setFocus();
        return false;
    case ListNameRule::Verdict::Refused:
        // A refused name is left as typed in the field, so the user can correct it.
        ShowMessage(rule.message, false);
        return false;
    }
    // This is reached only for a verdict outside the three handled cases, which is treated as not
    // accepted.
    return false;
}

} // namespace qv
