/*
 * Keeps the editor's list of coloured ranges so that no two different-coloured ranges share a
 * position. AddSelection merges a new range with same-coloured ranges and cuts or removes
 * differently coloured ones. TextReplaced shifts or drops ranges after an edit, and
 * SelectionsForLine picks the ranges shown on a line. mSelectioncount is kept equal to the list's
 * size after each change.
 */
#include "editor/CharSelectionManager.h"

#include <algorithm>

namespace qv
{

std::shared_ptr<CharSelection> CharSelectionManager::AddSelection(std::shared_ptr<CharSelection> sel)
{
    // Negative extents are refused: the cut and split rules hold only for
    // ranges that hold at least one position.
    if (!sel || sel->length() <= 0 || sel->offset() < 0)
        return nullptr;
    // A tail pushed inside the loop is appended at the end, so this same loop reaches it later and
    // cuts or drops it against sel.
    for (size_t i = 0; i < Selections.size(); ++i) {
        const std::shared_ptr<CharSelection> existing = Selections[i];
        const int r = existing->OverlapsSelection(*sel);
        if (r == 0)
            continue;
        // A same-coloured range is absorbed into sel whatever the overlap kind. sel keeps its own
        // LosesFocus and Rounded values.
        if (existing->SelectionColor == sel->SelectionColor) {
            const CharPos low = std::min(existing->offset(), sel->offset());
            const CharPos high = std::max(existing->EndOffset(), sel->EndOffset());
            sel->setOffset(low);
            sel->setLength(high - low);
            sel->StartLine = std::min(sel->StartLine, existing->StartLine);
            sel->EndLine = std::max(sel->EndLine, existing->EndLine);
            Selections.erase(Selections.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
        } else if (r == 1 || r == 5) {
            auto tail = std::make_shared<CharSelection>(sel->offset(), existing->EndOffset() - sel->offset(),
                sel->StartLine, existing->EndLine, existing->SelectionColor);
            tail->LosesFocus = existing->LosesFocus;
            tail->Rounded = existing->Rounded;
            Selections.push_back(std::move(tail));
            existing->setLength(sel->offset() - existing->offset());
            existing->EndLine = sel->StartLine;
        } else if (r == 4) {
            existing->setLength(existing->EndOffset() - sel->EndOffset());
            existing->setOffset(sel->EndOffset());
            existing->StartLine = sel->EndLine;
        } else {
            Selections.erase(Selections.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
        }
    }
    // sel always goes last, so the most recently added range sits at the end of the list.
    Selections.push_back(sel);
    mSelectioncount = static_cast<int>(Selections.size());
    return sel;
}

// The ranges are shared pointers, so callers change the stored ranges. A range spanning several
// lines is returned for each of them.
std::vector<std::shared_ptr<CharSelection>> CharSelectionManager::SelectionsForLine(LineIndex line) const
{
    std::vector<std::shared_ptr<CharSelection>> out;
    for (const auto& s : Selections) {
        if (s->IsLineIndexInRange(line))
            out.push_back(s);
    }
    return out;
}

bool CharSelectionManager::TextReplaced(CharPos offset, CharPos length, CharPos inserted)
{
    const CharPos removedEnd = offset + length;
    // Where a range's start and end offsets go: a start among the removed
    // characters moves behind the inserted ones, an end among them before.
    const auto newStart = [&](CharPos a) {
        // Replacing 3 characters at 12 with 5: a start of 10 stays 10, a start of 20 becomes 22,
        // and a start of 13 moves behind the insertion, to 17.
        if (a < offset)
            return a;
        return a >= removedEnd ? a + inserted - length : offset + inserted;
    };
    const auto newEnd = [&](CharPos b) {
        if (b <= offset)
            return b;
        // An end exactly at offset stays put, so text inserted right after a range does not extend
        // it. A range starting there is moved instead.
        return b >= removedEnd ? b + inserted - length : offset;
    };
    bool changed = false;
    for (size_t i = 0; i < Selections.size(); ++i) {
        CharSelection& r = *Selections[i];
        const CharPos a = newStart(r.offset());
        const CharPos b = newEnd(r.EndOffset());
        if (a == r.offset() && b == r.EndOffset())
            continue;
        changed = true;
        // A range that lay wholly inside the removed text comes out with b not after a, and is
        // dropped.
        if (b <= a) {
            Selections.erase(Selections.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
            continue;
        }
        r.setOffset(a);
        r.setLength(b - a);
    }
    mSelectioncount = static_cast<int>(Selections.size());
    return changed;
}

void CharSelectionManager::Clear()
{
    // The count is reset along with the list so the two stay equal.
    Selections.clear();
    mSelectioncount = 0;
}

} // namespace qv
