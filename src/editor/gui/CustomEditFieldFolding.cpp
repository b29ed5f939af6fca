// Folding of code blocks and automatic indentation.
#include "editor/gui/CustomEditField.h"

#include "editor/GapBuffer.h"
#include "editor/HighlightDefinition.h"
#include "editor/Indentation.h"
#include "editor/LineManager.h"
#include "editor/TextChars.h"
#include "editor/TextLine.h"

#include <vector>

namespace qv
{

// Turning folding off while it is on unfolds every block first, so no line is left hidden once
// folds can no longer be toggled. The gutter offset and the remembered caret column are then
// reset, and every line is drawn again.
void CustomEditField::setEnableLineFoldings(bool value)
{
    if (mEnablelinefoldings && !value)
        lines().unfoldAll();
    mEnablelinefoldings = value;
    setLineNumOffset(0);
    updateDesiredColumn(-1);
    InvalidateAllLines();
    Redraw(false);
}

// When the caret's line is hidden, the caret moves to the start of the nearest visible line above
// it. It stays put when that line is visible or missing from the table.
void CustomEditField::moveCaretOutOfFolds()
{
    LineManager& table = lines();
    const LineIndex caretLine = table.getLineNumberForOffset(CaretPos());
    const auto line = table.getLine(caretLine);
    if (!line || line->visible)
        return;
    // The nearest shown line above a hidden one starts the outermost folded
    // block around it.
    const LineIndex shown = table.previousVisibleLine(caretLine);
    if (const auto start = table.getLine(shown))
        changeSelection(table.lineStart(shown), 0, false);
}

void CustomEditField::ToggleLineFold(LineIndex lineIndex)
{
    if (!mEnablelinefoldings)
        return;
    const LineIndex start = lines().toggleLineFolding(lineIndex);
    // A negative result from the table means no block was toggled, so only the clicked line is
    // drawn again. Otherwise lines below may have appeared or vanished, so all are redrawn after
    // the caret has been moved out of hidden text.
    if (start < 0) {
        InvalidateLine(lineIndex);
        return;
    }
    moveCaretOutOfFolds();
    InvalidateAllLines();
}

void CustomEditField::FoldAllLines()
{
    if (!mEnablelinefoldings)
        return;
    lines().foldAll();
    // Typing must never land in text nobody can see.
    moveCaretOutOfFolds();
}

void CustomEditField::UnfoldAllLines()
{
    if (!mEnablelinefoldings)
        return;
    lines().unfoldAll();
}

void CustomEditField::FoldBlockAtCaretPos()
{
    if (!mEnablelinefoldings)
        return;
    const LineIndex opening = OpeningBlockLineForLine(CaretLine());
    // This toggles the block, so a second call with the caret in the same block unfolds it again.
    // A caret in no block gives a negative line and does nothing.
    if (opening >= 0)
        ToggleLineFold(opening);
}

// ---- Indentation ----

QString CustomEditField::indentStr(int32_t count) { return Indentation::Tabs(count); }

QString CustomEditField::lineContent(LineIndex index)
{
    const auto line = lines().getLine(index);
    if (!line)
        return QString();
    // This covers the line's content length, while lineWhole below covers its full length; the
    // block tests are given the whole line.
    return TextStorage().getText(lines().lineStart(index), line->contentLength());
}

QString CustomEditField::lineWhole(LineIndex index)
{
    const auto line = lines().getLine(index);
    if (!line)
        return QString();
    return TextStorage().getText(lines().lineStart(index), line->length());
}

QString CustomEditField::indentBelow(LineIndex above)
{
    // The new line copies the leading whitespace of the line above. When a syntax definition is
    // set, that indent is adjusted by the step the definition gives for the whole text above.
    QString indent = Indentation::Leading(lineContent(above));
    if (mSyntaxDefinition)
        indent = Indentation::Adjusted(indent, Indentation::StepAfter(*mSyntaxDefinition, lineWhole(above)));
    return indent;
}

int32_t CustomEditField::setLineIndentation(LineIndex index, const QString& indent)
{
    const QString old = Indentation::Leading(lineContent(index));
    // Nothing is replaced when the indent is unchanged. The signed change in characters is
    // returned: going from two tabs to one gives -1.
    if (old != indent)
        Replace(lines().lineStart(index), CharCount(old), indent, -1);
    return CharCount(indent) - CharCount(old);
}

int32_t CustomEditField::IndentNewLine(LineIndex lineIndex, std::shared_ptr<TextLine> line, bool moveCaret)
{
    if (!AutoIndentNewLines || !line || lineIndex <= 0 || !lines().getLine(lineIndex - 1))
        return 0;
    const QString indent = indentBelow(lineIndex - 1);
    if (indent.isEmpty())
        return 0;
    const CharPos caret = CaretPos();
    // Under the current undo event: undone together with the Return.
    Replace(lines().lineStart(lineIndex), 0, indent, -1);
    // This returns the number of characters inserted, or 0 when nothing was added. For example, an
    // indent of two tabs with the caret at 100 moves the caret to 102.
    const CharPos n = CharCount(indent);
    if (moveCaret)
        changeSelection(caret + n, 0, false);
    return n;
}

int32_t CustomEditField::indentBlockEndFrom(LineIndex lineIndex, LineIndex opening, bool moveCaret)
{
    const QString indent = Indentation::Leading(lineContent(opening));
    const QString old = Indentation::Leading(lineContent(lineIndex));
    // An unchanged indent returns 0 before any edit. The caret shifts by the signed change,
    // clamped so it stays at 0 or above.
    if (indent == old)
        return 0;
    const CharPos caret = CaretPos();
    const int32_t shift = setLineIndentation(lineIndex, indent);
    if (moveCaret)
        changeSelection(std::max<CharPos>(caret + shift, 0), 0, false);
    return CharCount(indent);
}

int32_t CustomEditField::IndentBlockEndLine(LineIndex lineIndex, bool moveCaret)
{
    if (!AutoIndentNewLines || !mSyntaxDefinition || !lines().getLine(lineIndex))
        return 0;
    if (!mSyntaxDefinition->isBlockEnd(lineWhole(lineIndex)))
        return 0;
    // The line's own text was just tested: its flag may still be the one of
    // the text before the keystroke.
    const LineIndex opening = lines().previousBlockStartLine(lineIndex, true);
    if (opening < 0)
        return 0;
    return indentBlockEndFrom(lineIndex, opening, moveCaret);
}

int32_t CustomEditField::ReindentLine(LineIndex lineIndex)
{
    if (lineIndex <= 0 || !lines().getLine(lineIndex) || !lines().getLine(lineIndex - 1))
        return 0;
    const QString indent = indentBelow(lineIndex - 1);
    setLineIndentation(lineIndex, indent);
    return CharCount(indent);
}

void CustomEditField::ReindentText() { ReindentText(0, lines().Count() - 1); }

void CustomEditField::ReindentText(LineIndex first, LineIndex last)
{
    const CharPos caret = CaretPos();
    const bool ignoring = IgnoreRepaint();
    // Repaints are held and the caret offset is saved for the whole pass. A new undo event is made
    // only when none is open, so the pass joins an event already under way.
    setIgnoreRepaint(true);
    // One command, one undo step.
    const int32_t savedEvent = CurrentEventID;
    if (CurrentEventID == 0)
        CurrentEventID = undoRuns().NewEventID();

    // Blocks are judged by each line's text as it stands now: lines rebuilt
    // by the re-indentation have not been highlighted again yet, so their
    // block marks cannot be trusted.
    std::vector<LineIndex> open;
    auto track = [&](LineIndex i) -> LineIndex {
        if (!mSyntaxDefinition)
            return -1;
        const QString text = lineWhole(i);
        if (Indentation::ClosesBlock(*mSyntaxDefinition, text)) {
            const LineIndex opening = open.empty() ? -1 : open.back();
            if (!open.empty())
                open.pop_back();
            return opening;
        }
        if (Indentation::OpensBlock(*mSyntaxDefinition, text))
            open.push_back(i);
        return -1;
    };
    first = std::max<LineIndex>(first, 0);
    // Lines above the range are only tracked, so the stack of open blocks is right when the range
    // starts.
    for (LineIndex i = 0; i < first && i < lines().Count(); ++i)
        track(i);
    for (LineIndex i = first; i <= last && i < lines().Count(); ++i) {
        ReindentLine(i);
        const LineIndex opening = track(i);
        if (opening >= 0 && AutoIndentNewLines)
            indentBlockEndFrom(i, opening, false);
    }

    CurrentEventID = savedEvent;
    // The caret keeps its old character offset, clamped to the new text length; it is not shifted
    // by the indentation changes.
    setCaretPos(std::clamp<CharPos>(caret, 0, TextLength()));
    setIgnoreRepaint(ignoring);
    Redraw(false);
}

} // namespace qv
