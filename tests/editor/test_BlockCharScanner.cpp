/*
 * Checks bracket matching over text held in a gap buffer. Each parameter case loads a text, moves
 * the gap into the middle, and scans from the bracket at the given offset: backwards for a closing
 * bracket, forwards for an opening one, expecting the partner's offset and the partner text.
 * Brackets with no partner give -1, and anything other than a single bracket is refused with -1
 * and an empty partner.
 */
#include "editor/BlockCharScanner.h"
#include "editor/GapBuffer.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{

struct ScanCase {
    const char* text;
    CharPos at; // offset of the bracket to match
    CharPos expected;
    const char* partner;
};

class BlockCharScannerTest : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(BlockCharScannerTest, FindsThePartnerAcrossTheGap)
{
    const ScanCase& c = GetParam();
    GapBuffer store;
    store.setText(QString::fromUtf8(c.text));
    // Put the gap in the middle of the scanned stretch.
    store.insert(store.Length() / 2, QString());
    const QString bracket = store.getCharAt(c.at);
    // Preset to a non-bracket so the test sees the scanner overwrite it, also on a miss.
    QString partner = QStringLiteral("x");
    // A closing bracket sends the scan backwards, any other text forwards.
    const CharPos found = QStringLiteral(")]}").contains(bracket)
        ? BlockCharScanner::PreviousBlockChar(store, bracket, c.at, partner)
        : BlockCharScanner::NextBlockChar(store, bracket, c.at, partner);
    EXPECT_EQ(found, c.expected) << c.text << " at " << c.at;
    EXPECT_EQ(partner, QString::fromUtf8(c.partner));
}

INSTANTIATE_TEST_SUITE_P(Pairs, BlockCharScannerTest,
    ::testing::Values(ScanCase { "a(b[c]d)", 7, 1, "(" }, // other kinds never seen
        ScanCase { "(x(y)z)", 6, 0, "(" }, // passes the inner pair
        ScanCase { "(x(y)z)", 2, 4, ")" }, ScanCase { "(x(y)z)", 0, 6, ")" }, ScanCase { "( ] )", 4, 0, "(" },
        ScanCase { "\\(x)", 3, 1, "(" }, // a backslash hides nothing
        ScanCase { "x)", 1, -1, "(" }, ScanCase { "(x", 0, -1, ")" }, ScanCase { "{[\r\n]}", 5, 0, "{" },
        ScanCase { "\xF0\x9F\x98\x80(\xF0\x9F\x98\x80)", 3, 1, "(" })); // characters, not UTF-16 units

TEST(BlockCharScanner, RefusesAnythingButOneBracket)
{
    GapBuffer store;
    store.setText(QStringLiteral("(a)"));
    for (const QString& given : { QString(), QStringLiteral("a"), QStringLiteral("))"), QStringLiteral("<") }) {
        QString partner = QStringLiteral("x");
        EXPECT_EQ(BlockCharScanner::PreviousBlockChar(store, given, 2, partner), -1);
        EXPECT_TRUE(partner.isEmpty());
        partner = QStringLiteral("x");
        EXPECT_EQ(BlockCharScanner::NextBlockChar(store, given, 0, partner), -1);
        EXPECT_TRUE(partner.isEmpty());
    }
    // An opening bracket asked backwards is not a closing one.
    QString partner;
    // Offset 2 holds the closing bracket, but a backwards scan only accepts a closing bracket as
    // its argument.
    EXPECT_EQ(BlockCharScanner::PreviousBlockChar(store, QStringLiteral("("), 2, partner), -1);
}

TEST(BlockCharScanner, IsBlockChar)
{
    EXPECT_FALSE(BlockCharScanner::IsBlockChar(QString()));
    EXPECT_FALSE(BlockCharScanner::IsBlockChar(u"<a href=\"x\">"));
    // IsBlockChar looks for a bracket anywhere in the text: "x{" passes, while a tag holding only
    // angle brackets does not.
    EXPECT_TRUE(BlockCharScanner::IsBlockChar(u"x{"));
    for (const QChar c : QStringLiteral("()[]{}"))
        EXPECT_TRUE(BlockCharScanner::IsBlockChar(QString(c)));
}

} // namespace
