/*
 * Tests several framework helpers. Case-insensitive text comparison (TextEquals, TextKey, InStr)
 * is checked against Qt's own comparison over generated texts and every pair of chosen single
 * units. test::MessageRecorder catches ShowMessageBox calls and gives them back to an enclosing
 * recorder when it goes. Localized text is looked up from a strings table, and resource paths and
 * the data directory are found. The localization and resource tests point QV_DATA_DIR_OVERRIDE at
 * a temporary home and put the saved value back at the end, so later tests see the same setting.
 */
#include "framework/Localized.h"
#include "framework/MessageBox.h"
#include "framework/Resources.h"
#include "framework/TextCompare.h"
#include "support/CaseTexts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qv;

TEST(TextCompare, IgnoresLetterCase)
{
    EXPECT_TRUE(TextEquals(u"Ann@Example.COM", u"ann@example.com"));
    EXPECT_TRUE(TextEquals(u"Ärger", u"äRGER"));
    EXPECT_FALSE(TextEquals(u"a", u"a "));
    EXPECT_EQ(TextKey(u"MiXed"), TextKey(u"mixed"));
    // InStr answers with a 1-based position and with 0 when nothing matches: "world" starts at the
    // seventh unit of "Hello World".
    EXPECT_EQ(InStr(u"Hello World", u"world"), 7);
    EXPECT_EQ(InStr(u"Hello", u"x"), 0);
    // The third argument is a 1-based start. From position 2 the match at 1 is passed over and the
    // one at 4 is found.
    EXPECT_EQ(InStr(u"abcabc", u"ABC", 2), 4);
}

// TextEquals decides runs of ASCII itself: its answer must be Qt's
// case-insensitive comparison's for every pair of texts, whatever letters
// they hold and wherever those fall in a run of four units.
TEST(TextCompare, EqualsAnswersAsQtCompareDoes)
{
    // The reference answer: Qt's case-insensitive compare, which TextEquals must reproduce for
    // every pair.
    auto qtEquals
        = [](const QString& a, const QString& b) { return QStringView(a).compare(b, Qt::CaseInsensitive) == 0; };
    int equalButDifferent = 0;
    const auto groups = test::CaseTextGroups(20261214);
    for (size_t g = 0; g < groups.size(); ++g) {
        const auto& group = groups[g];
        // Each group is also paired with the one after it, wrapping from the last group to the
        // first, so pairs across groups are checked as well as pairs within one.
        const auto& next = groups[(g + 1) % groups.size()];
        for (const QString& a : group) {
            for (const QString& b : group) {
                ASSERT_EQ(TextEquals(a, b), qtEquals(a, b)) << a.toStdString() << " / " << b.toStdString();
                // Counts pairs whose units differ yet compare equal. This proves the generator
                // produced real case variants, not only identical texts.
                equalButDifferent += a != b && qtEquals(a, b);
            }
            for (const QString& b : next)
                ASSERT_EQ(TextEquals(a, b), qtEquals(a, b)) << a.toStdString() << " / " << b.toStdString();
        }
    }
    EXPECT_GT(equalButDifferent, 1000);

    // Every pair of single units from the Latin letters (and a few others),
    // at each position of a run and in the tail.
    std::vector<char16_t> units;
    // Every unit below 0x180, then a short list of further units, all tried against each other.
    for (char16_t u = 0; u < 0x180; ++u)
        units.push_back(u);
    for (const char16_t u : { 0x01C4, 0x01C5, 0x01C6, 0x0345, 0x03A3, 0x03C2, 0x03C3, 0x1E9E, 0x212A, 0x212B, 0xD801,
             0xDC00, 0xFF21, 0xFF41 })
        units.push_back(u);
    int pairsEqual = 0;
    // The prefix taken from "xY1@z" holds 0 to 5 units, so the unit under test moves through each
    // offset. The b side upper-cases the prefix and the trailing letter, so a match only holds
    // case-insensitively.
    for (int at = 0; at <= 5; ++at) {
        const QString before = QStringLiteral("xY1@z").left(at);
        std::vector<QString> as, bs;
        for (const char16_t u : units) {
            as.push_back(before + QChar(u) + QStringLiteral("q"));
            bs.push_back(before.toUpper() + QChar(u) + QStringLiteral("Q"));
        }
        for (size_t i = 0; i < units.size(); ++i)
            for (size_t j = 0; j < units.size(); ++j) {
                const bool equal = TextEquals(as[i], bs[j]);
                ASSERT_EQ(equal, qtEquals(as[i], bs[j])) << int(units[i]) << " " << int(units[j]) << " at " << at;
                pairsEqual += equal;
            }
    }
    // With i equal to j each pair is equal, once per offset, giving exactly 6 × units.size(). More
    // than that means some distinct units matched too.
    EXPECT_GT(pairsEqual, 6 * static_cast<int>(units.size()));
    EXPECT_FALSE(TextEquals(u"abc", u"abcd"));
    // A null view and an empty literal count as equal.
    EXPECT_TRUE(TextEquals(QStringView(), u""));
    // Characters written as surrogate pairs still compare case-insensitively, here ahead of an
    // ASCII tail.
    EXPECT_TRUE(TextEquals(u"\U00010400@X.ORG", u"\U00010428@x.org"));
}

