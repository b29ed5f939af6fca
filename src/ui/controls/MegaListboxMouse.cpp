// MegaListbox: pointer, clicks, focus, wheel, drag and drop, the column
// operations for owners that rearrange columns, scroll-bar hiding and help
// tags.

#include "ui/controls/MegaListbox.h"

#include "framework/TextCompare.h"
#include "ui/controls/HelpTags.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace qv
{

namespace
{
constexpr int kScrollBarBand = 16;
constexpr int kArrowZone = 20;
constexpr int kButtonTolerance = 6;
constexpr int kCheckBoxLeft = 3;
constexpr int kCheckBoxSize = 14;
} // namespace

QPoint MegaListbox::toList(const QPoint& viewportPoint) const
{
    // Converts a point in viewport coordinates into the list's own coordinates by adding the
    // viewport's offset inside the widget. For example, with a 24-pixel heading, viewport y 10
    // becomes list y 34. All Event_ handlers and the row maths below (GetRowFromY, InButton) work
    // in these list coordinates.
    return viewportPoint + viewport()->geometry().topLeft();
}

// ---------------------------------------------------------------- Qt events

bool MegaListbox::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        Event_MouseEnter();
        break;
    case QEvent::Leave:
        Event_MouseExit();
        break;
    case QEvent::KeyPress: {
        // Tab would move the focus before keyPressEvent sees it.
        auto* k = static_cast<QKeyEvent*>(event);
        // Tab and Backtab go to keyPressEvent first. Only if that accepts them is the event
        // swallowed. Otherwise the base class handles them as focus moves.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            if (k->isAccepted())
                return true;
        }
        break;
    }
    default:
        break;
    }
    return QTreeView::event(event);
}

void MegaListbox::mousePressEvent(QMouseEvent* event)
{
    // Single presses go through the same path as double presses. The return value is ignored here.
    handlePress(event, false);
}

void MegaListbox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Event_DoubleClick runs only when handlePress let the press through to normal handling. It
    // does not run when an owner handler, a row button or a popup menu consumed it.
    if (handlePress(event, true))
        Event_DoubleClick();
}

// Returns true when the press reached the tree view's own handling, and false when it was not a
// left press or an Event_ handler consumed it. The order matters: open editors are committed
// first, then the row buttons and owner get Event_MouseDown, then the cell gets Event_CellClick,
// and only then does the tree view change the selection.
bool MegaListbox::handlePress(QMouseEvent* event, bool doubleClick)
{
    const QPoint vp = event->position().toPoint();
    const QPoint lp = toList(vp);
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return false;
    }
    if (activeEditor_)
        commitEditor(true);
    // A true result means a row button or the owner's MouseDown handled the press, so no selection
    // change or cell handling follows.
    if (Event_MouseDown(lp.x(), lp.y())) {
        event->accept();
        return false;
    }
    const QModelIndex idx = indexAt(vp);
    if (!idx.isValid()) {
        QTreeView::mousePressEvent(event);
        return true;
    }
    const int row = idx.row();
    const int column = idx.column();
    const QRect cell = visualRect(idx);
    // Pointer position relative to the clicked cell's top-left corner. Popup-arrow and checkbox
    // hit tests use these values.
    const int cx = vp.x() - cell.left();
    const int cy = vp.y() - cell.top();
    if (Event_CellClick(row, column, cx, cy)) {
        event->accept();
        return false;
    }
    // The owner's CellClick handler may have removed rows or columns. The indices are re-checked
    // before any model call uses them.
    if (row >= ListCount() || column >= ColumnCount())
        return false; // the owner's handler changed the list
    const bool checkBox = CellType(row, column) == 2 || ColumnType(column) == 2;
    // Read before the base handler changes the selection. As a result, only a click on a row that
    // was already the sole selection starts editing.
    const bool onlyThisSelected = Selected(row) && SelCount() == 1;
    const bool editable = model_->IsEditable(row, column);
    // Drag settings are refreshed before the base press handler, because that handler decides
    // whether this press may start a drag.
    updateDragSettings();
    QTreeView::mousePressEvent(event);
    // The checkbox is hit for cell-relative x from 3 to 16, inclusive. The row is re-checked
    // because the base handler ran in between.
    if (checkBox && cx >= kCheckBoxLeft && cx < kCheckBoxLeft + kCheckBoxSize && row < ListCount()) {
        // Toggles state 1 to 0. Any other state, including 2, becomes 1.
        SetCellState(row, column, CellState(row, column) == 1 ? 0 : 1);
        Event_CellAction(row, column);
    } else if (editable && onlyThisSelected && !doubleClick && row < ListCount()) {
        EditCell(row, column);
    }
    return true;
}

