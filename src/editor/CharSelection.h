#pragma once

#include "editor/DataRange.h"

namespace qv
{

// A stretch of text painted with a background colour of its own (a
// highlighted range, a word's background, the selection, a matched
// bracket), with the lines holding its first character and its end.
class CharSelection : public DataRange
{
public:
    CharSelection() = default;
    // LosesFocus starts true, Rounded false.
    CharSelection(CharPos offset, CharPos length, LineIndex startLine, LineIndex endLine, Colour selectionColor);

    // StartLine <= line <= EndLine.
    bool IsLineIndexInRange(LineIndex line) const { return StartLine <= line && line <= EndLine; }
    // How this range lies against other: 7 same, 3 tail of other, 6 shorter
    // head of other, 1 other starts inside this and ends at or after its end,
    // 4 this starts inside other and ends after it, 2 this inside other, 5
    // other inside this, 0 no shared position (touching ranges share none).
    int OverlapsSelection(const CharSelection& other) const;

    LineIndex StartLine = 0;
    LineIndex EndLine = 0;
    Colour SelectionColor = 0;
    // Painted only while the control has the focus.
    bool LosesFocus = false;
    bool Rounded = false;
};

} // namespace qv
