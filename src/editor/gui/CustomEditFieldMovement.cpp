// Caret movement and word navigation of the code editor control: the arrow
// keys with Shift, Option (Alt) and Command (Ctrl), the word scanners, the
// word at the caret and double clicks.

#include "editor/gui/CustomEditField.h"

#include "editor/BlockCharScanner.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"
#include "editor/TextSegment.h"
#include "editor/WordScanner.h"

#include <QApplication>
#include <cstdlib>

namespace qv
{

// ---- Character tests and scanners ----

bool CustomEditField::matchesRegex(const QString& pattern, const QString& text)
{
    // Every helper from here through the previous-scanners only delegates to WordScanner. Each one
    // builds a fresh scanner over the current text store, so it sees the text as it is at the
    // moment of the call and keeps no state between calls.
    return WordScanner::matchesRegex(pattern, text);
}

bool CustomEditField::IsAlpha(const QString& text) { return WordScanner::IsAlpha(text); }

bool CustomEditField::IsWhitespace(const QString& text) { return WordScanner::IsWhitespace(text); }

CharPos CustomEditField::nextNonAlpha(CharPos offset) { return WordScanner(TextStorage()).nextNonAlpha(offset); }

CharPos CustomEditField::nextAlpha(CharPos offset) { return WordScanner(TextStorage()).nextAlpha(offset); }

CharPos CustomEditField::nextNonWhitespace(CharPos offset, CharPos limit)
{
    return WordScanner(TextStorage()).nextNonWhitespace(offset, limit);
}

CharPos CustomEditField::nextCharInSet(CharPos offset, const QString& pattern)
{
    return WordScanner(TextStorage()).nextCharInSet(offset, pattern);
}

CharPos CustomEditField::previousNonAlpha(CharPos offset)
{
    return WordScanner(TextStorage()).previousNonAlpha(offset);
}

CharPos CustomEditField::previousAlpha(CharPos offset) { return WordScanner(TextStorage()).previousAlpha(offset); }

CharPos CustomEditField::previousNonWhitespace(CharPos offset)
{
    return WordScanner(TextStorage()).previousNonWhitespace(offset);
}

CharPos CustomEditField::previousCharInSet(CharPos offset, const QString& pattern)
{
    return WordScanner(TextStorage()).previousCharInSet(offset, pattern);
}

// Copies the scanner's word at the caret into a new TextSegment that the caller owns; its offset
// and length are positions in the whole text, not in a line.
std::shared_ptr<TextSegment> CustomEditField::CurrentWord()
{
    const auto word = WordScanner(TextStorage()).CurrentWord(CaretPos());
    auto segment = std::make_shared<TextSegment>();
    segment->setOffset(word.offset);
    segment->setLength(word.length);
    return segment;
}

// ---- Arrow keys ----

std::shared_ptr<TextLine> CustomEditField::lineAt(CharPos offset)
{
    // The second argument 0 is the length shift the line table applies; 0 means the table already
    // matches the text. The returned line may be null, and callers check for that.
    return lines().getLine(lines().getLineNumberForOffset(offset, 0));
}

void CustomEditField::moveCaretLeft()
{
    const EditorKey::Modifiers mods = keyState();
    const CharPos end = SelStart() + SelLength();
    if (mods.shift) {
        // The caret is the fixed end of the selection. When it lies before end, the far end moves:
        // with 10..15 selected and the caret at 10, Shift+Left gives 10..14. Otherwise the start
        // moves, giving 9..15.
        const bool caretBeforeEnd = CaretPos() < end;
        if (mods.command) {
            // Command+Shift takes the moving end to the start of its line; SelStart is clamped at
            // 0 only for the line lookup.
            const CharPos moving = caretBeforeEnd ? end : std::max<CharPos>(SelStart(), 0);
            const LineIndex L = lines().getLineNumberForOffset(moving, 0);
            // The selection changes only when the line starts before the moving point; at the line
            // start it stays as it is. The new selection runs from the line start to the caret.
            if (const auto line = lines().getLine(L); line && line->offset() < moving)
                changeSelection(line->offset(), CaretPos() - line->offset(), false);
            ViewToCharPos(L, caretBeforeEnd ? SelStart() + SelLength() : SelStart());
        } else if (mods.option) {
            // Option+Shift takes the moving end back to the previous non-alpha position and
            // selects from there to the caret.
            const CharPos m = previousNonAlpha(caretBeforeEnd ? end : SelStart());
            changeSelection(m, CaretPos() - m, false);
            ViewToCharPos(caretBeforeEnd ? m : SelStart());
        } else if (caretBeforeEnd) {
            changeSelection(SelStart(), SelLength() - 1, false);
            ViewToCharPos(SelStart() + SelLength());
        } else {
            changeSelection(SelStart() - 1, SelLength() + 1, false);
            ViewToCharPos(SelStart());
        }
    } else if (SelLength() >= 1) {
        // Left with a selection only collapses it to its start and moves no further.
        changeSelection(SelStart(), 0, false);
    } else {
        CharPos step = 1;
        // Command steps back to the line start, Option to the previous non-alpha position. With
        // the caret at 25 on a line starting at 20, Command gives step 5 and puts the caret at 20.
        if (mods.command) {
            if (const auto line = lineAt(SelStart()))
                step = SelStart() - line->offset();
        } else if (mods.option) {
            step = SelStart() - previousNonAlpha(SelStart());
        }
        changeSelection(SelStart() - step, 0, false);
        ViewToCharPos(CaretLine(), CaretPos());
        // The bracket just passed shows its partner.
        bracketCheckAt(CaretPos());
    }
    // The column recorded here is the one that vertical moves later read through
    // caretDesiredColumn.
    updateDesiredColumn(CaretPos());
}

void CustomEditField::bracketCheckAt(CharPos offset)
{
    // An empty result means there is no character at offset, and then nothing is shown.
    const QString c = TextStorage().getCharAt(offset);
    if (!c.isEmpty() && IsBlockChar(c))
        showPartnerOf(c, offset);
}

void CustomEditField::moveCaretRight()
{
    const EditorKey::Modifiers mods = keyState();
    const CharPos end = SelStart() + SelLength();
    // Line length includes the delimiter, so contentEnd stops before the line break. A
    // 10-character line at 40 with a one-character delimiter ends at 49.
    const auto contentEnd = [](const TextLine& line) { return line.offset() + line.length() - line.delimiterLength; };
    if (mods.shift) {
        // Mirror of the left case. With 10..15 selected and the caret at 15, the start moves
        // (Shift+Right gives 11..15); with the caret at 10, the end moves (10..16).
        const bool startBeforeCaret = SelStart() < CaretPos();
        if (mods.command) {
            const CharPos moving = startBeforeCaret ? SelStart() : end;
            const LineIndex L = lines().getLineNumberForOffset(moving, 0);
            const auto line = lines().getLine(L);
            // The selection changes only while the moving point is still inside the line,
            // delimiter included.
            if (line && moving < line->offset() + line->length()) {
                const CharPos lineEnd = contentEnd(*line);
                if (startBeforeCaret)
                    changeSelection(lineEnd, CaretPos() - lineEnd, false);
                else
                    changeSelection(SelStart(), lineEnd - SelStart(), false);
            }
            ViewToCharPos(L, startBeforeCaret ? SelStart() : SelStart() + SelLength());
        } else if (mods.option) {
            const CharPos r = nextNonAlpha(startBeforeCaret ? SelStart() : end);
            changeSelection(r, CaretPos() - r, false);
            ViewToCharPos(r);
        } else if (startBeforeCaret) {
            changeSelection(SelStart() + 1, SelLength() - 1, false);
            ViewToCharPos(SelStart());
        } else {
            changeSelection(SelStart(), SelLength() + 1, false);
            ViewToCharPos(SelStart() + SelLength());
        }
    } else if (SelLength() >= 1) {
        // Right with a selection collapses it to its end and moves no further.
        changeSelection(end, 0, false);
    } else {
        CharPos step = 1;
        if (mods.command) {
            if (const auto line = lineAt(SelStart()))
                step = contentEnd(*line) - SelStart();
        } else if (mods.option) {
            step = nextNonAlpha(SelStart()) - SelStart();
        }
        // The bracket about to be passed shows its partner.
        bracketCheckAt(CaretPos());
        changeSelection(SelStart() + step, 0, false);
        ViewToCharPos(CaretLine(), CaretPos());
    }
    updateDesiredColumn(CaretPos());
}

void CustomEditField::moveCaretVertically(bool up)
{
    const EditorKey::Modifiers mods = keyState();
    // Without Shift, a selection collapses toward the arrow (Up to its start, Down to its end),
    // and the caret does not change line.
    if (!mods.shift && SelLength() > 0) {
        changeSelection(up ? SelStart() : SelStart() + SelLength(), 0, false);
        return;
    }
    LineManager& table = lines();
    const CharPos moving = SelStart() < CaretPos() ? SelStart() : SelStart() + SelLength();
    LineIndex L = table.getLineNumberForOffset(moving, 0);
    LineIndex step = 1;
    // Option pages by one line less than the visible count, but at least 1: with 30 visible lines
    // it moves 29.
    if (mods.option)
        step = std::max<LineIndex>(MaxVisibleLines() - 1, 1);
    // Command goes all the way to the start or the end of the text.
    if (mods.command)
        step = up ? L + 1 : table.Count() - L;

    // Command's step takes L to -1 going up, or to Count going down. Both cases fall into the
    // clamping branches below, which give offset 0 or the end of the last line's content.
    CharPos target = 0;
    if (up) {
        L -= step;
        if (L < 0) {
            L = 0;
            target = 0;
        } else {
            // The desired column, not the current one, is mapped onto line L. This way passing a
            // short line does not lose the column.
            target = offsetForXPos(*table.getLine(L), caretDesiredColumn());
        }
    } else {
        L += step;
        if (L < table.Count()) {
            target = offsetForXPos(*table.getLine(L), caretDesiredColumn());
        } else {
            L = table.Count() - 1;
            const auto last = table.getLine(L);
            // Past the bottom, the caret goes to the end of the last line's content, or to
            // TextLength when there is no line.
            target = last ? last->offset() + last->length() - last->delimiterLength : TextLength();
        }
    }

    // With Shift, the selection spans the caret and the target in whichever order they fall, and
    // the caret keeps its place as the anchor.
    if (mods.shift)
        changeSelection(std::min(CaretPos(), target), std::abs(target - CaretPos()), false);
    else
        changeSelection(target, 0, false);

    // Scrolling happens only when L leaves the window. Going up, L becomes the top line; going
    // down, it becomes the bottom line. With 30 visible lines, L 45 scrolls to 16.
    if (up && L < ScrollPosition())
        changeScrollValues(ScrollPositionX(), L);
    else if (!up && L > ScrollPosition() + MaxVisibleLines() - 1)
        changeScrollValues(ScrollPositionX(), L - MaxVisibleLines() + 1);
}

void CustomEditField::moveCaretUp() { moveCaretVertically(true); }

void CustomEditField::moveCaretDown() { moveCaretVertically(false); }

// ---- Double clicks ----

bool CustomEditField::checkDoubleClick(int32_t x, int32_t y)
{
    // Converts milliseconds to ticks at 60 per second: 500 ms gives 30 ticks.
    const int32_t interval = QApplication::doubleClickInterval() * 60 / 1000;
    const int32_t now = undoRuns().Ticks();
    // A double click needs both the time limit and a mouse-up within 4 units of the last one on
    // each axis.
    const bool isDouble
        = now - lastClickTicks <= interval && std::abs(x - lastMouseUpX) <= 4 && std::abs(y - lastMouseUpY) <= 4;
    // The click is recorded whether or not it was a double, so a third quick click counts as a
    // double of the second.
    lastClickTicks = now;
    lastMouseUpX = x;
    lastMouseUpY = y;
    if (isDouble)
        handleDoubleClick();
    return isDouble;
}

void CustomEditField::handleDoubleClick()
{
    GapBuffer& store = TextStorage();
    const CharPos caret = CaretPos();
    // The character clicked: the one after the caret, or the one before it
    // when that is white space.
    CharPos q = caret;
    QString c = store.getCharAt(q);
    if (IsWhitespace(c) || c.isEmpty()) {
        q = std::max<CharPos>(caret - 1, 0);
        c = store.getCharAt(q);
    }

    CharPos start = caret;
    CharPos length = 0;
    const WordScanner scan(store);
    const auto line = lines().getLine(CaretLine());
    std::shared_ptr<TextPlaceholder> placeholder;
    if (line) {
        for (const auto& p : line->placeholders) {
            // A placeholder whose range holds the caret's line-relative position plus one
            // overrides every other rule below.
            if (p && p->inRange(caret + 1 - line->offset())) {
                placeholder = p;
                break;
            }
        }
    }
    // The run's start comes from scanning back from q + 1, and its end from scanning forward from
    // q; both scans stop where outside holds.
    const auto runAround = [&](const WordScanner::CharTest& outside) {
        // The run of characters like the clicked one that holds it.
        start = scan.scanBackward(q + 1, outside);
        length = scan.scanForward(q, -1, outside) - start;
    };
    if (placeholder) {
        // On a placeholder the request is an empty selection at caret + 1, the same position the
        // range test used.
        start = caret + 1;
        length = 0;
    } else if (IsBlockChar(c)) {
        // A bracket selects what lies between it and its partner; one
        // without a partner selects nothing.
        QString partner;
        // An opening bracket looks forward for its partner. For "(abc)" with '(' at 10 and ')' at
        // 14, start is 11 and length is 3.
        if (QStringView(BlockCharScanner::kOpening).contains(c)) {
            const CharPos closing = NextBlockChar(c, q, partner);
            if (closing >= 0) {
                start = q + 1;
                length = closing - start;
            }
        } else {
            // A closing bracket looks back; the selection is again only the text between the two
            // brackets.
            const CharPos opening = PreviousBlockChar(c, q, partner);
            if (opening >= 0) {
                start = opening + 1;
                length = q - start;
            }
        }
    } else if (c == QStringLiteral("\r") || c == QStringLiteral("\n")) {
        // An empty line: nothing to select.
    } else {
        // White space selects its run of spaces, a letter selects its word, and any other
        // character selects its run of characters that are neither word nor space characters.
        if (IsWhitespace(c)) {
            runAround([](char32_t ch) { return !WordScanner::IsSpaceChar(ch); });
        } else if (IsAlpha(c)) {
            runAround([](char32_t ch) { return !WordScanner::IsWordChar(ch); });
        } else if (!c.isEmpty()) {
            runAround([](char32_t ch) { return WordScanner::IsWordChar(ch) || WordScanner::IsSpaceChar(ch); });
        }
    }
    changeSelection(start, length, true);
    Redraw(false);
}

} // namespace qv