// The key keeps TextEquals's promise for every pair of the generated texts
// (lone surrogates, surrogate pairs, letters with several case forms) and
// for each text against the next group's texts.
TEST(TextCompare, KeyAgreesWithEquals)
{
    int equalButDifferent = 0;
    int lone = 0;
    const auto groups = test::CaseTextGroups(20261215);
    for (size_t g = 0; g < groups.size(); ++g) {
        const auto& group = groups[g];
        const auto& next = groups[(g + 1) % groups.size()];
        for (const QString& a : group) {
            const QString key = TextKey(a);
            // The key keeps its text's length, so folding works unit for unit and never turns one
            // character into several.
            ASSERT_EQ(key.size(), a.size());
            // Each text is checked against its own group and against the next group.
            for (const auto* others : { &group, &next })
                for (const QString& b : *others) {
                    const bool equal = TextEquals(a, b);
                    // Keys match exactly when TextEquals says the texts are equal, in both
                    // directions.
                    ASSERT_EQ(key == TextKey(b), equal) << a.toStdString() << " / " << b.toStdString();
                    equalButDifferent += equal && a != b;
                    // lone counts pairings where a holds unit 0xDC00 or 0xDC28. This shows that
                    // such texts were really produced.
                    lone += a.contains(QChar(0xDC00)) || a.contains(QChar(0xDC28));
                }
        }
    }
    EXPECT_GT(equalButDifferent, 1000);
    EXPECT_GT(lone, 1000);
    const QString z = QStringLiteral("Z") + QChar(0xDC00);
    // A letter before a lone unit still folds, while the lone unit is left as it is, so 0xDC00 and
    // 0xDC28 give different keys.
    EXPECT_EQ(TextKey(z), TextKey(QStringLiteral("z") + QChar(0xDC00)));
    EXPECT_NE(TextKey(z), TextKey(QStringLiteral("Z") + QChar(0xDC28)));
}

TEST(MessageBox, SinkRecordsAndRestores)
{
    {
        // The recorder catches ShowMessageBox calls while it lives, so nothing is shown on screen.
        test::MessageRecorder rec;
        ShowMessageBox(QStringLiteral("Hello"), QStringLiteral("World"));
        ASSERT_EQ(rec.Messages().size(), 1u);
        EXPECT_EQ(rec.Messages()[0].message, u"Hello");
        EXPECT_EQ(rec.Messages()[0].explanation, u"World");
        {
            test::MessageRecorder inner;
            ShowMessageBox(QStringLiteral("Inner"));
            EXPECT_EQ(inner.Messages().size(), 1u);
        }
        ShowMessageBox(QStringLiteral("Again"));
        // rec holds only Hello and Again: Inner went to the nested recorder alone, and rec
        // received again once that recorder was gone.
        EXPECT_EQ(rec.Messages().size(), 2u);
    }
}

