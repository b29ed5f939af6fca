/*
 * Turns raw contact text into one-line field values and identifiers: SingleLineText turns line
 * breaks into spaces and drops NUL, FieldText also caps the length, and StableId builds uniqueIds
 * that never hold those characters.
 */
#include "framework/addressbook/ABPerson.h"

#include <QByteArray>
#include <algorithm>

namespace qv
{

QString SingleLineText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            // A CR LF pair is one break.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out.append(u' ');
        } else if (c != QChar(0)) {
            out.append(c);
        }
    }
    return out;
}

QString FieldText(const QString& text, int* cutCount)
{
    // The limit is checked on the raw text, before breaks are joined or NUL dropped.
    if (text.size() <= kMaximumFieldCharacters)
        return SingleLineText(text);
    qsizetype end = kMaximumFieldCharacters;
    // If the last kept unit is a high surrogate, keeping it would split a pair, so it goes too and
    // 4095 units remain.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    if (cutCount)
        ++*cutCount;
    return SingleLineText(text.left(end));
}

QString StableId(const QString& prefix, const QString& identifier)
{
    const bool plain = std::none_of(
        identifier.cbegin(), identifier.cend(), [](QChar c) { return c == u'\r' || c == u'\n' || c == QChar(0); });
    if (plain)
        return prefix + identifier;
    // The "%" marks an encoded identifier, and toPercentEncoding also escapes any "%" inside it.
    return prefix + u'%' + QString::fromLatin1(identifier.toUtf8().toPercentEncoding());
}

} // namespace qv
