/*
 * Turns Qt mouse, drag and drop events into the editor's own handlers, with each position
 * multiplied by the display scaling. A left press decides what later moves and the release do: a
 * plain press sets the caret, a shift-press extends the selection, a press in the gutter selects a
 * line or toggles a fold, and a press inside the selection arms a text drag. Text drags run
 * through QDrag, and the drop removes and inserts the text as one undo step. The handlers share
 * the last modifiers, the line selected from the gutter, the drag flags, the dragged range and the
 * drop position.
 */
#include "editor/gui/CustomEditField.h"

#include "editor/DataRange.h"
#include "editor/EditorGraphics.h"
#include "editor/LineManager.h"
#include "editor/TextChars.h"
#include "editor/TextLine.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace qv
{

int32_t CustomEditField::scaled(double points) const
{
    // Factors below 1 count as 1. For example, at a factor of 2, 10.5 points become 21 pixels.
    return static_cast<int32_t>(points * std::max(retinaScalingFactor, 1.0f));
}

// ---- Qt's mouse and drag events ----

void CustomEditField::mousePressEvent(QMouseEvent* event)
{
    mouseModifiers_ = event->modifiers();
    if (event->button() != Qt::LeftButton) {
        // The contextual menu comes through its own event.
        QWidget::mousePressEvent(event);
        return;
    }
    // The result is kept so that drags and the release are only handled after a press the editor
    // handled.
    mouseDownHandled_
        = Event_MouseDown(static_cast<int32_t>(event->position().x()), static_cast<int32_t>(event->position().y()));
    event->accept();
}

void CustomEditField::mouseMoveEvent(QMouseEvent* event)
{
    mouseModifiers_ = event->modifiers();
    const auto X = static_cast<int32_t>(event->position().x());
    const auto Y = static_cast<int32_t>(event->position().y());
    // With the left button down the move is a drag; otherwise it is a hover, which frames blocks
    // and sets the cursor.
    if (event->buttons() & Qt::LeftButton) {
        if (mouseDownHandled_)
            Event_MouseDrag(X, Y);
    } else {
        Event_MouseMove(X, Y);
    }
}

void CustomEditField::mouseReleaseEvent(QMouseEvent* event)
{
    mouseModifiers_ = event->modifiers();
    if (event->button() != Qt::LeftButton)
        return;
    if (mouseDownHandled_)
        Event_MouseUp(static_cast<int32_t>(event->position().x()), static_cast<int32_t>(event->position().y()));
    mouseDownHandled_ = false;
}

void CustomEditField::dragEnterEvent(QDragEnterEvent* event)
{
    // Dragged text is accepted when the handler returns false.
    if (event->mimeData()->hasText() && !Event_DragEnter())
        event->acceptProposedAction();
}

void CustomEditField::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    if (!Event_DragOver(static_cast<int32_t>(event->position().x()), static_cast<int32_t>(event->position().y())))
        event->acceptProposedAction();
}

void CustomEditField::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    // Where the text lands is where the last drag-over put it.
    DragTextPos = CharPosAtXY(scaled(event->position().x()), scaled(event->position().y()));
    Event_DropObject(event->mimeData()->text());
    event->acceptProposedAction();
}

// ---- Clicks, moves and drags ----

bool CustomEditField::Event_MouseDown(int32_t X, int32_t Y)
{
    const int32_t x = scaled(X);
    const int32_t y = scaled(Y);
    // Clearing the event ID means the next edit does not join the undo run from before the click.
    CurrentEventID = 0;
    Dragging = false;
    if (!mHasFocus)
        setFocus(Qt::MouseFocusReason);
    DragTextOnDrag = false;
    if (auto* handler = events()) {
        if (handler->MouseDown(x, y))
            return true;
    }

    setIgnoreRepaint(true);
    const CharPos pos = CharPosAtXY(x, y);
    // For example, with the caret at 50, a shift-click at 20 selects offsets 20 to 50.
    if (mouseModifiers_ & Qt::ShiftModifier) {
        changeSelection(std::min(pos, CaretPos()), std::abs(pos - CaretPos()), false);
    } else if (x < LineNumOffset()) {
        selectedLine = lines().getLineNumberForOffset(pos, 0);
        // Only the narrow column just left of the gutter's edge toggles folds; the rest of the
        // gutter selects the line.
        if (EnableLineFoldings() && x >= foldColumnLeft()) {
            ToggleLineFold(selectedLine);
            // The block changed shape: framed afresh, or not at all.
            MouseOverBlock.reset();
            CreateMouseOverBlockHighlight(selectedLine);
        } else {
            SelectLine(selectedLine, false);
            if (auto* handler = events())
                handler->GutterClicked(selectedLine, x, y);
        }
    } else if (SelLength() >= 1 && SelStart() <= pos && pos <= SelStart() + SelLength()) {
        // A press inside the selection may start dragging it.
        DragTextOnDrag = true;
    } else {
        selectedLine = -1;
        changeSelection(pos, 0, false);
    }
    updateDesiredColumn(-1);
    lastMouseDownX = x;
    lastMouseDownY = y;
    setIgnoreRepaint(false);
    Redraw(false);
    return true;
}

