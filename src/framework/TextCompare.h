#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>

namespace qv
{

// Four UTF-16 units read as one 64-bit word, and what such words need:
// whether any unit is outside ASCII, and A-Z turned into a-z in a word whose
// units are all ASCII (each unit gets 0x20 when 'A' <= unit <= 'Z').
namespace text_units
{
constexpr uint64_t kNotAscii = 0xFF80FF80FF80FF80ull;
inline uint64_t Load4(const char16_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
inline uint64_t AsciiLower(uint64_t w)
{
    const uint64_t fromA = w + 0x003F003F003F003Full; // bit 7 set from 'A' up
    const uint64_t pastZ = w + 0x0025002500250025ull; // bit 7 set from '[' up
    return w | ((fromA & ~pastZ & 0x0080008000800080ull) >> 2);
}
inline char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
// The low 16 bits of the fold that TextEquals compares at position i of p:
// each unit case-folded, the second unit of a surrogate pair as the pair's
// character, a lone surrogate as itself.
inline uint64_t FoldedUnit(const char16_t* p, qsizetype i)
{
    const char16_t c = p[i];
    if (c < 0x80)
        return AsciiLower(c);
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(p[i - 1]))
        return QChar::toCaseFolded(QChar::surrogateToUcs4(p[i - 1], c)) & 0xFFFF;
    return QChar::toCaseFolded(char32_t(c)) & 0xFFFF;
}
} // namespace text_units

// The program's ordinary text equality: letter case is ignored. Every lookup
// that matches names, addresses, keys or flag words goes through these.
//
// The answer is QStringView::compare's with Qt::CaseInsensitive, which folds
// the case of each position (a surrogate pair's at its second unit) and calls
// texts of different lengths different. Runs of four units that are the same
// in both texts, or ASCII in both, are decided here, four at a time; any
// other run leaves the whole comparison to Qt.
inline bool TextEquals(QStringView a, QStringView b)
{
    using namespace text_units;
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char16_t* p = a.utf16();
    const char16_t* q = b.utf16();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint64_t x = Load4(p + i);
        const uint64_t y = Load4(q + i);
        if (x == y)
            continue;
        if ((x | y) & kNotAscii)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (AsciiLower(x) != AsciiLower(y))
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] == q[i])
            continue;
        if ((p[i] | q[i]) >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (AsciiLower(p[i]) != AsciiLower(q[i]))
            return false;
    }
    return true;
}

// Three-way ordinary comparison: <0, 0, >0, letter case ignored.
inline int TextCompare(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive); }

// The key under which a text is indexed for ordinary lookups
// (TextEquals(a, b) exactly when TextKey(a) == TextKey(b)): the fold that
// TextEquals compares, position by position, as TextKeyHash takes it. A key,
// not a text to show (a lone surrogate stays itself, the second unit of a
// pair holds the folded character's low bits).
inline QString TextKey(QStringView s)
{
    QString key(s.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    const char16_t* p = s.utf16();
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = static_cast<char16_t>(text_units::FoldedUnit(p, i));
    return key;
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
