#pragma once

#include "framework/Regex.h"

#include <QStringView>

namespace qv
{

// One match of a RegexScanner, with positions in UTF-16 units of the whole
// line (not of the searched part). Its groups are read from the expression's
// own match block: they stay valid until the next search with that
// expression.
struct RegexMatch {
    bool found = false;
    qsizetype start = 0;
    qsizetype end = 0;
    const Regex* re = nullptr;
    qsizetype base = 0;

    int lastGroup() const { return re ? re->lastGroup() : -1; }
    qsizetype groupStart(int g) const
    {
        const qsizetype s = re ? re->groupStart(g) : -1;
        return s < 0 ? -1 : s + base;
    }
    qsizetype groupEnd(int g) const
    {
        const qsizetype e = re ? re->groupEnd(g) : -1;
        return e < 0 ? -1 : e + base;
    }
};

// A search over one part of a line, going on from where the last search
// stopped: the highlighter's searching object, which a context shares with
// its sub-contexts so a delimited context can tell its caller where to go on
// (SearchStartPosition). A search never returns the same empty match twice:
// after an empty match the next search starts one character further.
class RegexScanner
{
public:
    // Searches the part [from, to) of line (the expression sees only that
    // part) with re, starting at position start.
    RegexMatch search(const Regex& re, QStringView line, qsizetype from, qsizetype to, qsizetype start);
    // Sets the part searched by searchNext without searching; the next search
    // starts at from.
    void setTarget(QStringView line, qsizetype from, qsizetype to);
    // The next match in the same part, from SearchStartPosition.
    RegexMatch searchNext(const Regex& re);
    // Where an empty match was last found (-1: the last match was not
    // empty); with resume, a search put aside goes on where it stood.
    qsizetype lastEmptyAt() const { return lastEmptyAt_; }
    void resume(QStringView line, qsizetype from, qsizetype to, qsizetype position, qsizetype lastEmptyAt)
    {
        setTarget(line, from, to);
        SearchStartPosition = position;
        lastEmptyAt_ = lastEmptyAt;
    }

    // Where the next search starts (UTF-16 position in the line).
    qsizetype SearchStartPosition = 0;

private:
    QStringView line_;
    qsizetype from_ = 0;
    qsizetype to_ = 0;
    qsizetype lastEmptyAt_ = -1;
};

} // namespace qv
