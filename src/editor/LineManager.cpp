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

CharPos LineManager::lineEnd(LineIndex i) const { return lineStart(i) + lines[static_cast<size_t>(i)]->length(); }

std::shared_ptr<TextLine> LineManager::getLine(LineIndex i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    const auto& line = lines[static_cast<size_t>(i)];
    line->setOffset(lineStart(i));
    return line;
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
        return lines.back()->delimiterLength < 1 ? Count() - 1 : Count();
    }
    return findLineNumberForOffset(offset);
}

LineIndex LineManager::findLineNumberForOffset(CharPos offset) const { return starts_.PartitionFromPosition(offset); }

LineIndex LineManager::getNumberOfAffectedLines(LineIndex line, CharPos offset, CharPos length) const
{
    if (length == 0 || lines[static_cast<size_t>(line)]->delimiterLength == 0)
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
    for (auto& line : lines)
        line->TabWidth(width);
}

// ---- Building ----

void LineManager::FindLineLengths(QStringView text, std::vector<CharPos>& lengths, std::vector<CharPos>& delimiters)
{
    CharPos len = 0;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            const bool pair = i + 1 < size && text[i + 1] == QLatin1Char('\n');
            lengths.push_back(len + (pair ? 2 : 1));
            delimiters.push_back(pair ? 2 : 1);
            i += pair ? 2 : 1;
            len = 0;
            continue;
        }
        if (c == QLatin1Char('\n')) {
            lengths.push_back(len + 1);
            delimiters.push_back(1);
            ++i;
            len = 0;
            continue;
        }
        i += (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) ? 2 : 1;
        ++len;
    }
    lengths.push_back(len);
    delimiters.push_back(0);
}

void LineManager::FindLineLengths(std::u32string_view first, std::u32string_view second, std::vector<CharPos>& lengths,
    std::vector<CharPos>& delimiters)
{
    // Straight over the store's characters: a whole text is split without
    // copying it.
    const size_t n1 = first.size();
    const size_t size = n1 + second.size();
    const auto at = [&](size_t i) { return i < n1 ? first[i] : second[i - n1]; };
    size_t lineStart = 0;
    size_t i = 0;
    while (i < size) {
        const char32_t c = at(i);
        if (c != U'\r' && c != U'\n') {
            ++i;
            continue;
        }
        const bool pair = c == U'\r' && i + 1 < size && at(i + 1) == U'\n';
        const size_t end = i + (pair ? 2 : 1);
        lengths.push_back(static_cast<CharPos>(end - lineStart));
        delimiters.push_back(pair ? 2 : 1);
        lineStart = end;
        i = end;
    }
    lengths.push_back(static_cast<CharPos>(size - lineStart));
    delimiters.push_back(0);
}

LineIndex LineManager::createLines(LineIndex at, CharPos offset, CharPos length)
{
    std::u32string_view first;
    std::u32string_view second;
    TextStorage.Runs(offset, length, first, second);
    std::vector<CharPos> lengths;
    std::vector<CharPos> delimiters;
    FindLineLengths(first, second, lengths, delimiters);

    std::vector<std::shared_ptr<TextLine>> made;
    std::vector<CharPos> starts;
    made.reserve(lengths.size());
    starts.reserve(lengths.size());
    CharPos sum = 0;
    for (size_t i = 0; i + 1 < lengths.size(); ++i) {
        made.push_back(std::make_shared<TextLine>(offset + sum, lengths[i], delimiters[i], mTabwidth));
        starts.push_back(offset + sum);
        sum += lengths[i];
    }
    // The unterminated rest is a line only at the end of the table; inside
    // it, the run always ends with a delimiter and the rest is empty.
    if (at >= Count()) {
        made.push_back(std::make_shared<TextLine>(offset + sum, std::max<CharPos>(length, 0) - sum, 0, mTabwidth));
        starts.push_back(offset + sum);
    }
    const auto count = static_cast<LineIndex>(made.size());
    insertLines(at, std::move(made), std::move(starts));
    NotifyLineChangedRange(at, count);
    return count;
}

void LineManager::appendLine(std::shared_ptr<TextLine> line, CharPos start)
{
    insertLines(Count(), { std::move(line) }, { start });
}

