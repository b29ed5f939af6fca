#include "editor/gui/CustomEditField.h"

#include "editor/CharSelection.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/ModifiedLineRange.h"
#include "editor/TextLine.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv
{

namespace
{

QColor toQColor(Colour c) { return QColor::fromRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

} // namespace

double CustomEditField::LineTextWidth(TextLine& line, int32_t count)
{
    if (count == 0)
        return 0;
    const CharPos content = line.contentLength();
    const CharPos n = count < 0 ? line.length() : std::min(count, line.length());
    QString shown;
    const QString text = TextStorage().getText(line.offset(), std::min(n, content));
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            shown += line.TABCHAR;
        else
            shown += c;
    }
    if (n > content && line.delimiterLength > 0 && DisplayInvisibleCharacters())
        shown += QLatin1Char(' ');
    QPainter& g = tmpPicture();
    return QFontMetricsF(g.font(), g.device()).horizontalAdvance(shown);
}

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
    p.fillRect(mBackBuffer->rect(), mBackColor == 0 ? QColor(Qt::white) : toQColor(mBackColor));
    const int32_t rowHeight = TextHeight();
    const int32_t gutter = LineNumOffset();
    const int32_t textLeft = LeftMarginOffset() + gutter - ScrollPositionX();
    p.setFont(FontFor(mTextFont, TextSize()));
    const QFontMetricsF metrics(p.font(), p.device());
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
        if (mSelLength > 0) {
            const CharPos from = std::max(mSelStart, line->offset());
            const CharPos to = std::min(mSelStart + mSelLength, line->offset() + line->length());
            if (from < to) {
                const double x1 = LineTextWidth(*line, from - line->offset());
                const double x2 = LineTextWidth(*line, to - line->offset());
                p.fillRect(QRectF(textLeft + x1, y, std::max(x2 - x1, 4.0), rowHeight), toQColor(mTextselectioncolor));
            }
        }
        QString shown = TextStorage().getText(line->offset(), line->contentLength());
        shown.replace(QLatin1Char('\t'), line->TABCHAR);
        p.setPen(toQColor(mTextColor));
        p.drawText(QPointF(textLeft, y + metrics.ascent()), shown);
        if (gutter > 0) {
            p.fillRect(QRect(0, y, gutter, rowHeight), toQColor(mGutterBackgroundColor));
            p.setPen(toQColor(mLineNumbersColor));
            p.drawText(
                QRect(0, y, gutter - 5, rowHeight), Qt::AlignRight | Qt::AlignVCenter, QString::number(index + 1));
        }
        ++rows;
    }
    PaintCaret(CaretPos(), p);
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
