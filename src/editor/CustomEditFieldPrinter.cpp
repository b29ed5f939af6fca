/*
 * Prints a run of editor lines into one block of a graphics. Each line is first laid out on a
 * graphics with no painter, set to the same font and size, which only counts its rows; then only
 * the rows that fit are painted for real. DrawBlock returns the last line it drew and, through
 * continuedRow, the row where a line cut at the block's end goes on, so the caller passes both
 * into the next block's call.
 */
#include "editor/CustomEditFieldPrinter.h"

#include "editor/DataRange.h"
#include "editor/EditorGraphics.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"

#include <algorithm>
#include <cmath>

namespace qv
{

CustomEditFieldPrinter::CustomEditFieldPrinter(std::shared_ptr<EditorGraphics> graphics, const GapBuffer& buffer,
    LineManager& table, Colour colour, bool invisible)
    : textBuffer(buffer)
    , lines(table)
    , g(std::move(graphics))
    , defaultColor(colour)
    , displayInvisible(invisible)
{
}

LineIndex CustomEditFieldPrinter::DrawBlock(int32_t left, int32_t top, int32_t blockWidth, int32_t blockHeight,
    const DataRange* lineRange, bool wrap, bool printLineNumbers, int32_t* continuedRow)
{
    // A negative start row counts as 0. The out value is reset at once, so every early return
    // reports the line as printed to its end.
    int32_t startRow = continuedRow ? std::max(*continuedRow, 0) : 0;
    if (continuedRow)
        *continuedRow = 0;
    if (!g)
        return -1;
    const LineIndex first = lineRange ? lineRange->offset() : 0;
    // A range of length 0 makes last first - 1, which the check below returns at once; an empty
    // line table gives -1 the same way.
    const LineIndex last = lineRange ? lineRange->offset() + lineRange->length() - 1 : lines.Count() - 1;
    if (last < first)
        return last;
    double baseline = top + g->TextAscent();
    const int textHeight = std::max(g->TextHeight(), 1);
    const double bottom = std::min<double>(top + blockHeight, g->Height());
    const QString dot = QStringLiteral(".");
    int32_t numberColumn = 0;
    if (printLineNumbers)
        numberColumn = static_cast<int32_t>(std::ceil(g->StringWidth(QString::number(last + 1) + dot) + 4));
    const double textX = left + numberColumn;
    const int32_t rowWidth = blockWidth - numberColumn;

    // Rows are counted before anything is drawn, on a graphics that only
    // measures, so a line that would run past the block's bottom is left
    // for the next block whole.
    EditorGraphics measure;
    measure.setTextFont(g->TextFont());
    measure.setTextSize(g->TextSize());

    // startRow applies only to the range's first line; the loop's step sets it to 0 for every
    // later line.
    for (LineIndex i = first; i <= last; ++i, startRow = 0) {
        const auto line = lines.getLine(i);
        if (!line)
            continue;
        // This paint goes to the measuring graphics and only yields the number of rows the line
        // takes at this width.
        const int32_t rows
            = line->PrinterPaint(textBuffer, measure, textX, baseline, rowWidth, defaultColor, displayInvisible, wrap);
        // A start row past the line's end is clamped to its last row: a start row of 7 on a 5-row
        // line starts at row 4.
        startRow = std::min(startRow, rows - 1);
        const int32_t wanted = rows - startRow;
        const double rowTop = baseline - g->TextAscent();
        // Whole rows left in the block (one at least for its first line).
        const auto room = static_cast<int32_t>(std::floor((bottom - rowTop) / textHeight));
        int32_t drawn = wanted;
        // Example: with 3 rows of room left and a 5-row line that is not the block's first, the
        // block ends with the line before, and the next block starts with this one.
        if (wanted > room) {
            if (i > first)
                return i - 1;
            // Alone in the block and still too tall: as many rows as fit,
            // the rest in the next block.
            drawn = std::max(room, 1);
            // Example: starting at row 2 of a 10-row line with 4 rows of room, 4 rows are drawn
            // and the next block goes on at row 6.
            if (continuedRow && drawn < wanted)
                *continuedRow = startRow + drawn;
        }
        // The real paint gets the start row and the row count chosen above.
        line->PrinterPaint(
            textBuffer, *g, textX, baseline, rowWidth, defaultColor, displayInvisible, wrap, startRow, drawn);
        if (printLineNumbers) {
            // The style is reset so the number is drawn plain, whatever style the line's painting
            // left set.
            g->setBold(false);
            g->setItalic(false);
            g->setUnderline(false);
            // A line continued from the last block gets no number, only the divider.
            if (startRow == 0) {
                const QString number = QString::number(i + 1);
                g->setForeColor(0x888888);
                g->DrawString(number, textX - g->StringWidth(number + dot) - 2, baseline);
            }
            g->setForeColor(0xCCCCCC);
            // The divider spans just the rows drawn, 2 pixels left of the text.
            g->DrawLine(textX - 2, rowTop, textX - 2, rowTop + drawn * textHeight - 1);
        }
        baseline += drawn * textHeight;
        // Stops after a line that was cut, or when the next row would start at or below the
        // block's bottom.
        if (drawn < wanted || baseline - g->TextAscent() >= bottom)
            return i;
    }
    return last;
}

} // namespace qv