void LineManager::insertLines(LineIndex at, std::vector<std::shared_ptr<TextLine>> made, std::vector<CharPos> starts)
{
    if (made.empty())
        return;
    const auto n = static_cast<LineIndex>(made.size());
    starts_.Insert(at, starts);
    if (longestLineIndex >= at && longestLineIndex < Count())
        longestLineIndex += n;
    lines.insert(lines.begin() + at, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    for (LineIndex i = at; i < at + n; ++i) {
        if (longestLineLength < lines[static_cast<size_t>(i)]->length())
            recordLongest(i);
    }
}

void LineManager::recordLongest(LineIndex i)
{
    longestLineIndex = i;
    longestLineLength = lines[static_cast<size_t>(i)]->length();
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
    lines.erase(lines.begin() + from, lines.begin() + to);
    starts_.Remove(from, to - from);
}

void LineManager::rescanLenghts()
{
    longestLineIndex = -1;
    longestLineLength = -1;
    for (LineIndex i = 0; i < Count(); ++i) {
        if (longestLineLength < lines[static_cast<size_t>(i)]->length()) {
            longestLineIndex = i;
            longestLineLength = lines[static_cast<size_t>(i)]->length();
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
    starts_.Clear();
    longestLineIndex = -1;
    longestLineLength = 0;
    lineEnding = QStringLiteral("\r");
    currentInvisibleLines = -1;
    neededCache.clear();
    visibleCache.clear();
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
    TextLine& F = *lines[static_cast<size_t>(L)];
    const CharPos fStart = lineStart(L);
    const CharPos contentEnd = fStart + F.contentLength();
    // A line that starts right after a lone CR: text that now begins with LF
    // there joins the CR into one CR LF delimiter, so the line before is
    // rebuilt too.
    const bool afterLoneCR = L > 0 && p == fStart && lines[static_cast<size_t>(L - 1)]->delimiterLength == 1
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
        const std::shared_ptr<HighlightContext> savedContext = lines[static_cast<size_t>(last)]->Context;
        const CharPos spanStart = lineStart(first);
        const CharPos r = lineEnd(last) - spanStart - n + k;
        RemoveLineSlice(first, last + 1);
        const LineIndex m = createLines(first, spanStart, r);
        starts_.ShiftAfter(first + m - 1, k - n);
        if (savedContext) {
            lines[static_cast<size_t>(first)]->Context = savedContext;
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
        const auto& line = lines[static_cast<size_t>(i)];
        if (!line->visible) {
            revealLine(i);
            changed = true;
        }
        if (line->folded) {
            toggleLineFolding(i);
            changed = true;
        }
        if (!line->visible || line->folded) {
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

void LineManager::NotifyLineChangedRange(LineIndex first, LineIndex count)
{
    Message m(this, this);
    m.addInfo(Message::kKind, 2);
    m.addInfo(Message::kData1, first);
    m.addInfo(Message::kData2, count);
    MessageRouter::Deliver(m);
}

void LineManager::NotifyMaxLineLengthChanged(LineIndex line)
{
    Message m(this, this);
    m.addInfo(Message::kKind, 3);
    m.addInfo(Message::kData1, line);
    MessageRouter::Deliver(m);
}

void LineManager::MarkAllLinesAsChanged() { NotifyLineChangedRange(0, Count()); }

// ---- Checks ----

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
    for (LineIndex i = 0; i < Count(); ++i) {
        const TextLine& line = *lines[static_cast<size_t>(i)];
        if (lineStart(i) != sum)
            fail("a line does not start where the previous one ends");
        if (line.length() < line.delimiterLength)
            fail("a line is shorter than its delimiter");
        const bool lastLine = i == Count() - 1;
        if (lastLine != (line.delimiterLength == 0))
            fail("only the last line has no delimiter");
        if (!lastLine) {
            const CharPos d = sum + line.length() - line.delimiterLength;
            const char32_t c0 = TextStorage.charAt(d);
            const bool lfNext = d + 1 < TextLength() && TextStorage.charAt(d + 1) == U'\n';
            const bool ok
                = line.delimiterLength == 2 ? (c0 == U'\r' && lfNext) : (c0 == U'\n' || (c0 == U'\r' && !lfNext));
            if (!ok)
                fail("a delimiter does not match the text");
        }
        if (line.length() > lines[static_cast<size_t>(longest)]->length())
            longest = i;
        sum += line.length();
    }
    if (sum != TextLength())
        fail("the lines do not cover the text");
    if (longestLineIndex < 0 || longestLineIndex >= Count()
        || lines[static_cast<size_t>(longestLineIndex)]->length() != lines[static_cast<size_t>(longest)]->length()
        || longestLineLength != lines[static_cast<size_t>(longestLineIndex)]->length()) {
        if (!(longestLineIndex == -1 && lines[static_cast<size_t>(longest)]->length() == 0))
            fail("the longest line is wrong");
    }
}

} // namespace qv
