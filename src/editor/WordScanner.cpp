/*
 * Classifies characters as word or space characters and walks a GapBuffer's text for the first
 * character that a test accepts. Each next/previous scanner hands scanForward or scanBackward a
 * test, and pattern tests compile their expression once through a cache keyed by the pattern text.
 * CurrentWord runs both scans with a test that also accepts dots, so a dotted path forms one run.
 */
#include "editor/WordScanner.h"

#include "editor/GapBuffer.h"

#include <QChar>
#include <QHash>
#include <QRegularExpression>

namespace qv
{

namespace
{

// Patterns used per character: compiled once. The scanners run on the user
// interface thread only.
const QRegularExpression& compiled(const QString& pattern)
{
    // Invalid patterns are cached as well; their users check isValid and treat them as matching
    // nothing.
    static QHash<QString, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end())
        it = cache.insert(pattern, QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption));
    return *it;
}

bool matchesChar(const QRegularExpression& re, char32_t c)
{
    if (!re.isValid())
        return false;
    // The code point is wrapped in a one-character string, so a character that needs a surrogate
    // pair is still tested as one character.
    const char32_t one[1] = { c };
    return re.match(QString::fromUcs4(one, 1)).hasMatch();
}

bool isAutocompleteWordChar(char32_t c) { return c == U'.' || WordScanner::IsWordChar(c); }

} // namespace

bool WordScanner::IsWordChar(char32_t c)
{
    if (c == U'_')
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

bool WordScanner::IsSpaceChar(char32_t c) { return QChar::isSpace(c); }

// Only the first code point counts, so a leading surrogate pair is judged as one character.
bool WordScanner::IsAlpha(const QString& text) { return !text.isEmpty() && IsWordChar(text.toUcs4().front()); }

bool WordScanner::IsWhitespace(const QString& text) { return !text.isEmpty() && IsSpaceChar(text.toUcs4().front()); }

bool WordScanner::matchesRegex(const QString& pattern, const QString& text)
{
    const QRegularExpression& re = compiled(pattern);
    return re.isValid() && re.match(text).hasMatch();
}

CharPos WordScanner::scanForward(CharPos p, CharPos limit, const CharTest& passes) const
{
    const CharPos length = text_.Length();
    // A negative limit, or one past the end, stands for the text length, which is also the answer
    // when nothing passes.
    if (limit < 0 || limit > length)
        limit = length;
    // Over "ab c", nextNonAlpha(0) tests 'b' at 1, then the space at 2, and answers 2; a p below
    // -1 still starts at 0.
    for (CharPos i = std::max<CharPos>(p + 1, 0); i < limit; ++i) {
        if (passes(text_.charAt(i)))
            return i;
    }
    return limit;
}

CharPos WordScanner::scanBackward(CharPos p, const CharTest& passes) const
{
    const CharPos length = text_.Length();
    // Starting at most at the length keeps i - 1 inside the text; over "ab c", previousNonAlpha(4)
    // tests the space at 2 and answers 3.
    for (CharPos i = std::min(p - 1, length); i >= 1; --i) {
        if (passes(text_.charAt(i - 1)))
            return i;
    }
    return 0;
}

CharPos WordScanner::nextNonAlpha(CharPos p) const
{
    return scanForward(p, -1, [](char32_t c) { return !IsWordChar(c); });
}

CharPos WordScanner::nextAlpha(CharPos p) const { return scanForward(p, -1, IsWordChar); }

CharPos WordScanner::nextNonWhitespace(CharPos p, CharPos limit) const
{
    return scanForward(p, limit, [](char32_t c) { return !IsSpaceChar(c); });
}

CharPos WordScanner::nextCharInSet(CharPos p, const QString& pattern) const
{
    const QRegularExpression& re = compiled(pattern);
    return scanForward(p, -1, [&re](char32_t c) { return matchesChar(re, c); });
}

CharPos WordScanner::previousNonAlpha(CharPos p) const
{
    return scanBackward(p, [](char32_t c) { return !IsWordChar(c); });
}

CharPos WordScanner::previousAlpha(CharPos p) const { return scanBackward(p, IsWordChar); }

CharPos WordScanner::previousNonWhitespace(CharPos p) const
{
    return scanBackward(p, [](char32_t c) { return !IsSpaceChar(c); });
}

CharPos WordScanner::previousCharInSet(CharPos p, const QString& pattern) const
{
    const QRegularExpression& re = compiled(pattern);
    return scanBackward(p, [&re](char32_t c) { return matchesChar(re, c); });
}

WordScanner::Range WordScanner::CurrentWord(CharPos caret) const
{
    // Both scans begin with the characters next to the caret (the +1 and -1),
    // so the run that touches the caret on either side is found.
    const auto outside = [](char32_t c) { return !isAutocompleteWordChar(c); };
    // Over "foo.bar baz" with the caret at 5, start walks back through the dot to 0 and end stops
    // at the space at 7, giving {0, 7}.
    const CharPos start = scanBackward(caret + 1, outside);
    const CharPos end = scanForward(caret - 1, -1, outside);
    return { start, std::max<CharPos>(end - start, 0) };
}

} // namespace qv
