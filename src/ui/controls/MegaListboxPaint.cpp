// MegaListbox: cell painting (alternating rows, selection gradient, row
// buttons, popup arrows, drag feedback) and the geometry it shares with the
// mouse handling.

#include "ui/controls/MegaListbox.h"

#include "framework/TextCompare.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

namespace qv
{

namespace
{
QColor rgb(uint32_t c)
{
    // Splits a 0xRRGGBB value into its red, green and blue bytes.
    return QColor::fromRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Colours of a selected row while the list is not the focused control of
// the active window.
constexpr uint32_t kInactiveStart = 0xA1B0CF;
constexpr uint32_t kInactiveEnd = 0x7185AB;
constexpr uint32_t kInactiveTop = 0x91A0C0;
constexpr int kCheckBoxSize = 14;
} // namespace

int MegaListbox::GetRowHeight() const
{
    return RowHeight();
}

int MegaListbox::ColumnLeft(int column) const
{
    // The content-coordinate left edge of a column, summing the widths of the logical columns
    // before it. For example, widths 50, 70, 40 give ColumnLeft(2) == 120. An invalid column gives
    // 0.
    if (column < 0 || column >= ColumnCount())
        return 0;
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += header()->sectionSize(c);
    return left;
}

int MegaListbox::GetActualColumnWidths() const
{
    int sum = 0;
    for (int c = 0; c < ColumnCount(); ++c)
        sum += header()->sectionSize(c);
    return sum;
}

bool MegaListbox::HorizontalScrollBarVisible() const
{
    const int last = ColumnCount() - 1;
    // The bar counts as visible only when it is enabled and the last column's right edge passes
    // the widget's width.
    return ScrollBarHorizontal() && width() < ColumnLeft(last) + WidthActual(last);
}

QImage MegaListbox::GetColumnAsPicture(int column, int above)
{
    // The column as the list shows it, heading included; the part above the
    // list that a screen capture would add is left transparent.
    const int left = viewport()->geometry().left() + ColumnLeft(column) - ScrollPositionX();
    const int adj = HorizontalScrollBarVisible() ? horizontalScrollBar()->height() : 0;
    const QRect area(left, 0, WidthActual(column), height() - adj);
    QImage out(area.width(), area.height() + std::max(above, 0), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, std::max(above, 0), grab(area));
    return out;
}

bool MegaListbox::popupColumn(int column) const
{
    // A column has a popup exactly when non-null options were set for it. Paint and click code
    // both ask this.
    return column >= 0 && column < static_cast<int>(mPopupOptions.size())
        && mPopupOptions[static_cast<size_t>(column)] != nullptr;
}

QFont MegaListbox::ButtonFont() const
{
    QFont f = font();
    // Button captions use the list font two sizes smaller and bold, never below 7 points or 9
    // pixels. For example, 12 pt becomes 10 pt and 8 pt becomes 7 pt.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(std::max(7.0, f.pointSizeF() - 2.0));
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(9, f.pixelSize() - 2));
    f.setBold(true);
    return f;
}

// Lays out the row's buttons from the cell's right edge leftwards. Each button is its caption
// width plus 16, with a 5-pixel gap to its right, and is 16 pixels high, centred vertically. For
// example, with cell width 200 and buttons 40 and 30 wide, they start at x 155 and 120. InButton
// and drawRowButtons share this layout.
std::vector<MegaListbox::ButtonPlace> MegaListbox::RowButtonLayout(int row, int cellWidth)
{
    std::vector<ButtonPlace> places;
    if (Buts.empty())
        return places;
    const QFontMetrics fm(ButtonFont());
    const int h = GetRowHeight();
    int s = 0;
    for (const auto& b : Buts) {
        QString caption = b->Caption;
        // An empty caption is asked from the owner for this row. A caption equal to "*nobutton*"
        // leaves that button out for this row.
        if (caption.isEmpty() && On.GetButtonCaption)
            caption = On.GetButtonCaption(row);
        if (TextEquals(caption, u"*nobutton*"))
            continue;
        const int w = fm.horizontalAdvance(caption) + 16;
        s += w + 5;
        places.push_back({ b.get(), caption, QRect(cellWidth - s, (h - 16) / 2, w, 16) });
    }
    return places;
}

QColor MegaListbox::defaultTextColor(bool selected) const
{
    return palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
}

void MegaListbox::drawGradient(QPainter* p, int width, bool active) const
{
    const uint32_t start = active ? SelectionGradientStart : kInactiveStart;
    const uint32_t end = active ? SelectionGradientEnd : kInactiveEnd;
    const uint32_t top = active ? SelectionGradientTop : kInactiveTop;
    const int h = GetRowHeight();
    // Slot 0 caches the focused gradient and slot 1 the unfocused one. Each is rebuilt only when
    // the row height or one of its three colours changes.
    const int k = active ? 0 : 1;
    // One line per pixel row, from the start colour at the top to the end
    // colour at the bottom, kept as a one-pixel-wide column and stretched.
    if (gradientHeight_[k] != h || gradientKey_[k][0] != start || gradientKey_[k][1] != end
        || gradientKey_[k][2] != top) {
        QImage img(1, h + 1, QImage::Format_RGB32);
        for (int i = 0; i <= h; ++i) {
            // Linear blend from start to end. For example, with h 20 the line at i 5 is 75% start
            // and 25% end.
            const double a = h > 0 ? double(h - i) / h : 1.0;
            const double b = h > 0 ? double(i) / h : 0.0;
            auto mix = [&](int shift) {
                return static_cast<int>(((start >> shift) & 0xFF) * a + ((end >> shift) & 0xFF) * b);
            };
            img.setPixel(0, i, qRgb(mix(16), mix(8), mix(0)));
        }
        // The first line is then overwritten with the top colour.
        img.setPixel(0, 0, rgb(top).rgb());
        gradientCache_[k] = img;
        gradientHeight_[k] = h;
        gradientKey_[k][0] = start;
        gradientKey_[k][1] = end;
        gradientKey_[k][2] = top;
    }
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The one-pixel column is stretched across the width with smoothing off, so each line stays a
    // solid colour.
    p->drawImage(QRect(0, 0, width, h + 1), gradientCache_[k]);
    p->restore();
}

void MegaListbox::drawRowButtons(QPainter* p, int row, int width, bool selected) const
{
    // The layout method is non-const, and painting runs in const code.
    auto* self = const_cast<MegaListbox*>(this);
    const auto places = self->RowButtonLayout(row, width);
    if (places.empty())
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setFont(ButtonFont());
    const QFontMetrics fm(p->font());
    for (const ButtonPlace& place : places) {
        // A half-pixel inset keeps antialiased outlines on whole pixels.
        const QRectF pill = QRectF(place.Rect).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor text;
        // Beveled buttons are outlined with dark text. Other buttons are filled pills whose fill
        // and text colours invert on selected rows.
        if (place.Button->Beveled) {
            p->setPen(rgb(0xA0A0A0));
            p->setBrush(Qt::NoBrush);
            text = rgb(0x222222);
        } else {
            p->setPen(Qt::NoPen);
            p->setBrush(selected ? rgb(0xFFFFFF) : rgb(0x8899BC));
            text = selected ? rgb(0x88A0C6) : rgb(0xFFFFFF);
        }
        p->drawRoundedRect(pill, 8, 8);
        p->setPen(text);
        // The caption is centred in the pill, with a one-pixel nudge to the right.
        const int tx = place.Rect.left() + (place.Rect.width() - fm.horizontalAdvance(place.Caption)) / 2 + 1;
        const int ty = place.Rect.top() + (place.Rect.height() - fm.height()) / 2 + fm.ascent();
        p->drawText(tx, ty, place.Caption);
    }
    p->restore();
}

void MegaListbox::DrawPopup(ListCellGraphics& g, int top)
{
    QPainter* p = g.Painter;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(Qt::black));
    const int W = g.Width;
    // Two small triangles 4 to 8 pixels from the right edge, pointing up and down around the row's
    // middle. For example, with 20-pixel rows and top 0, the middle is 10, and the up triangle
    // runs from y 8 to its tip at 5.
    const int m = static_cast<int>(top + GetRowHeight() / 2.0);
    const QPoint up[3] = { { W - 8, m - 2 }, { W - 4, m - 2 }, { W - 6, m - 5 } };
    const QPoint down[3] = { { W - 8, m + 2 }, { W - 4, m + 2 }, { W - 6, m + 5 } };
    p->drawPolygon(up, 3);
    p->drawPolygon(down, 3);
    p->restore();
}

