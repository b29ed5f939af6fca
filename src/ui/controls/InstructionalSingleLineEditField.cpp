/*
 * Shows the instruction through the line edit's placeholder text and tracks focus in a public
 * flag. ApplyInstruction must run again after InstructionalText or Colinstructions change, because
 * both reach the widget only then.
 */
#include "ui/controls/InstructionalSingleLineEditField.h"

#include <QColor>
#include <QPalette>

namespace qv
{

InstructionalSingleLineEditField::InstructionalSingleLineEditField(QWidget* parent)
    : QLineEdit(parent)
{
    ApplyInstruction();
}

void InstructionalSingleLineEditField::ApplyInstruction()
{
    setPlaceholderText(InstructionalText);
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, QColor(QRgb(Colinstructions)));
    setPalette(p);
}

QString InstructionalSingleLineEditField::GetText() const
{
    // A typed text equal to the instruction, in any letter case, reads as empty.
    return text().compare(InstructionalText, Qt::CaseInsensitive) == 0 ? QString() : text();
}

void InstructionalSingleLineEditField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    HasFocus = true;
}

void InstructionalSingleLineEditField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    HasFocus = false;
}

} // namespace qv