void CustomEditField::Event_MouseMove(int32_t X, int32_t Y)
{
    const int32_t x = scaled(X);
    const int32_t y = scaled(Y);
    if (auto* handler = events())
        handler->MouseMove(x, y);
    if (x > LineNumOffset()) {
        // The cursor changes only when the pointer crosses between text and gutter, and any block
        // frame is dropped as it enters the text.
        if (!cursorIsIbeam) {
            setCursor(Qt::IBeamCursor);
            cursorIsIbeam = true;
            if (MouseOverBlock) {
                MouseOverBlock.reset();
                Redraw(false);
            }
        }
        return;
    }
    setCursor(Qt::ArrowCursor);
    cursorIsIbeam = false;
    if (!EnableLineFoldings() || !HighlightBlocksOnMouseOverGutter || x < foldColumnLeft()) {
        if (MouseOverBlock) {
            MouseOverBlock.reset();
            Redraw(false);
        }
        return;
    }
    // Over the fold column: the block of the line under the pointer, or none
    // when that line lies in no block.
    const std::optional<QRect> before = MouseOverBlock;
    {
        // The frame is rebuilt with repaints held, and the editor is redrawn only if the framed
        // rectangle changed.
        RepaintHold hold(*this);
        MouseOverBlock.reset();
        CreateMouseOverBlockHighlight(lines().getLineNumberForOffset(CharPosAtXY(x, y), 0));
    }
    if (MouseOverBlock != before)
        Redraw(false);
}

void CustomEditField::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (MouseOverBlock) {
        MouseOverBlock.reset();
        Redraw(false);
    }
}

int32_t CustomEditField::foldColumnLeft()
{
    const Picture marker = BlockStartImage();
    // For example, with a gutter edge of 40 and a marker 12 pixels wide, the column starts at 26;
    // with no marker it starts at 38.
    return LineNumOffset() - (marker ? marker->width() : 0) - 2;
}

void CustomEditField::Event_MouseDrag(int32_t X, int32_t Y)
{
    const int32_t x = scaled(X);
    const int32_t y = scaled(Y);
    // Moves under 4 pixels on both axes since the press do not count as a drag.
    if (std::abs(lastMouseDownX - x) < 4 && std::abs(lastMouseDownY - y) < 4)
        return;
    Dragging = true;
    if (DragTextOnDrag) {
        HandleTextDrag(x, y);
        return;
    }
    setIgnoreRepaint(true);
    HandleDragOnGutter(x, y);
    HandleVerticalMouseDrag(x, y);
    HandleHorizontalMouseDrag(x, y);
    setIgnoreRepaint(false);
    Redraw(false);
}

void CustomEditField::HandleDragOnGutter(int32_t x, int32_t y)
{
    const CharPos pos = CharPosAtXY(x, y);
    LineManager& table = lines();
    // A drag that started on a line number and is still over the gutter selects whole lines
    // between the two lines, in either order, up to the last line's delimiter, which is left out.
    if (selectedLine >= 0 && x < LineNumOffset()) {
        const LineIndex line = table.getLineNumberForOffset(pos, 0);
        const auto first = table.getLine(std::min(selectedLine, line));
        const auto last = table.getLine(std::max(selectedLine, line));
        if (first && last) {
            changeSelection(
                first->offset(), last->offset() + last->length() - first->offset() - last->delimiterLength, false);
        }
        return;
    }
    changeSelection(std::min(pos, CaretPos()), std::abs(pos - CaretPos()), false);
}

void CustomEditField::Event_MouseUp(int32_t X, int32_t Y)
{
    const int32_t x = scaled(X);
    const int32_t y = scaled(Y);
    Dragging = false;
    // Releases over the gutter end here, before any double-click check.
    if (x <= LineNumOffset())
        return;
    if (checkDoubleClick(x, y))
        return;
    if (auto* handler = events())
        handler->MouseUp(x, y);
    if (DragTextOnDrag) {
        DragTextOnDrag = false;
        // A plain click inside the selection puts the caret there.
        if (!DragTextSelection)
            changeSelection(CharPosAtXY(x, y), 0, false);
        DragSource.clear();
        DragTextSelection.reset();
        InvalidateAllLines();
        Redraw(false);
    }
}