bool MegaListbox::Event_CellBackgroundPaint(ListCellGraphics& g, int row, int column)
{
    QPainter* p = g.Painter;
    const int W = g.Width;
    const int H = g.Height;
    // Any cell paint notices a change in horizontal scroll. It reports the difference once to the
    // owner's scrolledX.
    if (ScrollPositionX() != lastScrollX) {
        const int delta = ScrollPositionX() - lastScrollX;
        lastScrollX = ScrollPositionX();
        if (On.scrolledX)
            On.scrolledX(delta);
    }
    // The column being dragged is painted plain grey. Returning true also suppresses the selection
    // highlight in paintCell.
    if (mDraggingcolumn >= 0 && column == mDraggingcolumn) {
        p->fillRect(0, 0, W, H, rgb(0xB0B0B0));
        return true;
    }
    if (On.PreBackGroundPaint)
        On.PreBackGroundPaint(g, row, column);
    if (UseAlternateRows) {
        // The colour is chosen by row parity. paintEvent continues row numbers past the end, so
        // the empty area keeps alternating.
        p->fillRect(0, 0, W, H, rgb(row % 2 == 0 ? EvenColor : OddColor));
        if (drawRowBorders) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing, false);
            p->setPen(rgb(0xEDEDED));
            p->drawLine(0, 0, W, 0);
            p->setPen(rgb(0xF7F9FC));
            p->drawLine(0, 1, W, 1);
            p->setPen(rgb(0xE8EAED));
            p->drawLine(0, H, W, H);
            p->restore();
        }
    }
    const bool inList = row < ListCount();
    const bool selected = inList && Selected(row);
    if (inList) {
        // The gradient uses the focused colours only when the window is active, the list is
        // enabled and it has focus.
        if (UseGradient && selected)
            drawGradient(p, W, isActiveWindow() && isEnabled() && HasFocus);
        if (column == ButtonColumn)
            drawRowButtons(p, row, W, selected);
        if (popupColumn(column))
            DrawPopup(g, 0);
    }
    // An owner that fully paints the background stops here, before the drag outline.
    if (On.CellBackgroundPaint && On.CellBackgroundPaint(g, row, column))
        return true;
    // The drag-over outline is drawn only from column 0, rounded with a quarter of the row height;
    // for example, 19-pixel rows give radius 4.5. It is white on selected rows so it stays visible
    // over the gradient.
    if (inList && row == dragOverRow && column == 0) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        QPen pen(rgb(selected ? 0xFFFFFF : 0x3E54DE));
        pen.setWidth(2);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        const int h = GetRowHeight();
        const double radius = (h / 2) / 2.0;
        p->drawRoundedRect(QRectF(1, 1, W - 3 - 1, h - 2), radius, radius);
        p->restore();
    }
    // With the gradient on, true tells paintCell not to fill the palette highlight on top.
    if (UseGradient)
        return true;
    return On.CellBackgroundPaint && On.CellBackgroundPaint(g, row, column);
}