void MegaListbox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint lp = toList(event->position().toPoint());
    // The position is taken before the base handler runs. Event_MouseUp sees it only for the left
    // button, so it can compare it with the press point.
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Event_MouseUp(lp.x(), lp.y());
}

void MegaListbox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint lp = toList(event->position().toPoint());
    Event_MouseMove(lp.x(), lp.y());
    QTreeView::mouseMoveEvent(event);
}

void MegaListbox::wheelEvent(QWheelEvent* event)
{
    const QPoint lp = toList(event->position().toPoint());
    // The list's deltas count wheel steps, positive towards the end of the list.
    const int dx = -event->angleDelta().x() / 120;
    const int dy = -event->angleDelta().y() / 120;
    // A true result means the owner consumed the wheel. False lets the tree view scroll normally.
    if (Event_MouseWheel(lp.x(), lp.y(), dx, dy)) {
        event->accept();
        return;
    }
    QTreeView::wheelEvent(event);
}

void MegaListbox::focusInEvent(QFocusEvent* event)
{
    // The base class runs first, so the focus state is already updated when the owner's GotFocus
    // runs.
    QTreeView::focusInEvent(event);
    Event_GotFocus();
}

void MegaListbox::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    Event_LostFocus();
}

// ---------------------------------------------------------------- pointer

void MegaListbox::Event_MouseEnter()
{
    // Forgetting the hovered cell makes the next move report CellMouseEnter, even for the same
    // cell.
    curRow = -1;
    curCol = -1;
}

void MegaListbox::Event_MouseExit()
{
    curRow = -1;
    curCol = -1;
    if (On.CellMouseOut)
        On.CellMouseOut();
    HideHelpTag();
    // Leaving the widget restarts the timer that hides the bars after a delay.
    if (m_tmrHideScrollbars) {
        MouseInScrollBar = false;
        m_tmrHideScrollbars->start();
    }
}

void MegaListbox::Event_MouseMove(int x, int y)
{
    if (On.MouseMove)
        On.MouseMove(x, y);
    const int r0 = RowFromXY(x, y);
    const int c0 = ColumnFromXY(x, y);
    // If the previous move was over a bar, moving again restarts the hide timer. The flag is then
    // recomputed for this position.
    if (m_tmrHideScrollbars && MouseInScrollBar)
        m_tmrHideScrollbars->start();
    MouseInScrollBar = false;
    // A 16-pixel band at the right or bottom edge counts as the bar while that bar is shown. Cell
    // hover handling stops there.
    if (ScrollBarVertical() && x >= width() - kScrollBarBand) {
        MouseInScrollBar = true;
        return;
    }
    if (ScrollBarHorizontal() && y >= height() - kScrollBarBand) {
        MouseInScrollBar = true;
        return;
    }
    if (r0 >= 0 && c0 >= 0 && On.CellMouseOver)
        On.CellMouseOver(r0, c0);
    // The heading strip reports no cell hover or help tag.
    if (HasHeading() && y < HeaderHeight())
        return;
    const int row = RowFromXY(x, y);
    if (row > ListCount() - 1)
        return;
    // The column under the pointer, by one pass over the widths.
    const int cx = x - viewport()->geometry().left() + ScrollPositionX();
    int left = 0;
    int column = -1;
    for (int c = 0; c < ColumnCount(); ++c) {
        const int w = header()->sectionSize(c);
        // Column c is hit when cx lies before its right edge. When the loop breaks, left holds
        // that column's content-coordinate left edge, which showCellHelpTag uses. A cx past the
        // last column leaves column at -1.
        if (cx < left + w) {
            column = c;
            break;
        }
        left += w;
    }
    if (column < 0)
        return;
    if (On.CellMouseOver)
        On.CellMouseOver(r0, c0);
    // Help tags appear only over real rows.
    if (ShowHelpTag && row >= 0 && row < ListCount())
        showCellHelpTag(row, column, left);
    // CellMouseEnter fires once per change of hovered cell. curRow and curCol are reset by enter
    // and exit, so moving back in reports the cell again.
    if (row != curRow || column != curCol) {
        if (On.CellMouseEnter)
            On.CellMouseEnter(row, column);
        curRow = row;
        curCol = column;
    }
}

