#include "editor/LineManager.h"

#include "editor/GapBuffer.h"
#include "editor/Message.h"
#include "editor/MessageRouter.h"
#include "editor/TextChars.h"
#include "editor/TextLine.h"

#include <algorithm>
#include <stdexcept>

namespace qv
{

LineManager::LineManager(GapBuffer& store, int32_t tabWidth)
    : TextStorage(store)
{
    setTabWidth(tabWidth);
}

LineManager::~LineManager() { MessageRouter::SenderGone(this); }

CharPos LineManager::TextLength() const { return TextStorage.Length(); }

CharPos LineManager::lineEnd(LineIndex i) const { return lineStart(i) + lengthOf(i); }

QString LineManager::lineBreakFor(CharPos offset, CharPos length) const
{
    QString kind = lineEnding;
    if (Count() > 1)
        kind = delimiters_.front() == 2 ? QStringLiteral("\r\n")
                                        : QString(QChar(static_cast<char16_t>(TextStorage.charAt(lineEnd(0) - 1))));
    const CharPos textLength = TextStorage.Length();
    const CharPos end = offset + std::max<CharPos>(length, 0);
    const char32_t before = offset > 0 && offset <= textLength ? TextStorage.charAt(offset - 1) : 0;
    const char32_t after = end >= 0 && end < textLength ? TextStorage.charAt(end) : 0;
    if (before == U'\r' && after == U'\n')
        return QStringLiteral("\r\n");
    if (kind == QLatin1String("\r") && after == U'\n')
        return QStringLiteral("\n");
    if (kind == QLatin1String("\n") && before == U'\r')
        return QStringLiteral("\r");
    return kind;
}

CharPos LineManager::lengthOf(LineIndex i) const
{
    if (const auto& line = lines[static_cast<size_t>(i)])
        return line->length();
    return lineStart(i + 1) - lineStart(i);
}

namespace
{

// Lines live in the segment pool's blocks too: a table of a hundred thousand
// lines, made as the highlighter first reaches them, then reuses warm memory
// (and fresh memory comes in huge pages) instead of faulting in page after
// page of the general heap.
std::shared_ptr<TextLine> NewLine(CharPos start, CharPos length, int32_t delimiter, int32_t tabWidth)
{
    return std::allocate_shared<TextLine>(SegmentAllocator<TextLine>(), start, length, delimiter, tabWidth);
}

} // namespace

TextLine& LineManager::made(LineIndex i) const
{
    auto& line = lines[static_cast<size_t>(i)];
    if (!line)
        line = NewLine(lineStart(i), lengthOf(i), delimiters_[static_cast<size_t>(i)], mTabwidth);
    return *line;
}

const TextLine& LineManager::known(LineIndex i) const
{
    static const TextLine blank(0, 0, 0, 0);
    const auto& line = lines[static_cast<size_t>(i)];
    return line ? *line : blank;
}

std::shared_ptr<TextLine> LineManager::getLine(LineIndex i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    made(i).setOffset(lineStart(i));
    return lines[static_cast<size_t>(i)];
}

std::shared_ptr<TextLine> LineManager::getLongestLine() const
{
    return longestLineIndex < 0 ? nullptr : getLine(longestLineIndex);
}

LineIndex LineManager::getLineNumberForOffset(CharPos offset, CharPos length) const
{
    if (offset == 0)
        return 0;
    if (offset == TextLength() + length) {
        if (lines.empty())
            return 0;
        return delimiters_.back() < 1 ? Count() - 1 : Count();
    }
    return findLineNumberForOffset(offset);
}

LineIndex LineManager::findLineNumberForOffset(CharPos offset) const { return starts_.PartitionFromPosition(offset); }

LineIndex LineManager::getNumberOfAffectedLines(LineIndex line, CharPos offset, CharPos length) const
{
    if (length == 0 || delimiters_[static_cast<size_t>(line)] == 0)
        return 1;
    const CharPos e = offset + length;
    const CharPos lineEndOffset = lineEnd(line);
    if (e < lineEndOffset)
        return 1;
    if (e == lineEndOffset)
        return 2;
    return findLineNumberForOffset(e) - line + 1;
}

void LineManager::fixOffsets(LineIndex i, CharPos offset)
{
    if (i < 0 || i >= Count())
        return;
    starts_.ShiftAfter(i - 1, offset - lineStart(i));
}

void LineManager::setTabWidth(int32_t width)
{
    mTabwidth = width;
    for (auto& line : lines) {
        if (line)
            line->TabWidth(width);
    }
}

// ---- Building ----

void LineManager::FindLineStarts(std::u32string_view first, std::u32string_view second, CharPos offset,
    std::vector<CharPos>& starts, std::vector<uint8_t>& delimiters)
{
    // Straight over the store's characters: a whole text is split without
    // copying it. A CR that ends the first run pairs with an LF that starts
    // the second.
    const size_t n1 = first.size();
    const size_t size = n1 + second.size();
    // About one line in 40 characters: a typical text grows the lists once
    // or twice at most.
    starts.reserve(starts.size() + size / 40 + 1);
    delimiters.reserve(delimiters.size() + size / 40 + 1);
    starts.push_back(offset);
    size_t i = 0;
    const auto scan = [&](std::u32string_view run, size_t base) {
        const char32_t* p = run.data();
        const size_t n = run.size();
        size_t k = i - base;
        while (k < n) {
            const char32_t c = p[k];
            if (c > U'\r' || (c != U'\r' && c != U'\n')) {
                ++k;
                continue;
            }
            const size_t at = base + k;
            const bool pair
                = c == U'\r' && at + 1 < size && (at + 1 < n1 ? first[at + 1] : second[at + 1 - n1]) == U'\n';
            const size_t end = at + (pair ? 2 : 1);
            delimiters.push_back(pair ? 2 : 1);
            starts.push_back(offset + static_cast<CharPos>(end));
            k = end - base;
        }
        i = base + k;
    };
    scan(first, 0);
    scan(second, n1);
    delimiters.push_back(0);
}

LineIndex LineManager::createLines(LineIndex at, CharPos offset, CharPos length, LineIndex replaced)
{
    std::u32string_view first;
    std::u32string_view second;
    TextStorage.Runs(offset, length, first, second);
    std::vector<CharPos> starts;
    std::vector<uint8_t> delimiters;
    FindLineStarts(first, second, offset, starts, delimiters);
    // The unterminated rest is a line only at the end of the table; inside
    // it, the run always ends with a delimiter and the rest is empty.
    if (at < Count()) {
        starts.pop_back();
        delimiters.pop_back();
    }
    const auto count = static_cast<LineIndex>(starts.size());
    std::vector<std::shared_ptr<TextLine>> made(starts.size());
    // The last new line is made at once (the last line of the table must
    // be, and inside the table the lines after it have not moved yet): the
    // others' lengths are told by the start of the line after them.
    if (count > 0)
        made.back() = NewLine(
            starts.back(), offset + std::max<CharPos>(length, 0) - starts.back(), delimiters.back(), mTabwidth);
    insertLines(at, std::move(made), starts, delimiters);
    if (replaced >= 0 && count != replaced)
        NotifyLinesMoved(at + replaced, count - replaced);
    NotifyLineChangedRange(at, count);
    return count;
}

void LineManager::appendLine(std::shared_ptr<TextLine> line, CharPos start)
{
    const auto delimiter = static_cast<uint8_t>(line->delimiterLength);
    insertLines(Count(), { std::move(line) }, { start }, { delimiter });
}

void LineManager::insertLines(LineIndex at, std::vector<std::shared_ptr<TextLine>> made,
    const std::vector<CharPos>& starts, const std::vector<uint8_t>& delimiters)
{
    if (made.empty())
        return;
    const auto n = static_cast<LineIndex>(made.size());
    starts_.Insert(at, starts);
    if (longestLineIndex >= at && longestLineIndex < Count())
        longestLineIndex += n;
    lines.insert(lines.begin() + at, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    delimiters_.insert(delimiters_.begin() + at, delimiters.begin(), delimiters.end());
    // The first of the longest new lines, told once.
    LineIndex longest = -1;
    CharPos longestLength = longestLineLength;
    for (LineIndex i = at; i < at + n; ++i) {
        const CharPos length = lengthOf(i);
        if (longestLength < length) {
            longest = i;
            longestLength = length;
        }
    }
    if (longest >= 0)
        recordLongest(longest);
}

void LineManager::recordLongest(LineIndex i)
{
    longestLineIndex = i;
    longestLineLength = lengthOf(i);
    NotifyMaxLineLengthChanged(i);
}

void LineManager::removeLine(LineIndex i) { RemoveLineSlice(i, i + 1); }

void LineManager::RemoveLineSlice(LineIndex from, LineIndex to)
{
    if (from < 0)
        from += Count();
    if (to <= 0)
        to += Count();
    from = std::max<LineIndex>(from, 0);
    to = std::min(to, Count());
    if (to <= from)
        return;
    RemoveLineSymbols(from, to - 1);
    if (longestLineIndex >= from && longestLineIndex < to)
        needsLongestRescan = true;
    else if (longestLineIndex >= to)
        longestLineIndex -= to - from;
    // The line that becomes the last one is made while its length is still
    // told by the start after it.
    if (to == Count() && from > 0)
        made(from - 1);
    lines.erase(lines.begin() + from, lines.begin() + to);
    delimiters_.erase(delimiters_.begin() + from, delimiters_.begin() + to);
    starts_.Remove(from, to - from);
}

void LineManager::rescanLenghts()
{
    longestLineIndex = -1;
    longestLineLength = -1;
    for (LineIndex i = 0; i < Count(); ++i) {
        const CharPos length = lengthOf(i);
        if (longestLineLength < length) {
            longestLineIndex = i;
            longestLineLength = length;
        }
    }
    needsLongestRescan = false;
    if (longestLineIndex >= 0)
        NotifyMaxLineLengthChanged(longestLineIndex);
}

void LineManager::clear()
{
    RemoveLineSymbols(0, Count() - 1);
    lines.clear();
    delimiters_.clear();
    starts_.Clear();
    longestLineIndex = -1;
    longestLineLength = 0;
    lineEnding = QStringLiteral("\r");
    currentInvisibleLines = -1;
    neededCache.clear();
    visibleCache.clear();
    nextShownCache.clear();
}

void LineManager::setText(CharPos n)
{
    clear();
    createLines(0, 0, n);
    NotifyLineCountChanged();
    NotifyMaxLineLengthChanged(longestLineIndex);
}

// ---- Editing ----

void LineManager::replace(CharPos p, CharPos n, const QString& t)
{
    if (lines.empty()) {
        setText(TextLength());
        return;
    }
    const CharPos k = CharCount(t);
    const CharPos oldLength = lineEnd(Count() - 1);
    // The store clamps a removal that runs past the end; so does the table.
    n = std::clamp<CharPos>(n, 0, std::max<CharPos>(oldLength - p, 0));
    const LineIndex c0 = Count();
    const LineIndex L = std::max<LineIndex>(findLineNumberForOffset(p), 0);
    TextLine& F = made(L);
    const CharPos fStart = lineStart(L);
    const CharPos contentEnd = fStart + F.contentLength();
    // A line that starts right after a lone CR: text that now begins with LF
    // there joins the CR into one CR LF delimiter, so the line before is
    // rebuilt too.
    const bool afterLoneCR = L > 0 && p == fStart && delimiters_[static_cast<size_t>(L - 1)] == 1
        && TextStorage.charAt(fStart - 1) == U'\r';
    const bool lineBreak = t == QLatin1String("\r") || t == QLatin1String("\n");

    if (n == 0 && k == 1 && !lineBreak && p <= contentEnd) {
        // One ordinary character typed inside a line's text.
        RemoveLineSymbols(L, L);
        F.setLength(F.length() + 1);
        starts_.ShiftAfter(L, 1);
        NotifyLineChangedRange(L, 1);
        if (longestLineLength < F.length())
            recordLongest(L);
    } else if (n == 1 && k == 0 && p + 1 <= contentEnd && !afterLoneCR) {
        // One character of a line's text deleted (never a delimiter).
        RemoveLineSymbols(L, L);
        F.setLength(F.length() - 1);
        starts_.ShiftAfter(L, -1);
        NotifyLineChangedRange(L, 1);
        if (L == longestLineIndex)
            needsLongestRescan = true;
    } else {
        // Rebuild every touched line, from the first one's start through the
        // delimiter of the line that holds the end of the removal (the line
        // starting there when the removal ends at a line start).
        const LineIndex first = afterLoneCR ? L - 1 : L;
        const LineIndex last = n > 0 ? std::max(L, findLineNumberForOffset(p + n)) : L;
        const bool visibilityChanged = unfoldForEdit(first, last);
        const std::shared_ptr<HighlightContext> savedContext = known(last).Context;
        const CharPos spanStart = lineStart(first);
        const CharPos r = lineEnd(last) - spanStart - n + k;
        RemoveLineSlice(first, last + 1);
        const LineIndex m = createLines(first, spanStart, r, last + 1 - first);
        starts_.ShiftAfter(first + m - 1, k - n);
        if (savedContext) {
            made(first).Context = savedContext;
            NotifyLineChangedRange(first, 1);
        }
        if (visibilityChanged || (Count() != c0 && currentInvisibleLines != 0))
            currentInvisibleLines = -1;
    }
    if (needsLongestRescan)
        rescanLenghts();
    if (Count() != c0)
        NotifyLineCountChanged();
}

bool LineManager::unfoldForEdit(LineIndex first, LineIndex last)
{
    bool changed = false;
    for (LineIndex i = first; i <= last && i < Count(); ++i) {
        if (!known(i).visible) {
            revealLine(i);
            changed = true;
        }
        if (known(i).folded) {
            toggleLineFolding(i);
            changed = true;
        }
        if (!known(i).visible || known(i).folded) {
            // The marks no longer describe the fold: show everything rather
            // than strand hidden lines.
            unfoldAll();
            return true;
        }
    }
    return changed;
}

// ---- Notifications ----

void LineManager::NotifyLineCountChanged()
{
    Message m(this, this);
    m.addInfo(Message::kKind, 1);
    m.addInfo(Message::kData1, Count());
    MessageRouter::Deliver(m);
}

namespace
{
// Delivers a message of the table (routing key and sender) with two values.
void DeliverLineMessage(LineManager* table, int kind, LineIndex first, LineIndex second)
{
    Message m(table, table);
    m.addInfo(Message::kKind, kind);
    m.addInfo(Message::kData1, first);
    m.addInfo(Message::kData2, second);
    MessageRouter::Deliver(m);
}
} // namespace

void LineManager::NotifyLineChangedRange(LineIndex first, LineIndex count)
{
    DeliverLineMessage(this, 2, first, count);
}

void LineManager::NotifyLinesMoved(LineIndex from, LineIndex delta) { DeliverLineMessage(this, 5, from, delta); }

void LineManager::NotifyMaxLineLengthChanged(LineIndex line)
{
    Message m(this, this);
    m.addInfo(Message::kKind, 3);
    m.addInfo(Message::kData1, line);
    MessageRouter::Deliver(m);
}

void LineManager::MarkAllLinesAsChanged() { NotifyLineChangedRange(0, Count()); }

// ---- Checks ----

LineIndex LineManager::MadeLineCount() const
{
    return static_cast<LineIndex>(
        std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l != nullptr; }));
}

