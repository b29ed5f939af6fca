// Folding, visible lines and code blocks of the line table.
#include "editor/LineManager.h"

#include "editor/Message.h"
#include "editor/MessageRouter.h"
#include "editor/TextLine.h"
#include "framework/Exceptions.h"

#include <vector>

namespace qv
{

namespace
{
// Used by the lookups below that reject a line past the table; the message names both the line and
// the table's size.
[[noreturn]] void outOfTable(LineIndex line, LineIndex count)
{
    throw OutOfBoundsException(QStringLiteral("Line %1 is outside the table of %2 lines.").arg(line).arg(count));
}
} // namespace

// Scans down from line while keeping a nesting depth. A pure start raises the depth, a pure end
// lowers it, and a line marked both leaves it unchanged. The first end met at depth zero is the
// match. Example: starts at 10 and 12, ends at 14 and 15: 12 raises the depth to 1, 14 lowers it
// to 0, so 15 is returned. Returns -1 when line is outside the table, is not a start (unless
// ignoreLineFlag is set), or has no match.
LineIndex LineManager::nextBlockEndLine(LineIndex line, bool ignoreLineFlag) const
{
    if (line < 0 || line >= Count())
        return -1;
    if (!ignoreLineFlag && !known(line).isBlockStart)
        return -1;
    int depth = 0;
    for (LineIndex i = line + 1; i < Count(); ++i) {
        const TextLine& l = known(i);
        if (depth == 0 && l.isBlockEnd)
            return i;
        if (l.isBlockStart && !l.isBlockEnd)
            ++depth;
        else if (l.isBlockEnd && !l.isBlockStart)
            --depth;
    }
    return -1;
}

// The same scan, run upward with the roles of start and end swapped; returns -1 on the same
// conditions.
LineIndex LineManager::previousBlockStartLine(LineIndex line, bool ignoreLineFlag) const
{
    if (line < 0 || line >= Count())
        return -1;
    if (!ignoreLineFlag && !known(line).isBlockEnd)
        return -1;
    int depth = 0;
    for (LineIndex i = line - 1; i >= 0; --i) {
        const TextLine& l = known(i);
        if (depth == 0 && l.isBlockStart)
            return i;
        if (l.isBlockEnd && !l.isBlockStart)
            ++depth;
        else if (l.isBlockStart && !l.isBlockEnd)
            --depth;
    }
    return -1;
}

// Toggles the block that line starts or ends and returns the block's start line, or -1 when
// nothing toggles. A marker with no partner loses its mark. The fold state lives on the start
// line, and every change marks the hidden count stale and reports a new line count.
LineIndex LineManager::toggleLineFolding(LineIndex line)
{
    if (line < 0 || line >= Count())
        return -1;
    // A folded line always opens, also when its marks no longer make a
    // block (its opener became comment text, its end went): nothing may stay
    // hidden without a marker that shows it.
    if (known(line).folded && (!known(line).isBlockStart || nextBlockEndLine(line, false) < 0)) {
        unfoldHiddenBelow(line);
        return line;
    }
    if (!known(line).isBlockStart && !known(line).isBlockEnd)
        return -1;
    TextLine& at = made(line);
    LineIndex s = line;
    LineIndex e = -1;
    if (at.isBlockStart) {
        e = nextBlockEndLine(line, false);
        if (e < 0) {
            at.isBlockStart = false;
            return -1;
        }
    } else {
        s = previousBlockStartLine(line, false);
        if (s < 0) {
            at.isBlockEnd = false;
            return -1;
        }
        e = line;
    }
    TextLine& start = made(s);
    start.folded = !start.folded;
    // Unfolding restores nested folds: each nested start pushes whether its
    // own body shows, and its end pops it. An empty stack counts as shown.
    std::vector<bool> shown { !start.folded };
    for (LineIndex i = s + 1; i < Count(); ++i) {
        // Unfolding also shows hidden lines right after the end: they were
        // hidden by this fold when its block reached further.
        if (i > e && (start.folded || known(i).visible))
            break;
        TextLine& l = made(i);
        if (start.folded) {
            l.visible = false;
            continue;
        }
        const bool top = shown.empty() || shown.back();
        l.visible = top;
        if (l.isBlockStart && !l.isBlockEnd)
            shown.push_back(top && !l.folded);
        else if (l.isBlockEnd && !l.isBlockStart && !shown.empty())
            shown.pop_back();
    }
    // Marks the hidden count stale. The next invisibleLines call then recounts and empties the
    // lookup caches, which would otherwise keep answering for the old folds.
    currentInvisibleLines = -1;
    NotifyLineCountChanged();
    return s;
}

// Opens the fold at line. Only when line itself shows does it also show the hidden run right below
// it and clear those lines' folds, stopping at the first shown line.
void LineManager::unfoldHiddenBelow(LineIndex line)
{
    TextLine& start = made(line);
    start.folded = false;
    // A line inside another fold: that fold still hides what follows.
    if (start.visible)
        for (LineIndex i = line + 1; i < Count() && !known(i).visible; ++i) {
            TextLine& l = made(i);
            l.visible = true;
            l.folded = false;
        }
    currentInvisibleLines = -1;
    NotifyLineCountChanged();
}

// Folds each open block start from the top down. Nested starts inside a block that is already
// folded get folded too, which only sets their marks. Each toggle sends its own notification.
void LineManager::foldAll()
{
    for (LineIndex i = 0; i <= Count() - 1; ++i) {
        const TextLine& l = known(i);
        if (l.isBlockStart && !l.folded)
            toggleLineFolding(i);
    }
}

// Opens and shows every existing line in one pass. It notifies only when the number of shown lines
// changed, so a table with nothing hidden sends nothing.
void LineManager::unfoldAll()
{
    const LineIndex shownBefore = Count() - invisibleLines();
    for (auto& l : lines) {
        if (l) {
            l->folded = false;
            l->visible = true;
        }
    }
    currentInvisibleLines = -1;
    if (Count() - invisibleLines() != shownBefore)
        NotifyLineCountChanged();
}

// Null entries count as shown. The three caches are emptied here because each one maps positions
// under the folds being counted.
LineIndex LineManager::calcInvisibleLines()
{
    neededCache.clear();
    visibleCache.clear();
    nextShownCache.clear();
    LineIndex hidden = 0;
    for (const auto& l : lines)
        hidden += l && !l->visible ? 1 : 0;
    return hidden;
}

LineIndex LineManager::invisibleLines()
{
    if (currentInvisibleLines < 0)
        currentInvisibleLines = calcInvisibleLines();
    return currentInvisibleLines;
}

LineIndex LineManager::getNumberOfLinesNeededToView(LineIndex row)
{
    if (invisibleLines() == 0)
        return row;
    if (const auto it = neededCache.constFind(row); it != neededCache.constEnd())
        return it.value();
    LineIndex shown = 0;
    for (LineIndex i = 0; i < Count(); ++i) {
        shown += known(i).visible ? 1 : 0;
        if (shown > row) {
            neededCache.insert(row, i);
            return i;
        }
    }
    neededCache.insert(row, Count() - 1);
    return Count() - 1;
}

LineIndex LineManager::getNumberOfVisibleLinesUpToLine(LineIndex line)
{
    if (invisibleLines() == 0 || line < 0)
        return line;
    if (line >= Count())
        outOfTable(line, Count());
    if (const auto it = visibleCache.constFind(line); it != visibleCache.constEnd())
        return it.value();
    LineIndex hidden = 0;
    for (LineIndex i = 0; i <= line; ++i)
        hidden += known(i).visible ? 0 : 1;
    visibleCache.insert(line, line - hidden);
    return line - hidden;
}

// Returns the line if it shows, else the first shown line after it, else the nearest shown line
// before it (-1 if there is none). Results are cached per hidden line.
LineIndex LineManager::nextVisibleLine(LineIndex line)
{
    if (invisibleLines() == 0)
        return line;
    if (line < 0 || line >= Count())
        outOfTable(line, Count());
    if (known(line).visible)
        return line;
    // A run of hidden lines (a folded block of 100,000 lines) is walked once
    // per change of what is folded, not at every paint.
    if (const auto it = nextShownCache.constFind(line); it != nextShownCache.constEnd())
        return it.value();
    LineIndex found = -1;
    for (LineIndex i = line; i < Count(); ++i) {
        if (known(i).visible) {
            found = i;
            break;
        }
    }
    if (found < 0)
        found = previousVisibleLine(line);
    nextShownCache.insert(line, found);
    return found;
}

// A negative line returns -1 once anything is hidden.
LineIndex LineManager::previousVisibleLine(LineIndex line)
{
    if (invisibleLines() == 0)
        return line;
    if (line >= Count())
        outOfTable(line, Count());
    for (LineIndex i = line; i >= 0; --i) {
        if (known(i).visible)
            return i;
    }
    return -1;
}

// Walks up from line, opening every folded line it passes. It stops at the first line that shows,
// after opening that line too if it is folded.
void LineManager::revealLine(LineIndex line)
{
    if (line >= Count())
        outOfTable(line, Count());
    for (LineIndex n = line; n >= 0; --n) {
        if (known(n).folded)
            toggleLineFolding(n);
        if (known(n).visible)
            break;
    }
}

// Sends the lines in first..last (clamped to the table) that carry symbols as one kind-4 message
// routed by this manager. A range of at most three lines is delivered before returning. A wider
// range is queued and reaches receivers on a later timer tick. Nothing is sent when no line has
// symbols.
void LineManager::RemoveLineSymbols(LineIndex first, LineIndex last)
{
    TextLineSet going;
    for (LineIndex i = std::max<LineIndex>(first, 0); i <= last && i < Count(); ++i) {
        const auto& l = lines[static_cast<size_t>(i)];
        if (l && !l->LineSymbols.isEmpty())
            going.push_back(l);
    }
    if (going.empty())
        return;
    auto m = std::make_shared<Message>(this, this);
    m->addInfo(Message::kKind, 4);
    m->addInfo(Message::kData1, QVariant::fromValue(going));
    if (last - first <= 2)
        MessageRouter::Deliver(*m);
    else
        MessageRouter::Post(std::move(m));
}

void LineManager::clearDirtyLines()
{
    for (auto& l : lines) {
        if (l)
            l->isDirty = false;
    }
}

} // namespace qv
