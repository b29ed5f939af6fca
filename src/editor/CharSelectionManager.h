#pragma once

#include "editor/CharSelection.h"

#include <memory>
#include <vector>

namespace qv
{

// The highlighted character ranges of one editor, kept free of overlaps: a
// new range merges with overlapping ranges of its colour and cuts back,
// splits or removes overlapping ranges of other colours, so the newest one
// shows. Ranges that only touch are kept apart.
class CharSelectionManager
{
public:
    // Adds sel (the object itself, possibly grown) and returns it; nullptr,
    // and nothing changed, for a negative offset or a length of 0 or less.
    std::shared_ptr<CharSelection> AddSelection(std::shared_ptr<CharSelection> sel);
    // The ranges whose lines include line, in list order.
    std::vector<std::shared_ptr<CharSelection>> SelectionsForLine(LineIndex line) const;
    void Clear();
    // Moves the ranges with their text after length characters at offset
    // were replaced by inserted ones: a range after the edit shifts, an
    // insertion inside a range widens it, an insertion at either end stays
    // outside it, and removed characters leave it. A range left without
    // characters goes. The ranges' lines are the caller's to update. True
    // when any range changed.
    bool TextReplaced(CharPos offset, CharPos length, CharPos inserted);
    int SelectionCount() const { return mSelectioncount; }
    const std::vector<std::shared_ptr<CharSelection>>& selections() const { return Selections; }

private:
    std::vector<std::shared_ptr<CharSelection>> Selections;
    int mSelectioncount = 0;
};

} // namespace qv