void MegaListbox::showCellHelpTag(int row, int column, int left)
{
    const QString text = Cell(row, column);
    const int needed = fontMetrics().horizontalAdvance(text);
    // The tag appears only when the cell text is wider than its column. Otherwise any tag shown
    // for a previous cell is hidden.
    if (WidthActual(column) < needed) {
        // Just below the cell, at its left edge.
        const QPoint at(viewport()->geometry().left() + left - ScrollPositionX(),
            HeaderHeight() + GetRowHeight() * (row - ScrollPosition() + 1));
        const QPoint global = mapToGlobal(at);
        ShowHelpTagAt(global.x(), global.y(), text);
    } else {
        HideHelpTag();
    }
}

// ---------------------------------------------------------------- clicks

void MegaListbox::Event_CellAction(int row, int column)
{
    // Setting preventCellAction suppresses the owner's CellAction without stopping the checkbox
    // state change that precedes it.
    if (!preventCellAction && On.CellAction)
        On.CellAction(row, column);
}

bool MegaListbox::Event_CellClick(int row, int column, int x, int y)
{
    // Popup columns open their options menu unless the owner's ShowMenuHere returns true. In a
    // non-editable column without OnlyAllowMenuFromArrows, a click anywhere opens the menu.
    // Otherwise only the rightmost 20 pixels do; for example, in a column 120 pixels wide the
    // click must have x > 100.
    if (popupColumn(column)) {
        if (!(On.ShowMenuHere && On.ShowMenuHere(row, column, x, y))) {
            const bool editable = model_->IsEditable(row, column);
            if (!editable && !OnlyAllowMenuFromArrows) {
                DisplayOptionsMenu(row, column);
                return true;
            }
            if (x > WidthActual(column) - kArrowZone) {
                DisplayOptionsMenu(row, column);
                return true;
            }
        }
    }
    const int64_t now = Ticks();
    // It is a double click when the same cell is clicked again within DoubleClickTime. The
    // remembered click is not updated in that case. The owner's CellClick or CellDoubleClick
    // result decides whether the press is consumed.
    if (UseDoubleClick && now - mLastClickTicks <= DoubleClickTime() && row == mLastClickRow
        && column == mLastClickColumn)
        return On.CellDoubleClick && On.CellDoubleClick(row, column);
    mLastClickTicks = now;
    mLastClickRow = row;
    mLastClickColumn = column;
    return On.CellClick && On.CellClick(row, column, x, y);
}

int MegaListbox::DoubleClickTime() const
{
    // Converts the platform interval from milliseconds into sixtieths of a second, the unit
    // compared against Ticks() differences. For example, 400 ms gives 24.
    return QApplication::doubleClickInterval() * 60 / 1000;
}

