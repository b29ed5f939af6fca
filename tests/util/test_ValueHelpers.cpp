/*
 * Table-driven checks of the value helpers: byte counts shown with units, dotted version
 * comparison, truthiness of variants, URL percent-decoding and the leading number of a text. Two
 * further tests cover ShowMessage through a recorder that captures each message. The tables pin
 * edge cases such as unit boundaries, ignored version fields and malformed escapes. The last test
 * calls ShowMessage from a worker thread and expects ThreadAccessingUIException with nothing
 * recorded.
 */
#include "framework/Exceptions.h"
#include "support/TestSupport.h"
#include "util/ShowMessage.h"
#include "util/ValueHelpers.h"

#include <QThread>
#include <gtest/gtest.h>
#include <limits>

using namespace qv;

TEST(ValueHelpers, FormatByteSize)
{
    // Units step at 1024: below 1024 the count is plain bytes, KB has no decimals, and MB and GB
    // have one. For example, 5000000 / 1048576 ≈ 4.77 gives "4.8 MB". From 1024 GB on, the text
    // falls back to a bare count with no space.
    struct Case {
        double bytes;
        const char* expected;
    };
    const Case cases[] = {
        { 0, "0 bytes" },
        { 512, "512 bytes" },
        { 1023, "1023 bytes" },
        { 1024, "1 KB" },
        { 1536, "2 KB" }, // rounded, not cut
        { 2047, "2 KB" },
        { 1048575, "1024 KB" },
        { 1048576, "1.0 MB" },
        { 1572864, "1.5 MB" },
        { 5000000, "4.8 MB" },
        { 1073741823, "1024.0 MB" },
        { 1073741824, "1.0 GB" },
        { 1099511627775.0, "1024.0 GB" },
        { 1099511627776.0, "1099511627776bytes" }, // no space, no larger unit
        { -2048, "-2 KB" },
        { -5, "-5 bytes" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes), QString::fromUtf8(c.expected)) << c.bytes;
}

