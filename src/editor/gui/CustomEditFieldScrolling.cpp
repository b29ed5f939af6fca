/*
 * Keeps the edit field's scroll offsets, scroll bars and cached text measurements in step. Every
 * scroll request, whether from page keys, the wheel, a drag or a direct set, ends in
 * changeScrollValues. It clamps the row and pixel offset to the content, updates any attached
 * scroll bar and notifies the event handler. The row height, the line-number gutter width and the
 * longest line's width are cached, with 0 meaning not yet measured. Font, size and line-count
 * changes clear the matching cache and recompute the scroll bar ranges. All sizes are device
 * pixels: the widget's logical size times a scaling factor of at least 1.
 */
#include "editor/gui/CustomEditField.h"

#include "editor/EditorGraphics.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"
#include "editor/gui/CaretBlinker.h"
#include "framework/TextCompare.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace qv
{

// Either bar may be null; a scroll change then redraws the field itself instead of setting the
// bar.
void CustomEditField::SetScrollbars(QScrollBar* horizontal, QScrollBar* vertical)
{
    horizontalSB = horizontal;
    verticalSB = vertical;
}

void CustomEditField::setScrollPosition(int32_t row)
{
    changeScrollValues(ScrollPositionX(), row);
    Redraw(false);
}

void CustomEditField::setScrollPositionX(int32_t x)
{
    changeScrollValues(x, ScrollPosition());
    Redraw(false);
}

// Callers may pass any row or offset, since clamping happens here. An axis is handled only when
// the requested value differs from the current one, compared before clamping.
void CustomEditField::changeScrollValues(int32_t x, int32_t y)
{
    if (caretBlinker)
        caretBlinker->Reset();
    bool needsRepaint = false;
    bool changed = false;
    auto* handler = events();

    if (x != ScrollPositionX()) {
        changed = true;
        // The farthest offset that still shows the end of the longest line. With 1000 px of
        // content (line, gutter and margin) in a 600 px view, x = 700 becomes 400; content that
        // fits gives 0.
        const double limit = lastLongestLinePixels + LineNumOffset() + RightScrollMargin - WidthPixels();
        const auto position = static_cast<int32_t>(std::max(std::min(static_cast<double>(x), limit), 0.0));
        // No line is marked: the next paint moves the text area's picture
        // sideways and paints only the columns that come into view.
        mScrollPositionX = position;
        if (horizontalSB)
            horizontalSB->setValue(position);
        else
            needsRepaint = true;
        if (handler)
            handler->HorizontalScrollValueChanged();
    }

    if (y != ScrollPosition()) {
        changed = true;
        // The last row that can be on top; folded lines lower it, so 100 lines with 30 visible and
        // 10 folded stop at 60.
        LineIndex limit = lines().Count() - MaxVisibleLines();
        if (EnableLineFoldings())
            limit -= lines().invisibleLines();
        const int32_t position = std::max(std::min(y, limit), 0);
        // Only a real row change invalidates the lines; a request clamped back to the current row
        // repaints nothing here.
        if (position != mscrollPosition)
            InvalidateAllLines();
        mscrollPosition = position;
        if (verticalSB)
            verticalSB->setValue(position);
        else
            needsRepaint = true;
        if (handler)
            handler->VerticalScrollValueChanged();
    }

    if (changed && handler)
        handler->ScrollValuesChanged();
    if (needsRepaint)
        Redraw(false);
}

void CustomEditField::CalculateMaxVerticalSB()
{
    if (!verticalSB)
        return;
    LineIndex maximum = lines().Count() - MaxVisibleLines();
    if (EnableLineFoldings())
        maximum -= lines().invisibleLines();
    // A scroll bar's range never runs below its start.
    verticalSB->setMaximum(std::max(maximum, verticalSB->minimum()));
    // The page step is one row less than a screenful, and 0 when no row fits.
    verticalSB->setPageStep(std::max(MaxVisibleLines() - 1, 0));
    verticalSB->update();
}

void CustomEditField::CalculateMaxHorizontalSB()
{
    if (!horizontalSB)
        return;
    const auto content = static_cast<int32_t>(lastLongestLinePixels + LineNumOffset() + RightScrollMargin);
    const auto view = static_cast<int32_t>(WidthPixels());
    const int32_t range = content - view;
    // Content no wider than the view disables the bar with a zero range.
    if (range <= 0) {
        horizontalSB->setEnabled(false);
        horizontalSB->setMaximum(0);
        horizontalSB->setPageStep(0);
    } else {
        horizontalSB->setEnabled(true);
        horizontalSB->setMaximum(range);
        horizontalSB->setPageStep(view);
    }
    horizontalSB->setSingleStep(8);
    horizontalSB->update();
}

int32_t CustomEditField::MaxVisibleLines()
{
    // Counts whole rows that fit, capped at the line count: 600 px over 17 px rows gives 35, or 20
    // when the text has 20 lines.
    const double rows = HeightPixels() / TextHeight();
    return static_cast<int32_t>(std::min(rows, static_cast<double>(lines().Count())));
}

int32_t CustomEditField::TextHeight()
{
    // The height is measured once with the scratch picture; 0 means not measured, so setting the
    // height to 0 forces a new measurement. The extra pixel is added to every row.
    if (mTextHeight == 0)
        mTextHeight = tmpPicture().TextHeight();
    return mTextHeight + 1;
}

int32_t CustomEditField::TextSize()
{
    // On a scaled screen a size of 0 becomes 11 points; the result is in device pixels, so 11 at
    // factor 2 gives 22.
    if (retinaScalingFactor > 1 && mTextSize == 0)
        mTextSize = 11;
    return static_cast<int32_t>(mTextSize * std::max(retinaScalingFactor, 1.0f));
}

void CustomEditField::setTextSize(int32_t points)
{
    if (points == mTextSize)
        return;
    mTextSize = points;
    setTextHeight(0);
    // Zeroing the last length lets MaxLineLengthChanged's length guard pass, so the longest line
    // is measured at the new size.
    lastLongestLineLength = 0;
    lastLongestLinePixels = 0;
    MaxLineLengthChanged(lines().LongestLineIdx());
    CalculateMaxHorizontalSB();
    CalculateMaxVerticalSB();
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setTextFont(const QString& name)
{
    if (TextEquals(name, mTextFont))
        return;
    mTextFont = name;
    setTextHeight(0);
    InvalidateAllLines();
    CalculateMaxHorizontalSB();
    CalculateMaxVerticalSB();
    Redraw(false);
}

QFont CustomEditField::FontFor(const QString& name, int32_t pixelSize, bool bold)
{
    QFont font;
    if (name.isEmpty() || TextEquals(name, QStringLiteral("System"))) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    } else if (TextEquals(name, QStringLiteral("SmallSystem"))) {
        font = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
        if (pixelSize <= 0)
            font.setPointSizeF(std::max(QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF() - 1, 6.0));
    } else {
        font = QFont(name);
    }
    // Sizes are device pixels; 0 keeps the font's own default size.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

int32_t CustomEditField::LineNumOffset()
{
    if (!DisplayLineNumbers())
        return 0;
    // The gutter width is the bold width of the line count's digits (1234 lines measure "1234")
    // plus 10 px, plus the fold marker and 2 px when folding is on.
    if (mlineNumOffset == 0) {
        EditorGraphics& g = tmpPicture();
        g.setTextFont(LineNumbersTextFont());
        g.setTextSize(LineNumbersTextSize());
        g.setBold(true);
        mlineNumOffset = static_cast<int32_t>(g.StringWidth(QString::number(lines().Count())) + 10);
        if (EnableLineFoldings()) {
            const Picture marker = BlockStartImage();
            mlineNumOffset += (marker ? marker->width() : 0) + 2;
        }
    }
    return mlineNumOffset;
}

void CustomEditField::setLineNumOffset(int32_t value)
{
    (void)value;
    mlineNumOffset = 0;
}

void CustomEditField::LineCountChanged(int32_t count)
{
    (void)count;
    // A new count can add or drop a gutter digit, so the width is measured again; the handler
    // receives the count read from the lines.
    setLineNumOffset(0);
    if (auto* handler = events())
        handler->LineCountChanged(lines().Count());
    CalculateMaxVerticalSB();
    InvalidateAllLines();
}

void CustomEditField::MaxLineLengthChanged(LineIndex lineIndex)
{
    if (lineIndex < 0)
        return;
    const auto line = lines().getLine(lineIndex);
    if (!line)
        return;
    // A length within one character of the last measured one is skipped: with 80 measured, 81 is
    // skipped and 82 is measured.
    if (std::abs(line->length() - lastLongestLineLength) < 2)
        return;
    lastLongestLineLength = line->length();
    const double width = line->TextWidth(TextStorage(), tmpPicture(), DisplayInvisibleCharacters(), -1);
    if (width != lastLongestLinePixels) {
        lastLongestLinePixels = width;
        if (auto* handler = events())
            handler->MaxLineLengthChanged(width);
        CalculateMaxHorizontalSB();
    }
}

void CustomEditField::PageUp() { setScrollPosition(std::max(ScrollPosition() - MaxVisibleLines(), 0)); }

// This may ask for a row past the last top row; changeScrollValues narrows it, as it does for
// ScrollEnd.
void CustomEditField::PageDown() { setScrollPosition(std::min(lines().Count(), ScrollPosition() + MaxVisibleLines())); }

void CustomEditField::ScrollHome() { setScrollPosition(0); }

void CustomEditField::ScrollEnd() { setScrollPosition(lines().Count()); }

void CustomEditField::HandleVerticalMouseDrag(int32_t x, int32_t y)
{
    (void)x;
    const double height = HeightPixels();
    int32_t step = 0;
    // Measures the distance outside the text in whole rows, truncated toward zero: 40 px above
    // with 17 px rows gives -2.
    if (y < 0)
        step = static_cast<int32_t>(static_cast<double>(y) / TextHeight());
    else if (y > height)
        step = static_cast<int32_t>((y - height) / TextHeight());
    else
        return;
    const int32_t now = Ticks();
    // Ticks are sixtieths of a second, so drag scrolling steps at most once every 6 ticks, a tenth
    // of a second.
    if (lastDragTicks + 5 < now) {
        changeScrollValues(ScrollPositionX(), ScrollPosition() + step);
        lastDragTicks = now;
    }
}

void CustomEditField::HandleHorizontalMouseDrag(int32_t x, int32_t y)
{
    (void)y;
    // Scrolls by how far the pointer passed the gutter's edge or the view's right edge; unlike the
    // vertical drag, this is not throttled.
    if (x < LineNumOffset())
        changeScrollValues(ScrollPositionX() + x - LineNumOffset(), ScrollPosition());
    else if (x > WidthPixels())
        changeScrollValues(static_cast<int32_t>(ScrollPositionX() + x - WidthPixels()), ScrollPosition());
}

bool CustomEditField::Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY)
{
    (void)x;
    (void)y;
    MouseOverBlock.reset();
    // deltaX counts steps of 5 pixels; deltaY counts whole rows.
    changeScrollValues(ScrollPositionX() + deltaX * 5, ScrollPosition() + deltaY);
    return false;
}

void CustomEditField::wheelEvent(QWheelEvent* event)
{
    // One wheel notch (120 eighths of a degree) is one unit: a row down for
    // a turn towards the user, five pixels sideways.
    wheelRemainder_ += event->angleDelta();
    // Angles add up and only whole notches are taken out. A device sending -40 three times scrolls
    // one row down on the third event and leaves 0. Division truncates toward zero, so a partial
    // notch of either sign waits.
    const int32_t unitsX = -wheelRemainder_.x() / 120;
    const int32_t unitsY = -wheelRemainder_.y() / 120;
    wheelRemainder_ -= QPoint(-unitsX * 120, -unitsY * 120);
    const QPointF at = event->position() * std::max(retinaScalingFactor, 1.0f);
    if (unitsX != 0 || unitsY != 0)
        Event_MouseWheel(static_cast<int32_t>(at.x()), static_cast<int32_t>(at.y()), unitsX, unitsY);
    event->accept();
}

double CustomEditField::WidthPixels() const { return width() * std::max(retinaScalingFactor, 1.0f); }

double CustomEditField::HeightPixels() const { return height() * std::max(retinaScalingFactor, 1.0f); }

namespace
{

// Started when the program loads, as the system's tick count runs from
// before any window opens.
const QElapsedTimer tickClock = [] {
    QElapsedTimer clock;
    clock.start();
    return clock;
}();

} // namespace

// Reports elapsed time in sixtieths of a second: 1000 ms gives 60.
int32_t CustomEditField::Ticks() { return static_cast<int32_t>(tickClock.elapsed() * 60 / 1000); }

} // namespace qv
