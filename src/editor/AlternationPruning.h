#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace qv
{

class Regex;

// Keeps the searches of a highlighting alternation linear on long lines.
//
// An alternative such as a tag, "<[^>]*>", that cannot match from one '<'
// fails only after reading to the end of the text, and the engine tries it
// again at every later '<': a line with many '<' and no '>' after them took
// time in the square of its length. Most such alternatives need a certain
// character inside every match (the engine tells which: '>' for the tag).
// Once the search has passed the last occurrence of that character in the
// text being searched, the alternative can no longer match, and the search
// goes on with an alternation in which it fails at once (the same groups,
// so the match's group numbers stay as they were).
//
// Filled with the alternation's terms as they are appended; reset at the
// start of every searched span. Not for use by two searches at once.
class AlternationPruning
{
public:
    // The next term of the alternation (in the "(" term ")" | ... form).
    void add(const QString& term, bool caseSensitive);
    void setCaseSensitive(bool caseSensitive);
    // A new span of text: [from, end) of text.
    void reset(QStringView text, qsizetype from, qsizetype end);
    // The expression to search from position p with: whole, or the
    // alternation without the alternatives that can no longer match.
    const Regex& forPosition(const Regex& whole, qsizetype p);

private:
    void findLastOccurrences();

    bool caseSensitive_ = false;
    std::vector<QString> terms_;
    // The character every match of a term holds after its first; 0: none.
    std::vector<char16_t> required_;
    bool anyRequired_ = false;
    // Per term: the last position of its character in the span (-1 none).
    std::vector<qsizetype> lastAt_;
    bool lastKnown_ = false;
    QStringView text_;
    qsizetype from_ = 0;
    qsizetype end_ = 0;
    QHash<uint64_t, const Regex*> variants_;
};

} // namespace qv
