#pragma once

#include "send/StyledText.h"

#include <QString>
#include <cstdint>

namespace qv
{

// Styled text to HTML: a style sheet with one class per distinct character
// style ("span.text<n>{...}") and a body in which each stretch of text is a
// span of its class. Only character styles are written.
namespace modStyledTextToHTML
{

// The two pieces, kept apart so that nothing in the text can move the
// border between them.
struct StyledHTML {
    QString StyleSheet; // the style-sheet lines, joined by "\n"
    QString Body;
};

// The character that a merged value puts in place of "[" so that it can
// never open a markup tag; it is written as "&#91;".
inline constexpr char16_t kInertBracket = 0xE000;

StyledHTML StyledTextToHTML(const StyledText& text);

// Font (letter case ignored), size, colour and the three marks equal.
bool SameStyle(const StyledRun& a, const StyledRun& b);
// Red, green and blue equal; the top byte is not compared.
bool SameColor(uint32_t a, uint32_t b);
// Six upper-case hexadecimal digits RRGGBB.
QString ColorToHex(uint32_t color);
// The text unchanged when it is two characters long, else "0" and the text.
QString PadHex(const QString& text);
// The text with "&", "<", ">" and double quotes as character references,
// line ends as "<br>" and a line end, and kInertBracket as "&#91;"; all
// else (brackets, parentheses, "=", ":", letters beyond ASCII) unchanged.
QString EncodeHTMLText(QStringView text);

} // namespace modStyledTextToHTML

} // namespace qv
