#include "model/PackedTexts.h"

#include <gtest/gtest.h>
#include <random>

using namespace qv;

namespace
{

using Texts = PackedTexts<5>;

// Texts whose lengths add up to total, spread over the five slots (the
// middle one empty), each character telling its slot and place.
std::array<QString, 5> MakeTexts(int total)
{
    std::array<QString, 5> texts;
    const int lengths[5] = { total / 4, total / 4, 0, total / 4, total - 3 * (total / 4) };
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < lengths[k]; ++i)
            texts[k].append(QChar(char16_t(0x100 * (k + 1) + i % 200)));
    return texts;
}

std::array<QStringView, 5> Views(const std::array<QString, 5>& texts)
{
    std::array<QStringView, 5> views;
    for (int k = 0; k < 5; ++k)
        views[k] = texts[k];
    return views;
}

void ExpectHolds(const Texts& packed, const std::array<QString, 5>& texts, const char* what)
{
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(packed.View(k), texts[k]) << what << ", text " << k << " of " << texts[k].size();
    EXPECT_EQ(packed.View(5), QStringView()) << what;
    EXPECT_EQ(packed.View(-1), QStringView()) << what;
}

} // namespace

// Texts of every total length, around the length where the offsets widen,
// set at once (on the heap and in an arena), changed one by one across that
// length both ways, copied and moved.
TEST(PackedTexts, TextsOfAnyLengthReadBackThroughEveryChange)
{
    RecordArena arena;
    const int totals[] = { 0, 1, 7, 1000, 65535, 65536, 65537, 200000 };
    for (const int total : totals) {
        const std::array<QString, 5> texts = MakeTexts(total);
        for (const bool inArena : { false, true }) {
            Texts packed;
            packed.SetAll(Views(texts), inArena ? &arena : nullptr);
            // Also without a block (every text empty): no pointer is made
            // from a null block.
            packed.Prefetch();
            ExpectHolds(packed, texts, inArena ? "arena" : "heap");
            const size_t bytes = total == 0 ? 0 : size_t(total) * 2 + 5 * (total > 65535 ? 4 : 2);
            EXPECT_EQ(packed.HeapBytes(), bytes);
            // Blocks too large for an arena come from the heap.
            EXPECT_EQ(packed.InArena(), inArena && total > 0 && bytes <= RecordArena::kMaxBlock);

            const Texts copy = packed;
            EXPECT_FALSE(copy.InArena());
            ExpectHolds(copy, texts, "copy");

            // One text grows past (or shrinks below) the narrow offsets' limit.
            std::array<QString, 5> changed = texts;
            changed[2] = QString(70000, u'x');
            packed.Set(2, changed[2]);
            ExpectHolds(packed, changed, "grown");
            EXPECT_FALSE(packed.InArena());
            changed[2].clear();
            changed[4] = QStringLiteral("short");
            packed.Set(2, u"");
            packed.Set(4, changed[4]);
            ExpectHolds(packed, changed, "shrunk");
            ExpectHolds(copy, texts, "copy after changes to the original");

            Texts moved = std::move(packed);
            ExpectHolds(moved, changed, "moved");
            EXPECT_EQ(packed.View(0), QStringView());
            packed = copy;
            ExpectHolds(packed, texts, "assigned");
        }
    }
}
