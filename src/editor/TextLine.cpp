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

} // namespace

QStringView TextLine::TextWithReturn(const GapBuffer& store, CharPos offset, CharPos length, QString& buffer)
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
    // The segment holding the edit's start (at the very end, the last one)
    // and the one holding its end.
    size_t k = 0;
    while (k + 1 < words.size() && words[k].EndOffset() <= at)
        ++k;
    // Typed at the end of the text, before the line break: the last word
    // grows.
    const auto followable = [&](size_t j) {
        const uint32_t type = words[j].Type;
        return type == TextSegment::kText || type == TextSegment::kSpace || type == TextSegment::kTab;
    };
    if (removed == 0 && k > 0 && at == words[k].offset() && !followable(k) && followable(k - 1))
        --k;
    size_t m = k;
    while (m + 1 < words.size() && words[m].EndOffset() < at + removed)
        ++m;
    if (at < words[k].offset() || at + removed > words[m].EndOffset())
        return false;
    // Words, spaces and tabs only: the line end and placeholders stay as
    // they are, and placeholders after the edit would move too.
    for (size_t j = k; j <= m; ++j) {
        if (!followable(j))
            return false;
    }
    for (const auto& p : placeholders) {
        if (p && p->offset() + p->length() > at)
            return false;
    }
    // The touched segments become one, in the colours of the first; one
    // left empty goes.
    const CharPos merged = words[m].EndOffset() - words[k].offset() - removed + inserted;
    // Segments [from, from + gone) go; those from `from` on move.
    const size_t from = merged > 0 ? k + 1 : k;
    const size_t gone = m + 1 - from;
    const bool measuredBefore = cachedWidths() != nullptr;
    std::vector<double> widths;
    if (measuredBefore && gone > 0) {
        const SegmentWidths& known = measured_->widths;
        widths.reserve(known.size() - gone);
        for (size_t j = 0; j < known.size(); ++j) {
            if (j < from || j >= from + gone)
                widths.push_back(j == k && merged > 0 ? -1 : known.at(j));
        }
    }
    if (merged > 0) {
        words[k].setLength(merged);
        words[k].Type = TextSegment::kText;
    }
    const auto first = words.begin() + static_cast<std::ptrdiff_t>(from);
    words.erase(first, first + static_cast<std::ptrdiff_t>(gone));
    for (size_t j = from; j < words.size(); ++j)
        words[j].setOffset(words[j].offset() + inserted - removed);
    if (measuredBefore) {
        if (gone > 0)
            measured_->widths.assign(std::move(widths));
        else
            measured_->widths.forget(k);
        width = 0;
    }
    return true;
}

SegmentWidths& TextLine::sizedWidths()
{
    if (!measured_)
        measured_ = std::make_unique<Measured>();
    if (measured_->widths.size() != words.size())
        measured_->widths.reset(words.size());
    return measured_->widths;
}

void TextLine::setSegmentWidth(size_t i, double w) { sizedWidths().set(i, w); }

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

namespace
{

// The widths of the old segments that the new ones repeat (same place,
// kind and style), -1 for the others: a line highlighted again after a key
// measures only what the key changed. Both lists are in text order.
std::vector<double> KeptWidths(const SegmentList& before, const SegmentWidths& widths, const SegmentList& after)
{
    std::vector<double> kept(after.size(), -1);
    size_t a = 0;
    for (size_t b = 0; b < after.size(); ++b) {
        const TextSegment& s = after[b];
        while (a < before.size() && before[a].offset() < s.offset())
            ++a;
        if (a == before.size())
            break;
        const TextSegment& old = before[a];
        if (old.offset() == s.offset() && old.length() == s.length() && old.Type == s.Type && old.bold == s.bold
            && old.italic == s.italic && old.underline == s.underline && s.Type != TextSegment::kPlaceholder)
            kept[b] = widths.at(a);
    }
    return kept;
}

} // namespace

std::shared_ptr<HighlightContext> TextLine::Highlight(HighlightDefinition* definition, const GapBuffer& store,
    std::shared_ptr<HighlightContext> startContext, Colour defaultColour)
{
    if (length() <= 0 || !definition) {
        words.clear();
        forgetSegmentWidths();
        placeholders.clear();
        LineSymbols.clear();
        highlighted = false;
        StartContext = startContext;
        startKnown = true;
        if (length() > 0)
            ParseLine(store.getText(offset(), length()), defaultColour);
        return nullptr;
    }
    // The text goes into one buffer kept from line to line, and the segments
    // into a scratch list that keeps its capacity; the line's own list is
    // then filled once (in the capacity it has, when enough).
    static QString buffer;
    static SegmentList scratch;
    const QStringView text = TextWithReturn(store, offset(), length(), buffer);
    scratch.clear();
    PlaceholderList found;
    auto end = definition->highlight(text, scratch, found, startContext);
    ApplyHighlight(*definition, text, scratch, std::move(found), std::move(startContext), end);
    // A very long line does not keep its buffers for good.
    if (buffer.capacity() > kKeptBuffer) {
        buffer = QString();
        SegmentList().swap(scratch);
    }
    return end;
}

void TextLine::ApplyHighlight(const HighlightDefinition& definition, QStringView text, SegmentList& segments,
    PlaceholderList found, std::shared_ptr<HighlightContext> startContext, std::shared_ptr<HighlightContext> end,
    bool take)
{
    // The carriage return appended makes the last piece of text always end
    // in a line end; its segment is dropped again.
    if (!segments.empty())
        segments.pop_back();
    // The widths measured for the segments so far, for those that stay.
    SegmentList before;
    const bool measured = !words.empty() && cachedWidths();
    if (measured)
        before.swap(words);
    if (take) {
        words.swap(segments);
    } else {
        if (words.capacity() > 2 * segments.size() + 64)
            SegmentList().swap(words);
        words.assign(segments.begin(), segments.end());
    }
    if (measured) {
        SegmentWidths& widths = measured_->widths;
        widths.assign(KeptWidths(before, widths, words));
        width = widths.complete() ? widths.total() : 0;
    } else {
        forgetSegmentWidths();
    }
    placeholders = std::move(found);
    // Block marks and symbols look at the text without its line end, so "$"
    // anchors the end of the text.
    const QStringView content = text.left(text.size() - 1 - delimiterLength);
    const HighlightDefinition::BlockMarks marks = definition.blockMarks(content);
    isBlockStart = marks.start;
    isBlockEnd = marks.end;
    LineSymbols = definition.ScanSymbols(content);
    StartContext = std::move(startContext);
    startKnown = true;
    highlighted = true;
    Context = std::move(end);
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