TEST(Localized, EnglishDefaultAndTableLookup)
{
    test::TempHome home;
    const QByteArray savedOverride = qgetenv("QV_DATA_DIR_OVERRIDE");
    QDir(home.Path()).mkpath(QStringLiteral("data/strings"));
    // The table's format: a line starting with '#' is a comment, and an entry is a key, a tab and
    // the text. The escaped \n in the file becomes a real newline in the looked-up text.
    test::WriteAll(home.File(QStringLiteral("data/strings/fr.txt")),
        "# comment\ncDB.kDBError\tErreur de base\\nde donn\xc3\xa9"
        "es\n");
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(home.File(QStringLiteral("data"))));

    // Loading fr reads strings/fr.txt under the data directory that the override points at.
    LoadLocalizedTable(QStringLiteral("fr"));
    EXPECT_EQ(LocalizedText("cDB.kDBError", "Database Error"), QStringLiteral("Erreur de base\nde données"));
    // A key missing from the table falls back to the English default passed in.
    EXPECT_EQ(LocalizedText("cDB.kOther", "Other"), u"Other");
    // After en is loaded the French entry no longer applies, and the default comes back.
    LoadLocalizedTable(QStringLiteral("en"));
    EXPECT_EQ(LocalizedText("cDB.kDBError", "Database Error"), u"Database Error");

    qputenv("QV_DATA_DIR_OVERRIDE", savedOverride);
}

TEST(Resources, StaysInsideDataDirectory)
{
    test::TempHome home;
    const QByteArray savedOverride = qgetenv("QV_DATA_DIR_OVERRIDE");
    QDir(home.Path()).mkpath(QStringLiteral("data/pictures"));
    test::WriteAll(home.File(QStringLiteral("data/pictures/a.png")), "x");
    test::WriteAll(home.File(QStringLiteral("secret.txt")), "x");
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(home.File(QStringLiteral("data"))));

    // A relative name that exists inside the data directory resolves to its full path.
    EXPECT_EQ(ResourcePath(QStringLiteral("pictures/a.png")), home.File(QStringLiteral("data/pictures/a.png")));
    // A missing file gives an empty path.
    EXPECT_TRUE(ResourcePath(QStringLiteral("pictures/missing.png")).isEmpty());
    // A name that leads outside the data directory gives empty even though the file exists,
    // whether it is written relative or absolute.
    EXPECT_TRUE(ResourcePath(QStringLiteral("../secret.txt")).isEmpty());
    EXPECT_TRUE(ResourcePath(home.File(QStringLiteral("secret.txt"))).isEmpty());

    qputenv("QV_DATA_DIR_OVERRIDE", savedOverride);
}

// An installed tree finds its data beside its executable, wherever it was
// installed or moved to; without one, the prefix chosen at build time.
TEST(Resources, DataBesideTheExecutableFirst)
{
    test::TempHome home;
    // Both an installed prefix and a moved copy resolve to share/quillvane beside their bin
    // directory. Each test tree holds an imgGeneral directory inside it.
    for (const char* prefix : { "opt/qv", "moved/elsewhere/qv" }) {
        const QString root = home.File(QString::fromLatin1(prefix));
        QDir(root).mkpath(QStringLiteral("bin"));
        QDir(root).mkpath(QStringLiteral("share/quillvane/imgGeneral"));
        EXPECT_EQ(DataDirectoryFor(root + QStringLiteral("/bin")), root + QStringLiteral("/share/quillvane"));
    }
    QDir(home.Path()).mkpath(QStringLiteral("bare/bin"));
    // An empty directory argument gives the configured directory, which must not be empty.
    const QString configured = DataDirectoryFor(QString());
    EXPECT_FALSE(configured.isEmpty());
    // bare/bin has no share/quillvane beside it, so it gets the same answer as the empty argument.
    EXPECT_EQ(DataDirectoryFor(home.File(QStringLiteral("bare/bin"))), configured);

    // The override still comes first.
    const QByteArray savedOverride = qgetenv("QV_DATA_DIR_OVERRIDE");
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(home.File(QStringLiteral("opt/qv/share/quillvane"))));
    EXPECT_EQ(DataDirectory(), home.File(QStringLiteral("opt/qv/share/quillvane")));
    qputenv("QV_DATA_DIR_OVERRIDE", savedOverride);
}
