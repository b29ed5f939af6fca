/*
 * Maps the three outcomes of PortNumber::CheckFieldText onto QValidator states, leaving the input
 * and cursor position unchanged.
 */
#include "util/gui/PortValidator.h"

#include "framework/PortNumber.h"

namespace qv
{

PortValidator::PortValidator(QObject* parent)
    : QValidator(parent)
{
}

QValidator::State PortValidator::validate(QString& input, int&) const
{
    switch (PortNumber::CheckFieldText(input)) {
    case PortNumber::FieldText::Port:
        return Acceptable;
    // Intermediate lets the user keep typing while the field does not yet count as valid.
    case PortNumber::FieldText::Partial:
        return Intermediate;
    case PortNumber::FieldText::Refused:
        break;
    }
    return Invalid;
}

} // namespace qv
