// Decorations of the editor's lines that leave the text alone: highlighted
// character ranges, bookmarks, line icons, and the jump to the next
// placeholder. The drawing reads them; edits carry them along with their text.
#include "editor/gui/CustomEditField.h"

#include "editor/CharSelection.h"
#include "editor/CharSelectionManager.h"
#include "editor/LineManager.h"
#include "editor/TextChars.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"

#include <algorithm>

namespace qv
{

namespace
{

// Lines spanned by a range that are worth marking one by one; a longer span
// is cheaper to repaint whole.
constexpr LineIndex kInvalidateOneByOne = 100;

} // namespace

// ---- Highlighted ranges ----

void CustomEditField::HighlightCharacterRange(CharPos start, CharPos length, Colour colour, bool rounded)
{
    const CharPos textLength = TextLength();
    // A negative start or length names no characters (and a negative length
    // would never be cut or split to an end).
    if (start < 0 || start >= textLength || length <= 0)
        return;
    length = std::min(length, textLength - start);
    LineManager& table = lines();
    auto range = std::make_shared<CharSelection>(
        start, length, table.getLineNumberForOffset(start, 0), table.getLineNumberForOffset(start + length, 0), colour);
    range->Rounded = rounded;
    range->LosesFocus = false;
    const auto stored = HighlightedRanges().AddSelection(range);
    if (!stored)
        return;
    if (stored->EndLine - stored->StartLine > kInvalidateOneByOne) {
        InvalidateAllLines();
        return;
    }
    for (LineIndex i = stored->StartLine; i <= stored->EndLine; ++i)
        InvalidateLine(i);
}

void CustomEditField::ClearHighlightedCharacterRanges()
{
    if (mHighlightedranges && mHighlightedranges->SelectionCount() > 0) {
        mHighlightedranges->Clear();
        InvalidateAllLines();
    }
}

// ---- Bookmarks ----

void CustomEditField::AddBookmark(LineIndex line)
{
    BookmarkTable().insert(line);
    InvalidateLine(line);
    Redraw(false);
}

void CustomEditField::ClearBookmark(LineIndex line)
{
    if (!BookmarkTable().remove(line))
        return;
    InvalidateLine(line);
    Redraw(false);
}

void CustomEditField::ClearBookmarks()
{
    BookmarkTable().clear();
    InvalidateAllLines();
    Redraw(false);
}

std::vector<LineIndex> CustomEditField::BookmarkList()
{
    const QSet<LineIndex>& table = BookmarkTable();
    std::vector<LineIndex> list(table.begin(), table.end());
    std::sort(list.begin(), list.end());
    return list;
}

bool CustomEditField::LineHasBookmark(LineIndex line) { return BookmarkTable().contains(line); }

// ---- Line icons ----

Picture CustomEditField::LineIcon(LineIndex line)
{
    const auto l = lines().getLine(line);
    return l ? l->icon : nullptr;
}

void CustomEditField::setLineIcon(LineIndex line, Picture icon)
{
    const auto l = lines().getLine(line);
    if (!l)
        return;
    l->icon = std::move(icon);
    InvalidateLine(line);
    Redraw(false);
}

void CustomEditField::ClearLineIcons()
{
    LineManager& table = lines();
    for (LineIndex i = 0; i < table.Count(); ++i)
        table.getLine(i)->icon.reset();
    InvalidateAllLines();
}

// ---- Placeholders ----

void CustomEditField::SelectNextPlaceholder()
{
    LineManager& table = lines();
    const LineIndex caretLine = CaretLine();
    // The middle of the first placeholder of a shown line of first..last that
    // starts after p, -1 when there is none. On the lines after the first,
    // every placeholder counts, one at a line's very start too.
    auto search = [&](LineIndex first, LineIndex last, CharPos p) -> CharPos {
        for (LineIndex i = first; i <= last; ++i) {
            const auto line = table.getLine(i);
            if (!line || !line->visible)
                continue;
            if (const auto found = line->NextPlaceholderFromOffset(i == first ? p : -1))
                return line->offset() + found->offset() + found->length() / 2;
        }
        return -1;
    };
    CharPos middle = search(caretLine, table.Count() - 1, CaretPos());
    if (middle < 0)
        middle = search(0, caretLine, -1);
    if (middle < 0)
        return;
    // A caret inside a placeholder selects all of it.
    changeSelection(middle, 0, false);
    Redraw(false);
}

// ---- Keeping the marks with their text ----

void CustomEditField::replaceLinesKeepingMarks(CharPos offset, CharPos length, const QString& text)
{
    LineManager& table = lines();
    if (table.Count() == 0) {
        // A table never loaded loads now: nothing is marked on it yet.
        table.replace(offset, length, text);
        return;
    }
    const CharPos inserted = CharCount(text);
    const bool hasBookmarks = mBookmarktable && !mBookmarktable->isEmpty();
    const bool hasRanges = mHighlightedranges && mHighlightedranges->SelectionCount() > 0;

    // The table still describes the text before the edit while the store
    // already holds the edited one: the shift tells the table the old length.
    const CharPos oldLengthShift = length - inserted;
    const LineIndex countBefore = table.Count();
    const LineIndex L = std::max<LineIndex>(table.getLineNumberForOffset(offset, oldLengthShift), 0);
    const LineIndex E = std::clamp<LineIndex>(
        table.getLineNumberForOffset(offset + length, oldLengthShift), L, std::max<LineIndex>(countBefore - 1, L));
    // Whether line L keeps text of its own before the edit.
    const bool headStays = offset > table.lineStart(L);

    // The table rebuilds the lines an edit touches (and at most the one above
    // them): their icons are taken along by hand.
    std::vector<std::pair<LineIndex, Picture>> icons;
    for (LineIndex i = std::max<LineIndex>(L - 1, 0); i <= E && i < countBefore; ++i) {
        if (auto icon = table.getLine(i)->icon)
            icons.emplace_back(i, std::move(icon));
    }
    std::vector<std::pair<LineIndex, LineIndex>> rangeLines;
    if (hasRanges) {
        for (const auto& r : mHighlightedranges->selections())
            rangeLines.emplace_back(r->StartLine, r->EndLine);
    }

    table.replace(offset, length, text);

    const LineIndex delta = table.Count() - countBefore;
    // Where an old line's text is now; -1 when the edit took all of it. The
    // edit spans lines L..E: above L nothing moves, below E lines move by the
    // change in count; the text of L before the edit stays on L, the text of
    // E after it lands on E + delta, and lines in between go.
    const auto moved = [&](LineIndex b) -> LineIndex {
        if (b < L)
            return b;
        if (b > E)
            return b + delta;
        if (b == L && headStays)
            return L;
        if (b == E)
            return E + delta;
        return -1;
    };

    for (const auto& [old, icon] : icons) {
        const LineIndex now = moved(old);
        const auto line = table.getLine(now);
        if (line && !line->icon) {
            line->icon = icon;
            InvalidateLine(now);
        }
    }

    if (hasBookmarks) {
        QSet<LineIndex> next;
        for (const LineIndex b : std::as_const(*mBookmarktable)) {
            const LineIndex now = moved(b);
            if (now != b) {
                InvalidateLine(b);
                InvalidateLine(now);
            }
            if (now >= 0)
                next.insert(now);
        }
        *mBookmarktable = std::move(next);
    }

    if (hasRanges && mHighlightedranges->TextReplaced(offset, length, inserted)) {
        const auto invalidateSpan = [this](LineIndex first, LineIndex last) {
            if (last - first > kInvalidateOneByOne) {
                InvalidateAllLines();
                return;
            }
            for (LineIndex i = first; i <= last; ++i)
                InvalidateLine(i);
        };
        for (const auto& [first, last] : rangeLines)
            invalidateSpan(first, last);
        for (const auto& r : mHighlightedranges->selections()) {
            r->StartLine = table.getLineNumberForOffset(r->offset(), 0);
            r->EndLine = table.getLineNumberForOffset(r->EndOffset(), 0);
            invalidateSpan(r->StartLine, r->EndLine);
        }
    }
}

} // namespace qv
