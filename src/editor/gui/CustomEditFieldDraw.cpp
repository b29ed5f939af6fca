#include "editor/gui/CustomEditField.h"

#include "editor/CharSelection.h"
#include "editor/EditorGraphics.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/ModifiedLineRange.h"
#include "editor/TextLine.h"

#include <QPainter>

namespace qv
{

void CustomEditField::DrawContents(QPainter& g)
{
    const float scale = std::max(retinaScalingFactor, 1.0f);
    const QSize pixels(std::max(1, static_cast<int>(width() * scale)), std::max(1, static_cast<int>(height() * scale)));
    if (!mBackBuffer || mBackBuffer->size() != pixels) {
        mBackBuffer = std::make_shared<QImage>(pixels, QImage::Format_RGB32);
        CalculateMaxHorizontalSB();
        CalculateMaxVerticalSB();
        InvalidateAllLines();
    }
    QPainter p(mBackBuffer.get());
    EditorGraphics graphics(&p, pixels);
    graphics.setForeColor(mBackColor == 0 ? 0xFFFFFF : mBackColor);
    graphics.FillRect(0, 0, pixels.width(), pixels.height());
    const int32_t rowHeight = TextHeight();
    const int32_t gutter = LineNumOffset();
    const int32_t textLeft = LeftMarginOffset() + gutter - ScrollPositionX();
    LineManager& table = lines();
    const LineIndex top
        = EnableLineFoldings() ? table.getNumberOfLinesNeededToView(ScrollPosition()) : ScrollPosition();
    int32_t rows = 0;
    LineIndex previous = -1;
    for (int32_t row = ScrollPosition(); (row - ScrollPosition()) * rowHeight < pixels.height(); ++row) {
        const int32_t y = (row - ScrollPosition()) * rowHeight;
        const LineIndex index = EnableLineFoldings() ? table.getNumberOfLinesNeededToView(row) : row;
        // Past the last shown line (folded rows map to the last line).
        if (index >= table.Count() || index <= previous)
            break;
        previous = index;
        const auto line = table.getLine(index);
        if (!line)
            break;
        graphics.setTextFont(mTextFont);
        graphics.setTextSize(TextSize());
        if (mSelLength > 0) {
            const CharPos from = std::max(mSelStart, line->offset());
            const CharPos to = std::min(mSelStart + mSelLength, line->offset() + line->length());
            if (from < to) {
                const double x1 = XposForOffset(*line, from);
                const double x2 = XposForOffset(*line, to);
                graphics.setForeColor(mTextselectioncolor);
                graphics.FillRect(textLeft + x1, y, std::max(x2 - x1, 4.0), rowHeight);
            }
        }
        graphics.setTextFont(mTextFont);
        graphics.setTextSize(TextSize());
        line->Paint(TextStorage(), graphics, textLeft, y + graphics.TextAscent(), mTextColor,
            DisplayInvisibleCharacters(), mSelStart, mSelLength, true);
        if (gutter > 0) {
            graphics.setForeColor(mGutterBackgroundColor);
            graphics.FillRect(0, y, gutter, rowHeight);
            graphics.setForeColor(mLineNumbersColor);
            graphics.setTextFont(LineNumbersTextFont());
            graphics.setTextSize(LineNumbersTextSize());
            const QString number = QString::number(index + 1);
            graphics.DrawString(number, gutter - 5 - graphics.StringWidth(number), y + graphics.TextAscent());
        }
        ++rows;
    }
    PaintCaret(CaretPos(), graphics);
    p.end();

    invalidLines().clear();
    fullRefresh = false;
    previouslyDrawnSelection
        = std::make_shared<CharSelection>(mSelStart, mSelLength, table.getLineNumberForOffset(mSelStart),
            table.getLineNumberForOffset(mSelStart + mSelLength), mTextselectioncolor);
    lastDrawnTopLine = top;
    linesOnScreen = rows;
    ModifiedLineRange& visible = VisibleLineRange();
    if (visible.offset() != top) {
        visible.setOffset(top);
        visible.ResetIndex();
    }
    visible.setLength(rows);

    QImage shownImage = *mBackBuffer;
    shownImage.setDevicePixelRatio(scale);
    g.drawImage(QPointF(0, 0), shownImage);
}

} // namespace qv
