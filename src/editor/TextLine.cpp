#include "editor/TextLine.h"

#include "editor/GapBuffer.h"
#include "editor/HighlightDefinition.h"
#include "editor/TextChars.h"
#include "editor/TextPlaceholder.h"

namespace qv
{

TextLine::TextLine(int32_t offset, int32_t length, int32_t delimiterLength_, int32_t tabWidth)
    : TextSegment(offset, length, kText, 0, 0, false, false, false)
    , delimiterLength(delimiterLength_)
{
    // A line's width is 0 until painted (a segment's is -1).
    width = 0;
    TabWidth(tabWidth);
}

void TextLine::TabWidth(int32_t count)
{
    // Lines share the text of a tab (a table of a hundred thousand lines
    // holds one copy).
    static QString shared[17];
    if (count > 0 && count < 17) {
        if (shared[count].isEmpty())
            shared[count] = QString(count, QLatin1Char(' '));
        TABCHAR = shared[count];
    } else {
        TABCHAR = count > 0 ? QString(count, QLatin1Char(' ')) : QString();
    }
    for (auto& w : words)
        w.width = -1;
}

std::shared_ptr<HighlightContext> TextLine::Highlight(HighlightDefinition* definition, const GapBuffer& store,
    std::shared_ptr<HighlightContext> startContext, Colour defaultColour)
{
    words.clear();
    placeholders.clear();
    LineSymbols.clear();
    highlighted = false;
    StartContext = startContext;
    startKnown = true;
    if (length() <= 0)
        return nullptr;
    const QString text = store.getText(offset(), length());
    if (!definition) {
        ParseLine(text, defaultColour);
        return nullptr;
    }
    // A carriage return is appended so the last piece of text always ends
    // in a line end; its segment is dropped again.
    // Highlighted into a scratch list that keeps its capacity, then copied
    // once: a line's list is allocated once, not grown token by token.
    static SegmentList scratch;
    scratch.clear();
    auto end = definition->highlight(text + QLatin1Char('\r'), scratch, placeholders, std::move(startContext));
    if (!scratch.empty())
        scratch.pop_back();
    words.assign(scratch.begin(), scratch.end());
    // Block marks and symbols look at the text without its line end, so "$"
    // anchors the end of the text.
    const QString content = QStringView(text).left(text.size() - delimiterLength).toString();
    const HighlightDefinition::BlockMarks marks = definition->blockMarks(content);
    isBlockStart = marks.start;
    isBlockEnd = marks.end;
    LineSymbols = definition->ScanSymbols(content);
    highlighted = true;
    Context = end;
    return end;
}

void TextLine::ParseLine(const QString& text, Colour defaultColour)
{
    words.clear();
    CharPos at = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        int32_t type = kText;
        qsizetype j = i + 1;
        if (c == QLatin1Char(' ')) {
            type = kSpace;
        } else if (c == QLatin1Char('\t')) {
            type = kTab;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            type = kLineEnd;
            if (c == QLatin1Char('\r') && j < text.size() && text[j] == QLatin1Char('\n'))
                ++j;
        } else {
            while (j < text.size() && text[j] != QLatin1Char(' ') && text[j] != QLatin1Char('\t')
                && text[j] != QLatin1Char('\r') && text[j] != QLatin1Char('\n'))
                ++j;
        }
        const CharPos n = CharCount(QStringView(text).mid(i, j - i));
        words.emplace_back(at, n, type, defaultColour, 0, false, false, false);
        at += n;
        i = j;
    }
}

} // namespace qv