bool MegaListbox::Event_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y)
{
    // The dragged column shows no text.
    if (mDraggingcolumn >= 0 && column == mDraggingcolumn)
        return true;
    // Over the gradient, selected text is forced to white and other text to black.
    if (UseGradient)
        g.ForeColor = Selected(row) ? QColor(Qt::white) : QColor(Qt::black);
    if (popupColumn(column))
        DrawPopup(g, 0);
    // True means the owner drew the text, so paintCell skips its own.
    return On.CellTextPaint && On.CellTextPaint(g, row, column, x, y);
}

void MegaListbox::paintCell(QPainter* painter, const QRect& cellRect, int row, int column, bool selected) const
{
    auto* self = const_cast<MegaListbox*>(this);
    painter->save();
    // The cell is painted in its own coordinates from (0, 0) and clipped, so handlers cannot draw
    // into neighbouring cells.
    painter->translate(cellRect.topLeft());
    painter->setClipRect(0, 0, cellRect.width(), cellRect.height());
    ListCellGraphics g(painter, cellRect.width(), cellRect.height(), defaultTextColor(false));
    const bool done = self->Event_CellBackgroundPaint(g, row, column);
    const bool inList = row < ListCount();
    // The palette highlight is the fallback when no background handler claimed the cell.
    if (!done && selected && inList) {
        const bool active = isActiveWindow() && HasFocus;
        painter->fillRect(0, 0, g.Width, g.Height,
            palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        g.ForeColor = palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    }
    if (inList && !(mDraggingcolumn >= 0 && column == mDraggingcolumn)) {
        int textLeft = 4;
        // Checkbox cells draw a style checkbox at x 3: state 1 is checked, 2 is partial, and
        // anything else is unchecked. The text then starts at 22 instead of 4.
        if (model_->CellType(row, column) == 2 || model_->ColumnType(column) == 2) {
            QStyleOptionButton box;
            box.rect = QRect(3, (g.Height - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize);
            const int state = model_->CellState(row, column);
            box.state = QStyle::State_Enabled
                | (state == 1 ? QStyle::State_On : state == 2 ? QStyle::State_NoChange : QStyle::State_Off);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
            textLeft += kCheckBoxSize + 4;
        }
        const QFontMetrics fm(font());
        const int baseline = (g.Height - fm.height()) / 2 + fm.ascent();
        if (!self->Event_CellTextPaint(g, row, column, textLeft, baseline)) {
            // Text is cut off with an ellipsis, leaving 10 pixels for popup arrows or 2 otherwise.
            const int room = g.Width - textLeft - (popupColumn(column) ? 10 : 2);
            painter->setPen(g.ForeColor);
            painter->setFont(font());
            painter->drawText(textLeft, baseline, fm.elidedText(model_->Cell(row, column), Qt::ElideRight, room));
        }
    }
    painter->restore();
}

void MegaListbox::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const bool selected = Selected(row);
    const QHeaderView* h = header();
    // Cells are painted in visual header order, skipping hidden sections and sections entirely
    // outside the viewport. Each cell goes through paintCell.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c))
            continue;
        const QRect cell(h->sectionViewportPosition(c), option.rect.top(), h->sectionSize(c), option.rect.height());
        if (cell.right() < 0 || cell.left() > viewport()->width())
            continue;
        paintCell(painter, cell, row, c, selected);
    }
}

void MegaListbox::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    // The empty rows below the last one get their backgrounds too
    // (alternating colours, the dragged column, the owner's painting).
    const int h = GetRowHeight();
    if (h <= 0)
        return;
    int row = ListCount();
    // Viewport y just below the last row. For example, 5 rows, ScrollPosition 0 and 20-pixel rows
    // start the filler at y 100. If the rows already fill the viewport, nothing is added.
    int y = (ListCount() - ScrollPosition()) * h;
    if (y >= viewport()->height())
        return;
    QPainter p(viewport());
    p.setClipRegion(event->region());
    const QHeaderView* hv = header();
    for (; y < viewport()->height(); y += h, ++row) {
        for (int v = 0; v < hv->count(); ++v) {
            const int c = hv->logicalIndex(v);
            if (hv->isSectionHidden(c))
                continue;
            // Filler cells use row numbers from ListCount upwards and are never selected.
            // paintCell therefore paints only their backgrounds.
            paintCell(&p, QRect(hv->sectionViewportPosition(c), y, hv->sectionSize(c), h), row, c, false);
        }
    }
}

} // namespace qv
