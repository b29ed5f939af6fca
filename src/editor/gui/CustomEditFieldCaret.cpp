/*
 * Keeps the field's caret and selection consistent with the text and its line table, and converts
 * between character offsets and pixel positions. The property setters, SelectLine and other
 * callers all route selection changes through changeSelection. It clamps the range, moves ends off
 * folded lines, out of line breaks and out of placeholders, then stores mSelStart, mSelLength,
 * mCaretPos and mCaretline, scrolls the caret into view and notifies the events handler.
 * XYAtCharPos and CharPosAtXY map between offsets and view coordinates; with folding on, rows skip
 * folded lines, and offsetForXPos resolves the x within a line. PaintCaret flips CaretState on
 * each call that reaches it, so successive paints alternately draw and skip the caret.
 */
#include "editor/gui/CustomEditField.h"

#include "editor/DataRange.h"
#include "editor/EditorGraphics.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"
#include "editor/UndoManager.h"
#include "editor/gui/CaretBlinker.h"

#include <QApplication>
#include <cmath>

namespace qv
{

// ---- Changing the selection ----

void CustomEditField::changeSelection(CharPos start, CharPos length, bool doubleClick)
{
    // The caret line is re-derived without notifying the handler or touching the blinker.
    if (start == SelStart() && length == SelLength()) {
        // The text may have changed under an unchanged selection (Undo).
        followCaretLine();
        return;
    }
    CharPos s = start;
    CharPos n = length;
    // The old values are kept because the corrections below depend on the direction of the move.
    const CharPos oldStart = mSelStart;
    const CharPos oldLength = mSelLength;
    const LineIndex oldCaretLine = mCaretline;

    // Bring the range into the text, named from its start.
    if (n < 0) {
        // Example: start 10 with length -4 becomes start 6, length 4.
        s += n;
        n = -n;
    }
    const CharPos textLength = TextLength();
    if (s < 0)
        s = 0;
    else if (s > textLength)
        s = textLength;
    // Example: textLength 50, s 45 and n 10 leave n 5.
    if (s + n > textLength)
        n = textLength - s;

    LineManager& table = lines();
    LineIndex L = table.getLineNumberForOffset(s, 0);
    auto line = table.getLine(L);

    // A caret or selection end on a folded line goes to the nearest shown
    // line in the direction of the move, at the column aimed for.
    if (EnableLineFoldings()) {
        bool movedStart = false;
        if (s != oldStart && L != oldCaretLine && line && !line->visible) {
            const LineIndex shown = s > oldStart ? table.nextVisibleLine(L) : table.previousVisibleLine(L);
            if (auto target = table.getLine(shown)) {
                s = offsetForXPos(*target, caretDesiredColumn());
                line = target;
                L = shown;
                // Keeps the old far end fixed: oldStart 20, oldLength 10 and a new s of 24 give n
                // 6, still ending at 30.
                if (n >= 1)
                    n = oldStart + oldLength - s;
                movedStart = true;
            }
        }
        // The end is corrected only when the start was not and the length changed, so it is the
        // side being moved.
        if (!movedStart && n >= 1 && n != oldLength) {
            const LineIndex E = table.getLineNumberForOffset(s + n, 0);
            const auto endLine = table.getLine(E);
            if (endLine && !endLine->visible) {
                const LineIndex shown = n > oldLength ? table.nextVisibleLine(E) : table.previousVisibleLine(E);
                if (auto target = table.getLine(shown))
                    n = offsetForXPos(*target, caretDesiredColumn()) - s;
            }
        }
        // A jump can put the end before s; the length then becomes zero.
        if (n < 0)
            n = 0;
    }

    // Never between the CR and the LF of a line break.
    if (line && s > line->offset() + line->contentLength()) {
        // Moving forward puts s after the whole break, at offset + length; moving back puts it at
        // the content's end. L and line are then looked up for the new s.
        s = s > oldStart ? line->offset() + line->length() : line->offset() + line->contentLength();
        L = table.getLineNumberForOffset(s, 0);
        line = table.getLine(L);
    }

    // A placeholder is one unit: a caret inside it selects it whole, a
    // selection end entering it jumps to its far side.
    std::shared_ptr<TextPlaceholder> selectedPlaceholder;
    if (line) {
        if (s != oldStart) {
            // Example: a placeholder at line offset 4, length 6, on a line starting at 100, turns
            // a caret at 105 into s 104, n 6, and remembers it for PlaceholderSelected.
            if (const auto p = line->PlaceholderForOffset(s)) {
                const CharPos pStart = line->offset() + p->offset();
                if (n == 0) {
                    s = pStart;
                    n = p->length();
                    selectedPlaceholder = p;
                } else if (s > oldStart) {
                    s = pStart + p->length();
                    n = n - p->length() + 1;
                } else {
                    s = pStart;
                    n = n + p->length() - 1;
                }
            }
        } else {
            // Only the length changed: an end landing in a placeholder jumps back over it when
            // shrinking, forward when growing.
            const auto endLine = table.getLine(table.getLineNumberForOffset(s + n, 0));
            const auto p = endLine ? endLine->PlaceholderForOffset(s + n) : nullptr;
            if (p && n < oldLength)
                n = std::max(n - p->length() + 1, 0);
            else if (p && n > oldLength)
                n = n + p->length() - 1;
        }
    }
    // Keep the selection inside the text after the corrections.
    s = std::clamp(s, 0, textLength);
    // s is clamped first so that textLength - s is never negative.
    n = std::clamp(n, 0, textLength - s);

    mSelStart = s;
    mSelLength = n;

    // The caret stays put while it lies inside the new selection or at one
    // of its ends: it is the anchor of selections being extended.
    if (n == 0 || mCaretPos < s || mCaretPos > s + n) {
        if (L != mCaretline) {
            // Both lines are painted again: the old one without the caret
            // line's marks (the owner's tint, the gutter's bold number),
            // the new one with them.
            InvalidateLine(mCaretline);
            mCaretline = table.getLineNumberForOffset(s, 0);
            InvalidateLine(mCaretline);
        }
        mCaretPos = s;
        // Scrolls so the caret's row and x are on screen.
        ViewToCharPos(CaretLine(), CaretPos());
    }
    followCaretLine();

    // Only a bare caret blinks; any selection stops the blinker and clears CaretState.
    enableBlinker(n == 0);

    // Nothing is reported while UndoManager is undoing; SelChanged gets a 1-based line and the
    // column of s within its line.
    if (!UndoMgr().isUndoing()) {
        if (auto* handler = events())
            handler->SelChanged(L + 1, line ? s - line->offset() : 0, n);
        if (selectedPlaceholder && line) {
            const QString label = TextStorage().getText(
                line->offset() + selectedPlaceholder->textRange.offset(), selectedPlaceholder->textRange.length());
            if (auto* handler = events())
                handler->PlaceholderSelected(label, L, *line, *selectedPlaceholder, doubleClick);
        }
    }

    // An empty selection drops any trailing autocomplete suggestion and repaints the caret line.
    if (n <= 0 && EnableAutocomplete) {
        trailingSuggestion.clear();
        InvalidateLine(CaretLine());
    }
    autocompleteAfterSelectionChange();
}

// Both the old and new caret lines are repainted so the caret-line marks move with it.
void CustomEditField::followCaretLine()
{
    const LineIndex L = lines().getLineNumberForOffset(mCaretPos, 0);
    if (L == mCaretline)
        return;
    InvalidateLine(mCaretline);
    mCaretline = L;
    InvalidateLine(L);
}

// ---- Properties of the caret and the selection ----

void CustomEditField::setCaretPos(CharPos offset)
{
    // An equal offset makes no call, so a selection around the caret survives.
    if (offset != mCaretPos)
        changeSelection(offset, 0, false);
}

void CustomEditField::setSelStart(CharPos offset)
{
    // Collapses to a bare caret at offset, dropping any length.
    changeSelection(offset, 0, false);
    Redraw(false);
}

void CustomEditField::setSelLength(CharPos length)
{
    changeSelection(SelStart(), length, false);
    Redraw(false);
}

// ---- Coordinates ----

bool CustomEditField::XYAtCharPos(CharPos offset, int32_t& x, int32_t& y)
{
    return XYAtCharPos(offset, lines().getLineNumberForOffset(offset, 0), x, y);
}

// y is the bottom of the row, not its top: row 3, scroll position 1 and text height 14 give top 28
// and y 42. A missing line returns false and leaves x and y untouched.
bool CustomEditField::XYAtCharPos(CharPos offset, LineIndex lineIndex, int32_t& x, int32_t& y)
{
    LineManager& table = lines();
    const auto line = table.getLine(lineIndex);
    if (!line)
        return false;
    const int32_t row = EnableLineFoldings() ? table.getNumberOfVisibleLinesUpToLine(lineIndex) : lineIndex;
    const int32_t top = (row - ScrollPosition()) * TextHeight();
    x = static_cast<int32_t>(LeftMarginOffset() + LineNumOffset() - ScrollPositionX() + XposForOffset(*line, offset));
    y = top + TextHeight();
    return true;
}

CharPos CustomEditField::CharPosAtXY(int32_t x, int32_t y)
{
    LineManager& table = lines();
    const double height = TextHeight();
    // Example: y 30, scroll position 2, height 14 give floor(58 / 14) = row 4; with folding the
    // row is mapped back to a line index.
    double row = std::floor((y + ScrollPosition() * height) / height);
    row = std::clamp(row, 0.0, static_cast<double>(std::max(table.Count() - 1, 0)));
    const auto r = static_cast<int32_t>(row);
    const LineIndex L = EnableLineFoldings() ? table.getNumberOfLinesNeededToView(r) : r;
    const auto line = table.getLine(L);
    if (!line)
        return -1;
    return offsetForXPos(*line, x - (LeftMarginOffset() + LineNumOffset() - ScrollPositionX()));
}

double CustomEditField::XposForOffset(TextLine& line, CharPos offset)
{
    return line.TextWidth(TextStorage(), tmpPicture(), DisplayInvisibleCharacters(), offset - line.offset());
}

// Returns an absolute offset for linePos, measured from the line's text start, never past the
// line's content.
CharPos CustomEditField::offsetForXPos(TextLine& line, int32_t linePos)
{
    const int32_t v = std::max(linePos, 0);
    CharPos t = line.length();
    const auto widthTo = [&](CharPos count) {
        return static_cast<double>(line.TextWidth(TextStorage(), tmpPicture(), DisplayInvisibleCharacters(), count));
    };

    // A placeholder under the point counts as one unit.
    for (const auto& p : line.placeholders) {
        const auto left = static_cast<int32_t>(widthTo(p->offset()));
        const auto right = static_cast<int32_t>(widthTo(p->offset() + p->length()));
        if (v >= left && v <= right) {
            // While dragging the nearer edge of the placeholder wins; otherwise the offset falls
            // in its middle, inside it.
            if (Dragging)
                t = v < left + (right - left) / 2.0 ? p->offset() : p->offset() + p->length();
            else
                t = static_cast<CharPos>(p->offset() + p->length() / 2);
            return line.offset() + std::min(t, line.contentLength());
        }
    }

    // The first gap whose x reaches the point, found by halving: widths grow
    // with the number of characters.
    CharPos low = 0;
    CharPos high = line.length();
    // A point beyond the full width keeps t at the line's length, cut to its content length below.
    if (static_cast<int32_t>(widthTo(high)) >= v) {
        // Halving ends with low as the fewest characters whose width reaches v.
        while (low < high) {
            const CharPos mid = low + (high - low) / 2;
            if (static_cast<int32_t>(widthTo(mid)) >= v)
                high = mid;
            else
                low = mid + 1;
        }
        const CharPos i = low;
        const auto F = static_cast<int32_t>(widthTo(i));
        const auto M = static_cast<int32_t>(widthTo(i) - widthTo(std::max(i - 1, 0)));
        // Picks the nearer gap: widths 40 and 48 (M 8) put a point at 43 below 44, giving i - 1,
        // and 45 gives i.
        t = v < F - M / 2.0 ? std::max(i - 1, 0) : i;
    }
    return line.offset() + std::min(t, line.contentLength());
}

void CustomEditField::ViewToCharPos(CharPos offset)
{
    ViewToCharPos(lines().getLineNumberForOffset(offset, 0), offset);
}

void CustomEditField::ViewToCharPos(LineIndex lineIndex, CharPos offset)
{
    LineManager& table = lines();
    int32_t newX = ScrollPositionX();
    int32_t newY = ScrollPosition();
    // Rows, not line indexes: folded lines take no row.
    const int32_t topRow = ScrollPosition();
    const int32_t row = EnableLineFoldings() ? table.getNumberOfVisibleLinesUpToLine(lineIndex) : lineIndex;
    // Before the first paint the rows that fit stand for the rows drawn.
    const int32_t shown = linesOnScreen > 0 ? linesOnScreen : MaxVisibleLines();
    // Example: shown 20, topRow 10, row 35 give newY 17, leaving the row second-last on screen.
    if (row < topRow)
        newY = row;
    else if (shown >= 2 && row > topRow + shown - 2)
        newY = row - shown + 2;
    else if (shown < 2 && row > topRow)
        newY = row;

    int32_t x = 0;
    int32_t y = 0;
    XYAtCharPos(offset, lineIndex, x, y);
    const auto right = static_cast<int32_t>(WidthPixels());
    // Horizontal scrolling happens only when x is left of the gutter or past the right edge, and
    // puts x RightScrollMargin pixels inside that edge.
    if (x < LineNumOffset() || x >= right)
        newX = ScrollPositionX() + x - (right - RightScrollMargin);
    changeScrollValues(newX, newY);
}

// ---- The caret ----

void CustomEditField::PaintCaret(CharPos offset, EditorGraphics& g)
{
    // The caret is drawn only with focus or while this field is a drag source.
    if (!mHasFocus && !DragSource)
        return;
    if (SelLength() > 0 && !DragTextSelection)
        return;
    const bool show = CaretState;
    CaretState = !CaretState;
    if (!show)
        return;
    int32_t x = 0;
    int32_t y = 0;
    if (offset == CaretPos())
        XYAtCharPos(offset, CaretLine(), x, y);
    else
        XYAtCharPos(offset, x, y);
    if (x < 0 || y < 0)
        return;
    // g works in device pixels; the pen is 1 or 2 points wide.
    const float scale = std::max(retinaScalingFactor, 1.0f);
    g.setForeColor(mCaretColor);
    g.setPenSize(static_cast<int>((ThickInsertionPoint() ? 2 : 1) * scale));
    const double lineX = x - scale;
    g.DrawLine(lineX, y - 1, lineX, y - TextHeight() + scale);
    // Later drawing through g expects the default pen.
    g.setPenSize(1);
}

void CustomEditField::enableBlinker(bool on)
{
    if (!caretBlinker)
        return;
    // A read-only field never blinks; turning on sets CaretState so the next paint draws the caret
    // at once.
    if (on && !ReadOnly()) {
        caretBlinker->setBlinking(true);
        CaretState = true;
    } else {
        caretBlinker->setBlinking(false);
        CaretState = false;
    }
}

// The x of desiredColumnCharPos, or of the caret when it is negative, in line coordinates without
// margins or scrolling, as offsetForXPos expects.
int32_t CustomEditField::caretDesiredColumn()
{
    const CharPos p = desiredColumnCharPos < 0 ? CaretPos() : desiredColumnCharPos;
    int32_t x = 0;
    int32_t y = 0;
    XYAtCharPos(p, x, y);
    return x - LineNumOffset() - LeftMarginOffset() + ScrollPositionX();
}

void CustomEditField::updateDesiredColumn(CharPos offset)
{
    if (lines().Count() == 0)
        return;
    // A negative offset means the current caret position.
    desiredColumnCharPos = offset < 0 ? CaretPos() : offset;
}

// ---- Lines ----

CharPos CustomEditField::CharPosAtLineNum(LineIndex lineIndex)
{
    const auto line = lines().getLine(lineIndex);
    return line ? line->offset() : -1;
}

LineIndex CustomEditField::LineNumAtCharPos(CharPos offset) { return lines().getLineNumberForOffset(offset, 0); }

QString CustomEditField::GetLine(LineIndex lineIndex)
{
    const auto line = lines().getLine(lineIndex);
    // length includes the line-break characters, unlike contentLength.
    return line ? TextStorage().getText(line->offset(), line->length()) : QString();
}

LineIndex CustomEditField::LineCount() { return lines().Count(); }

// An out-of-range index beeps; a folded line is revealed first, then its content without the break
// is selected.
void CustomEditField::SelectLine(LineIndex lineIndex, bool redraw)
{
    LineManager& table = lines();
    if (lineIndex < 0 || lineIndex >= table.Count()) {
        QApplication::beep();
        return;
    }
    auto line = table.getLine(lineIndex);
    if (!line->visible) {
        table.revealLine(lineIndex);
        line = table.getLine(lineIndex);
    }
    changeSelection(line->offset(), line->contentLength(), false);
    if (redraw)
        Redraw(false);
}

} // namespace qv
