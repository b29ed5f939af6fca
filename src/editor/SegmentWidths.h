#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv
{

// The measured widths of one line's segments, with their running sums.
//
// A minified page is one line of a hundred thousand segments or more: the
// caret's x, the segment under the mouse and the first segment on screen
// are all sums over the widths in front of a point. The widths are kept in
// a binary indexed tree, so each such sum, and the change of one width
// after a key typed in the line, costs time in the logarithm of the number
// of segments, not in the line's length.
//
// A width not measured yet counts as 0 in the sums; unknownBefore() tells
// which widths still have to be measured before a sum can be trusted, and
// finds them without walking the line when only a few are missing (the
// segment a key went into).
class SegmentWidths
{
public:
    // No segments: nothing measured.
    void clear();
    // n segments, none measured.
    void reset(std::size_t n);
    // As many segments as widths, with those widths (-1: not measured).
    void assign(std::vector<double> widths);
    std::size_t size() const { return widths_.size(); }
    // The width of segment i, -1 when not measured.
    double at(std::size_t i) const { return i < widths_.size() ? widths_[i] : -1; }
    void set(std::size_t i, double width);
    // Segment i is to be measured again.
    void forget(std::size_t i);
    // Whether every segment is measured.
    bool complete() const { return unknown_ == 0; }
    // The sum of the widths of segments [0, i).
    double prefix(std::size_t i) const;
    double total() const { return prefix(widths_.size()); }
    // The first segment whose right edge lies at or after x (the borders
    // belong to the earlier segment); size() when x lies past the last one.
    std::size_t indexAtX(double x) const;
    // Some segment before `end` that is not measured, or size() when every
    // one before end is.
    std::size_t unknownBefore(std::size_t end);

private:
    void add(std::size_t i, double delta);

    std::vector<double> widths_;
    // The binary indexed tree over the measured widths.
    std::vector<double> tree_;
    std::size_t unknown_ = 0;
    // Every segment before frontier_ is measured but for those in few_.
    std::size_t frontier_ = 0;
    std::vector<std::size_t> few_;
};

} // namespace qv
