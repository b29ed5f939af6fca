// The running sums of a line's segment widths, checked against plain sums
// over random widths, forgets and measurements.
#include "editor/SegmentWidths.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

// Widths in quarters of a pixel, as font metrics give them: the sums are
// exact, so they can be compared for equality.
double RandomWidth(QRandomGenerator& rng) { return rng.bounded(0, 64) / 4.0; }

double PlainPrefix(const std::vector<double>& w, size_t i)
{
    double sum = 0;
    for (size_t k = 0; k < i; ++k)
        sum += std::max(w[k], 0.0);
    return sum;
}

} // namespace

TEST(SegmentWidths, SumsAndPositionsFollowEveryChange)
{
    QRandomGenerator rng(11);
    for (const size_t n : { size_t(1), size_t(2), size_t(7), size_t(64), size_t(1000) }) {
        SegmentWidths widths;
        widths.reset(n);
        std::vector<double> plain(n, -1);
        EXPECT_FALSE(widths.complete());
        for (int step = 0; step < 3000; ++step) {
            const size_t i = rng.bounded(static_cast<quint32>(n));
            if (rng.bounded(4) == 0) {
                widths.forget(i);
                plain[i] = -1;
            } else {
                plain[i] = RandomWidth(rng);
                widths.set(i, plain[i]);
            }
            const size_t at = rng.bounded(static_cast<quint32>(n + 1));
            ASSERT_EQ(widths.prefix(at), PlainPrefix(plain, at)) << n << " step " << step;
            ASSERT_EQ(widths.at(i), plain[i]);
            // What unknownBefore names is not measured and lies before the end.
            const size_t unknown = widths.unknownBefore(at);
            if (unknown < n) {
                ASSERT_LT(unknown, at);
                ASSERT_LT(plain[unknown], 0);
            } else {
                for (size_t k = 0; k < at; ++k)
                    ASSERT_GE(plain[k], 0) << k;
            }
        }
        // Everything measured: the segment under each x is the first whose
        // right edge reaches it (a border belongs to the earlier one).
        for (size_t k = 0; k < n; ++k) {
            plain[k] = RandomWidth(rng);
            widths.set(k, plain[k]);
        }
        ASSERT_TRUE(widths.complete());
        EXPECT_EQ(widths.total(), PlainPrefix(plain, n));
        std::vector<double> rightEdges;
        double edge = 0;
        for (const double w : plain)
            rightEdges.push_back(edge += w);
        size_t expected = 0;
        for (double x = 0; x <= widths.total() + 2; x += 0.25) {
            while (expected < n && rightEdges[expected] < x)
                ++expected;
            ASSERT_EQ(widths.indexAtX(x), expected) << n << " x " << x;
        }
    }
}

TEST(SegmentWidths, ForgottenOnesAreFoundAgainWhereverTheyLie)
{
    SegmentWidths widths;
    std::vector<double> all(500, 2.0);
    widths.assign(all);
    ASSERT_TRUE(widths.complete());
    EXPECT_EQ(widths.unknownBefore(500), 500u);
    // More forgotten than are remembered one by one, in no order.
    std::vector<size_t> forgotten;
    for (size_t i = 499; i >= 10; i -= 7)
        forgotten.push_back(i);
    for (const size_t i : forgotten)
        widths.forget(i);
    size_t found = 0;
    for (size_t i = widths.unknownBefore(500); i < 500; i = widths.unknownBefore(500)) {
        widths.set(i, 1.0);
        ++found;
    }
    EXPECT_EQ(found, forgotten.size());
    EXPECT_TRUE(widths.complete());
    EXPECT_EQ(widths.total(), 2.0 * 500 - static_cast<double>(forgotten.size()));
    // Sized anew, nothing is measured; cleared, there is nothing to sum.
    widths.reset(3);
    EXPECT_EQ(widths.unknownBefore(3), 0u);
    widths.clear();
    EXPECT_EQ(widths.total(), 0);
    EXPECT_EQ(widths.indexAtX(5), 0u);
}
