/*
 * Checks the gap buffer that stores editor text as code points with a movable gap. The tests cover
 * its growth and shrink rule, bounds checks, clipping of lengths near INT_MAX, counting by code
 * point, loading long texts with surrogates, and the in-place runs on both sides of the gap. A
 * seeded random walk compares every edit with a plain u32string, and checkInvariants after changes
 * makes broken internal state fail at the step that caused it.
 */
#include "editor/GapBuffer.h"
#include "editor/TextChars.h"
#include "framework/Exceptions.h"

#include <QRandomGenerator>
#include <climits>
#include <gtest/gtest.h>

using namespace qv;

TEST(GapBuffer, NewStoreIsEmpty)
{
    GapBuffer b;
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.GapLength(), 0);
    // Stats reports physical, logical and gap sizes plus the time of the last operation.
    EXPECT_EQ(b.Stats(), QStringLiteral("buffer physical: 0, logical: 0, gap: 0, lastOp \u00B5s: 0"));
    EXPECT_EQ(b.getText(0, 5), QString());
    // Removing from an empty buffer reports false instead of throwing.
    EXPECT_FALSE(b.remove(0, 1));
    b.checkInvariants();
}

TEST(GapBuffer, GrowsAndShrinksTheGapByItsRule)
{
    GapBuffer b;
    b.insert(0, QStringLiteral("a"));
    // The first insert allocates 256 slots: one holds "a" and the gap after it keeps the other
    // 255.
    EXPECT_EQ(b.PhysicalSize(), 256);
    EXPECT_EQ(b.GapStart(), 1);
    EXPECT_EQ(b.GapLength(), 255);
    b.insert(1, QStringLiteral("b"));
    EXPECT_EQ(b.PhysicalSize(), 256);

    // A loaded text gets its gap at once, at its start.
    b.setText(QStringLiteral("hello"));
    // setText sizes the store at the text plus a 256-slot gap: 5 + 256 = 261.
    EXPECT_EQ(b.PhysicalSize(), 261);
    EXPECT_EQ(b.GapStart(), 0);
    EXPECT_EQ(b.GapLength(), 256);
    EXPECT_EQ(b.getText(0, 5), QStringLiteral("hello"));
    b.insert(5, QStringLiteral("!"));
    EXPECT_EQ(b.PhysicalSize(), 261);
    // Inserting at the end moves the gap to offset 5 and fills its first slot, so the gap starts
    // at 6 with 255 left.
    EXPECT_EQ(b.GapStart(), 6);
    EXPECT_EQ(b.GapLength(), 255);

    b.setText(QString(1000, QLatin1Char('x')));
    EXPECT_TRUE(b.remove(0, 600));
    EXPECT_EQ(b.Length(), 400);
    EXPECT_EQ(b.PhysicalSize(), 1256);
    // Removing 600 characters widens the gap instead of freeing memory: 256 + 600 = 856.
    EXPECT_EQ(b.GapLength(), 856);
    b.insert(0, QStringLiteral("y"));
    // The next insert shrinks the store: 401 characters plus a 31-slot gap give 432.
    EXPECT_EQ(b.PhysicalSize(), 432);
    EXPECT_EQ(b.GapLength(), 31);
    EXPECT_EQ(b.getText(0, 2), QStringLiteral("yx"));
    b.checkInvariants();
}

