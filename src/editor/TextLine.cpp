#include "editor/TextLine.h"

#include "editor/GapBuffer.h"
#include "editor/HighlightDefinition.h"
#include "editor/TextChars.h"
#include "editor/TextPlaceholder.h"

namespace qv
{

namespace
{

// Capacity (UTF-16 units) of the highlighting buffer kept between lines.
constexpr qsizetype kKeptBuffer = 1 << 16;

// The characters [offset, offset + length) of store as UTF-16 in buffer
// (reused, grown as needed), followed by a carriage return. A surrogate code
// or a value past U+10FFFF becomes U+FFFD, as QString::fromUcs4 makes it, so
// the text keeps as many characters as the store counts.
QStringView LineTextWithReturn(const GapBuffer& store, CharPos offset, CharPos length, QString& buffer)
{
    std::u32string_view first;
    std::u32string_view second;
    store.Runs(offset, length, first, second);
    const qsizetype most = 2 * static_cast<qsizetype>(first.size() + second.size()) + 1;
    if (buffer.size() < most)
        buffer.resize(most);
    char16_t* const start = reinterpret_cast<char16_t*>(buffer.data());
    char16_t* out = start;
    for (const std::u32string_view run : { first, second }) {
        for (const char32_t c : run) {
            if (c < 0x10000) {
                *out++ = (c & 0xF800) == 0xD800 ? char16_t(0xFFFD) : char16_t(c);
            } else if (c <= 0x10FFFF) {
                *out++ = QChar::highSurrogate(c);
                *out++ = QChar::lowSurrogate(c);
            } else {
                *out++ = char16_t(0xFFFD);
            }
        }
    }
    *out++ = u'\r';
    return QStringView(start, out - start);
}

} // namespace

TextLine::TextLine(int32_t offset, int32_t length, int32_t delimiterLength_, int32_t tabWidth)
    : DataRange(offset, length)
    , delimiterLength(delimiterLength_)
{
    TabWidth(tabWidth);
}

bool TextLine::FollowEdit(CharPos at, CharPos removed, CharPos inserted)
{
    if (words.empty() || at < 0 || removed < 0 || inserted < 0)
        return false;
    // The segment holding the edit; at the very end, the last one.
    size_t k = 0;
    while (k + 1 < words.size() && words[k].EndOffset() <= at)
        ++k;
    TextSegment& s = words[k];
    if (at < s.offset() || at + removed > s.EndOffset() || s.length() - removed + inserted <= 0)
        return false;
    if (s.Type != TextSegment::kText || (removed == 0 && at == s.EndOffset() && k + 1 < words.size()))
        return false;
    // Placeholders after the edit would move too: left to a new pass.
    for (const auto& p : placeholders) {
        if (p && p->offset() + p->length() > at)
            return false;
    }
    s.setLength(s.length() - removed + inserted);
    for (size_t j = k + 1; j < words.size(); ++j)
        words[j].setOffset(words[j].offset() + inserted - removed);
    if (segmentWidths_.size() == words.size())
        segmentWidths_[k] = -1;
    return true;
}

void TextLine::setSegmentWidth(size_t i, double w)
{
    if (segmentWidths_.size() != words.size())
        segmentWidths_.assign(words.size(), -1);
    if (i < segmentWidths_.size())
        segmentWidths_[i] = w;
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
    forgetSegmentWidths();
}

std::shared_ptr<HighlightContext> TextLine::Highlight(HighlightDefinition* definition, const GapBuffer& store,
    std::shared_ptr<HighlightContext> startContext, Colour defaultColour)
{
    words.clear();
    forgetSegmentWidths();
    placeholders.clear();
    LineSymbols.clear();
    highlighted = false;
    StartContext = startContext;
    startKnown = true;
    if (length() <= 0)
        return nullptr;
    if (!definition) {
        ParseLine(store.getText(offset(), length()), defaultColour);
        return nullptr;
    }
    // The text goes into one buffer kept from line to line, and the segments
    // into a scratch list that keeps its capacity; the line's own list is
    // then filled once (in the capacity it has, when enough).
    static QString buffer;
    static SegmentList scratch;
    const QStringView text = LineTextWithReturn(store, offset(), length(), buffer);
    scratch.clear();
    // The carriage return appended makes the last piece of text always end
    // in a line end; its segment is dropped again.
    auto end = definition->highlight(text, scratch, placeholders, std::move(startContext));
    if (!scratch.empty())
        scratch.pop_back();
    if (words.capacity() > 2 * scratch.size() + 64)
        SegmentList().swap(words);
    words.assign(scratch.begin(), scratch.end());
    // Block marks and symbols look at the text without its line end, so "$"
    // anchors the end of the text.
    const QStringView content = text.left(text.size() - 1 - delimiterLength);
    const HighlightDefinition::BlockMarks marks = definition->blockMarks(content);
    isBlockStart = marks.start;
    isBlockEnd = marks.end;
    LineSymbols = definition->ScanSymbols(content);
    // A very long line does not keep its buffers for good.
    if (buffer.capacity() > kKeptBuffer) {
        buffer = QString();
        SegmentList().swap(scratch);
    }
    highlighted = true;
    Context = end;
    return end;
}

void TextLine::ParseLine(const QString& text, Colour defaultColour)
{
    words.clear();
    forgetSegmentWidths();
    CharPos at = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        int32_t type = TextSegment::kText;
        qsizetype j = i + 1;
        if (c == QLatin1Char(' ')) {
            type = TextSegment::kSpace;
        } else if (c == QLatin1Char('\t')) {
            type = TextSegment::kTab;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            type = TextSegment::kLineEnd;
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
