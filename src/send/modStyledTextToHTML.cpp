#include "send/modStyledTextToHTML.h"

#include "framework/TextCompare.h"

#include <QHash>
#include <charconv>

namespace qv::modStyledTextToHTML
{

namespace
{

// The shortest decimal form that reads back as the same float (12, 10.5).
QString FloatText(float value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// A font name goes between double quotes in the style sheet: characters
// that could end the string, the rule or the style element are left out,
// and so is the foundry the font list adds to a family several makers
// provide ("Nimbus Sans [urw]"): a reader knows the family name only.
QString CleanFontName(const QString& font)
{
    QString family = font.trimmed();
    if (family.endsWith(u']')) {
        const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
        if (open > 0)
            family = family.left(open).trimmed();
    }
    QString out;
    for (const QChar c : family)
        if (c.unicode() >= 32 && !QStringView(u"\"\\<>{};").contains(c))
            out.append(c);
    return out.trimmed();
}

QString StyleString(const StyledRun& r)
{
    // Text in the default font names none: the reader's own font shows it.
    QString s;
    if (const QString family = CleanFontName(r.Font); !family.isEmpty())
        s = QStringLiteral("font-family: \"") + family + QStringLiteral("\";");
    s += QStringLiteral("font-size: ") + FloatText(r.Size) + QStringLiteral("px;");
    s += QStringLiteral("color: #") + ColorToHex(r.TextColor) + u';';
    if (r.Bold)
        s += QStringLiteral("font-weight: bold;");
    if (r.Underline)
        s += QStringLiteral("text-decoration: underline;");
    if (r.Italic)
        s += QStringLiteral("font-style: italic;");
    return s;
}

bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

bool SameColor(uint32_t a, uint32_t b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

bool SameStyle(const StyledRun& a, const StyledRun& b)
{
    return TextEquals(a.Font, b.Font) && a.Size == b.Size && SameColor(a.TextColor, b.TextColor) && a.Bold == b.Bold
        && a.Italic == b.Italic && a.Underline == b.Underline;
}

QString PadHex(const QString& text) { return text.size() == 2 ? text : QStringLiteral("0") + text; }

QString ColorToHex(uint32_t color)
{
    auto part = [](uint32_t v) { return PadHex(QString::number(v & 0xFF, 16).toUpper()); };
    return part(color >> 16) + part(color >> 8) + part(color);
}

QString EncodeHTMLText(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        switch (u) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case kInertBracket:
            out += QStringLiteral("&#91;");
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("<br>\n");
            break;
        case '\n':
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            out += QStringLiteral("<br>\n");
            break;
        default:
            out.append(QChar(u));
        }
    }
    return out;
}

StyledHTML StyledTextToHTML(const StyledText& text)
{
    StyledHTML out;
    QStringList sheet;
    QHash<QString, int> classes; // style string, letter case folded -> class number
    // The style of the open span. A fresh run of size 0 matches no real
    // text, so the first text that is not blank opens a span.
    StyledRun reference;
    reference.Size = 0;
    bool spanOpen = false;
    for (const StyledRun& run : text.Runs) {
        if (!SameStyle(run, reference) && !IsBlank(run.Text)) {
            if (spanOpen)
                out.Body += QStringLiteral("</span>");
            const QString style = StyleString(run);
            const QString key = TextKey(style);
            auto it = classes.constFind(key);
            int number;
            if (it != classes.constEnd()) {
                number = it.value();
            } else {
                number = static_cast<int>(sheet.size());
                classes.insert(key, number);
                sheet << QStringLiteral("    span.text%1{%2}").arg(number).arg(style);
            }
            out.Body += QStringLiteral("<span class='text%1'>").arg(number);
            spanOpen = true;
            // A blank run that opens nothing leaves the reference at the
            // open span's style, so the text after it is compared with the
            // style it would otherwise be written in.
            reference = run;
        }
        out.Body += EncodeHTMLText(run.Text);
    }
    if (spanOpen)
        out.Body += QStringLiteral("</span>");
    out.StyleSheet = sheet.join(u'\n');
    return out;
}

} // namespace qv::modStyledTextToHTML
