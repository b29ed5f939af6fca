#include "editor/ModifiedLineRangeManager.h"

#include <algorithm>

namespace qv
{

std::shared_ptr<ModifiedLineRange> ModifiedLineRangeManager::AddRange(std::shared_ptr<ModifiedLineRange> r)
{
    // A negative length would make the merge rules meaningless: refused too.
    if (!r || r->length() <= 0)
        return nullptr;
    for (size_t i = 0; i < Ranges.size(); ++i) {
        const ModifiedLineRange& e = *Ranges[i];
        if (e.OverlapsRange(*r) == 0)
            continue;
        const LineIndex low = std::min(e.offset(), r->offset());
        const LineIndex high = std::max(e.EndOffset(), r->EndOffset());
        r->setOffset(low);
        r->setLength(high - low);
        Ranges.erase(Ranges.begin() + static_cast<std::ptrdiff_t>(i));
        --i;
    }
    Ranges.push_back(r);
    return r;
}

std::shared_ptr<ModifiedLineRange> ModifiedLineRangeManager::NextRange()
{
    if (Ranges.empty())
        return nullptr;
    auto r = std::move(Ranges.back());
    Ranges.pop_back();
    return r;
}

void ModifiedLineRangeManager::MoveRange(ModifiedLineRange& range, LineIndex from, LineIndex delta)
{
    // A line at or after `from` moves by delta; one before it stays, but no
    // further than the end of the rebuilt span (its new lines are queued by
    // the edit itself).
    const LineIndex spanEnd = from + std::min<LineIndex>(delta, 0);
    const auto moved = [&](LineIndex line) { return line >= from ? line + delta : std::min(line, spanEnd); };
    const LineIndex first = moved(range.offset());
    const LineIndex end = range.EndOffset() > from ? range.EndOffset() + delta : std::min(range.EndOffset(), spanEnd);
    if (first == range.offset() && end - first == range.length())
        return;
    range.setOffset(std::max<LineIndex>(first, 0));
    range.setLength(std::max<LineIndex>(end - range.offset(), 1));
    range.ResetIndex();
}

void ModifiedLineRangeManager::LinesMoved(LineIndex from, LineIndex delta)
{
    for (const auto& r : Ranges)
        MoveRange(*r, from, delta);
}

bool ModifiedLineRangeManager::containsLine(LineIndex line) const
{
    return std::any_of(Ranges.begin(), Ranges.end(), [line](const auto& r) { return r->inRange(line); });
}

} // namespace qv
