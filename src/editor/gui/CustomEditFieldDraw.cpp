// Drawing of the editor control: the back buffer, the lines that need it,
// the gutter, the coloured character ranges behind the text and the marks
// drawn over the finished picture.
#include "editor/gui/CustomEditField.h"

#include "editor/CharSelection.h"
#include "editor/CharSelectionManager.h"
#include "editor/CustomEditFieldPrinter.h"
#include "editor/EditorGraphics.h"
#include "editor/EditorPaintUtils.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/ModifiedLineRange.h"
#include "editor/TextLine.h"
#include "util/gui/ResourcePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv
{

using EditorPaintUtils::DarkenColor;
using EditorPaintUtils::LightenColor;

namespace
{

// The vertical layout of the line being painted, in back-buffer pixels.
struct Row {
    double top;
    double bottom;
    double baseline;
    int textHeight;
    int lineHeight;
};

// The editor's drawing in the editor folder learns the control's font names
// and the program's trail-marker picture.
void InstallPaintHooks()
{
    EditorGraphics::SetFontResolver(&CustomEditField::FontFor);
    EditorPaintUtils::SetTrailMarkerSource(&ResourcePictures::blockFoldedTrailMarker);
}

} // namespace

double CustomEditField::LineTextWidth(TextLine& line, int32_t count)
{
    InstallPaintHooks();
    return line.TextWidth(TextStorage(), tmpPicture(), DisplayInvisibleCharacters(), count);
}

int32_t CustomEditField::FoldingOffset()
{
    if (!EnableLineFoldings())
        return 0;
    const Picture marker = BlockStartImage();
    return (marker ? marker->width() : 0) + 2;
}

void CustomEditField::DrawContents(QPainter& g)
{
    InstallPaintHooks();
    const double scale = std::max(retinaScalingFactor, 1.0f);
    const double pixelW = width() * scale;
    const double pixelH = height() * scale;

    // The back buffer keeps what it shows between paints; a new size starts
    // it afresh.
    if (!mBackBuffer || mBackBuffer->width() != pixelW || mBackBuffer->height() != pixelH) {
        mBackBuffer = std::make_shared<QImage>(
            std::max(1, static_cast<int>(pixelW)), std::max(1, static_cast<int>(pixelH)), QImage::Format_RGB32);
        mBackBuffer->fill(Qt::white);
        CalculateMaxHorizontalSB();
        CalculateMaxVerticalSB();
        InvalidateAllLines();
    }
    const int bufferW = mBackBuffer->width();
    const int bufferH = mBackBuffer->height();
    // Scrolled sideways since the last paint: the text area's picture moves
    // with the text and only the columns it uncovers are painted anew.
    const QRect strip = ShiftTextArea(bufferW, bufferH);
    QPainter backPainter(mBackBuffer.get());
    EditorGraphics buffer(&backPainter, mBackBuffer->size());

    std::unique_ptr<QPainter> gutterPainter;
    std::unique_ptr<EditorGraphics> gutter;
    if (DisplayLineNumbers()) {
        PrepareGutter(bufferH);
        gutterPainter = std::make_unique<QPainter>(Gutter.get());
        gutter = std::make_unique<EditorGraphics>(gutterPainter.get(), Gutter->size());
        gutter->setTextFont(LineNumbersTextFont());
        gutter->setTextSize(LineNumbersTextSize());
        if (fullRefresh || ScrollPosition() != lastDrawnTopLine)
            PaintGutterBackground(*gutter);
    }

    LineManager& table = lines();
    auto current = std::make_shared<CharSelection>(-1, -1, -1, -1, TextSelectionColor());
    if (SelLength() > 0) {
        current->setOffset(SelStart());
        current->setLength(SelLength());
        current->StartLine = table.getLineNumberForOffset(SelStart(), 0);
        current->EndLine = table.getLineNumberForOffset(SelStart() + SelLength(), 0);
    }

    buffer.setTextSize(TextSize());
    buffer.setTextFont(TextFont());
    const int textHeight = buffer.TextHeight();
    const int ascent = buffer.TextAscent();
    const int lineHeight = TextHeight();
    const int32_t gutterW = LineNumOffset();
    const double textX = static_cast<double>(LeftMarginOffset()) + gutterW - ScrollPositionX();
    double lineBottom = textHeight;

    const LineIndex first
        = EnableLineFoldings() ? table.getNumberOfLinesNeededToView(ScrollPosition()) : ScrollPosition();
    const LineIndex last
        = EnableLineFoldings() ? table.Count() - 1 : std::min(table.Count() - 1, ScrollPosition() + MaxVisibleLines());
    const GapBuffer& text = TextStorage();
    CustomEditFieldEvents* owner = events();
    QSet<LineIndex>& invalid = invalidLines();

    if (fullRefresh)
        foldTrailRight_.clear();
    // A line's text area: its background, ranges, text and what trails a
    // fold, over the buffer's paint span (the whole width, or a strip).
    const auto paintLine = [&](LineIndex i, TextLine& line, const Row& row) {
        Colour background = BackColor();
        if (!owner || !owner->UseBackgroundColorForLine(i, background))
            background = BackColor();
        buffer.setForeColor(background);
        buffer.FillRect(gutterW, row.top, bufferW - gutterW, lineHeight);

        // Measured first: the coloured ranges are placed by the widths.
        if (!line.bold && !line.italic && !line.underline)
            line.Measure(text, buffer, DisplayInvisibleCharacters());
        PaintCharacterRanges(buffer, i, line, *current, row.top, lineHeight);
        if (owner)
            owner->PaintBelowLine(
                i, backPainter, gutterW, static_cast<int32_t>(row.top), bufferW - gutterW - 1, lineHeight);
        line.Paint(text, buffer, textX, row.baseline, TextColor(), DisplayInvisibleCharacters(), SelStart(),
            SelLength(), true);
        if (owner)
            owner->PaintAboveLine(
                i, backPainter, gutterW, static_cast<int32_t>(row.top), bufferW - gutterW - 1, lineHeight);

        // A folded block shows its closing line behind the fold, in italics.
        if (line.folded)
            PaintFoldTrail(buffer, i, line, textX, row.baseline);
        if (SelLength() == 0 && CaretLine() == i && !trailingSuggestion.isEmpty()) {
            buffer.setBold(false);
            buffer.setItalic(false);
            buffer.setUnderline(false);
            buffer.setForeColor(0xAAAAAA);
            buffer.DrawString(trailingSuggestion, AutocompleteSuggestionInsertionX, row.baseline);
        }
    };

    linesOnScreen = 0;
    for (LineIndex i = first; i <= last; ++i) {
        ++linesOnScreen;
        const auto line = table.getLine(i);
        if (!line)
            break;
        if (!line->visible) {
            // Over the hidden lines of a fold at once.
            const LineIndex next = table.nextVisibleLine(i);
            if (next <= i)
                break;
            linesOnScreen += next - i - 1;
            i = next - 1;
            continue;
        }
        const bool repaint = fullRefresh || invalid.contains(i) || current->IsLineIndexInRange(i)
            || (previouslyDrawnSelection && previouslyDrawnSelection->IsLineIndexInRange(i))
            || (!strip.isEmpty() && i == CaretLine() && !trailingSuggestion.isEmpty());
        const Row row { lineBottom - textHeight, lineBottom, lineBottom - (textHeight - ascent), textHeight,
            lineHeight };
        if (repaint) {
            if (gutter)
                PaintGutterCell(*gutter, i, *line, row.top, row.bottom, row.textHeight, row.lineHeight);
            paintLine(i, *line, row);
        } else if (!strip.isEmpty()) {
            // The rest of the line moved with the text.
            buffer.setPaintSpan(strip.left(), strip.right() + 1);
            paintLine(i, *line, row);
            buffer.clearPaintSpan();
        }
        lineBottom += lineHeight;
        if (bufferH < lineBottom - textHeight)
            break;
    }

    ModifiedLineRange& visible = VisibleLineRange();
    if (visible.offset() != first) {
        visible.setOffset(first);
        visible.ResetIndex();
    }
    visible.setLength(linesOnScreen);

    // Below the last line.
    lineBottom -= textHeight;
    if (lineBottom < bufferH) {
        buffer.setForeColor(BackColor());
        buffer.FillRect(0, lineBottom, bufferW, bufferH - lineBottom);
    }

    invalid.clear();
    fullRefresh = false;
    drawnScrollX_ = ScrollPositionX();
    drawnRowsBottom_ = static_cast<int>(std::min<double>(std::max(lineBottom, 0.0), bufferH));
    previouslyDrawnSelection = current;
    if (MatchingBlockHighlight) {
        InvalidateLine(MatchingBlockHighlight->StartLine);
        MatchingBlockHighlight.reset();
    }

    if (gutter) {
        gutterPainter->end();
        buffer.DrawPicture(*Gutter, 0, 0);
    }
    if (Border()) {
        buffer.setForeColor(BorderColor());
        buffer.DrawRect(0, 0, bufferW, bufferH);
    }
    backPainter.end();

    // The buffer is shown at the control's size: on a screen of the same
    // scale its pixels land 1:1 on the device. A view onto its pixels carries
    // the scale, so nothing is copied.
    const QImage& pixels = *mBackBuffer;
    QImage view(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format());
    view.setDevicePixelRatio(scale);
    g.drawImage(QPointF(0, 0), view);

    // Marks drawn over the picture work in back-buffer pixels too.
    g.save();
    g.scale(1 / scale, 1 / scale);
    EditorGraphics marks(&g, QSize(bufferW, bufferH));
    marks.setTextSize(TextSize());
    marks.setTextFont(TextFont());
    // The partner of a bracket just typed or passed is circled for this
    // paint only.
    if (blockBeginPosX >= 0) {
        PaintHighlightedBlock(marks);
        blockBeginPosX = -1;
        blockBeginPosY = -1;
    }
    if (DisplayRightMarginMarker() && RightMarginAtPixel() > 0) {
        const Picture marker = RightMarginLineImage();
        const int x = RightMarginAtPixel() - ScrollPositionX() + LeftMarginOffset() + gutterW;
        if (marker)
            g.drawImage(QRect(x, 0, 1, bufferH), *marker, QRect(0, 0, 1, 1));
    }
    PaintCaret(DragSource ? DragTextPos : CaretPos(), marks);
    g.restore();

    if (owner)
        owner->PaintOver(g);

    if (MouseOverBlock) {
        g.save();
        g.scale(1 / scale, 1 / scale);
        PaintMouseOverBlock(g);
        g.restore();
    }
}

QRect CustomEditField::ShiftTextArea(int bufferW, int bufferH)
{
    const int dx = ScrollPositionX() - drawnScrollX_;
    if (fullRefresh || dx == 0)
        return {};
    // The columns that scroll: right of the gutter (drawn over the buffer
    // at every paint), inside the frame (drawn again at every paint too).
    const int frame = Border() ? 1 : 0;
    const int left = std::max<int>(LineNumOffset(), frame);
    const int right = bufferW - frame;
    // Below the rows of lines the buffer is filled afresh at every paint.
    const int rows = std::min(drawnRowsBottom_, bufferH);
    const int kept = right - left - std::abs(dx);
    if (kept <= 0 || rows <= 0) {
        InvalidateAllLines();
        return {};
    }
    QImage& image = *mBackBuffer;
    static_assert(sizeof(QRgb) == 4);
    for (int y = 0; y < rows; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (dx > 0)
            std::memmove(pixels + left, pixels + left + dx, sizeof(QRgb) * static_cast<size_t>(kept));
        else
            std::memmove(pixels + left - dx, pixels + left, sizeof(QRgb) * static_cast<size_t>(kept));
    }
    return dx > 0 ? QRect(right - dx, 0, dx, bufferH) : QRect(left, 0, -dx, bufferH);
}

void CustomEditField::PaintFoldTrail(EditorGraphics& g, LineIndex i, TextLine& line, double textX, double baseline)
{
    const auto marker = EditorPaintUtils::FoldedTrailMarkerImage();
    const double from = line.TotalWidth() + (marker ? marker->width() : 0) + 6;
    if (g.HasPaintSpan()) {
        // A glyph may reach a little past the trail's measured ends.
        const double slack = g.TextHeight();
        const auto drawn = foldTrailRight_.constFind(i);
        if (drawn != foldTrailRight_.constEnd()
            && (textX + drawn.value() + slack <= g.PaintLeft() || textX + from - slack >= g.PaintRight()))
            return;
    }
    LineManager& table = lines();
    double right = from;
    if (const auto end = table.getLine(table.nextBlockEndLine(i, false))) {
        end->italic = true;
        end->Paint(TextStorage(), g, textX + from, baseline, TextColor(), false, SelStart(), SelLength(), false);
        end->italic = false;
        right += end->width;
    }
    foldTrailRight_.insert(i, right);
}

void CustomEditField::PaintMouseOverBlock(QPainter& g)
{
    // The text area dims but for the block's rounded rectangle, which gets a
    // grey border: black through a mask of &hAAAAAA, &h888888 on the border.
    // The block is in back-buffer pixels, relative to the text area; so is g.
    const QRectF block(*MouseOverBlock);
    const int32_t gutterW = LineNumOffset();
    g.save();
    g.translate(gutterW, 0);
    g.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath area;
    area.addRect(QRectF(0, 0, mBackBuffer->width() - gutterW, mBackBuffer->height()));
    QPainterPath hole;
    hole.addRoundedRect(block.adjusted(1, 1, -1, -1), 5, 5);
    g.fillPath(area.subtracted(hole), QColor(0, 0, 0, 0x55));
    g.setPen(QPen(QColor(0, 0, 0, 0x77), 2));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(block.adjusted(1, 1, -1, -1), 5, 5);
    g.restore();
}

// ---- Printing ----

std::unique_ptr<qv::CustomEditFieldPrinter> CustomEditField::CustomEditFieldPrinter(std::shared_ptr<EditorGraphics> g)
{
    InstallPaintHooks();
    if (g) {
        g->setTextFont(TextFont());
        g->setTextSize(TextSize());
        g->setBold(false);
        g->setItalic(false);
        g->setUnderline(false);
    }
    return std::make_unique<qv::CustomEditFieldPrinter>(
        std::move(g), TextStorage(), lines(), TextColor(), DisplayInvisibleCharacters());
}

// ---- Gutter ----

void CustomEditField::PrepareGutter(int bufferHeight)
{
    const int32_t w = std::max(1, LineNumOffset());
    if (!Gutter || Gutter->height() != bufferHeight || Gutter->width() != w) {
        Gutter = std::make_shared<QImage>(w, std::max(1, bufferHeight), QImage::Format_RGB32);
        Gutter->fill(Qt::white);
        // A new picture is blank: it must be painted whole.
        fullRefresh = true;
    }
}

void CustomEditField::PaintGutterBackground(EditorGraphics& g)
{
    const int32_t w = LineNumOffset();
    const int32_t fold = FoldingOffset();
    const int h = g.Height();
    g.setForeColor(LightenColor(GutterBackgroundColor(), 10));
    g.FillRect(w - fold, 0, fold, h);
    g.setForeColor(GutterBackgroundColor());
    g.FillRect(0, 0, g.Width() - fold, h);
    g.setForeColor(GutterSeparationLineColor());
    g.DrawLine(w - 1, 0, w - 1, h);
    lastDrawnTopLine = ScrollPosition();
}

void CustomEditField::PaintGutterCell(
    EditorGraphics& g, LineIndex i, TextLine& line, double top, double bottom, int textHeight, int lineHeight)
{
    const int32_t w = LineNumOffset();
    const int32_t fold = FoldingOffset();
    if (EnableLineFoldings()) {
        g.setForeColor(LightenColor(GutterBackgroundColor(), 10));
        g.FillRect(w - fold, top, fold - 1, lineHeight);
    }
    g.setBold(false);
    if (CaretLine() == i) {
        g.setForeColor(DarkenColor(GutterBackgroundColor(), 20));
        g.setBold(true);
    } else {
        g.setForeColor(GutterBackgroundColor());
    }
    g.FillRect(0, top, (w - 1) - fold, lineHeight);

    if (mDisplaydirtylines && line.isDirty) {
        g.setForeColor(mDirtylinescolor);
        g.FillRect(w - 4, top, 3, lineHeight);
    }
    if (BookmarkTable().contains(i)) {
        CustomEditFieldEvents* owner = events();
        Picture mark = owner ? owner->UseBookmarkIconForLine(i) : nullptr;
        if (!mark)
            mark = BookmarkImage();
        if (mark)
            g.DrawPicture(*mark, 0, top + (textHeight - mark->height()) / 2.0);
    }
    if (line.icon) {
        g.DrawPicture(*line.icon, Gutter->width() - line.icon->width() - 2 - fold,
            top + (textHeight - line.icon->height()) / 2.0);
    } else {
        g.setForeColor(LineNumbersColor());
        const QString number = QString::number(i + 1);
        g.DrawString(number, (w - 2) - g.StringWidth(number) - fold, bottom - (lineHeight - g.TextAscent()) / 2.0);
    }
    if (EnableLineFoldings()) {
        Picture marker;
        if (line.isBlockStart)
            marker = line.folded ? BlockFoldedImage() : BlockStartImage();
        else if (line.isBlockEnd)
            marker = BlockEndImage();
        if (marker)
            g.DrawPicture(
                *marker, w - marker->width() - 1, (bottom - lineHeight) + (lineHeight - marker->height()) / 2.0 + 1);
    }
    g.setBold(false);
}

// ---- Character ranges ----

void CustomEditField::PaintCharacterRanges(
    EditorGraphics& g, LineIndex i, TextLine& line, const CharSelection& selection, double top, int lineHeight)
{
    std::vector<std::shared_ptr<CharSelection>> ranges = HighlightedRanges().SelectionsForLine(i);
    const int32_t gutterW = LineNumOffset();
    const int bufferW = g.Width();
    // Of a long line's coloured words only those on screen are looked at.
    const double lineLeft = static_cast<double>(LeftMarginOffset()) + gutterW - ScrollPositionX();
    line.AppendHighlightedWords(ranges, i, gutterW - lineLeft, bufferW - lineLeft);
    const Colour unfocused = DarkenColor(BackColor(), 30);

    auto paint = [&](const CharSelection& r) {
        if (!r.IsLineIndexInRange(i))
            return;
        g.setForeColor(mHasFocus || !r.LosesFocus ? r.SelectionColor : unfocused);
        int32_t x1 = 0;
        int32_t x2 = 0;
        int32_t y = 0;
        double x = gutterW;
        double w = bufferW;
        bool roundable = true;
        if (r.StartLine < i && i < r.EndLine) {
            roundable = false;
        } else if (r.StartLine == i && r.EndLine != i) {
            XYAtCharPos(r.offset(), i, x1, y);
            x = x1;
            w = bufferW - x1 + (r.Rounded ? 10 : 0);
        } else if (r.EndLine == i && r.StartLine != i) {
            XYAtCharPos(r.offset() + r.length(), i, x2, y);
            x = gutterW - (r.Rounded ? 10 : 0);
            w = x2 - gutterW + (r.Rounded ? 10 : 0);
        } else {
            XYAtCharPos(r.offset(), i, x1, y);
            XYAtCharPos(r.offset() + r.length(), i, x2, y);
            x = x1;
            w = x2 - x1;
        }
        if (r.Rounded && roundable)
            g.FillRoundRect(x, top, w, lineHeight, 8, 8);
        else
            g.FillRect(x, top, w, lineHeight);
    };
    for (const auto& r : ranges)
        paint(*r);
    paint(selection);
    if (MatchingBlockHighlight)
        paint(*MatchingBlockHighlight);
}

} // namespace qv
