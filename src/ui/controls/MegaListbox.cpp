// MegaListbox: the class, its list-box operations, selection handling and
// the row model. Painting, mouse, keys and export are in the other
// MegaListbox*.cpp files.

#include "ui/controls/MegaListbox.h"

#include "ui/shell/menuMain.h"
#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "util/gui/GeneralAppMethods.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

namespace qv
{

// Gives every row the list's row height (the view asks the first row only).
class MegaListDelegate : public QStyledItemDelegate
{
public:
    // Parented to the list, so Qt deletes the delegate together with the list.
    explicit MegaListDelegate(MegaListbox* list)
        : QStyledItemDelegate(list)
        , list_(list)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Only the height is used; column widths come from the header sections.
        return QSize(10, list_->GetRowHeight());
    }

private:
    MegaListbox* list_;
};

namespace
{
// Counts 1/60-second ticks from one static timer, which starts on the first call. Milliseconds
// scale by 60/1000 with integer division: 1000 ms gives 60 ticks and 50 ms gives 3.
int64_t monotonicTicks()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() * 60 / 1000;
}
} // namespace

// ticks_ and scrollerStyle_ get real clocks here; SetTickSource and SetScrollerStyleSource can
// replace them.
MegaListbox::MegaListbox(QWidget* parent)
    : QTreeView(parent)
    , model_(new MegaListModel(this))
    , ticks_(monotonicTicks)
    , scrollerStyle_([] { return static_cast<int>(PreferredScrollerStyle()); })
{
    setModel(model_);
    setItemDelegate(new MegaListDelegate(this));
    // With uniform heights the view asks the delegate for one row's size and uses it for every
    // row.
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAutoScroll(false);
    setMouseTracking(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    // The heading starts hidden; SetHasHeading shows it.
    header()->hide();
    connect(header(), &QHeaderView::sectionClicked, this, &MegaListbox::headerClicked);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChangedByView(); });
    // LastIndex follows the last row of each insertion, so inserting in the middle makes it that
    // row, not the list's end.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int, int last) {
        lastIndex_ = last;
    });
    AddMenuHandler(this, QStringLiteral("EditSelectAll"), [this](int) { return _EditSelectAll_Action(); });
}

MegaListbox::~MegaListbox()
{
    // Unregisters the menu handler from the constructor, so the menu no longer calls into this
    // list.
    RemoveMenuHandlers(this);
    if (m_tmrHideScrollbars)
        m_tmrHideScrollbars->stop();
}

// ---------------------------------------------------------------- lifecycle

void MegaListbox::OpenList()
{
    // Runs once per list; a later show or call does nothing.
    if (opened_)
        return;
    opened_ = true;
    mLastClickColumn = -1;
    mLastClickRow = -1;
    LastRow = -1;
    retinaScaleFactor = WindowScalingFactor(window());
    isRetina = retinaScaleFactor > 1.0f;
    mDraggingcolumn = -1;
    updateDragSettings();
    // Watching the window lets eventFilter see its Close and Hide and call CloseList; this is
    // skipped when the list is itself the window.
    if (window() != this)
        window()->installEventFilter(this);
    if (On.Open)
        On.Open();
    // Scroll bars hide themselves only for overlay style 1. The single-shot 1 s timer is made once
    // and calls HideScrollBars when it fires.
    if (AutoHideScrollBarLion && scrollerStyle_() == 1) {
        if (!m_tmrHideScrollbars) {
            m_tmrHideScrollbars = new QTimer(this);
            m_tmrHideScrollbars->setSingleShot(true);
            m_tmrHideScrollbars->setInterval(1000);
            connect(m_tmrHideScrollbars, &QTimer::timeout, this, &MegaListbox::HideScrollBars);
        }
        HideScrollBars();
    }
}

