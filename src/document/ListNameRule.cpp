/*
 * Applies the list-name rule in a fixed order: empty, colon, bracket, repeat. It returns at the
 * first failure; Empty carries no message, and Refused carries the message of the failed test.
 */
#include "document/ListNameRule.h"

namespace qv
{

ListNameRule ListNameRule::Check(const QString& name, const QStringList& namesOfSameKind)
{
    ListNameRule r;
    if (name.isEmpty()) {
        r.verdict = Verdict::Empty;
        return r;
    }
    r.verdict = Verdict::Refused;
    if (name.contains(QLatin1Char(':'))) {
        r.message = QStringLiteral("List names cannot contain colons.\n\nPlease remove the colon and try again.");
        return r;
    }
    if (name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))) {
        r.message = QStringLiteral("List names cannot contain brackets.\n\nPlease remove the brackets and try again.");
        return r;
    }
    // Any match among the names of the same kind refuses the name, e.g. "Clients" when "clients"
    // exists.
    for (const QString& other : namesOfSameKind)
        if (other.compare(name, Qt::CaseInsensitive) == 0) {
            r.message = QStringLiteral("A list with this name already exists.\n\nEach name must be unique.");
            return r;
        }
    r.verdict = Verdict::Accepted;
    return r;
}

} // namespace qv
