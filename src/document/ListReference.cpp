/*
 * Splits a list reference at its first colon into the kind word and the name, and rebuilds the
 * text from the kind and the name.
 */
#include "document/ListReference.h"

#include "framework/TextCompare.h"

namespace qv
{

ListReference ListReference::Parse(const QString& reference)
{
    ListReference r;
    const qsizetype colon = reference.indexOf(QLatin1Char(':'));
    r.word = colon < 0 ? reference : reference.left(colon);
    // With no colon, or with an unknown word, kind stays None and name stays empty while word
    // keeps the text, e.g. "Other:X" gives word "Other" and no name.
    if (colon < 0)
        return r;
    if (TextEquals(r.word, u"Local"))
        r.kind = Kind::Local;
    else if (TextEquals(r.word, u"Global"))
        r.kind = Kind::Global;
    else
        return r;
    // Everything after the first colon is the name, e.g. "Global:A:B" names "A:B".
    r.name = reference.mid(colon + 1);
    return r;
}

QString ListReference::ToString() const
{
    switch (kind) {
    case Kind::Local:
        return QStringLiteral("Local:") + name;
    case Kind::Global:
        return QStringLiteral("Global:") + name;
    case Kind::None:
        break;
    }
    return QString();
}

} // namespace qv