bool MegaListbox::Event_MouseDown(int x, int y)
{
    // Pressing on a visible bar restarts the hide timer, so the bars stay up while in use.
    if (m_tmrHideScrollbars && IsMouseInScrollbar(x, y))
        m_tmrHideScrollbars->start();
    // Marks that any drag starting now comes from this list. Event_DragOver reads this flag, and
    // Event_MouseUp clears it.
    draggingFromSelf = true;
    if (!Buts.empty() && InButton(x, y)) {
        // The press point is kept so that Event_MouseUp fires the button only if the pointer
        // stayed close.
        LastClickX = x;
        LastClickY = y;
        return true;
    }
    return On.MouseDown && On.MouseDown(x, y);
}

void MegaListbox::Event_MouseUp(int x, int y)
{
    if (m_tmrHideScrollbars && !IsMouseInScrollbar(x, y))
        m_tmrHideScrollbars->start();
    draggingFromSelf = false;
    const int row = GetRowFromY(y);
    // A row button fires only when the release is within 5 pixels of the press on both axes and is
    // still over a button. For example, a press at (200, 50) and a release at (204, 53) qualify.
    if (row >= 0 && row < ListCount() && std::abs(x - LastClickX) < kButtonTolerance
        && std::abs(y - LastClickY) < kButtonTolerance) {
        if (cListButton* b = InButton(x, y); b && On.ListButtonAction)
            On.ListButtonAction(b, row);
    }
    if (On.MouseUp)
        On.MouseUp(x, y);
}

cListButton* MegaListbox::InButton(int x, int y)
{
    // Buttons exist only in the rows of ButtonColumn, below the heading.
    if (Buts.empty() || y < HeaderHeight())
        return nullptr;
    const int row = GetRowFromY(y);
    if (row < 0 || row >= ListCount() || ButtonColumn < 0 || ButtonColumn >= ColumnCount())
        return nullptr;
    // Converts the point into coordinates relative to the button column's cell in that row. The
    // hit test then reuses RowButtonLayout, the same layout the painting uses.
    const int cellX = x - viewport()->geometry().left() - header()->sectionViewportPosition(ButtonColumn);
    const int cellY = y - HeaderHeight() - (row - ScrollPosition()) * GetRowHeight();
    for (const ButtonPlace& place : RowButtonLayout(row, WidthActual(ButtonColumn)))
        if (place.Rect.contains(cellX, cellY))
            return place.Button;
    return nullptr;
}

int MegaListbox::GetRowFromY(int y) const
{
    const int h = GetRowHeight();
    const int offset = y - HeaderHeight();
    // The heading is skipped, whole rows are counted, and the first visible row is added. For
    // example, with a 20-pixel heading, 18-pixel rows, y 60 and ScrollPosition 3, the result is 40
    // / 18 + 3 = 5. A zero row height yields just ScrollPosition.
    return (h > 0 ? offset / h : 0) + ScrollPosition();
}

void MegaListbox::Event_GotFocus()
{
    // HasFocus chooses the active or inactive selection colours. The viewport is repainted so the
    // change shows at once.
    HasFocus = true;
    viewport()->update();
    if (On.GotFocus)
        On.GotFocus();
}

void MegaListbox::Event_LostFocus()
{
    HasFocus = false;
    viewport()->update();
    if (On.LostFocus)
        On.LostFocus();
}

void MegaListbox::Event_DoubleClick()
{
    const int index = ListIndex();
    // Hierarchical lists toggle the current row's expansion, unless PreventExpandingOnDBClick is
    // set. The owner is told in either case, even when no row is current and the index is -1.
    if (Hierarchical && !PreventExpandingOnDBClick && index >= 0)
        SetExpanded(index, !Expanded(index));
    if (On.DoubleClick)
        On.DoubleClick(index);
}

void MegaListbox::CallDoubleClick()
{
    // Unlike Event_DoubleClick, this never expands or collapses a row and needs a current row.
    const int index = ListIndex();
    if (index >= 0 && On.DoubleClick)
        On.DoubleClick(index);
}

