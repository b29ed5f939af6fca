/*
 * Finds the matching bracket by reading the GapBuffer one character at a time, starting next to
 * the bracket and moving toward its partner. Both public searches share scan, which uses step to
 * pick the direction and the set the given bracket must belong to. A depth counter tracks nesting.
 */
#include "editor/BlockCharScanner.h"

#include "editor/GapBuffer.h"

#include <algorithm>

namespace qv
{

namespace
{
// Index of c in the three-character set, or -1.
int indexIn(const char16_t* set, const QString& c)
{
    // An empty or multi-character string is never treated as a bracket.
    if (c.size() != 1)
        return -1;
    for (int i = 0; i < 3; ++i) {
        if (c.at(0).unicode() == set[i])
            return i;
    }
    return -1;
}
} // namespace

bool BlockCharScanner::IsBlockChar(QStringView text)
{
    // Each character is compared against both sets, and an empty text gives false.
    for (const QChar c : text) {
        for (int i = 0; i < 3; ++i) {
            if (c.unicode() == kOpening[i] || c.unicode() == kClosing[i])
                return true;
        }
    }
    return false;
}

CharPos BlockCharScanner::PreviousBlockChar(
    const GapBuffer& store, const QString& closing, CharPos offset, QString& opening)
{
    return scan(store, closing, offset, -1, opening);
}

CharPos BlockCharScanner::NextBlockChar(
    const GapBuffer& store, const QString& opening, CharPos offset, QString& closing)
{
    return scan(store, opening, offset, 1, closing);
}

CharPos BlockCharScanner::scan(
    const GapBuffer& store, const QString& bracket, CharPos offset, int step, QString& partner)
{
    partner.clear();
    // A backward scan needs a closing bracket and a forward scan an opening one. For example,
    // passing "(" to PreviousBlockChar returns -1 and leaves partner empty.
    const char16_t* own = step < 0 ? kClosing : kOpening;
    const char16_t* other = step < 0 ? kOpening : kClosing;
    const int k = indexIn(own, bracket);
    if (k < 0)
        return -1;
    // partner is set before scanning, so it is filled even when the result is -1.
    partner = QChar(other[k]);
    const char32_t self = own[k];
    const char32_t wanted = other[k];
    // A backward scan starts before offset, clamped to the text's end. A forward scan starts after
    // offset, at 0 at the least. Both stop at either end of the store.
    const CharPos length = store.Length();
    // In "(a(b)c)", scanning back from the ")" at 6: the ")" at 4 raises depth to 1, the "(" at 2
    // lowers it to 0, and the "(" at 0 is returned.
    int depth = 0;
    // Outward from the bracket; the bracket itself is never looked at.
    for (CharPos i = step < 0 ? std::min(offset, length) - 1 : std::max(offset + 1, 0); i >= 0 && i < length;
         i += step) {
        const char32_t c = store.charAt(i);
        if (c == wanted) {
            if (depth == 0)
                return i;
            --depth;
        } else if (c == self) {
            ++depth;
        }
    }
    return -1;
}

} // namespace qv
