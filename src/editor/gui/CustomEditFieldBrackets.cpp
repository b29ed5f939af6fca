// Matching brackets and the block under the mouse.
#include "editor/gui/CustomEditField.h"

#include "editor/BlockCharScanner.h"
#include "editor/CharSelection.h"
#include "editor/EditorGraphics.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"

#include <QPainter>

namespace qv
{

// Delegates to BlockCharScanner; the field adds no rule of its own.
bool CustomEditField::IsBlockChar(const QString& text) { return BlockCharScanner::IsBlockChar(text); }

// Searches the field's TextStorage backwards from offset for the partner of closing; a negative
// result means no partner, and opening can be filled even then, which HighlightOpeningBlock turns
// into a beep.
CharPos CustomEditField::PreviousBlockChar(const QString& closing, CharPos offset, QString& opening)
{
    return BlockCharScanner::PreviousBlockChar(TextStorage(), closing, offset, opening);
}

CharPos CustomEditField::NextBlockChar(const QString& opening, CharPos offset, QString& closing)
{
    return BlockCharScanner::NextBlockChar(TextStorage(), opening, offset, closing);
}

// In mode 0 the partner is only stored as blockBeginPosX/Y, the bottom-left point
// PaintHighlightedBlock circles on the next paint; any other mode replaces MatchingBlockHighlight
// with a one-character selection on the partner and repaints just that line.
void CustomEditField::markPartnerBracket(CharPos partner)
{
    if (HighlightMatchingBracketsMode == 0) {
        XYAtCharPos(partner, blockBeginPosX, blockBeginPosY);
        return;
    }
    const LineIndex line = LineNumAtCharPos(partner);
    MatchingBlockHighlight = std::make_shared<CharSelection>(partner, 1, line, line, BracketHighlightColor);
    InvalidateLine(line);
}

// Only membership in the scanner's closing characters decides the direction; anything else, a
// non-bracket included, is searched as an opening character.
void CustomEditField::showPartnerOf(const QString& bracket, CharPos offset)
{
    if (QStringView(BlockCharScanner::kClosing).contains(bracket))
        HighlightOpeningBlock(bracket, offset);
    else
        HighlightClosingBlock(bracket, offset);
}

void CustomEditField::HighlightOpeningBlock(const QString& closing, CharPos offset)
{
    // With matching off nothing is looked for: no mark and no beep.
    if (!HighlightMatchingBrackets)
        return;
    QString opening;
    const CharPos partner = PreviousBlockChar(closing, offset, opening);
    // The beep comes only when the scanner also named an opening character; a bare failure stays
    // silent.
    if (partner < 0) {
        if (!opening.isEmpty())
            Beep();
        return;
    }
    markPartnerBracket(partner);
    // The handler always gets the opening side first, so here the found partner comes before the
    // given offset.
    if (auto* handler = events())
        handler->BlockCharsMatched(opening, partner, closing, offset);
}

void CustomEditField::HighlightClosingBlock(const QString& opening, CharPos offset)
{
    if (!HighlightMatchingBrackets)
        return;
    QString closing;
    const CharPos partner = NextBlockChar(opening, offset, closing);
    // Unlike the backward search, a failed forward match never beeps.
    if (partner < 0)
        return;
    markPartnerBracket(partner);
    if (auto* handler = events())
        handler->BlockCharsMatched(opening, offset, closing, partner);
}

void CustomEditField::PaintHighlightedBlock(EditorGraphics& g)
{
    if (!HighlightMatchingBrackets || !g.painter())
        return;
    // Measured with the font the painting left in g.
    const int textHeight = g.TextHeight();
    // Centres the circle on the bracket: blockBeginPosX 100 and a "(" 8 pixels wide give left =
    // 100 - 2 - 4 = 94.
    const int left = static_cast<int>((blockBeginPosX - 2) - g.StringWidth(QStringLiteral("(")) / 2.0);
    // blockBeginPosY is the bottom of the bracket's row.
    const int top = blockBeginPosY - textHeight - 1;
    QPainter& p = *g.painter();
    // save and restore keep this pen and empty brush from affecting later painting through g.
    p.save();
    p.setBrush(Qt::NoBrush);
    QPen pen(EditorGraphics::ToQColor(0x4444FF));
    pen.setWidth(2);
    p.setPen(pen);
    // With text height 14 the circle is 18 pixels across and starts one pixel above the row's top.
    p.drawEllipse(left, top, textHeight + 4, textHeight + 4);
    p.restore();
}

void CustomEditField::CreateMouseOverBlockHighlight(LineIndex lineIndex)
{
    LineManager& table = lines();
    const auto line = table.getLine(lineIndex);
    if (!line)
        return;
    // A block-start line opens its own block; any other line takes its enclosing opening line.
    const LineIndex first = line->isBlockStart ? lineIndex : OpeningBlockLineForLine(lineIndex);
    if (first < 0 || !table.getLine(first))
        return;
    const LineIndex last = table.nextBlockEndLine(first, false);
    if (last < 0 || !table.getLine(last))
        return;
    int32_t x = 0;
    int32_t firstTop = 0;
    int32_t lastTop = 0;
    // Only the two y values are used; both are row bottoms, so firstTop - th is the first row's
    // top.
    if (!XYAtCharPos(table.lineStart(first), first, x, firstTop)
        || !XYAtCharPos(table.lineStart(last), last, x, lastTop))
        return;
    const int32_t th = TextHeight();
    // Example: text height 14, firstTop 28 and lastTop 70 give y 12 and height 60, two pixels
    // beyond the first row's top and the last row's bottom.
    const QRect block(LeftMarginOffset() - 3, firstTop - th - 2,
        static_cast<int>(WidthPixels()) - LineNumOffset() - LeftMarginOffset(), (lastTop - firstTop) + th + 4);
    // Equal top and height mean the same block, so moving the mouse within it repaints nothing;
    // the width is not compared.
    if (MouseOverBlock && MouseOverBlock->y() == block.y() && MouseOverBlock->height() == block.height())
        return;
    MouseOverBlock = block;
    mouseOverBlockStartLine_ = first;
    Redraw(false);
}

// When previousBlockStartLine yields 0 or less and lineIndex itself starts a block, lineIndex is
// returned; otherwise that result, and -1 for a missing line.
LineIndex CustomEditField::OpeningBlockLineForLine(LineIndex lineIndex)
{
    const auto line = lines().getLine(lineIndex);
    if (!line)
        return -1;
    const LineIndex enclosing = lines().previousBlockStartLine(lineIndex, true);
    if (enclosing <= 0 && line->isBlockStart)
        return lineIndex;
    return enclosing;
}

} // namespace qv