// ---------------------------------------------------------------- wheel

bool MegaListbox::Event_MouseWheel(int x, int y, int deltaX, int deltaY)
{
    // Recording whether the pointer is over a bar stops HideScrollBars from hiding it under the
    // pointer.
    MouseInScrollBar = IsMouseInScrollbar(x, y);
    // Bars are shown by the wheel only where they hide themselves; a list
    // without hiding keeps the bars its window gave it.
    if (m_tmrHideScrollbars) {
        SetScrollBarHorizontal(true);
        SetScrollBarVertical(true);
        m_tmrHideScrollbars->setInterval(1000);
        m_tmrHideScrollbars->start();
    }
    // Whether the list can scroll that way comes from its scroll range.
    const QScrollBar* bar = verticalScrollBar();
    // The list cannot scroll when the bar has no range, when it is at the top and the wheel goes
    // up, or when it is at the bottom and the wheel goes down. Those wheels go to the owner's
    // PassToWindowMouseWheel. False lets the tree view also see the event.
    const bool cannot = bar->maximum() <= bar->minimum();
    const bool atTop = ScrollPosition() <= bar->minimum() && deltaY < 0;
    const bool atBottom = ScrollPosition() >= bar->maximum() && deltaY > 0;
    if (cannot || atTop || atBottom) {
        if (On.PassToWindowMouseWheel)
            On.PassToWindowMouseWheel(x, y, deltaX, deltaY);
        return false;
    }
    return On.MouseWheel && On.MouseWheel(x, y, deltaX, deltaY);
}

// ---------------------------------------------------------------- scroll bars

bool MegaListbox::IsMouseInScrollbar(int x, int y)
{
    // Also sets MouseInScrollBar as a side effect, which HideScrollBars and the hover code read.
    MouseInScrollBar = false;
    if (ScrollBarVertical() && x >= width() - kScrollBarBand && x < width()) {
        MouseInScrollBar = true;
        return true;
    }
    if (ScrollBarHorizontal() && y >= height() - kScrollBarBand && y < height()) {
        MouseInScrollBar = true;
        return true;
    }
    return false;
}

void MegaListbox::HideScrollBars()
{
    if (!m_tmrHideScrollbars)
        return;
    // While any mouse button is held or the pointer is on a bar, hiding is postponed by restarting
    // the timer.
    if (QApplication::mouseButtons() != Qt::NoButton || MouseInScrollBar) {
        m_tmrHideScrollbars->start();
        return;
    }
    SetScrollBarHorizontal(false);
    SetScrollBarVertical(false);
    viewport()->update();
}

// ---------------------------------------------------------------- drag and drop

void MegaListbox::SetAcceptsDrops(bool on)
{
    setAcceptDrops(on);
    // Drops arrive at the viewport of a scroll area, so both widgets must accept them.
    viewport()->setAcceptDrops(on);
}

void MegaListbox::updateDragSettings()
{
    setDragEnabled(EnableDragReorder);
    // Reordering turns drop acceptance on. Turning reordering off leaves drop acceptance as it is.
    if (EnableDragReorder && !viewport()->acceptDrops())
        SetAcceptsDrops(true);
}