TEST(ValueHelpers, CompareVersionStrings)
{
    // Only the first three dot-separated fields count. Each field is read as its leading number,
    // or 0 when it has none, and the result is -1, 0 or 1. For example, "1.10" against "1.9"
    // compares 10 with 9, not the texts.
    struct Case {
        const char* first;
        const char* second;
        int expected;
    };
    const Case cases[] = {
        { "1.2", "1.2.0", 0 },
        { "1.10", "1.9", 1 },
        { "1.9", "1.10", -1 },
        { "2.0.0", "1.5.0", 1 },
        { "1.5.0", "2.0.0", -1 },
        { "1.2.3.4", "1.2.3.9", 0 }, // fourth field ignored
        { "1.2b", "1.2", 0 }, // letters after the number ignored
        { "b2", "0", 0 }, // no leading number counts as 0
        { "", "0.0.0", 0 },
        { "1.2.4", "1.2.3", 1 },
        { "1.2.3", "1.3.0", -1 },
        { "10", "9.99.99", 1 },
        { "1..2", "1.0.2", 0 }, // an empty field counts as 0
        { "-1", "0", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionStrings(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.expected)
            << c.first << " vs " << c.second;
}

TEST(ValueHelpers, IsTrueValue)
{
    struct Case {
        QVariant value;
        bool expected;
    };
    // False is expected for an empty or null value, for false/no/off in any letter case, and for
    // texts that read as zero, such as "0.00" and "-0". Unknown words, negative numbers and "0x"
    // are true.
    const Case cases[] = {
        { QString(), false },
        { QStringLiteral("False"), false },
        { QStringLiteral("NO"), false },
        { QStringLiteral("off"), false },
        { QStringLiteral("0"), false },
        { QStringLiteral("0.0"), false },
        { QStringLiteral("0.00"), false },
        { QStringLiteral("-0"), false },
        { QVariant(0), false },
        { QVariant(false), false },
        { QVariant(), false },
        { QStringLiteral("yes"), true },
        { QStringLiteral("true"), true },
        { QStringLiteral("on"), true },
        { QStringLiteral("1"), true },
        { QStringLiteral("2"), true },
        { QStringLiteral("-1"), true },
        { QStringLiteral("-3"), true },
        { QStringLiteral("abc"), true },
        { QStringLiteral(" no"), true }, // the whole text is compared
        { QStringLiteral("0x"), true }, // not a number
        { QVariant(true), true },
        { QVariant(7), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTrueValue(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(ValueHelpers, SmallConversions)
{
    EXPECT_EQ(YesNoText(true), u"Yes");
    EXPECT_EQ(YesNoText(false), u"No");
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);

    struct Case {
        const char* in;
        QString expected;
    };
    // %XX escapes in either hex case become bytes that are decoded as UTF-8. A "+" stays as it is,
    // an incomplete or non-hex escape is kept as written, and an invalid byte such as %FF becomes
    // U+FFFD.
    const Case cases[] = {
        { "caf%C3%A9%20au%20lait", QStringLiteral("café au lait") },
        { "a+b", QStringLiteral("a+b") },
        { "100%", QStringLiteral("100%") },
        { "%41%4a%4A", QStringLiteral("AJJ") },
        { "%G1%4", QStringLiteral("%G1%4") },
        { "%FF%41", QString(QChar(0xFFFD)) + u'A' },
        { "", QString() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeURLText(QString::fromUtf8(c.in)), c.expected) << c.in;
    // Characters outside ASCII in the input pass through unchanged while the %20 beside them is
    // still decoded.
    EXPECT_EQ(DecodeURLText(QStringLiteral("é%20x")), QStringLiteral("é x"));
}

TEST(ValueHelpers, LeadingNumber)
{
    struct Case {
        const char* in;
        double expected;
    };
    // Leading whitespace is skipped, then a sign, a fraction and an exponent are read. A dangling
    // "e" stops at 1, while "inf", "nan" and "0x10" give 0.
    const Case cases[] = { { "12", 12 }, { " 12x", 12 }, { "2b", 2 }, { "b2", 0 }, { "", 0 }, { "-3", -3 }, { "+4", 4 },
        { "1.5", 1.5 }, { ".5", 0.5 }, { "1e3", 1000 }, { "1e", 1 }, { "-", 0 }, { "\n\t 7\n", 7 }, { "inf", 0 },
        { "nan", 0 }, { "0x10", 0 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(c.in)), c.expected) << c.in;
}

TEST(ShowMessage, StripsNulAndOptionallyTurnsApostrophes)
{
    // The recorder keeps messages in call order, so indexes 0 to 2 match the three calls below.
    test::MessageRecorder rec;
    // Both NULs are stripped in every call; the second argument decides whether the apostrophe
    // becomes a double quote.
    const QString text = QStringLiteral("It's") + QChar(u'\0') + QStringLiteral(" done") + QChar(u'\0');
    ShowMessage(text, false);
    ShowMessage(text, true);
    ShowMessage(QStringLiteral("plain"));
    ASSERT_EQ(rec.Messages().size(), 3u);
    EXPECT_EQ(rec.Messages()[0].message, u"It's done");
    EXPECT_EQ(rec.Messages()[1].message, u"It\"s done");
    EXPECT_EQ(rec.Messages()[2].message, u"plain");
}

TEST(ShowMessage, RefusedOutsideTheUserInterfaceThread)
{
    test::MessageRecorder rec;
    bool refused = false;
    // refused is captured by reference and read only after wait() returns, when the worker has
    // ended.
    QThread* worker = QThread::create([&] {
        try {
            ShowMessage(QStringLiteral("from a worker"));
        } catch (const ThreadAccessingUIException&) {
            refused = true;
        }
    });
    worker->start();
    worker->wait();
    // QThread::create returns a thread with no parent, so the test deletes it once it has
    // finished.
    delete worker;
    EXPECT_TRUE(refused);
    EXPECT_TRUE(rec.Messages().empty());
}
