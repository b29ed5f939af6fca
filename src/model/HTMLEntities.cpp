/*
 * Converts between plain text and HTML character references. ReferenceAt reads one reference that
 * starts at an '&', either numeric or looked up in the NamedEntities table, and both public
 * functions rely on it. Decoding replaces each reference it accepts by its character. Encoding
 * keeps every '&' it accepts and escapes the others, along with '"', '<' and '>'. The name table
 * is built once, on first use.
 */
#include "model/HTMLEntities.h"

#include <QHash>

namespace qv
{

namespace
{

const QHash<QString, char32_t>& NamedEntities()
{
    // Built on the first call; C++ makes the initialization of this static thread-safe. Names are
    // case-sensitive, so "Auml" and "auml" are separate keys.
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t { { QStringLiteral("amp"), '&' }, { QStringLiteral("lt"), '<' },
            { QStringLiteral("gt"), '>' }, { QStringLiteral("quot"), '"' }, { QStringLiteral("apos"), '\'' },
            { QStringLiteral("euro"), 0x20AC }, { QStringLiteral("ndash"), 0x2013 },
            { QStringLiteral("mdash"), 0x2014 }, { QStringLiteral("lsquo"), 0x2018 },
            { QStringLiteral("rsquo"), 0x2019 }, { QStringLiteral("ldquo"), 0x201C },
            { QStringLiteral("rdquo"), 0x201D }, { QStringLiteral("hellip"), 0x2026 },
            { QStringLiteral("bull"), 0x2022 }, { QStringLiteral("trade"), 0x2122 } };
        // Latin-1 names, U+00A0 to U+00FF, in code point order.
        static const char* const latin1[] = { "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect",
            "uml", "copy", "ordf", "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute",
            "micro", "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest",
            "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc",
            "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml",
            "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute",
            "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave",
            "iacute", "icirc", "iuml", "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide",
            "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml" };
        // Index i names code point 0xA0 + i, so "copy", at index 9, maps to U+00A9.
        for (int i = 0; i < 96; ++i)
            t.insert(QString::fromLatin1(latin1[i]), static_cast<char32_t>(0xA0 + i));
        return t;
    }();
    return table;
}

// The character reference that starts at text[i] ("&"): its code point and
// the index of its ";". False for an unknown or malformed one.
bool ReferenceAt(const QString& text, qsizetype i, char32_t& code, qsizetype& semi)
{
    // The ';' is looked for within the longest reference only, so a text of
    // many '&' is read once, not once per '&'.
    constexpr qsizetype kLongestReference = 12;
    // The offset of ';' counted from i + 1, or -1 when none lies in the next 12 characters; "&amp"
    // with no ';' close behind is therefore rejected.
    semi = QStringView(text).mid(i + 1, kLongestReference).indexOf(QLatin1Char(';'));
    if (semi < 0)
        return false;
    // Example: for "&#xE9;" at i = 0 the search gives 4, semi becomes 5, and ref is "#xE9", read
    // in base 16 as 233.
    semi += i + 1;
    const QStringView ref = QStringView(text).mid(i + 1, semi - i - 1);
    if (ref.startsWith(QLatin1Char('#'))) {
        const bool hex = ref.size() > 1 && (ref[1] == QLatin1Char('x') || ref[1] == QLatin1Char('X'));
        bool ok = false;
        const uint value = ref.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        code = value;
        // code is written even when the check fails, and callers read it only on true. Zero,
        // values past U+10FFFF and the surrogate range U+D800..U+DFFF are refused, and so is
        // "&#;", whose empty digits toUInt rejects.
        return ok && value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    }
    const auto it = NamedEntities().constFind(ref.toString());
    if (it == NamedEntities().constEnd())
        return false;
    code = it.value();
    return true;
}

} // namespace

QString DecodeHTMLEntities(const QString& text)
{
    // With no '&' there is nothing to decode, so the input is returned as it is.
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        char32_t code = 0;
        qsizetype semi = 0;
        if (c != QLatin1Char('&') || !ReferenceAt(text, i, code, semi)) {
            out.append(c);
            continue;
        }
        // A code point above U+FFFF becomes two UTF-16 units. Setting i to the ';' lets the loop's
        // ++i resume just after it, and the decoded character is never scanned again: "&amp;lt;"
        // decodes to "&lt;".
        out.append(QString::fromUcs4(&code, 1));
        i = semi;
    }
    return out;
}

QString EncodeHTMLAttribute(const QString& text)
{
    QString out;
    // One eighth of extra room for the longer replacements.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t code = 0;
        qsizetype semi = 0;
        // An '&' that ReferenceAt accepts is copied as it is, and the rest of that reference
        // follows character by character. So "&amp;" stays "&amp;", while "a & b" becomes "a &amp;
        // b".
        if (c == u'"')
            out += QStringLiteral("&quot;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'&' && !ReferenceAt(text, i, code, semi))
            out += QStringLiteral("&amp;");
        else
            out.append(c);
    }
    return out;
}

} // namespace qv