std::vector<ListDragItem> MegaListbox::dragItems(const QMimeData* data, QObject* source) const
{
    std::vector<ListDragItem> items;
    // A drag counts as coming from this list when Qt reports this widget or its viewport as the
    // source. It also counts when the MIME data carries this model's source id.
    const bool fromSelf = source == this || source == viewport()
        || (data && data->data(MegaListModel::SourceMimeType()) == model_->SourceId());
    // Dropped URLs become one item each, with their position and the total count. Local files are
    // given as paths. Anything else becomes a single text item, so the result always has at least
    // one element and front() is valid.
    if (data && data->hasUrls() && !data->urls().isEmpty()) {
        const QList<QUrl> urls = data->urls();
        for (int i = 0; i < urls.size(); ++i) {
            ListDragItem item;
            item.Data = data;
            item.Index = i;
            item.Count = static_cast<int>(urls.size());
            item.Url = urls.at(i);
            item.Text = urls.at(i).isLocalFile() ? urls.at(i).toLocalFile() : urls.at(i).toString();
            item.FromSameList = fromSelf;
            items.push_back(item);
        }
    } else {
        ListDragItem item;
        item.Data = data;
        item.Text = data ? data->text() : QString();
        item.FromSameList = fromSelf;
        items.push_back(item);
    }
    return items;
}

void MegaListbox::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is judged exactly like moving, so a refused drag is refused from the first moment.
    dragMoveEvent(event);
}

