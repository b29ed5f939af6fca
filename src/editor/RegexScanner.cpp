/*
 * Each search sees only the slice [from_, to_) of the line, and adding from_ turns slice positions
 * back into line positions. It records where the next search starts and where an empty match fell.
 */
#include "editor/RegexScanner.h"

namespace qv
{

void RegexScanner::setTarget(QStringView line, qsizetype from, qsizetype to)
{
    line_ = line;
    from_ = from;
    to_ = to;
    lastEmptyAt_ = -1;
    SearchStartPosition = from;
}

RegexMatch RegexScanner::search(const Regex& re, QStringView line, qsizetype from, qsizetype to, qsizetype start)
{
    setTarget(line, from, to);
    SearchStartPosition = start;
    return searchNext(re);
}

RegexMatch RegexScanner::searchNext(const Regex& re)
{
    qsizetype start = SearchStartPosition;
    // Starting again on an empty match would find it forever; e.g. an empty match at 7 makes the
    // next search start at 8, or at 9 when 7 opens a surrogate pair.
    if (start == lastEmptyAt_) {
        // Step over the empty match (and over a whole surrogate pair).
        start += (start < to_ && line_[start].isHighSurrogate() && start + 1 < to_) ? 2 : 1;
    }
    RegexMatch m;
    if (start < from_ || start > to_)
        return m;
    m.base = from_;
    if (!re.match(line_.mid(from_, to_ - from_), start - from_))
        return m;
    m.re = &re;
    m.found = true;
    m.start = re.groupStart(0) + from_;
    m.end = re.groupEnd(0) + from_;
    SearchStartPosition = m.end;
    lastEmptyAt_ = m.start == m.end ? m.end : -1;
    return m;
}

} // namespace qv