TEST(GapBuffer, BadOffsetsFailBeforeAnythingChanges)
{
    GapBuffer b;
    b.setText(QStringLiteral("abc"));
    try {
        b.insert(4, QStringLiteral("x"));
        FAIL() << "no exception";
    } catch (const OutOfBoundsException& e) {
        // The message states the logical length and the bad index.
        EXPECT_EQ(
            e.Message(), QStringLiteral("Tried to access the buffer at invalid index.\nLogic length = 3, index = 4"));
    }
    EXPECT_THROW(b.insert(-1, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(b.replace(1, -1, QString()), OutOfBoundsException);
    // None of the failed calls changed the text.
    EXPECT_EQ(b.getText(0, 3), QStringLiteral("abc"));
    b.insert(3, QStringLiteral("d"));
    EXPECT_EQ(b.getText(0, 10), QStringLiteral("abcd"));
    // An offset equal to the length is accepted and removes nothing, while one past it returns
    // false.
    EXPECT_TRUE(b.remove(4, 3));
    EXPECT_EQ(b.getText(0, 4), QStringLiteral("abcd"));
    EXPECT_FALSE(b.remove(5, 1));
    // A length past the end is clipped: removing 10 from offset 2 keeps "ab".
    EXPECT_TRUE(b.remove(2, 10));
    EXPECT_EQ(b.getText(0, 4), QStringLiteral("ab"));
    EXPECT_EQ(b.getText(1, 0), QString());
    EXPECT_EQ(b.getCharAt(2), QString());
}

TEST(GapBuffer, HugeLengthsReachTheEndWithoutOverflow)
{
    // Every public call that takes a length: one that would overflow
    // offset + length reaches the end of the text, wherever the gap lies.
    const CharPos lengths[] = { INT_MAX, INT_MAX - 1, INT_MAX / 2 + 2 };
    for (const CharPos gapAt : { 0, 1, 3, 5 }) {
        for (const CharPos huge : lengths) {
            GapBuffer b;
            b.setText(QStringLiteral("abcde"));
            // Inserting nothing moves the gap to gapAt; the one-character insert and remove then
            // leave the text as it was with the gap there.
            b.insert(gapAt, QString());
            b.insert(gapAt, QStringLiteral("-"));
            b.remove(gapAt, 1);
            // A length that would overflow when added to offset 2 is read as reaching the end.
            EXPECT_EQ(b.getText(2, huge), QStringLiteral("cde"));
            std::u32string_view first, second;
            b.Runs(2, huge, first, second);
            EXPECT_EQ(first.size() + second.size(), 3u);

            EXPECT_TRUE(b.remove(2, huge)) << gapAt << " " << huge;
            EXPECT_EQ(b.Length(), 2);
            EXPECT_EQ(b.getText(0, huge), QStringLiteral("ab"));
            b.checkInvariants();

            // A huge length replaces through the end: "ab" becomes "aXY".
            b.replace(1, huge, QStringLiteral("XY"));
            EXPECT_EQ(b.getText(0, 10), QStringLiteral("aXY"));
            // At offset 3, equal to the length, replace appends.
            b.replace(3, huge, QStringLiteral("!"));
            EXPECT_EQ(b.getText(0, 10), QStringLiteral("aXY!"));
            b.checkInvariants();
        }
    }
}

TEST(GapBuffer, CountsCodePointsAndKeepsNul)
{
    GapBuffer b;
    const QString text = QStringLiteral("a\u00E9\u010A") + QString(QChar(0)) + QStringLiteral("\U0001F600z");
    b.setText(text);
    // The astral character counts once and the NUL stays in, giving six characters.
    EXPECT_EQ(b.Length(), 6);
    EXPECT_EQ(b.getText(0, 6), text);
    // getByteAt gives the low 8 bits of a code point: U+00E9 gives 233, and U+010A gives 0x0A =
    // 10.
    EXPECT_EQ(b.getByteAt(1), 233);
    EXPECT_EQ(b.getByteAt(2), 10);
    EXPECT_EQ(b.getCharAt(4), QStringLiteral("\U0001F600"));
    // Offset 3 is the NUL.
    b.remove(3, 1);
    EXPECT_EQ(b.getText(0, 5), QStringLiteral("a\u00E9\u010A\U0001F600z"));
}

// A long text is loaded in blocks: pairs and lone surrogates anywhere, also
// across a block's edge, come out as ToChars makes them.
TEST(GapBuffer, LoadsSurrogatesAnywhereInALongText)
{
    const QString pair = QStringLiteral("\U0001F600");
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    for (int at : { 0, 1, 30, 31, 32, 33, 63, 64, 95, 97 }) {
        // Kind 0 inserts a whole pair, kind 1 a lone high surrogate and kind 2 a lone low one.
        for (int kind = 0; kind < 3; ++kind) {
            QString text(100, QLatin1Char('x'));
            text[5] = QLatin1Char('\r');
            if (kind == 0)
                text.insert(at, pair);
            else
                text.insert(at, kind == 1 ? high : low);
            GapBuffer b;
            b.setText(text);
            // ToChars is the reference for how pairs and lone surrogates become characters.
            const std::u32string expected = ToChars(text);
            std::u32string_view first;
            std::u32string_view second;
            b.Runs(0, b.Length(), first, second);
            EXPECT_EQ(std::u32string(first) + std::u32string(second), expected) << at << " " << kind;
            EXPECT_EQ(b.Length(), CharCount(text)) << at << " " << kind;
            EXPECT_EQ(b.GapStart(), 0);
            b.checkInvariants();
        }
    }
}

// Loading a large text opens the gap the first edit needs: typing at the
// start, then after a jump to the end, never copies the text into a grown
// store (which is what made the first key after a load slow).
TEST(GapBuffer, TheFirstEditsAfterALoadNeedNoLargerStore)
{
    GapBuffer b;
    QString text(1'000'000, QLatin1Char('x'));
    text[10] = QChar(0xD83D); // a pair: one character fewer than units
    text[11] = QChar(0xDE00);
    b.setText(text);
    // Kept to show that none of the 200 inserts below grows the store.
    const CharPos physical = b.PhysicalSize();
    EXPECT_EQ(b.GapStart(), 0);
    EXPECT_EQ(b.GapLength(), 125'001);
    for (int i = 0; i < 100; ++i)
        b.insert(i, QStringLiteral("a"));
    EXPECT_EQ(b.PhysicalSize(), physical);
    for (int i = 0; i < 100; ++i)
        b.insert(b.Length(), QStringLiteral("z"));
    EXPECT_EQ(b.PhysicalSize(), physical);
    EXPECT_EQ(b.getText(0, 101), QString(100, QLatin1Char('a')) + QLatin1Char('x'));
    // After 100 a's at the front, the pair that began at unit 10 is character 110 and reads back
    // whole.
    EXPECT_EQ(b.getText(10 + 100, 1), QStringLiteral("\U0001F600"));
    EXPECT_EQ(b.getText(b.Length() - 101, 101), QLatin1Char('x') + QString(100, QLatin1Char('z')));
    b.checkInvariants();
}

// Seeded random edits against a plain string, checked after every step.
TEST(GapBuffer, RandomEditsMatchAPlainString)
{
    // A fixed seed gives the same 5000 steps on each run, so a failing step number reproduces.
    QRandomGenerator rng(20261213);
    GapBuffer b;
    std::u32string plain;
    const char32_t alphabet[] = { U'a', U'b', U'\r', U'\n', U'\u00E9', U'\U0001F600', U'\0' };
    for (int step = 0; step < 5000; ++step) {
        const int len = static_cast<int>(plain.size());
        const int op = rng.bounded(10);
        // at may equal the length, so edits at the very end are exercised too.
        const int at = rng.bounded(len + 1);
        if (op < 5) {
            std::u32string piece;
            // Op 0 inserts up to 600 characters at once, more than a fresh 256-slot gap; ops 1 to
            // 4 insert 1 to 4.
            const int n = rng.bounded(op == 0 ? 600 : 4) + 1;
            for (int i = 0; i < n; ++i)
                piece.push_back(alphabet[rng.bounded(7)]);
            b.insert(at, QString::fromUcs4(piece.data(), static_cast<qsizetype>(piece.size())));
            plain.insert(static_cast<size_t>(at), piece);
        } else if (op < 9) {
            const int n = rng.bounded(op == 5 ? 700 : 3);
            // remove reports true whenever the text is non-empty, even at the end or with n = 0;
            // u32string::erase clips n the same way.
            EXPECT_EQ(b.remove(at, n), len > 0);
            if (len > 0)
                plain.erase(static_cast<size_t>(at), static_cast<size_t>(n));
        } else {
            const int n = rng.bounded(5);
            b.replace(at, n, QStringLiteral("xy"));
            // The plain replace clips n to the text's end as GapBuffer does.
            plain.replace(static_cast<size_t>(at),
                std::min<size_t>(static_cast<size_t>(n), plain.size() - static_cast<size_t>(at)), U"xy");
        }
        b.checkInvariants();
        ASSERT_EQ(b.Length(), static_cast<int>(plain.size())) << "step " << step;
        const int from = rng.bounded(static_cast<int>(plain.size()) + 1);
        const int n = rng.bounded(50);
        // substr clips at the end, matching getText's clipping.
        const std::u32string expect = plain.substr(static_cast<size_t>(from), static_cast<size_t>(n));
        ASSERT_EQ(b.getText(from, n), QString::fromUcs4(expect.data(), static_cast<qsizetype>(expect.size())))
            << "step " << step;
    }
    EXPECT_EQ(b.getText(0, b.Length()), QString::fromUcs4(plain.data(), static_cast<qsizetype>(plain.size())));
}

TEST(GapBuffer, RunsShowTheTextInPlaceAroundTheGap)
{
    GapBuffer b;
    b.setText(QStringLiteral("ab\r\ncd"));
    b.insert(3, QStringLiteral("x"));
    // Inserting at 3 moves the gap there, and removing the x leaves it between CR and LF.
    b.remove(3, 1); // the gap now lies between CR and LF
    std::u32string_view first;
    std::u32string_view second;
    b.Runs(0, b.Length(), first, second);
    EXPECT_EQ(std::u32string(first) + std::u32string(second), U"ab\r\ncd");
    // The first run stops at the gap, so a CR and its LF can fall in different runs.
    EXPECT_EQ(first, U"ab\r");
    b.Runs(4, 10, first, second);
    EXPECT_EQ(first, U"cd");
    EXPECT_TRUE(second.empty());
    b.Runs(1, 0, first, second);
    EXPECT_TRUE(first.empty() && second.empty());
    // A start past the length 6 throws instead of clipping.
    EXPECT_THROW(b.Runs(7, 1, first, second), OutOfBoundsException);
    // Surrogate pairs count once; the gap takes the room of the pair's
    // second unit.
    b.setText(QStringLiteral("a\U0001F600b"));
    EXPECT_EQ(b.Length(), 3);
    EXPECT_EQ(b.GapLength(), 257);
    EXPECT_EQ(b.getText(1, 1), QStringLiteral("\U0001F600"));
    b.checkInvariants();
}
