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
    opening.clear();
    const int k = indexIn(kClosing, closing);
    if (k < 0)
        return -1;
    opening = QChar(kOpening[k]);
    const char32_t self = kClosing[k];
    const char32_t partner = kOpening[k];
    int depth = 0;
    for (CharPos i = std::min(offset, store.Length()) - 1; i >= 0; --i) {
        const char32_t c = store.charAt(i);
        if (c == partner) {
            if (depth == 0)
                return i;
            --depth;
        } else if (c == self) {
            ++depth;
        }
    }
    return -1;
}

CharPos BlockCharScanner::NextBlockChar(
    const GapBuffer& store, const QString& opening, CharPos offset, QString& closing)
{
    closing.clear();
    const int k = indexIn(kOpening, opening);
    if (k < 0)
        return -1;
    closing = QChar(kClosing[k]);
    const char32_t self = kOpening[k];
    const char32_t partner = kClosing[k];
    int depth = 0;
    const CharPos end = store.Length();
    for (CharPos i = std::max(offset + 1, 0); i < end; ++i) {
        const char32_t c = store.charAt(i);
        if (c == partner) {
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
