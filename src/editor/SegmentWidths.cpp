#include "editor/SegmentWidths.h"

#include <algorithm>

namespace qv
{

namespace
{
// Segments forgotten one by one that are remembered by index; more than
// this and the next search walks from the first of them.
constexpr std::size_t kFewForgotten = 64;
} // namespace

void SegmentWidths::clear()
{
    // Nothing is allocated for a line never measured.
    widths_.clear();
    tree_.clear();
    unknown_ = 0;
    frontier_ = 0;
    few_.clear();
}

void SegmentWidths::reset(std::size_t n)
{
    widths_.assign(n, -1);
    tree_.assign(n + 1, 0);
    unknown_ = n;
    frontier_ = 0;
    few_.clear();
}

void SegmentWidths::assign(std::vector<double> widths)
{
    widths_ = std::move(widths);
    const std::size_t n = widths_.size();
    tree_.assign(n + 1, 0);
    unknown_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (widths_[i] < 0)
            ++unknown_;
        else
            tree_[i + 1] = widths_[i];
    }
    // Each node passes its sum up to its parent: the tree in linear time.
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t parent = k + (k & (~k + 1));
        if (parent <= n)
            tree_[parent] += tree_[k];
    }
    frontier_ = 0;
    few_.clear();
}

void SegmentWidths::add(std::size_t i, double delta)
{
    for (std::size_t k = i + 1; k < tree_.size(); k += k & (~k + 1))
        tree_[k] += delta;
}

void SegmentWidths::set(std::size_t i, double width)
{
    if (i >= widths_.size())
        return;
    width = std::max(width, 0.0);
    const double old = widths_[i];
    if (old < 0)
        --unknown_;
    add(i, width - std::max(old, 0.0));
    widths_[i] = width;
}

void SegmentWidths::forget(std::size_t i)
{
    if (i >= widths_.size() || widths_[i] < 0)
        return;
    add(i, -widths_[i]);
    widths_[i] = -1;
    ++unknown_;
    if (i >= frontier_)
        return;
    if (few_.size() < kFewForgotten) {
        few_.push_back(i);
        return;
    }
    frontier_ = std::min(i, *std::min_element(few_.begin(), few_.end()));
    few_.clear();
}

double SegmentWidths::prefix(std::size_t i) const
{
    double sum = 0;
    for (std::size_t k = std::min(i, widths_.size()); k > 0; k -= k & (~k + 1))
        sum += tree_[k];
    return sum;
}

std::size_t SegmentWidths::indexAtX(double x) const
{
    const std::size_t n = widths_.size();
    std::size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    // The number of segments whose running sum stays short of x.
    std::size_t pos = 0;
    double rest = x;
    for (; step > 0; step /= 2) {
        if (pos + step <= n && tree_[pos + step] < rest) {
            pos += step;
            rest -= tree_[pos];
        }
    }
    return pos;
}

std::size_t SegmentWidths::unknownBefore(std::size_t end)
{
    end = std::min(end, widths_.size());
    if (unknown_ == 0)
        return widths_.size();
    for (std::size_t k = 0; k < few_.size();) {
        const std::size_t i = few_[k];
        if (widths_[i] >= 0) {
            few_[k] = few_.back();
            few_.pop_back();
            continue;
        }
        if (i < end)
            return i;
        ++k;
    }
    while (frontier_ < widths_.size() && widths_[frontier_] >= 0)
        ++frontier_;
    return frontier_ < end ? frontier_ : widths_.size();
}

} // namespace qv