// ---- Dragging text ----

void CustomEditField::HandleTextDrag(int32_t x, int32_t y)
{
    (void)x;
    (void)y;
    // QDrag::exec blocks until the drop. A drop back onto this editor runs dropEvent inside it, so
    // the source and the range must be set before exec.
    DragTextSelection = std::make_shared<DataRange>(SelStart(), SelLength());
    const Picture image = SelectedTextDragImage();
    auto* mime = new QMimeData;
    mime->setText(SelText());
    QDrag drag(this);
    drag.setMimeData(mime);
    if (image && !image->isNull()) {
        drag.setPixmap(QPixmap::fromImage(*image));
        drag.setHotSpot(QPoint(image->width() / 2, image->height() / 2));
    }
    DragSource = this;
    runTextDrag(drag);
    // The drag took the mouse-up with it: the drag ends here.
    Dragging = false;
    DragTextOnDrag = false;
    DragSource.clear();
    DragTextSelection.reset();
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::runTextDrag(QDrag& drag) { drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction); }

Picture CustomEditField::SelectedTextDragImage()
{
    const QString selected = SelText();
    // The image shows at most 200 characters, with an ellipsis when the selection is longer.
    QString text
        = selected.left(UnitIndex(selected, 0, 0, std::min<CharPos>(200, CharCount(selected)))) + QLatin1Char(' ');
    if (CharCount(selected) > 200)
        text += QStringLiteral("...");
    EditorGraphics& g = tmpPicture();
    const double textWidth = g.StringWidth(text + QLatin1Char(' '));
    // The width is capped at the editor's width and is never less than 1.
    const int w = std::max(1, static_cast<int>(std::min(textWidth, WidthPixels())));
    const int h = std::max(1, g.TextHeight());
    QImage drawn(w, h, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        EditorGraphics picture(&painter, drawn.size());
        picture.setTextFont(TextFont());
        picture.setTextSize(TextSize());
        picture.setForeColor(TextColor());
        picture.DrawString(text, 0, picture.TextAscent());
    }
    // Measured in points, as the pointer is.
    const float scale = std::max(retinaScalingFactor, 1.0f);
    // For example, 300 pixels at a factor of 2 become 150 points.
    const QSize points(std::max(1, static_cast<int>(w / scale)), std::max(1, static_cast<int>(h / scale)));
    return std::make_shared<QImage>(drawn.scaled(points, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool CustomEditField::Event_DragEnter()
{
    setFocus(Qt::OtherFocusReason);
    return false;
}

bool CustomEditField::Event_DragOver(int32_t X, int32_t Y)
{
    DragTextPos = CharPosAtXY(scaled(X), scaled(Y));
    // A drag from elsewhere moves the caret with the pointer, while a drag of this editor's
    // selection leaves that selection shown.
    if (!DragTextSelection)
        changeSelection(DragTextPos, 0, false);
    CaretState = true;
    Redraw(false);
    return false;
}

void CustomEditField::Event_DropObject(const QString& text)
{
    if (text.isEmpty())
        return;
    // The removal and the insertion are one undo step.
    CurrentEventID = std::max(Ticks(), 1);
    setIgnoreRepaint(true);
    CustomEditField* source = DragSource.data();
    // The range being dragged counts only when the text comes from here: a
    // range left over from an earlier drag out of this editor says nothing
    // about text from elsewhere.
    const std::shared_ptr<DataRange> moving = source == this ? DragTextSelection : nullptr;
    // Dropping the text inside its own range changes nothing.
    if (moving && moving->offset() <= DragTextPos && DragTextPos <= moving->offset() + moving->length()) {
        setIgnoreRepaint(false);
        return;
    }
    if (moving)
        Remove(moving->offset(), moving->length(), false);
    // The removal shifts everything after it. For example, when 5 characters at offset 10 are
    // dropped at 30, they are inserted at 25.
    if (!moving || DragTextPos < moving->offset())
        Insert(DragTextPos, text);
    else
        Insert(DragTextPos - moving->length(), text);
    changeSelection(SelStart(), -CharCount(text), false);
    setIgnoreRepaint(false);
    // After a drop from another source, this editor's drag state is reset here; for a drag out of
    // this editor, HandleTextDrag resets it after exec returns.
    if (source != this) {
        DragTextOnDrag = false;
        DragSource.clear();
        DragTextSelection.reset();
        InvalidateAllLines();
    }
    setFocus(Qt::OtherFocusReason);
    Redraw(false);
}

} // namespace qv