void LineManager::checkInvariants() const
{
    auto fail = [](const char* what) { throw std::logic_error(std::string("line table: ") + what); };
    if (static_cast<LineIndex>(starts_.Count()) != Count())
        fail("starts and lines differ in number");
    if (lines.empty())
        return;
    starts_.checkInvariants();
    CharPos sum = 0;
    LineIndex longest = 0;
    if (static_cast<LineIndex>(delimiters_.size()) != Count())
        fail("delimiters and lines differ in number");
    if (!lines.back())
        fail("the last line is not made");
    for (LineIndex i = 0; i < Count(); ++i) {
        // Lines not made yet are checked without making them.
        const CharPos length = lengthOf(i);
        const int32_t delimiter = delimiters_[static_cast<size_t>(i)];
        if (lines[static_cast<size_t>(i)] && lines[static_cast<size_t>(i)]->delimiterLength != delimiter)
            fail("a line's delimiter is not the one the table knows");
        if (lineStart(i) != sum)
            fail("a line does not start where the previous one ends");
        if (length < delimiter)
            fail("a line is shorter than its delimiter");
        const bool lastLine = i == Count() - 1;
        if (lastLine != (delimiter == 0))
            fail("only the last line has no delimiter");
        if (!lastLine) {
            const CharPos d = sum + length - delimiter;
            const char32_t c0 = TextStorage.charAt(d);
            const bool lfNext = d + 1 < TextLength() && TextStorage.charAt(d + 1) == U'\n';
            const bool ok = delimiter == 2 ? (c0 == U'\r' && lfNext) : (c0 == U'\n' || (c0 == U'\r' && !lfNext));
            if (!ok)
                fail("a delimiter does not match the text");
        }
        if (length > lengthOf(longest))
            longest = i;
        sum += length;
    }
    if (sum != TextLength())
        fail("the lines do not cover the text");
    if (longestLineIndex < 0 || longestLineIndex >= Count() || lengthOf(longestLineIndex) != lengthOf(longest)
        || longestLineLength != lengthOf(longestLineIndex)) {
        if (!(longestLineIndex == -1 && lengthOf(longest) == 0))
            fail("the longest line is wrong");
    }
}

} // namespace qv
