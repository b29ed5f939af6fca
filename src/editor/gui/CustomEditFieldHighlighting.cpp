// The control's conversation with its line table, highlighter and
// suggestion window; syntax definitions, document symbols and dirty lines.
#include "editor/gui/CustomEditField.h"

#include "editor/CharSelectionManager.h"
#include "editor/DocumentSymbol.h"
#include "editor/HighlightDefinition.h"
#include "editor/LineHighlighter.h"
#include "editor/LineManager.h"
#include "editor/Message.h"
#include "editor/ModifiedLineRange.h"
#include "editor/ModifiedLineRangeManager.h"
#include "editor/TextLine.h"

#include <algorithm>

namespace qv
{

namespace
{

// A very long line not coloured yet (one made by an edit: a text with line
// breaks dropped or pasted into a minified page) waits for the background
// pass, which colours it in parts; it is queued with the edit's lines.
bool LeftToBackground(LineManager& table, LineIndex index)
{
    const auto line = table.getLine(index);
    return line && line->length() >= LineHighlighter::kLineInParts && !line->highlighted;
}

} // namespace

void CustomEditField::receiveMessage(Message& message)
{
    const int kind = message.Kind();
    if (message.Sender() == &lines()) {
        switch (kind) {
        case 1:
            LineCountChanged(message.Info(Message::kData1).toInt());
            break;
        case 2:
            LinesChanged(message.Info(Message::kData1).toInt(), message.Info(Message::kData2).toInt());
            break;
        case 3:
            MaxLineLengthChanged(message.Info(Message::kData1).toInt());
            break;
        case 4:
            LineSymbolsRemoved(message.Info(Message::kData1).value<TextLineSet>());
            break;
        case 5:
            LinesMoved(message.Info(Message::kData1).toInt(), message.Info(Message::kData2).toInt());
            break;
        default:
            break;
        }
        return;
    }
    if (suggestionWindowMessage(message))
        return;
    if (message.Sender() == &highlighter()) {
        switch (kind) {
        case 0:
            if (auto* handler = events())
                handler->HighlightingComplete();
            break;
        case 1:
            LineHighlighted(message.Info(Message::kData1).toInt());
            break;
        case 2:
            Redraw(false);
            break;
        default:
            break;
        }
    }
}

void CustomEditField::LinesChanged(LineIndex first, LineIndex count)
{
    // Lines below a change of several lines may have moved: all are drawn
    // again.
    if (count > 1)
        InvalidateAllLines();
    else
        InvalidateLine(first);
    // The lines being edited at the caret (a typed character, a new line and
    // its indentation) are coloured and measured before the edit returns
    // (Highlight does it once the table is whole again), not when the
    // background pass reaches them: their block marks are up to date for the
    // next key. So is a single changed line anywhere; of a larger change
    // only the caret's line is, and changes of several lines away from the
    // caret wait their turn.
    const LineIndex last = first + std::max<LineIndex>(count, 1) - 1;
    const LineIndex caret = CaretLine();
    if (first == last || (first <= caret && caret <= last)) {
        LineIndex from = std::clamp(caret, first, last);
        LineIndex to = from;
        if (last - first < kLinesHighlightedAtOnce) {
            from = first;
            to = last;
        }
        if (pendingFirst_ >= 0) {
            from = std::min(from, pendingFirst_);
            to = std::max(to, pendingLast_);
        }
        if (to - from >= kLinesHighlightedAtOnce)
            from = to = std::clamp(caret, from, to);
        pendingFirst_ = from;
        pendingLast_ = to;
    }
    if (!mSyntaxDefinition && loadingDocument)
        return;
    modifiedLines().AddRange(std::make_shared<ModifiedLineRange>(first, count));
}

void CustomEditField::LinesMoved(LineIndex from, LineIndex delta)
{
    // Line numbers waiting for the highlighter follow the edit: a second
    // edit of the same event (a drop removes, then inserts) must not leave
    // them on other lines.
    modifiedLines().LinesMoved(from, delta);
    if (mHighlighter)
        mHighlighter->LinesMoved(from, delta);
    if (pendingFirst_ >= 0) {
        const LineIndex spanEnd = from + std::min<LineIndex>(delta, 0);
        const auto moved = [&](LineIndex line) { return line >= from ? line + delta : std::min(line, spanEnd); };
        pendingFirst_ = std::max<LineIndex>(moved(pendingFirst_), 0);
        pendingLast_ = std::max(moved(pendingLast_), pendingFirst_);
    }
}

void CustomEditField::Highlight()
{
    LineHighlighter& h = highlighter();
    if (pendingFirst_ >= 0) {
        const LineIndex first = pendingFirst_;
        const LineIndex last = std::min(pendingLast_, lines().Count() - 1);
        pendingFirst_ = pendingLast_ = -1;
        for (LineIndex line = first; line <= last; ++line) {
            if (first == last && followEditInLongLine(line))
                continue;
            if (mSyntaxDefinition && LeftToBackground(lines(), line))
                continue;
            h.HighlightLine(line, nullptr);
        }
    }
    lastEdit_ = {};
    if (!h.IsRunning())
        h.Run();
}

bool CustomEditField::followEditInLongLine(LineIndex index)
{
    // Colouring a very long line again takes time in proportion to it (a
    // minified page is one line): a key typed there moves its segments
    // instead, and the line's new colours come with the background pass,
    // which has it queued and waits for a pause in the typing.
    const auto line = lines().getLine(index);
    if (!line || !line->highlighted || line->length() < kLongLine || lastEdit_.offset < 0)
        return false;
    const CharPos at = lastEdit_.offset - line->offset();
    if (at < 0 || at > line->contentLength())
        return false;
    // The segments still describe the text before the edit.
    CharPos covered = 0;
    for (const auto& s : line->words)
        covered += s.length();
    if (covered != line->length() - lastEdit_.inserted + lastEdit_.removed)
        return false;
    if (!line->FollowEdit(at, lastEdit_.removed, lastEdit_.inserted))
        return false;
    InvalidateLine(index);
    return true;
}

void CustomEditField::ReHighlight()
{
    lines().MarkAllLinesAsChanged();
    Highlight();
}

void CustomEditField::setSyntaxDefinition(std::shared_ptr<HighlightDefinition> definition)
{
    mSyntaxDefinition = std::move(definition);
    lines().unfoldAll();
    InvalidateAllLines();
    if (symbolsMade_)
        symbolLines_.clear();
    modifiedLines().Clear();
    LineHighlighter& h = highlighter();
    if (h.IsRunning())
        h.Kill();
    h.definition = mSyntaxDefinition;
    // Contexts of the old definition mean nothing to the new one: every line
    // starts afresh, so the caret line can be coloured at once.
    for (LineIndex i = 0; i < lines().Count(); ++i) {
        const auto line = lines().getLine(i);
        line->Context.reset();
        line->StartContext.reset();
        line->startKnown = false;
    }
    lines().MarkAllLinesAsChanged();
    VisibleLineRange().setLength(-1);
    Highlight();
    if (!mSyntaxDefinition) {
        if (auto* handler = events())
            handler->HighlightingComplete();
    }
}

// ---- Document symbols ----

LineIndex CustomEditField::locateLine(const TextLine* line, LineIndex hint)
{
    LineManager& table = lines();
    const LineIndex count = table.Count();
    hint = std::clamp<LineIndex>(hint, 0, std::max<LineIndex>(count - 1, 0));
    // Lines move by the edits above them: look outward from where it was.
    for (LineIndex d = 0; d < count; ++d) {
        const LineIndex below = hint + d;
        const LineIndex above = hint - d;
        if (below >= count && above < 0)
            break;
        if (below < count && table.getLine(below).get() == line)
            return below;
        if (d > 0 && above >= 0 && table.getLine(above).get() == line)
            return above;
    }
    return -1;
}

void CustomEditField::LineHighlighted(LineIndex lineIndex)
{
    InvalidateLine(lineIndex);
    const auto line = lines().getLine(lineIndex);
    if (!line || line->LineSymbols.isEmpty())
        return;
    symbolsMade_ = true;
    auto& entry = symbolLines_[line.get()];
    entry.line = line;
    entry.hint = lineIndex;
}

void CustomEditField::LineSymbolsRemoved(const std::vector<std::shared_ptr<TextLine>>& going)
{
    for (const auto& line : going)
        symbolLines_.remove(line.get());
}

std::vector<std::pair<LineIndex, std::shared_ptr<TextLine>>> CustomEditField::symbolLinesInOrder()
{
    std::vector<std::pair<LineIndex, std::shared_ptr<TextLine>>> found;
    for (auto it = symbolLines_.begin(); it != symbolLines_.end();) {
        std::shared_ptr<TextLine> line = it->line.lock();
        const LineIndex at = line ? locateLine(line.get(), it->hint) : -1;
        if (at < 0) {
            // Dropped from the table without a word: forget it.
            it = symbolLines_.erase(it);
            continue;
        }
        it->hint = at;
        found.emplace_back(at, std::move(line));
        ++it;
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

std::optional<std::vector<DocumentSymbol>> CustomEditField::DocumentSymbols()
{
    if (!symbolsMade_)
        return std::nullopt;
    std::vector<DocumentSymbol> out;
    for (const auto& [index, line] : symbolLinesInOrder()) {
        const CharPos start = lines().lineStart(index);
        for (const auto& symbol : line->LineSymbols)
            out.emplace_back(symbol->Name, start + symbol->Offset, symbol->Type);
    }
    return out;
}

int32_t CustomEditField::SymbolCount() { return symbolsMade_ ? static_cast<int32_t>(symbolLinesInOrder().size()) : 0; }

std::optional<DocumentSymbol> CustomEditField::firstSymbolOf(LineIndex index)
{
    const auto line = lines().getLine(index);
    if (!line || line->LineSymbols.isEmpty())
        return std::nullopt;
    const auto& symbol = line->LineSymbols.first();
    return DocumentSymbol(symbol->Name, lines().lineStart(index) + symbol->Offset, symbol->Type);
}

std::optional<DocumentSymbol> CustomEditField::SymbolAtLine(LineIndex index)
{
    // Outward block by block; a loop, so deep nesting costs no stack.
    while (index >= 0 && index < lines().Count()) {
        if (auto own = firstSymbolOf(index))
            return own;
        // A declaration whose opening bracket stands on the next line.
        if (lines().getLine(index)->isBlockStart) {
            if (auto above = firstSymbolOf(index - 1))
                return above;
        }
        const LineIndex b = OpeningBlockLineForLine(index);
        if (b < 0 || b >= lines().Count())
            return std::nullopt;
        if (auto opener = firstSymbolOf(b))
            return opener;
        if (auto above = firstSymbolOf(b - 1))
            return above;
        if (b - 1 >= index)
            return std::nullopt;
        index = b - 1;
    }
    return std::nullopt;
}

std::optional<DocumentSymbol> CustomEditField::CaretSymbol() { return SymbolAtLine(CaretLine()); }

// ---- Dirty lines ----

void CustomEditField::ClearDirtyLines()
{
    lines().clearDirtyLines();
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setDisplayDirtyLines(bool value)
{
    mDisplaydirtylines = value;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setDirtyLinesColor(Colour value)
{
    mDirtylinescolor = value;
    InvalidateAllLines();
    Redraw(false);
}

} // namespace qv
