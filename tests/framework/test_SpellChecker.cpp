// Spell checking: which words of a text are looked at, the installed US
// English dictionary, a dictionary in a single-byte encoding, and no
// dictionary at all.
#include "framework/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::test
{
namespace
{

// A `to` of -1 means the end of the text. The helper returns the substrings that SpellWords marks.
QStringList Words(const QString& text, qsizetype from = 0, qsizetype to = -1)
{
    QStringList out;
    for (const SpellRange& r : SpellWords(text, from, to < 0 ? text.size() : to))
        out << text.mid(r.start, r.length);
    return out;
}

// Skipped are single letters, tokens with digits or underscores, addresses and links, [--...--]
// placeholders, and markup tags and entities. Hyphens split a word, and dotted abbreviations such
// as "e.g." are dropped.
TEST(SpellWords, PicksTheWordsAPersonWouldHaveChecked)
{
    struct Case {
        const char* text;
        QStringList words;
    } cases[] = {
        { "Hello  world, it's me", { "Hello", "world", "it's", "me" } },
        { "don\xe2\x80\x99t 'quoted' words", { "don\xe2\x80\x99t", "quoted", "words" } },
        { "a I x y", {} }, // single letters
        { "3rd abc123 foo_bar 42", {} },
        { "mail ann@example.com or see https://exampel.org/pathh and www.exampel.com now",
            { "mail", "or", "see", "and", "now" } },
        { "Dear [--First Name--], [--Cmpany--]!", { "Dear" } },
        { "<b>Bold</b> &amp; <a href=\"x\">linkk</a>", { "Bold", "linkk" } },
        { "Gr\xc3\xbc\xc3\x9f"
          "e aus K\xc3\xb6ln",
            { "Gr\xc3\xbc\xc3\x9f"
              "e",
                "aus", "K\xc3\xb6ln" } },
        { "well-known e.g. end.", { "well", "known", "end" } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(SpellWords, ARangeTakesTheWordsItTouchesWhole)
{
    const QString text = QStringLiteral("alpha bravo charlie delta");
    EXPECT_EQ(Words(text, 8, 9), QStringList { "bravo" });
    EXPECT_EQ(Words(text, 8, 14), (QStringList { "bravo", "charlie" }));
    EXPECT_EQ(Words(text, 5, 6), QStringList {}); // only the space
    EXPECT_EQ(Words(text, -5, 200).size(), 4);
    // A long run without spaces is still split, and costs only what is asked.
    const QString run = QStringLiteral("word,").repeated(100000);
    // Each "word," is 5 characters, so 250000 starts a word and 250010 ends the second one.
    EXPECT_EQ(Words(run, 250000, 250010), (QStringList { "word", "word" }));
}

TEST(SpellChecker, UsesTheInstalledEnglishDictionary)
{
    SpellChecker::SetSearchPaths({});
    const std::shared_ptr<SpellChecker> c = SpellChecker::ForUser();
    ASSERT_NE(c, nullptr) << "hunspell-en-us is not installed";
    // ForUser returns the same shared instance on each call.
    EXPECT_EQ(c, SpellChecker::ForUser()); // loaded once
    EXPECT_TRUE(c->IsCorrect(QStringLiteral("Hello")));
    EXPECT_TRUE(c->IsCorrect(QStringLiteral("doesn't")));
    EXPECT_FALSE(c->IsCorrect(QStringLiteral("speling")));
    EXPECT_TRUE(c->Suggestions(QStringLiteral("speling")).contains(QStringLiteral("spelling")));
    EXPECT_LE(c->Suggestions(QStringLiteral("tha"), 3).size(), 3);

    const QString text = QStringLiteral("Thiss is a tesst, [--Nmae--] ann@exmple.com.");
    // The placeholder and the address are skipped, so only the two typos remain.
    const std::vector<SpellRange> bad = c->Misspellings(text, 0, text.size());
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_EQ(text.mid(bad[0].start, bad[0].length), QStringLiteral("Thiss"));
    EXPECT_EQ(text.mid(bad[1].start, bad[1].length), QStringLiteral("tesst"));

    c->Ignore(QStringLiteral("Thiss"));
    EXPECT_TRUE(c->IsCorrect(QStringLiteral("Thiss")));
    EXPECT_EQ(c->Misspellings(text, 0, text.size()).size(), 1u);
}

TEST(SpellChecker, ReadsADictionaryInASingleByteEncoding)
{
    QTemporaryDir dir;
    {
        QFile aff(dir.filePath("xx_XX.aff"));
        ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
        // SET names the encoding the .dic words are stored in.
        aff.write("SET ISO8859-1\nTRY esianrtolcdugmphbyfvkw\n");
        QFile dic(dir.filePath("xx_XX.dic"));
        ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
        dic.write("2\ncaf\xe9\nna\xefve\n");
    }
    SpellChecker::SetSearchPaths({ dir.path() });
    const std::shared_ptr<SpellChecker> c = SpellChecker::ForLanguage(QStringLiteral("xx_XX"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsCorrect(QString::fromUtf8("caf\xc3\xa9")));
    EXPECT_TRUE(c->IsCorrect(QString::fromUtf8("na\xc3\xafve")));
    EXPECT_FALSE(c->IsCorrect(QStringLiteral("cafe")));
    EXPECT_TRUE(c->Suggestions(QStringLiteral("cafe")).contains(QString::fromUtf8("caf\xc3\xa9")));
    // Not in the dictionary's encoding: not its to judge.
    EXPECT_TRUE(c->IsCorrect(QString::fromUtf8("\xd0\xbc\xd0\xb8\xd1\x80")));
    SpellChecker::SetSearchPaths({});
}

TEST(SpellChecker, NoDictionaryMeansNoChecker)
{
    QTemporaryDir empty;
    // An empty folder and a missing one both leave no dictionary, and a null language also gives
    // nullptr.
    SpellChecker::SetSearchPaths({ empty.path(), empty.filePath("missing") });
    EXPECT_EQ(SpellChecker::ForUser(), nullptr);
    EXPECT_EQ(SpellChecker::ForLanguage(QStringLiteral("en_US")), nullptr);
    EXPECT_EQ(SpellChecker::ForLanguage(QString()), nullptr);
    SpellChecker::SetSearchPaths({});
    EXPECT_NE(SpellChecker::ForUser(), nullptr);
}

} // namespace
} // namespace qv::test
