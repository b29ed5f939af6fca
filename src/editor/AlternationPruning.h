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
    // The characters that every match of some terms holds after its first,
    // each with the mask of those terms.
    struct Wanted {
        char16_t c;
        uint64_t terms;
    };
    std::vector<Wanted> chars_;
    bool lastKnown_ = false;
    // The terms of each character by its last position in the span (-1:
    // none), in the order of the positions; the first passed_ of them are
    // dead at position deadAt_ (the mask dead_), and current_ is the
    // expression searched with then (none yet: null).
    struct Passed {
        qsizetype at;
        uint64_t terms;
    };
    std::vector<Passed> order_;
    size_t passed_ = 0;
    uint64_t dead_ = 0;
    qsizetype deadAt_ = -1;
    const Regex* current_ = nullptr;
    QStringView text_;
    qsizetype from_ = 0;
    qsizetype end_ = 0;
    QHash<uint64_t, const Regex*> variants_;
};

} // namespace qv