void MegaListbox::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint lp = toList(event->position().toPoint());
    const auto items = dragItems(event->mimeData(), event->source());
    // Event_DragOver returns true to refuse the drop. Only the first item is offered to it.
    if (Event_DragOver(lp.x(), lp.y(), items.front())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MegaListbox::dragLeaveEvent(QDragLeaveEvent* event)
{
    Event_DragExit();
    event->accept();
}

void MegaListbox::dropEvent(QDropEvent* event)
{
    const auto items = dragItems(event->mimeData(), event->source());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Drags of this list's own rows move the selected rows instead of reporting a drop. The target
    // is the row under the last drag-over, or else the row under the drop point. A target outside
    // 0..ListCount means the end of the list.
    if (EnableDragReorder && items.front().FromSameList) {
        // Rows dragged within the list move to where they were dropped.
        const QPoint lp = toList(event->position().toPoint());
        int target = droppedOnRow >= 0 ? droppedOnRow : GetRowFromY(lp.y());
        if (target < 0 || target > ListCount())
            target = ListCount();
        std::vector<bool> move(static_cast<size_t>(ListCount()), false);
        for (const auto& [top, bottom] : selectedIntervals())
            for (int r = top; r <= bottom; ++r)
                move[static_cast<size_t>(r)] = true;
        // MoveRows returns the rows' new indices. Consecutive indices are merged into selection
        // runs; for example, {4, 5, 6, 9} gives (4, 6) and (9, 9). The moved rows stay selected.
        const std::vector<int> placed = model_->MoveRows(move, target);
        std::vector<std::pair<int, int>> runs;
        for (int r : placed) {
            if (!runs.empty() && runs.back().second == r - 1)
                runs.back().second = r;
            else
                runs.emplace_back(r, r);
        }
        selectIntervals(runs);
        droppedOnRow = -1;
        dragOverRow = -1;
        viewport()->update();
        return;
    }
    Event_DropObject(items);
}

bool MegaListbox::Event_DragOver(int, int y, const ListDragItem& item)
{
    // Without drag feedback every drag is accepted, and no row tracking or auto-scrolling happens.
    if (!EnableDragFeedback)
        return false;
    const int h = GetRowHeight();
    int row = GetRowFromY(y);
    // A pointer outside the rows clears the drop row and continues with row -1.
    if (row < 0 || row > ListCount() - 1) {
        droppedOnRow = -1;
        dragOverRow = -1;
        InvalidateCell(row, -1);
        row = -1;
    }
    if (On.PreventHighlightOnDragOver && On.PreventHighlightOnDragOver(row, item)) {
        droppedOnRow = -1;
        InvalidateCell(row, -1);
        InvalidateCell(dragOverRow, -1);
        dragOverRow = -1;
        // When the owner vetoes highlighting, the drop is refused, except while a reorder drag
        // from this list is in progress.
        return !(EnableDragReorder && draggingFromSelf);
    }
    droppedOnRow = row;
    if (row != dragOverRow)
        InvalidateCell(dragOverRow, -1);
    // Auto-scroll while dragging. Within one row height of the bottom edge, the list scrolls
    // forward by the pixels the pointer is into that band; for example, height 300, rows 18 and y
    // 290 scroll by 8. Above the heading it scrolls back by the pixels above it.
    if (y > height() - h)
        SetScrollPosition(ScrollPosition() + (y - (height() - h)));
    else if (y < HeaderHeight())
        SetScrollPosition(ScrollPosition() - (HeaderHeight() - y));
    if (On.DraggingOverRow)
        On.DraggingOverRow(row);
    InvalidateCell(row, -1);
    dragOverRow = row;
    return false;
}

void MegaListbox::Event_DragExit()
{
    // The old highlighted row is repainted after the state is cleared, so it is drawn without the
    // outline.
    const int was = dragOverRow;
    dragOverRow = -1;
    viewport()->update();
    InvalidateCell(was, -1);
}

void MegaListbox::Event_DropObject(const std::vector<ListDragItem>& items)
{
    // Each dropped item is reported separately, all with the same drop row. The row is then reset
    // so the next drag starts clean.
    for (const ListDragItem& item : items)
        if (On.DroppedOnRow)
            On.DroppedOnRow(droppedOnRow, item);
    droppedOnRow = -1;
    dragOverRow = -1;
    viewport()->update();
}

// ---------------------------------------------------------------- columns

void MegaListbox::SwapColumn(int a, int b)
{
    // Widths, headings, the dragged-column mark, cell contents and the sort column with its
    // direction all move together. Afterwards the two columns look fully exchanged.
    const int wa = WidthActual(a);
    const int wb = WidthActual(b);
    SetWidthActual(a, wb);
    SetWidthActual(b, wa);
    const QString ha = Heading(a);
    SetHeading(a, Heading(b));
    SetHeading(b, ha);
    if (mDraggingcolumn == a)
        mDraggingcolumn = b;
    else if (mDraggingcolumn == b)
        mDraggingcolumn = a;
    model_->SwapColumnContents(a, b);
    if (sortedColumn_ >= 0) {
        const int direction = ColumnSortDirection(sortedColumn_);
        if (sortedColumn_ == a) {
            sortedColumn_ = b;
            SetColumnSortDirection(b, direction);
        } else if (sortedColumn_ == b) {
            sortedColumn_ = a;
            SetColumnSortDirection(a, direction);
        }
    }
    viewport()->update();
}

int MegaListbox::isWithinColumn(int x, int, bool leftHalf) const
{
    // Returns the column whose left half (or right half, when leftHalf is false) strictly contains
    // x, in logical order. For example, with widths 100 and 80, x 130 and leftHalf true, column 1
    // spans 100..140 and is returned. An x exactly on an edge or midpoint gives -1.
    double left = 0;
    for (int c = 0; c < ColumnCount(); ++c) {
        const double w = header()->sectionSize(c);
        const double mid = left + w / 2.0;
        if (leftHalf ? (left < x && x < mid) : (mid < x && x < left + w))
            return c;
        left += w;
    }
    return -1;
}

int MegaListbox::GetColumnFromHeader(const QString& heading) const
{
    // The first column whose heading matches by TextEquals wins. -1 means no match.
    for (int c = 0; c < ColumnCount(); ++c)
        if (TextEquals(Heading(c), heading))
            return c;
    return -1;
}

bool MegaListbox::CursorOverText(int x, int y) const
{
    const int row = RowFromXY(x, y);
    const int column = ColumnFromXY(x, y);
    if (row < 0 || column < 0)
        return false;
    // Measured from the cell's own left edge, so columns other than the
    // first answer too.
    int extent = viewport()->geometry().left() + header()->sectionViewportPosition(column)
        + fontMetrics().horizontalAdvance(Cell(row, column)) + ColumnAlignmentOffset(column) + 10;
    if (ColumnType(column) == 2)
        extent += 20;
    return x <= extent;
}

} // namespace qv
