#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

class Hunspell;

namespace qv
{

class TextConverter;

// A word of a text: its first character and its length (UTF-16 units).
struct SpellRange {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    bool operator==(const SpellRange&) const = default;
};

// Spell checking of the text controls, over a hunspell dictionary.
//
// ForUser() gives the one checker of the running program: the dictionary of
// the first of the user's languages that has one installed, else US English;
// nullptr when no dictionary is installed at all (controls then check
// nothing and say nothing). Answers are cached per word, so checking the
// same text again costs a hash lookup per word. UI thread only.
class SpellChecker
{
public:
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // The checker for the user's languages (loaded once), or nullptr.
    static std::shared_ptr<SpellChecker> ForUser();
    // Folders searched for "<language>.aff"/"<language>.dic": those of
    // $DICPATH, then the system's hunspell and myspell folders. Setting them
    // (tests do) drops the checker ForUser() had loaded.
    static QStringList SearchPaths();
    static void SetSearchPaths(const QStringList& folders);
    // The checker of the dictionary "<language>" (such as "en_US") found in
    // the search paths, or nullptr.
    static std::shared_ptr<SpellChecker> ForLanguage(const QString& language);

    QString Language() const { return language_; }
    // True for a word the dictionary knows or the user chose to ignore.
    bool IsCorrect(const QString& word);
    // The dictionary's suggestions for word, best first, at most max.
    QStringList Suggestions(const QString& word, int max = 8);
    // word is taken as correct for the rest of the run.
    void Ignore(const QString& word);

    // The words of text[from, to) to check (see SpellWords), and of those the
    // ones the dictionary does not know.
    std::vector<SpellRange> Misspellings(QStringView text, qsizetype from, qsizetype to);
    // How many words Misspellings has looked at so far (for tests that show
    // only the visible part of a long text is checked).
    qsizetype WordsExamined() const { return examined_; }

private:
    SpellChecker(const QString& language, std::unique_ptr<Hunspell> hunspell);
    std::string encode(const QString& word) const;
    QString decode(const std::string& bytes) const;

    QString language_;
    std::unique_ptr<Hunspell> hunspell_;
    std::unique_ptr<TextConverter> converter_; // nullptr for a UTF-8 dictionary
    QHash<QString, bool> known_;
    QSet<QString> ignored_;
    qsizetype examined_ = 0;
};

// The words of text[from, to) a spell check looks at: runs of letters (with
// apostrophes between letters), widened to whole words at the ends of the
// range. Left out: single letters; words touching a digit, "_" or "@";
// e-mail addresses and web addresses; merge tags ("[--First Name--]"); tag,
// entity and attribute names of HTML ("<b", "&amp", "href=").
std::vector<SpellRange> SpellWords(QStringView text, qsizetype from, qsizetype to);

} // namespace qv
