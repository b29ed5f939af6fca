/*
 * Turns the bracketed link and image tags of styled text into HTML in two stages.
 * UnifyWYSIWYGLinksAndImagesStyles runs on the StyledText before HTML conversion, so that each tag
 * lies inside a single run. ParseWYSIWYGLinksAndImages then runs on the converted body and swaps
 * each tag for the markup Replacement builds. Both stages find a tag as a keyword up to the next
 * "]". A local image's src is "cid:" plus ContentIDForFileName of its decoded name.
 */
#include "send/StyledLinksAndImages.h"

#include <QCryptographicHash>

#include "model/HTMLEntities.h"

namespace qv
{

namespace
{

// The order matters: ParseWYSIWYGLinksAndImages passes each index to Replacement as the kind, 0
// for a link, 1 for a local image and 2 for a remote image.
const QStringView kKeywords[] = { u"[HYPERLINK", u"[LOCALIMAGE", u"[REMOTEIMAGE" };

// The value after key + "(" inside the tag, up to the first ")" after it (to
// the end of the tag when there is none); empty when the key is missing.
QString TagValue(QStringView tag, QStringView key)
{
    const qsizetype k = tag.indexOf(key);
    if (k < 0)
        return QString();
    const qsizetype start = k + key.size();
    const qsizetype close = tag.indexOf(u')', start);
    return (close < 0 ? tag.mid(start) : tag.mid(start, close - start)).toString();
}

bool HasScheme(const QString& encodedUrl, std::initializer_list<QStringView> schemes)
{
    const QString url = DecodeHTMLEntities(encodedUrl).trimmed();
    for (QStringView s : schemes)
        if (url.startsWith(s, Qt::CaseInsensitive) && url.size() > s.size())
            return true;
    return false;
}

QString UrlAttribute(QString url)
{
    url = url.trimmed();
    // Only spaces are escaped; every other character is kept as it arrived from the conversion.
    url.replace(u' ', QStringLiteral("%20"));
    return url;
}

// An empty result removes the tag from the body.
QString Replacement(int kind, QStringView tag)
{
    if (kind == 0) {
        const QString url = TagValue(tag, u"url=(");
        const QString text = TagValue(tag, u"text=(");
        if (url.isEmpty() || text.isEmpty())
            return QString();
        if (!HasScheme(url, { u"http://", u"https://", u"mailto:" }))
            return text;
        return QStringLiteral("<a href=\"") + UrlAttribute(url) + QStringLiteral("\">") + text + QStringLiteral("</a>");
    }
    const QString name = TagValue(tag, u"name=(");
    const QString description = TagValue(tag, u"description=(");
    if (name.isEmpty())
        return QString();
    QString src;
    if (kind == 1) {
        // The name is decoded first, so the ID comes from the file name and not its HTML form:
        // "a&amp;b.png" is hashed as "a&b.png".
        src = QStringLiteral("cid:") + ContentIDForFileName(DecodeHTMLEntities(name));
    } else {
        if (!HasScheme(name, { u"http://", u"https://" }))
            return QString();
        src = UrlAttribute(name);
    }
    // The description goes in as it arrived, still in the HTML-encoded form made by the
    // conversion.
    return QStringLiteral("<img src=\"") + src + QStringLiteral("\" alt=\"") + description + QStringLiteral("\">");
}

} // namespace

QString ContentIDForFileName(const QString& fileName)
{
    QString local;
    bool dropped = false;
    for (const QChar c : fileName) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '-' || u == '_' || u == '+';
        // A dot-atom: no dot first, last or after another.
        if (kept && u == '.' && (local.isEmpty() || local.endsWith(u'.')))
            continue;
        // A space is dropped without setting the flag, so "my photo.jpg" gives "myphoto.jpg" with
        // no hash. "résumé.pdf" gives "rsum.pdf" and then a hash, because "é" sets the flag.
        if (kept)
            local.append(c);
        else if (u != ' ')
            dropped = true;
    }
    // The loop above blocks leading and doubled dots, but a final kept dot can remain: "photo."
    // becomes "photo".
    while (local.endsWith(u'.'))
        local.chop(1);
    // This happens, for example, when every character of the name is in another script.
    if (local.isEmpty())
        local = QStringLiteral("attachment");
    // The suffix is the first eight hex digits of the SHA-1 of the whole UTF-8 name, so names that
    // reduce to the same text get different suffixes.
    if (dropped)
        local += u'.'
            + QString::fromLatin1(
                QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return local + QStringLiteral("@quillvane.invalid");
}

void UnifyWYSIWYGLinksAndImagesStyles(StyledText& text)
{
    // Positions are taken in the joined plain text, the same units StyledText uses for splice
    // positions.
    const QString plain = text.PlainText();
    std::vector<StyledText::Splice> splices;
    for (QStringView keyword : kKeywords) {
        qsizetype at = plain.indexOf(keyword);
        while (at >= 0) {
            const qsizetype close = plain.indexOf(u']', at);
            if (close < 0)
                break;
            // Each splice puts the tag's own text back in its place, so the text is unchanged.
            // ApplySplices gives the whole tag the style of its first character.
            splices.push_back({ at, close - at + 1, plain.mid(at, close - at + 1) });
            // The search resumes at the closing "]", not after the keyword, so a keyword inside
            // this tag's value is not found twice for this kind.
            at = plain.indexOf(keyword, close);
        }
    }
    // Splices are collected keyword by keyword, but ApplySplices needs them in Start order.
    std::sort(splices.begin(), splices.end(),
        [](const StyledText::Splice& a, const StyledText::Splice& b) { return a.Start < b.Start; });
    // Tags of different kinds cannot overlap (each ends at the first "]"),
    // but a keyword may stand inside another tag: keep the outer one.
    std::vector<StyledText::Splice> kept;
    // In "[HYPERLINK text=([LOCALIMAGE x]", both tags end at the same "]". The image tag starts
    // inside the link tag, so it is dropped.
    for (auto& s : splices)
        if (kept.empty() || s.Start >= kept.back().Start + kept.back().Length)
            kept.push_back(std::move(s));
    text.ApplySplices(kept);
}

void ParseWYSIWYGLinksAndImages(QString& body)
{
    // The kinds run one after another, and each searches the body the previous kind produced.
    for (int kind = 0; kind < 3; ++kind) {
        const QStringView keyword = kKeywords[kind];
        QString out;
        qsizetype from = 0;
        qsizetype at = body.indexOf(keyword);
        while (at >= 0) {
            const qsizetype close = body.indexOf(u']', at);
            // An unclosed tag stops this kind: that tag and every later tag of its kind stay as
            // text.
            if (close < 0)
                break;
            out += QStringView(body).mid(from, at - from);
            out += Replacement(kind, QStringView(body).mid(at, close - at + 1));
            from = close + 1;
            at = body.indexOf(keyword, from);
        }
        // No tag of this kind was replaced, so the body is left as it is. A tag at position 0
        // still sets from past 0.
        if (from == 0)
            continue;
        out += QStringView(body).mid(from);
        body = out;
    }
}

} // namespace qv
