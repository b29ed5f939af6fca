#pragma once

#include "editor/EditorTypes.h"

#include <QString>
#include <functional>

namespace qv
{

class GapBuffer;

// Character classes and word boundaries over an editor's text, for caret
// moves by words, deletion by words, double clicks and the word at the
// caret. Offsets count characters (code points) from 0.
//
// Word characters are letters, digits, combining marks and connector
// punctuation such as "_" in any script (the \w of Unicode-aware regular
// expressions); whitespace is what QChar::isSpace calls so (\s).
//
// The scanners never test the character next to their start:
//   forward from p: tests p + 1, p + 2, ... up to the last character and
//   answers the first offset whose character passes, else the text length;
//   backward from p: for i from p - 1 down to 1 tests the character at i - 1
//   and answers the first such i (just after the nearest passing character),
//   else 0.
class WordScanner
{
public:
    using CharTest = std::function<bool(char32_t)>;

    explicit WordScanner(const GapBuffer& text)
        : text_(text)
    {
    }

    static bool IsWordChar(char32_t c);
    static bool IsSpaceChar(char32_t c);
    // The first character of text is a word character (whitespace); false
    // for an empty text.
    static bool IsAlpha(const QString& text);
    static bool IsWhitespace(const QString& text);
    // The pattern finds a match somewhere in text (Unicode-aware classes);
    // false for an invalid pattern.
    static bool matchesRegex(const QString& pattern, const QString& text);

    CharPos nextNonAlpha(CharPos p) const;
    CharPos nextAlpha(CharPos p) const;
    // A limit below 0 stands for the text length; tests p + 1 .. limit - 1.
    CharPos nextNonWhitespace(CharPos p, CharPos limit) const;
    CharPos nextCharInSet(CharPos p, const QString& pattern) const;
    CharPos previousNonAlpha(CharPos p) const;
    CharPos previousAlpha(CharPos p) const;
    CharPos previousNonWhitespace(CharPos p) const;
    CharPos previousCharInSet(CharPos p, const QString& pattern) const;

    // The run of word characters and dots touching the caret on either side
    // (empty when neither neighbour belongs to one): start and length.
    struct Range {
        CharPos offset = 0;
        CharPos length = 0;
    };
    Range CurrentWord(CharPos caret) const;

    CharPos scanForward(CharPos p, CharPos limit, const CharTest& passes) const;
    CharPos scanBackward(CharPos p, const CharTest& passes) const;

private:
    const GapBuffer& text_;
};

} // namespace qv
