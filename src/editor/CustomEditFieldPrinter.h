#pragma once

#include "editor/EditorTypes.h"

#include <memory>

namespace qv
{

class DataRange;
class EditorGraphics;
class GapBuffer;
class LineManager;

// Prints an editor's lines block by block (a block is usually one page):
// each line laid out within the block's width, long lines cut at the right
// edge or wrapped onto further rows, with an optional column of line numbers
// and a divider. A line is printed whole on one page: one that does not fit
// in what is left of the block waits for the next block. A line that does
// not fit in a block of its own (a long minified line, wrapped) fills the
// block and goes on in the next one, row after row, so every row reaches the
// paper. The caller prints page after page, each from where DrawBlock says
// the last one stopped.
//
// The graphics (usually on a QPrinter) is shared with the caller; the text
// store and the line table are the editor's and must outlive the printer.
// Printing changes nothing the screen shows (lines keep their segments and
// widths).
class CustomEditFieldPrinter
{
public:
    CustomEditFieldPrinter(std::shared_ptr<EditorGraphics> g, const GapBuffer& buffer, LineManager& lines,
        Colour defaultColor, bool displayInvisible);
    virtual ~CustomEditFieldPrinter() = default;

    // Draws the lines of lineRange (offset = first line, length = number of
    // lines; nullptr: every line) from the block's top down and returns the
    // index of the last line drawn: the range's last one when all fit, one
    // before the first line that did not (first - 1 when none fit), -1
    // without a graphics. The number column is as wide as the largest
    // number printed.
    //
    // continuedRow (optional): on entry, the row of the range's first line
    // to start at (0: its start); on return, the row at which the returned
    // line goes on in the next block, 0 when it was printed to its end.
    // Without it, a line taller than the block is printed up to the block's
    // end only.
    virtual LineIndex DrawBlock(int32_t left, int32_t top, int32_t blockWidth, int32_t blockHeight,
        const DataRange* lineRange, bool wrap, bool printLineNumbers, int32_t* continuedRow = nullptr);

protected:
    const GapBuffer& textBuffer;
    LineManager& lines;
    std::shared_ptr<EditorGraphics> g;
    Colour defaultColor;
    bool displayInvisible;
};

} // namespace qv
