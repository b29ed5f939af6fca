/*
 * Holds a coloured range of text together with its line span, and classifies how two ranges
 * overlap so that a manager can merge, cut or drop them.
 */
#include "editor/CharSelection.h"

namespace qv
{

CharSelection::CharSelection(
    CharPos offset, CharPos length, LineIndex startLine, LineIndex endLine, Colour selectionColor)
    : DataRange(offset, length)
    , StartLine(startLine)
    , EndLine(endLine)
    , SelectionColor(selectionColor)
    , LosesFocus(true)
{
}

int CharSelection::OverlapsSelection(const CharSelection& other) const
{
    // The exact-equality case (7) is checked first, then the shared-end (3) and shared-start (6)
    // cases, all before the broader containment cases 2 and 5 that would also be true for them.
    if (offset() == other.offset() && length() == other.length())
        return 7;
    if (other.inRange(offset()) && EndOffset() == other.EndOffset())
        return 3;
    if (offset() == other.offset() && other.inRange(EndOffset()))
        return 6;
    if (inRange(other.offset()) && !inRange(other.EndOffset()))
        return 1;
    if (other.inRange(offset()) && !other.inRange(EndOffset()))
        return 4;
    if (other.inRange(offset()) && other.inRange(EndOffset()))
        return 2;
    if (inRange(other.offset()) && inRange(other.EndOffset()))
        return 5;
    return 0;
}

} // namespace qv
