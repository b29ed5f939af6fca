#pragma once

#include <QString>
#include <QStringView>

namespace qv {

// The program's ordinary text equality: letter case is ignored. Every lookup
// that matches names, addresses, keys or flag words goes through these.
inline bool TextEquals(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Three-way ordinary comparison: <0, 0, >0, letter case ignored.
inline int TextCompare(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

// The key under which a text is indexed for ordinary lookups
// (TextEquals(a, b) exactly when TextKey(a) == TextKey(b)).
inline QString TextKey(QStringView s)
{
    return s.toString().toCaseFolded();
}

// Position of needle in haystack counted from 1, 0 when absent, letter case
// ignored; start is 1-based.
inline int InStr(QStringView haystack, QStringView needle, int start = 1)
{
    if (start < 1)
        start = 1;
    const qsizetype i = haystack.indexOf(needle, start - 1, Qt::CaseInsensitive);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

} // namespace qv
