#pragma once

#include "editor/EditorTypes.h"

#include <QString>
#include <QStringView>
#include <string>

namespace qv
{

// Conversions between the program's UTF-16 strings and the editor's
// character counts. A valid surrogate pair is one character; a lone
// surrogate is one character too (it is stored as U+FFFD, as QString's UCS-4
// conversion does), so CharCount(t) always equals ToChars(t).size().

inline CharPos CharCount(QStringView text)
{
    CharPos n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

inline std::u32string ToChars(QStringView text)
{
    std::u32string out;
    out.reserve(static_cast<size_t>(text.size()));
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else if (c.isSurrogate()) {
            out.push_back(U'\uFFFD');
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

// Characters to text; NUL is kept (the length is given).
inline QString FromChars(const char32_t* chars, CharPos count)
{
    return count > 0 ? QString::fromUcs4(chars, count) : QString();
}

// UTF-16 index of character index `chars` in text, counting from `fromUnit`
// (a UTF-16 index that lies on a character boundary) which is character
// `fromChar`. Used as a running index so positions are never recounted from
// the start of a line.
inline qsizetype UnitIndex(QStringView text, qsizetype fromUnit, CharPos fromChar, CharPos chars)
{
    qsizetype u = fromUnit;
    for (CharPos c = fromChar; c < chars && u < text.size(); ++c) {
        if (text[u].isHighSurrogate() && u + 1 < text.size() && text[u + 1].isLowSurrogate())
            ++u;
        ++u;
    }
    return u;
}

} // namespace qv
