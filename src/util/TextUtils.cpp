/*
 * Builds two searches on InStr and quotes text for SQL and CSV literals; no function keeps state,
 * and a position of 0 from InStr is read as not found.
 */
#include "util/TextUtils.h"

#include "framework/TextCompare.h"

#include <QList>

namespace qv::TextUtils
{

CharPos InStrFirstOf(const QString& text, const QString& first, const QString& second, CharPos start)
{
    const CharPos p1 = InStr(text, first, start);
    const CharPos p2 = InStr(text, second, start);
    // When second is not found, p1 is the answer, and p1 is itself 0 when neither occurs;
    // otherwise p1 wins only if found and strictly before p2, so a tie gives p2.
    if (p2 == 0)
        return p1;
    if (p1 > 0 && p1 < p2)
        return p1;
    return p2;
}

CharPos InStrAnyChar(const QString& text, const QString& chars, CharPos start)
{
    // Walk by code point, so a character outside the BMP is searched whole.
    for (const char32_t c : chars.toUcs4()) {
        const CharPos p = InStr(text, QString::fromUcs4(&c, 1), start);
        if (p > 0)
            return p;
    }
    return -1;
}

QString EscapeSQL(const QString& text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    out.remove(QChar(u'\0'));
    return out;
}

QString MakeSQLSafe(const QString& text) { return EscapeSQL(text); }

QString EscapeQuotes(const QString& text)
{
    QString out = text;
    out.replace(u'"', QStringLiteral("\"\""));
    return out;
}

} // namespace qv::TextUtils