void MegaListbox::CloseList()
{
    if (closed_)
        return;
    closed_ = true;
    // The timer is stopped first so no timeout fires before deleteLater removes it. It is then set
    // to null so the destructor and HideScrollBarsTimer no longer see it.
    if (m_tmrHideScrollbars) {
        m_tmrHideScrollbars->stop();
        m_tmrHideScrollbars->deleteLater();
        m_tmrHideScrollbars = nullptr;
    }
    if (On.Close)
        On.Close();
}

void MegaListbox::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // Each show calls OpenList (a no-op after the first) and shares widths again, now that the
    // viewport width is known.
    OpenList();
    applyColumnWidths();
}

bool MegaListbox::eventFilter(QObject* watched, QEvent* event)
{
    if (activeEditor_ && watched == activeEditor_) {
        // Keys that editorKey handles are consumed. Losing focus commits the edit, and the editor
        // still gets every event that is not consumed.
        if (event->type() == QEvent::KeyPress && editorKey(static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::FocusOut)
            commitEditor(true);
        return false;
    }
    // The window's close shows here as a Close (which may still be refused)
    // followed by a Hide once it went through.
    if (watched == window()) {
        // windowClosing_ ties a Close to the Hide that follows it, so a Hide with no Close before
        // it leaves the list open.
        if (event->type() == QEvent::Close)
            windowClosing_ = true;
        else if (event->type() == QEvent::Hide && windowClosing_)
            CloseList();
        else if (event->type() == QEvent::Show)
            windowClosing_ = false;
    }
    return QTreeView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- list box

void MegaListbox::SetDraggingColumn(int column)
{
    mDraggingcolumn = column;
    // Repaints so the column's drag feedback shows at once.
    InvalidateCell(-1, column);
    viewport()->update();
}

void MegaListbox::SetColumnCount(int count)
{
    model_->SetColumnCount(count);
    // Widths are applied again so added columns get their share of the width.
    applyColumnWidths();
}

bool MegaListbox::HasHeading() const
{
    // The header's visibility is the only place this setting is stored.
    return !header()->isHidden();
}

void MegaListbox::SetHasHeading(bool on)
{
    header()->setHidden(!on);
}

int MegaListbox::HeaderHeight() const
{
    // Rows start below the heading (and the frame): that is where list
    // coordinates stop being the heading's.
    return viewport()->geometry().top();
}

void MegaListbox::AddRow(const QString& first)
{
    model_->AddRow(QStringList { first });
}

void MegaListbox::AddRow(const QString& first, const QString& second, const QStringList& more)
{
    QStringList cells { first, second };
    cells += more;
    model_->AddRow(cells);
}

void MegaListbox::AddRow(const QStringList& cells)
{
    model_->AddRow(cells);
}

void MegaListbox::AddRows(const std::vector<QStringList>& rows)
{
    model_->AddRows(rows);
}

void MegaListbox::InsertRow(int row, const QString& text)
{
    model_->InsertRow(row, QStringList { text });
}

void MegaListbox::RemoveRow(int row)
{
    model_->RemoveRow(row);
}

void MegaListbox::DeleteAllRows()
{
    // Read before clearing, since afterwards no rows can be selected.
    const bool hadSelection = SelCount() > 0;
    model_->DeleteAllRows();
    // No rowsInserted notice comes from a clear, so LastIndex is reset here.
    lastIndex_ = -1;
    // Rebuilding the rows drops the selection without a selection notice.
    if (hadSelection)
        Event_Change();
}

// ---------------------------------------------------------------- selection

std::vector<std::pair<int, int>> MegaListbox::selectedIntervals() const
{
    // Selection ranges may overlap or touch. They are sorted, then merged when a range starts at
    // or before the previous end + 1: (2,4),(5,7) become (2,7) and (2,4),(3,9) become (2,9). The
    // result is disjoint runs in ascending order.
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if (r.isValid())
            spans.emplace_back(r.top(), r.bottom());
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& s : spans) {
        if (!merged.empty() && s.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    return merged;
}

void MegaListbox::selectIntervals(const std::vector<std::pair<int, int>>& intervals)
{
    // Each run is selected across all columns. ClearAndSelect replaces the whole selection, so an
    // empty list of runs clears it.
    QItemSelection sel;
    const int last = ColumnCount() - 1;
    for (const auto& [top, bottom] : intervals)
        sel.select(model_->index(top, 0), model_->index(bottom, last));
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int MegaListbox::ListIndex() const
{
    const auto spans = selectedIntervals();
    // The merged runs are sorted, so the first run starts at the lowest selected row.
    return spans.empty() ? -1 : spans.front().first;
}

void MegaListbox::SetListIndex(int row)
{
    // Any row outside the list, -1 included, clears the selection.
    if (row < 0 || row >= ListCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex i = model_->index(row, 0);
    // Moves the current index without selecting, so keyboard navigation continues from this row;
    // the next line then makes it the only selected row.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool MegaListbox::Selected(int row) const
{
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if (row >= r.top() && row <= r.bottom())
            return true;
    return false;
}

void MegaListbox::SetSelected(int row, bool on)
{
    if (row < 0 || row >= ListCount())
        throw OutOfBoundsException(QStringLiteral("Row %1 is out of bounds").arg(row));
    // In single selection, selecting goes through SetListIndex so the previous row is deselected;
    // deselecting falls through to the plain call.
    if (SelectionType() == 0 && on) {
        SetListIndex(row);
        return;
    }
    selectionModel()->select(model_->index(row, 0),
        (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

int MegaListbox::SelCount() const
{
    // Merged runs keep overlapping ranges from being counted twice: runs (0,2) and (5,5) give 4.
    int n = 0;
    for (const auto& [top, bottom] : selectedIntervals())
        n += bottom - top + 1;
    return n;
}

int MegaListbox::SelectionType() const
{
    // Only SingleSelection maps to 0; every other mode reports 1.
    return selectionMode() == QAbstractItemView::SingleSelection ? 0 : 1;
}

void MegaListbox::SetSelectionType(int type)
{
    setSelectionMode(type == 0 ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void MegaListbox::selectionChangedByView()
{
    // Sort rebuilds the selection itself, and those changes are not reported.
    if (inSort_)
        return;
    Event_Change();
}

void MegaListbox::Event_Change()
{
    if (NoChange)
        return;
    // An owner answering true stops handling here, so LastRow and OldSelCount keep their old
    // values.
    if (On.LastSelectedRow && On.LastSelectedRow(LastRow))
        return;
    const int index = ListIndex();
    const int count = SelCount();
    // SelectionChanged fires only when the lowest selected row or the count differs from the last
    // handled change. Change fires on every call unless DontFireChange is set.
    if (index != LastRow || count != OldSelCount) {
        if (On.SelectionChanged)
            On.SelectionChanged(index);
    }
    if (!DontFireChange && On.Change)
        On.Change();
    // Recorded for the comparison on the next change.
    LastRow = ListIndex();
    OldSelCount = SelCount();
}

bool MegaListbox::_EditSelectAll_Action()
{
    // While a cell is being edited the command is the editor's.
    if (activeEditor_ && activeEditor_->hasFocus()) {
        activeEditor_->selectAll();
        return true;
    }
    // Not handled in single selection, so the command is left to other handlers.
    if (SelectionType() == 0)
        return false;
    // NoChange mutes the selection notice from selectIntervals, so Change fires once below.
    // SelectionChanged does not fire, and LastRow and OldSelCount keep their values from before.
    NoChange = true;
    if (ListCount() > 0)
        selectIntervals({ { 0, ListCount() - 1 } });
    NoChange = false;
    if (On.Change)
        On.Change();
    return true;
}

void MegaListbox::EnableMenuItems()
{
    if (MenuItem* item = menuMain::EditSelectAll())
        item->setEnabled(SelectionType() == 1 || activeEditor_);
    if (On.EnableMenuItems)
        On.EnableMenuItems();
}

// ---------------------------------------------------------------- scrolling and geometry

int MegaListbox::ScrollPosition() const
{
    // With ScrollPerItem the vertical scroll bar's value counts rows, so this is the first visible
    // row.
    return verticalScrollBar()->value();
}

void MegaListbox::SetScrollPosition(int row)
{
    verticalScrollBar()->setValue(row);
}

int MegaListbox::ScrollPositionX() const
{
    return horizontalScrollBar()->value();
}

void MegaListbox::SetScrollPositionX(int x)
{
    horizontalScrollBar()->setValue(x);
}

bool MegaListbox::ScrollBarVertical() const
{
    // Only AlwaysOff counts as off; the setter uses AsNeeded for on.
    return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void MegaListbox::SetScrollBarVertical(bool on)
{
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool MegaListbox::ScrollBarHorizontal() const
{
    return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void MegaListbox::SetScrollBarHorizontal(bool on)
{
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void MegaListbox::SetDefaultRowHeight(int height)
{
    defaultRowHeight_ = height;
    // Relayout makes the view ask the delegate again, so the new height applies to every row.
    doItemsLayout();
}

int MegaListbox::RowHeight() const
{
    if (defaultRowHeight_ > 0)
        return defaultRowHeight_;
    // Follows the font with a floor of 18: a font height of 15 gives 19, and 12 gives 16, which
    // rises to 18.
    return std::max(18, fontMetrics().height() + 4);
}

QString MegaListbox::ColumnWidths() const
{
    QStringList parts;
    for (int c = 0; c < ColumnCount(); ++c)
        parts << QString::number(WidthActual(c));
    return parts.join(QLatin1Char(','));
}

void MegaListbox::SetColumnWidths(const QString& widths)
{
    columnWidths_ = widths;
    applyColumnWidths();
}

void MegaListbox::applyColumnWidths()
{
    // Non-numeric parts such as "*" count as columns without a width. For "120,*", 3 columns and a
    // 500 px viewport: given 1, fixed 120, rest 2, share max(20, 380/2) = 190, so the widths are
    // 120, 190, 190.
    const QStringList parts = columnWidths_.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int n = ColumnCount();
    int given = 0, fixed = 0;
    for (int c = 0; c < n && c < parts.size(); ++c) {
        bool ok = false;
        const int w = parts.at(c).trimmed().toInt(&ok);
        if (ok) {
            ++given;
            fixed += w;
        }
    }
    // Columns without a width share what is left of the visible width.
    const int rest = n - given;
    const int share = rest > 0 ? std::max(20, (viewport()->width() - fixed) / rest) : 0;
    for (int c = 0; c < n; ++c) {
        bool ok = false;
        const int w = c < parts.size() ? parts.at(c).trimmed().toInt(&ok) : 0;
        header()->resizeSection(c, ok ? w : share);
    }
}

void MegaListbox::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // Fixed widths do not depend on the viewport; only shared widths are recomputed on resize.
    if (columnWidths_.isEmpty() || columnWidths_.contains(QLatin1Char('*')))
        applyColumnWidths();
}

int MegaListbox::WidthActual(int column) const
{
    if (column < 0 || column >= ColumnCount())
        throw OutOfBoundsException(QStringLiteral("Column %1 is out of bounds").arg(column));
    return header()->sectionSize(column);
}

void MegaListbox::SetWidthActual(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        throw OutOfBoundsException(QStringLiteral("Column %1 is out of bounds").arg(column));
    // Blank entries are pinned to each section's current width, so setting one width fixes all of
    // them. For "" with three 100 px columns, setting column 1 to 150 stores "100,150,100". A "*"
    // is not blank and stays.
    QStringList parts = columnWidths_.split(QLatin1Char(','));
    while (parts.size() < ColumnCount())
        parts << QString();
    for (int c = 0; c < ColumnCount(); ++c)
        if (parts[c].trimmed().isEmpty())
            parts[c] = QString::number(header()->sectionSize(c));
    parts[column] = QString::number(width);
    columnWidths_ = parts.join(QLatin1Char(','));
    header()->resizeSection(column, width);
}

int MegaListbox::ColumnAlignmentOffset(int) const
{
    return 0;
}

void MegaListbox::SetSortedColumn(int column)
{
    sortedColumn_ = column;
}

int MegaListbox::ColumnSortDirection(int column) const
{
    auto it = sortDirections_.find(column);
    // A column whose direction was never set sorts ascending.
    return it == sortDirections_.end() ? 1 : it->second;
}

void MegaListbox::SetColumnSortDirection(int column, int direction)
{
    // Any direction of 0 or above is stored as 1.
    sortDirections_[column] = direction < 0 ? -1 : 1;
}

void MegaListbox::Sort()
{
    if (sortedColumn_ < 0 || sortedColumn_ >= ColumnCount())
        return;
    // The selection follows its rows; it is put back as runs of rows, so
    // sorting a list with every row selected costs no more than with one.
    std::vector<bool> wasSelected(static_cast<size_t>(ListCount()), false);
    // Marks selected rows by their index before the sort.
    for (const auto& [top, bottom] : selectedIntervals())
        for (int r = top; r <= bottom; ++r)
            wasSelected[static_cast<size_t>(r)] = true;
    const int scroll = ScrollPosition();
    // Mutes selection notices while the model reorders and the selection is rebuilt.
    inSort_ = true;
    // order[newRow] is the row's old index, as read in the loop below.
    const std::vector<int> order = model_->Sort(sortedColumn_, ColumnSortDirection(sortedColumn_) > 0);
    std::vector<std::pair<int, int>> runs;
    // Selected old rows become runs of new rows. If old rows 1 and 3 are selected and order is
    // {3,0,1,2}, new rows 0 and 2 are selected and the runs are (0,0) and (2,2).
    for (int r = 0; r < static_cast<int>(order.size()); ++r) {
        if (!wasSelected[static_cast<size_t>(order[static_cast<size_t>(r)])])
            continue;
        if (!runs.empty() && runs.back().second == r - 1)
            runs.back().second = r;
        else
            runs.emplace_back(r, r);
    }
    selectIntervals(runs);
    inSort_ = false;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(sortedColumn_,
        ColumnSortDirection(sortedColumn_) > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The same row number is put back at the top, not the same rows.
    SetScrollPosition(scroll);
}

void MegaListbox::headerClicked(int column)
{
    // disableHeaders or the owner's SortColumn answer can claim the click, and then nothing is
    // sorted.
    if (Event_SortColumn(column))
        return;
    // A repeated click on the sorted column flips its direction; a newly clicked column starts
    // ascending.
    if (sortedColumn_ == column)
        SetColumnSortDirection(column, -ColumnSortDirection(column));
    else
        SetColumnSortDirection(column, 1);
    sortedColumn_ = column;
    Sort();
}

bool MegaListbox::Event_SortColumn(int column)
{
    if (disableHeaders)
        return true;
    return On.SortColumn && On.SortColumn(column);
}

int MegaListbox::RowFromXY(int x, int y) const
{
    // List coordinates become viewport coordinates by subtracting the viewport's offset (heading
    // and frame). Points outside it, or below the last row where indexAt is invalid, give -1.
    const QPoint v = QPoint(x, y) - viewport()->geometry().topLeft();
    if (!viewport()->rect().contains(v))
        return -1;
    return indexAt(v).row();
}

int MegaListbox::ColumnFromXY(int x, int y) const
{
    const QPoint v = QPoint(x, y) - viewport()->geometry().topLeft();
    if (!viewport()->rect().contains(v))
        return -1;
    const QModelIndex i = indexAt(v);
    return i.isValid() ? i.column() : -1;
}

void MegaListbox::InvalidateCell(int row, int column)
{
    if (row < 0 && column < 0) {
        viewport()->update();
        return;
    }
    const int h = GetRowHeight();
    QRect r = viewport()->rect();
    if (row >= 0) {
        // The row's top comes from its distance to the first visible row: h 20, scroll 10, row 13
        // gives top 60. Row -1 keeps the full height, so only the column's strip is repainted.
        const int top = (row - ScrollPosition()) * h;
        r = QRect(0, top, viewport()->width(), h);
    }
    // A column out of range leaves the whole row's width.
    if (column >= 0 && column < ColumnCount()) {
        r.setLeft(header()->sectionViewportPosition(column));
        r.setWidth(header()->sectionSize(column));
    }
    viewport()->update(r);
}

// ---------------------------------------------------------------- row model

void MegaListbox::RemoveSingleRow(int row)
{
    // Without exactly one selected row the row is just removed, with no reselection.
    if (SelCount() != 1) {
        RemoveRow(row);
        return;
    }
    RemoveRow(row);
    // Removing the last row selects the one above it. When the list became empty, row - 1 is -1
    // and the selection is cleared.
    if (row > ListCount() - 1) {
        SetListIndex(row - 1);
    } else {
        // Clearing first makes selecting the same index a real change, so the row that moved up
        // into it is selected and the view reports it.
        SetListIndex(-1);
        SetListIndex(row);
    }
}

void MegaListbox::RemoveSelectedRows()
{
    const auto spans = selectedIntervals();
    if (spans.empty())
        return;
    std::vector<bool> remove(static_cast<size_t>(ListCount()), false);
    for (const auto& [top, bottom] : spans)
        for (int r = top; r <= bottom; ++r)
            remove[static_cast<size_t>(r)] = true;
    // All marked rows go in one call.
    model_->RemoveRows(remove);
    // No rowsInserted notice comes from a removal, so LastIndex is reset to the new last row.
    lastIndex_ = ListCount() - 1;
    // Rebuilding the rows drops the selection without a selection notice.
    Event_Change();
}

int MegaListbox::IndexOf(const QString& text, int column, int startRow) const
{
    return model_->IndexOf(text, column, startRow);
}

int MegaListbox::IndexOfInstr(const QString& text, int column, int startRow) const
{
    return model_->IndexOfInstr(text, column, startRow);
}

int MegaListbox::AddArray(const QStringList& items, bool skipExisting)
{
    // Rows go in one step; "existing" covers the list and earlier items.
    std::vector<QStringList> rows;
    // Holds the TextKey of each kept item, so a later item with the same key is skipped before any
    // row exists. IndexOf checks column 0 of the rows already in the list.
    QSet<QString> seen;
    for (const QString& item : items) {
        if (skipExisting) {
            const QString key = TextKey(item);
            if (seen.contains(key) || IndexOf(item, 0, 0) >= 0)
                continue;
            seen.insert(key);
        }
        rows.push_back(QStringList { item });
    }
    AddRows(rows);
    updateGeometries();
    // Counts only the rows added, not skipped items.
    return static_cast<int>(rows.size());
}

int MegaListbox::getRowByText(const QString& text, int column) const
{
    return IndexOf(text, column, 0);
}

int MegaListbox::getRowByTag(const QString& tag, int column) const
{
    for (int r = 0; r < ListCount(); ++r)
        if (TextEquals(CellTag(r, column).toString(), tag))
            return r;
    return -1;
}

void MegaListbox::GetSelectedRows(int column, QStringList& texts) const
{
    const auto spans = selectedIntervals();
    // Runs are walked back to front and each run bottom up, giving descending rows: runs (1,2) and
    // (5,6) give 6, 5, 2, 1.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        for (int r = it->second; r >= it->first; --r)
            texts.append(Cell(r, column));
}

bool MegaListbox::HasACheckedRow(int column) const
{
    for (int r = 0; r < ListCount(); ++r)
        if (CellCheck(r, column))
            return true;
    return false;
}

int MegaListbox::GetNumberOfCheckedRows(int column) const
{
    int n = 0;
    for (int r = 0; r < ListCount(); ++r)
        n += CellCheck(r, column) ? 1 : 0;
    return n;
}

void MegaListbox::SelectAll(int column, bool state)
{
    // Works on check boxes in the column, not on the row selection.
    model_->SetColumnChecks(column, state);
}

void MegaListbox::DeselectAllCheckedItems(int column)
{
    model_->SetColumnChecks(column, false);
}

} // namespace qv
