/*
 * A QTableView over a ListBoxModel that paints every cell itself. StripedDelegate routes each cell
 * to PaintCell, which runs Event_CellBackgroundPaint and Event_CellTextPaint before drawing the
 * picture and text, and paintEvent continues the stripes below the last row. Keyboard and mouse
 * events pass through the Event_ methods, which give the owner's callbacks the first say and then
 * fall back to the view. Sorting, type-ahead search, comma-list column widths and drag reordering
 * all work on the model by row index, flushing its pending rows first wherever the view's row
 * count matters.
 */
#include "ui/controls/ListBoxStriped.h"

#include "ui/controls/AppearanceTheme.h"
#include "ui/shell/SharedState.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QUrl>
#include <algorithm>
#include <numeric>

namespace qv
{

namespace
{

// Hands every cell's painting to the list.
class StripedDelegate : public QStyledItemDelegate
{
public:
    explicit StripedDelegate(ListBoxStriped* list)
        : QStyledItemDelegate(list)
        , list_(list)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style's own item painting never runs; the selection and focus looks come from the
        // list's Event_ methods.
        list_->PaintCell(*painter, option.rect, index.row(), index.column());
    }

private:
    ListBoxStriped* list_;
};

// The list-view row backgrounds of the desktop theme: brush 56 for odd
// rows, 57 for even ones. This platform has no such theme brushes, so the
// fallback colours are the colours.
QColor stripeColor(int row) { return QColor::fromRgb(row % 2 == 1 ? 0xFFFFFF : 0xEDF3FE); }

struct GradientColors {
    uint32_t top;
    uint32_t bottom;
    uint32_t line;
};
constexpr GradientColors kGradients[3] = {
    { 0x4A97EA, 0x0959D4, 0x2D79DE }, // normal
    { 0x8192A5, 0x435A73, 0x68788C }, // graphite appearance
    { 0x979797, 0x666666, 0x7E7E7E }, // dimmed
};

// Extracts one 8-bit channel of a 0xRRGGBB value: shift 16 gives red, 8 green and 0 blue.
int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

double defaultTicks()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Ticks count sixtieths of a second since the first call, so 500 ms elapsed gives 30 ticks.
    // The clock starts on that first call, so the first reading is near 0.
    return static_cast<double>(clock.elapsed()) * 60.0 / 1000.0;
}

// The numeric test of enhanced sorting: the whole text (blanks around it
// aside) is decimal digits with an optional sign and decimal point. Words
// the C library also reads as numbers ("nan", "inf", "1e5") are text, or a
// contact named "Nan" would break the order of every row.
bool numericValue(const QString& text, double& value)
{
    // Accepts "12", "-3.5", "4." and ".5"; rejects "1e5", "0x10" and an empty text.
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

// Enhanced sorting's order where at least one side is a number: numbers
// come before every other text (a number against a text compared as texts
// would make no order: "+4" < "2.5" as texts, 2.5 < 4 as numbers), two
// numbers by value.
int compareNumbers(bool numberA, double a, bool numberB, double b)
{
    // For example, a number against any non-numeric text gives -1, so the number sorts first
    // whatever the text says.
    if (numberA != numberB)
        return numberA ? -1 : 1;
    return a == b ? 0 : a > b ? 1 : -1;
}

} // namespace

ListBoxStriped::ListBoxStriped(QWidget* parent)
    : QTableView(parent)
    , model_(new ListBoxModel(this))
    , ticks_(defaultTicks)
{
    setModel(model_);
    setItemDelegate(new StripedDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    // Editing stays off until SetColumnType marks a column editable.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed row heights match ScrollPerItem and the filler rows that paintEvent draws below the
    // last row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight());
    // The heading starts hidden; SetHasHeading shows it, and a click on it sorts.
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A click on the sorted column reverses its direction; a click on another column sorts
        // that column ascending.
        if (column == sortedColumn_)
            sortDirection_ = -sortDirection_;
        else {
            sortedColumn_ = column;
            sortDirection_ = 1;
        }
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(column, sortDirection_ > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        Sort();
    });
    // Every selection change raises Change, whether it comes from the user or from code.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Event_Change(); });
    // An in-place edit that changed a cell's text is forwarded to CellAction.
    connect(model_, &ListBoxModel::CellEdited, this, &ListBoxStriped::CellAction);
}

// ---------------------------------------------------------------- editing

void ListBoxStriped::SetColumnType(int column, int type)
{
    // Only type 3 makes a column editable; any other type makes it read-only.
    model_->SetColumnEditable(column, type == 3);
    bool any = false;
    for (int c = 0; c < ColumnCount(); ++c)
        any = any || model_->ColumnEditable(c);
    // Double-click and the platform's edit key start an edit only while at least one column is
    // editable.
    setEditTriggers(
        any ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
}

bool ListBoxStriped::IsEditing() const
{
    // Any visible direct child of the viewport counts as an open cell editor, since the view
    // places its editors there.
    for (const QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            return true;
    return false;
}

void ListBoxStriped::EditCell(int row, int column)
{
    // Pending rows are announced first; otherwise a just-appended row would give an invalid index.
    model_->Flush();
    const QModelIndex index = model_->index(row, column);
    if (!index.isValid() || !model_->ColumnEditable(column))
        return;
    // An editor still open elsewhere is finished first, its text kept.
    if (IsEditing())
        for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (editor->isVisible()) {
                commitData(editor);
                closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
    scrollTo(index);
    setCurrentIndex(index);
    edit(index);
}

// ---------------------------------------------------------------- file drops

namespace
{
QStringList localFiles(const QMimeData* data)
{
    QStringList paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    // Only local files with a path count; web addresses in the same drag are skipped.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}
} // namespace

void ListBoxStriped::AcceptFileDrop()
{
    acceptFileDrop_ = true;
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // A list that also drags its own rows keeps DragDrop; otherwise it only takes drops.
    setDragDropMode(model_->DragEnabled ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
}

void ListBoxStriped::SetDragReorder(bool on)
{
    model_->DragEnabled = on;
    setDragEnabled(on);
    // Drops stay accepted while either reordering or file drops is on.
    setAcceptDrops(on || acceptFileDrop_);
    viewport()->setAcceptDrops(on || acceptFileDrop_);
    setDragDropMode(on ? QAbstractItemView::DragDrop
                       : (acceptFileDrop_ ? QAbstractItemView::DropOnly : QAbstractItemView::NoDragDrop));
    // Copy is the default, so the view never removes the dragged rows itself; dropEvent moves them
    // instead.
    setDefaultDropAction(Qt::CopyAction);
}

void ListBoxStriped::MoveSelectedRowsTo(int target)
{
    std::vector<int> moved;
    std::vector<int> rest;
    const int count = RowCount();
    target = std::clamp(target, 0, count);
    int insertAt = 0;
    for (int row = 0; row < count; ++row) {
        if (Selected(row)) {
            moved.push_back(row);
        } else {
            rest.push_back(row);
            // insertAt counts the unselected rows above the target, which is where the moved block
            // lands among the rest.
            if (row < target)
                ++insertAt;
        }
    }
    if (moved.empty())
        return;
    // Example: rows 0 to 4 with rows 1 and 3 selected and target 4. rest is {0,2,4}, insertAt is
    // 2, and order becomes {0,2,1,3,4}.
    std::vector<int> order(rest.begin(), rest.begin() + insertAt);
    order.insert(order.end(), moved.begin(), moved.end());
    order.insert(order.end(), rest.begin() + insertAt, rest.end());
    // A sorted order means no row moves, so neither Reorder nor RowsReordered happens.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    model_->Reorder(order);
    emit RowsReordered();
}

bool ListBoxStriped::TakesDrop(const QMimeData* data) const
{
    // Drags of the list's own rows count only while reordering is on, and file drags only while
    // file drops are accepted.
    return (model_->DragEnabled && model_->IsOwnDrag(data)) || (acceptFileDrop_ && !localFiles(data).isEmpty());
}

void ListBoxStriped::dragEnterEvent(QDragEnterEvent* event)
{
    if (TakesDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    // Any other drag is left to the view's own handling.
    QTableView::dragEnterEvent(event);
}

void ListBoxStriped::dragMoveEvent(QDragMoveEvent* event)
{
    if (TakesDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTableView::dragMoveEvent(event);
}

void ListBoxStriped::dropEvent(QDropEvent* event)
{
    if (model_->DragEnabled && model_->IsOwnDrag(event->mimeData())) {
        // Reported as a copy, so that the view does not remove the dragged
        // rows afterwards: they were moved here.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // A drop below the last row, where rowAt gives -1, moves the rows to the end.
        const int row = rowAt(event->position().toPoint().y());
        MoveSelectedRowsTo(row < 0 ? RowCount() : row);
        return;
    }
    // File paths are read only when file drops were turned on.
    const QStringList paths = acceptFileDrop_ ? localFiles(event->mimeData()) : QStringList();
    if (paths.isEmpty()) {
        QTableView::dropEvent(event);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The owner gets every local path of the drag at once.
    emit DropObject(paths);
}

ListBoxStriped::~ListBoxStriped() = default;

// The font's line height plus 4 pixels; changeEvent applies this again on a font change.
int ListBoxStriped::defaultRowHeight() const { return fontMetrics().height() + 4; }

// ---------------------------------------------------------------- rows

void ListBoxStriped::SetColumnCount(int count)
{
    model_->SetColumnCount(count);
    // Widths are applied again because the width list is read per column.
    applyColumnWidths();
}

void ListBoxStriped::AddRow(const QString& text) { AddRow(QStringList { text }); }

void ListBoxStriped::AddRow(const QStringList& cells)
{
    model_->AppendRow(cells);
    // lastIndex_ counts unannounced rows too, so AddRowVRX can fill the other cells right away.
    lastIndex_ = model_->RowCount() - 1;
}

void ListBoxStriped::InsertRow(int row, const QString& text)
{
    model_->InsertRow(row, text);
    // lastIndex_ follows the same clamped position the model used.
    lastIndex_ = std::clamp(row, 0, model_->RowCount() - 1);
}

void ListBoxStriped::RemoveRow(int row) { model_->RemoveRow(row); }

void ListBoxStriped::DeleteAllRows()
{
    model_->RemoveAllRows();
    // -1 marks that there is no last-added row.
    lastIndex_ = -1;
}

bool ListBoxStriped::HasHeading() const { return !horizontalHeader()->isHidden(); }

void ListBoxStriped::SetHasHeading(bool visible) { horizontalHeader()->setVisible(visible); }

// ---------------------------------------------------------------- selection

int ListBoxStriped::ListIndex() const
{
    // Gives the lowest selected row, or -1 when nothing is selected; with multiple selection, the
    // ranges are searched for the smallest top.
    int first = -1;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if (first == -1 || r.top() < first)
            first = r.top();
    return first;
}

void ListBoxStriped::SetListIndex(int row)
{
    model_->Flush();
    // Only announced rows can be selected; an out-of-range row, -1 included, clears the selection.
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex i = model_->index(row, 0);
    // ClearAndSelect with Rows replaces any selection with the whole row and moves the current
    // index there.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

bool ListBoxStriped::Selected(int row) const
{
    // Rows still waiting for Flush always read as unselected.
    return row >= 0 && row < model_->rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

void ListBoxStriped::SetSelected(int row, bool selected)
{
    model_->Flush();
    if (row < 0 || row >= model_->rowCount())
        return;
    selectionModel()->select(model_->index(row, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

// selectedRows counts rows whose every column is selected, which row selection ensures.
int ListBoxStriped::SelCount() const { return static_cast<int>(selectionModel()->selectedRows().size()); }

void ListBoxStriped::SetMultipleSelection(bool multiple)
{
    // Multiple selection uses the extended mode, with Shift and Control clicks.
    setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags ListBoxStriped::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (!RequiresSelection)
        return command;
    // A list that requires a selection never loses its last selected row to
    // a click on empty space or a toggling click.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    // Deselecting or toggling the only selected row is refused; with two or more rows selected, it
    // goes through.
    if (selectionModel()->isSelected(index) && (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        && SelCount() <= 1)
        return QItemSelectionModel::NoUpdate;
    return command;
}

// ---------------------------------------------------------------- columns

void ListBoxStriped::SetColumnWidths(const QString& widths)
{
    columnWidths_ = widths;
    applyColumnWidths();
}

QString ListBoxStriped::ColumnWidths() const { return columnWidths_; }

void ListBoxStriped::applyColumnWidths()
{
    const int n = ColumnCount();
    // Parts map to columns by position; missing or empty parts and "*" share whatever width is
    // left.
    const QStringList parts = columnWidths_.split(QLatin1Char(','));
    const int total = viewport()->width();
    std::vector<int> widths(static_cast<size_t>(n), -1);
    int used = 0;
    int shares = 0;
    for (int i = 0; i < n; ++i) {
        const QString part = i < parts.size() ? parts[i].trimmed() : QString();
        if (part.isEmpty() || part == QLatin1String("*")) {
            ++shares;
            continue;
        }
        int w = 0;
        // Percentages are taken of the current viewport width, which is why resizeEvent applies
        // them again.
        if (part.endsWith(QLatin1Char('%')))
            w = static_cast<int>(total * part.chopped(1).toDouble() / 100.0);
        else
            w = part.toInt();
        // Negative numbers and texts that do not parse give a width of 0.
        widths[static_cast<size_t>(i)] = std::max(0, w);
        used += widths[static_cast<size_t>(i)];
    }
    // Each share gets at least 20 pixels, even when fixed widths use up the viewport. For example,
    // "100,*,25%" at 400 pixels gives 100, 200 and 100.
    const int share = shares > 0 ? std::max(20, (total - used) / shares) : 0;
    for (int i = 0; i < n; ++i)
        setColumnWidth(i, widths[static_cast<size_t>(i)] >= 0 ? widths[static_cast<size_t>(i)] : share);
}

int ListBoxStriped::MinWidthActual(int column) const
{
    // -1 means no minimum is set for the column.
    return column >= 0 && column < static_cast<int>(minWidths_.size()) ? minWidths_[static_cast<size_t>(column)] : -1;
}

int ListBoxStriped::MaxWidthActual(int column) const
{
    return column >= 0 && column < static_cast<int>(maxWidths_.size()) ? maxWidths_[static_cast<size_t>(column)] : -1;
}

void ListBoxStriped::SetMinWidthActual(int column, int width)
{
    if (column < 0)
        return;
    if (static_cast<int>(minWidths_.size()) <= column)
        minWidths_.resize(static_cast<size_t>(column) + 1, -1);
    minWidths_[static_cast<size_t>(column)] = width;
}

void ListBoxStriped::SetMaxWidthActual(int column, int width)
{
    if (column < 0)
        return;
    if (static_cast<int>(maxWidths_.size()) <= column)
        maxWidths_.resize(static_cast<size_t>(column) + 1, -1);
    maxWidths_[static_cast<size_t>(column)] = width;
}

int ListBoxStriped::ScrollPositionX() const { return horizontalScrollBar()->value(); }

void ListBoxStriped::Sort()
{
    model_->Flush();
    const int column = sortedColumn_;
    // A column outside the list, such as -1, leaves the order alone.
    if (column < 0 || column >= ColumnCount())
        return;
    // Each cell is read, tested for a number and case-folded once, not at
    // every comparison: 100,000 rows sort in one short turn of the event
    // loop. The order is Event_CompareRows's: with enhanced sorting every
    // number before every other text and numbers by value; then the owner's
    // CompareRows, then the text ignoring letter case.
    const int rows = RowCount();
    const int direction = sortDirection_;
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> numbers;
    // The owner's NumericSortKeys must give one key per row, in row order; otherwise the text path
    // runs instead.
    if (NumericSortKeys && NumericSortKeys(column, numbers) && numbers.size() == static_cast<size_t>(rows)) {
        // stable_sort keeps rows with equal keys in their current order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const double x = numbers[static_cast<size_t>(a)];
            const double y = numbers[static_cast<size_t>(b)];
            return direction > 0 ? x < y : x > y;
        });
        model_->Reorder(order);
        return;
    }
    struct Key {
        QString folded;
        double value = 0;
        bool numeric = false;
    };
    std::vector<Key> keys(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        Key& k = keys[static_cast<size_t>(r)];
        const QString text = Cell(r, column);
        // toCaseFolded makes "Apple" and "apple" equal and leaves the tie to stable_sort.
        k.numeric = UseEnhancedSorting && numericValue(text, k.value);
        k.folded = text.toCaseFolded();
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Key& ka = keys[static_cast<size_t>(a)];
        const Key& kb = keys[static_cast<size_t>(b)];
        int result = 0;
        if (ka.numeric || kb.numeric)
            result = compareNumbers(ka.numeric, ka.value, kb.numeric, kb.value);
        else if (!(CompareRows && CompareRows(a, b, column, result)))
            result = ka.folded.compare(kb.folded);
        // Descending flips only the comparison, so equal rows keep their order in both directions.
        return direction > 0 ? result < 0 : result > 0;
    });
    model_->Reorder(order);
}

// ---------------------------------------------------------------- helpers

QString ListBoxStriped::GetActualColumnWidths(int minimum) const
{
    QStringList out;
    for (int i = 0; i < ColumnCount(); ++i)
        out << QString::number(std::max(columnWidth(i), minimum));
    return out.join(QLatin1Char(','));
}

void ListBoxStriped::AddRowVRX(const QStringList& cells)
{
    if (cells.isEmpty())
        return;
    // The row is added with its first text, and each later text goes to lastIndex_, which AddRow
    // points at the new row.
    AddRow(cells.first());
    for (int i = 1; i < cells.size(); ++i)
        SetCell(lastIndex_, i, cells[i]);
}

void ListBoxStriped::AddRowWithTagVRX(const QString& text, const QVariantList* tags)
{
    AddRowWithTagPicVRX(text, QImage(), tags);
}

void ListBoxStriped::AddRowWithTagPicVRX(const QString& text, const QImage& picture, const QVariantList* tags)
{
    AddRow(text);
    // A null picture leaves the row without one.
    if (!picture.isNull())
        SetRowPicture(lastIndex_, picture);
    if (tags)
        for (int i = 0; i < tags->size(); ++i)
            SetCellTag(lastIndex_, i, tags->at(i));
}

int ListBoxStriped::ColumnFromXY_VRX(int x, int y) const
{
    Q_UNUSED(y)
    int left = -ScrollPositionX();
    for (int i = 0; i < ColumnCount(); ++i) {
        const int w = columnWidth(i);
        if (left <= x && x <= left + w)
            return i;
        left += w;
    }
    // An x right of the last column gives -1.
    return -1;
}

int ListBoxStriped::RowFromXY(int x, int y) const
{
    Q_UNUSED(x)
    return rowAt(y);
}

void ListBoxStriped::AdjustColumnWidths()
{
    model_->Flush();
    QFont plain = font();
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics plainMetrics(plain);
    const QFontMetrics boldMetrics(bold);
    QStringList widths;
    for (int c = 0; c < ColumnCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < RowCount(); ++r) {
            const QFontMetrics& fm = CellBold(r, c) ? boldMetrics : plainMetrics;
            widest = std::max(widest, fm.horizontalAdvance(Cell(r, c)));
        }
        // Example: a heading of 50 pixels and a widest cell of 80 give max(62, 80) + 12 = 92.
        // MaxWidthActual then lowers it and MinWidthActual raises it, and the minimum wins when
        // the two conflict.
        int w = std::max(plainMetrics.horizontalAdvance(Heading(c)) + 12, widest) + 12;
        if (MaxWidthActual(c) != -1 && w > MaxWidthActual(c))
            w = MaxWidthActual(c);
        if (MinWidthActual(c) != -1 && w < MinWidthActual(c))
            w = MinWidthActual(c);
        widths << QString::number(w);
    }
    // The result is stored as fixed pixel widths, replacing any shares or percentages.
    SetColumnWidths(widths.join(QLatin1Char(',')));
}

void ListBoxStriped::SetListboxSelection(const QVariant& value, int column, const QVariant& fallback)
{
    int fallbackRow = -1;
    for (int r = 0; r < RowCount(); ++r) {
        const QVariant tag = CellTag(r, column);
        // The first row whose tag equals value wins at once.
        if (tag == value) {
            SetListIndex(r);
            return;
        }
        // The fallback keeps the last matching row.
        if (tag == fallback)
            fallbackRow = r;
    }
    if (fallbackRow != -1)
        SetListIndex(fallbackRow);
    else
        SetListIndex(RequiresSelection ? 0 : -1);
}

// ---------------------------------------------------------------- painting

bool ListBoxStriped::isActiveList() const { return isActiveWindow(); }

void ListBoxStriped::drawGradient(QPainter& p, int width, int height, bool dimmed)
{
    if (height <= 0 || width <= 0)
        return;
    // Set 2 is for dimmed, 1 for the graphite appearance and 0 otherwise; it indexes kGradients.
    const int set = dimmed ? 2 : SharedGlobals::CurrentAppearanceTheme() == SharedGlobals::GraphiteAppearance ? 1 : 0;
    const QImage* column = nullptr;
    // Gradients are cached per height and colour set, so a hit skips building the column.
    for (const GradientKey& k : gradients_)
        if (k.height == height && k.set == set)
            column = &k.image;
    if (!column) {
        const GradientColors& c = kGradients[set];
        QImage image(1, height, QImage::Format_RGB32);
        const double H = height;
        for (int y = 0; y < height; ++y) {
            int rgb[3];
            for (int i = 0; i < 3; ++i) {
                const int shift = 16 - 8 * i;
                // Each channel runs linearly from top at y = 0 to nearly bottom at the last row;
                // at y = H/2 it is the mean of the two.
                rgb[i] = static_cast<int>(channel(c.bottom, shift) * y / H + channel(c.top, shift) * (H - y) / H);
            }
            image.setPixel(0, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
        // The first pixel row is the line colour, drawn opaque.
        image.setPixel(0, 0, 0xFF000000 | c.line);
        // The cache holds at most 17 columns, and the oldest is dropped first.
        if (gradients_.size() > 16)
            gradients_.erase(gradients_.begin());
        gradients_.push_back({ height, set, image });
        column = &gradients_.back().image;
    }
    // The one-pixel column is stretched across the cell's width.
    p.drawImage(QRect(0, 0, width, height), *column);
}

bool ListBoxStriped::Event_CellBackgroundPaint(CellGraphics& g, int row, int column)
{
    const QColor saved = g.ForeColor;
    // A heading row is one whose first cell is bold while HasHeaders is on.
    const bool heading = row < RowCount() && HasHeaders && CellBold(row, 0);
    const bool active = isActiveList();
    const bool enabled = isEnabled();
    if (Selected(row) || heading) {
        if (!DoNotUseGradient || heading) {
            // Selected rows are dimmed unless the window is active and the list is focused and
            // enabled; headings are never dimmed.
            const bool dimmed = !heading && !(active && hasFocus_ && enabled);
            drawGradient(*g.Painter, g.Width, g.Height, dimmed);
        } else if (active && enabled && hasFocus_) {
            g.Painter->fillRect(0, 0, g.Width, g.Height, QColor::fromRgb(SharedGlobals::ThemeHighlightColor));
        }
    } else if (BackgroundMode == 0) {
        g.Painter->fillRect(0, 0, g.Width, g.Height, stripeColor(row));
    } else if (BackgroundMode == 2) {
        g.Painter->fillRect(0, 0, g.Width, g.Height, QColor::fromRgb(active && enabled ? 0xD4DDE5 : 0xE8E8E8));
    }
    // The text colour is restored before the owner's hook, so the background step never changes
    // it.
    g.ForeColor = saved;
    if (CellBackgroundPaint)
        CellBackgroundPaint(g, row, column);
    // Always true, because the background counts as painted.
    return true;
}

bool ListBoxStriped::Event_CellTextPaint(CellGraphics& g, int row, int column, int x, int y)
{
    g.TextSize = specialFontSize;
    bool light = false;
    // A bold cell while HasHeaders is on always gets white text.
    if (row >= 0 && row < RowCount() && column >= 0 && column < ColumnCount() && HasHeaders && CellBold(row, column))
        light = true;
    else if (Selected(row))
        light = (isActiveList() && isEnabled() && hasFocus_) ? true : !DoNotUseGradient;
    g.ForeColor = light ? QColor(Qt::white) : QColor(Qt::black);
    // true from the owner's hook means the hook painted the text, and PaintCell draws none.
    return CellTextPaint ? CellTextPaint(g, row, column, x, y) : false;
}

void ListBoxStriped::PaintCell(QPainter& painter, const QRect& rect, int row, int column)
{
    painter.save();
    // Painting happens in cell coordinates from (0, 0), clipped to the cell, so the hooks never
    // draw outside it.
    painter.translate(rect.topLeft());
    painter.setClipRect(0, 0, rect.width(), rect.height());
    CellGraphics g(&painter, rect.width(), rect.height(), QColor(Qt::black));
    g.Bold = CellBold(row, column);
    Event_CellBackgroundPaint(g, row, column);
    // Rows past the end, which are the filler rows paintEvent draws, get only their background.
    if (row < RowCount()) {
        int x = 3;
        if (column == 0) {
            const QImage picture = RowPicture(row);
            if (!picture.isNull()) {
                // The picture is centred vertically and pushes the text right by its width plus 4.
                painter.drawImage(x, (rect.height() - picture.height()) / 2, picture);
                x += picture.width() + 4;
            }
        }
        QFont f = font();
        const QFontMetrics listMetrics(f);
        // y is the baseline for the list's font and is handed to the owner's hook; the fallback
        // works it out again for the cell's own font size.
        const int y = (rect.height() - listMetrics.height()) / 2 + listMetrics.ascent();
        if (!Event_CellTextPaint(g, row, column, x, y)) {
            // A TextSize of 0 or less keeps the list's font size.
            if (g.TextSize > 0)
                f.setPointSize(g.TextSize);
            f.setBold(g.Bold);
            painter.setFont(f);
            painter.setPen(g.ForeColor);
            const QFontMetrics fm(f);
            const int baseline = (rect.height() - fm.height()) / 2 + fm.ascent();
            // Text too wide for the cell ends in an ellipsis, with 2 pixels kept free at the
            // right.
            painter.drawText(
                x, baseline, fm.elidedText(Cell(row, column), Qt::ElideRight, std::max(0, rect.width() - x - 2)));
        }
    }
    painter.restore();
}

void ListBoxStriped::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The stripes go on below the last row.
    const int rows = model_->rowCount();
    const int h = verticalHeader()->defaultSectionSize();
    int top = 0;
    if (rows > 0) {
        const int last = rowViewportPosition(rows - 1);
        if (last < -h)
            return; // the last row is above the view: the view is full of rows
        // The filler starts right below the last row, or at the top of an empty list.
        top = last + rowHeight(rows - 1);
    }
    if (top >= viewport()->height() || h <= 0)
        return;
    QPainter p(viewport());
    int row = rows;
    // Row numbers keep counting past the end, so the stripes alternate on from the last real row.
    for (int y = top; y < viewport()->height(); y += h, ++row)
        for (int c = 0; c < ColumnCount(); ++c) {
            const QRect cellRect(columnViewportPosition(c), y, columnWidth(c), h);
            // Only cells in the area being repainted are drawn.
            if (cellRect.intersects(event->rect()))
                PaintCell(p, cellRect, row, c);
        }
}

// ---------------------------------------------------------------- events

bool ListBoxStriped::Event_MouseDown(int x, int y)
{
    const int row = RowFromXY(x, y);
    const int column = ColumnFromXY_VRX(x, y);
    // A Control-click on a selected cell deselects it and ends the press, unless the list requires
    // a selection.
    if (row != -1 && column != -1 && row < RowCount() && column < ColumnCount() && Selected(row)
        && (pressModifiers_ & Qt::ControlModifier) && !RequiresSelection) {
        SetSelected(row, false);
        return true;
    }
    mouseIsDown_ = true;
    // true from the owner's MouseDown also keeps the view from handling the press.
    return MouseDown ? MouseDown(x, y) : false;
}

void ListBoxStriped::Event_MouseUp(int x, int y)
{
    mouseIsDown_ = false;
    emit MouseUp(x, y);
}

bool ListBoxStriped::Event_KeyDown(const QString& key)
{
    const auto raise = [&] { return KeyDown ? KeyDown(key) : false; };
    // With search off or no text, the owner's KeyDown alone decides.
    if (!KeydownSearch || key.isEmpty())
        return raise();
    if (keyModifiers_ & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return raise();
    // As keyPressEvent maps them, 28 to 31 are the arrow keys, 13 is Return, 3 Enter, 8 Backspace
    // and 127 Delete; none of these search.
    switch (key.at(0).unicode()) {
    case 3:
    case 10:
    case 13:
    case 8:
    case 28:
    case 29:
    case 30:
    case 31:
    case 127:
        return raise();
    default:
        break;
    }
    // Search runs in the sorted column if there is one, else in DefaultSearchColumn, clamped into
    // the list's columns.
    int column = sortedColumn_ >= 0 ? sortedColumn_ : DefaultSearchColumn;
    column = std::max(column, 0);
    column = std::min(column, ColumnCount() - 1);

    const double now = ticks_();
    // Ticks are sixtieths of a second: 20 is a third of a second and 60 is one second.
    const double elapsed = now - lastKeyPressedAt_;
    // A held or doubled key does not extend the search.
    if (elapsed < 20 && !lastKeyPressed_.isEmpty() && key.compare(lastKeyPressed_.right(1), Qt::CaseInsensitive) == 0)
        return raise();
    // Keys typed within a second of each other build one prefix, so "b" then "r" quickly searches
    // "br"; a longer pause starts over with the new key.
    if (elapsed < 60)
        lastKeyPressed_ += key;
    else
        lastKeyPressed_ = key;
    lastKeyPressedAt_ = now;

    // The first row whose text starts with the prefix, ignoring case, is selected.
    for (int r = 0; r < RowCount(); ++r)
        if (Cell(r, column).startsWith(lastKeyPressed_, Qt::CaseInsensitive)) {
            SetListIndex(r);
            return raise();
        }
    // With no match the selection is cleared, unless one is required.
    if (!RequiresSelection)
        SetListIndex(-1);
    return raise();
}

void ListBoxStriped::Event_Change()
{
    emit Change();
    // LastListIndex is updated after Change, so handlers of Change still read the previous row.
    LastListIndex = ListIndex();
}

void ListBoxStriped::Event_GotFocus() { emit GotFocus(); }

void ListBoxStriped::Event_LostFocus() { emit LostFocus(); }

bool ListBoxStriped::Event_CompareRows(int row1, int row2, int column, int& result)
{
    // Column -1 leaves the order to the caller's default.
    if (column == -1)
        return false;
    double a = 0;
    double b = 0;
    if (UseEnhancedSorting) {
        const bool numberA = numericValue(Cell(row1, column), a);
        const bool numberB = numericValue(Cell(row2, column), b);
        if (numberA || numberB) {
            result = compareNumbers(numberA, a, numberB, b);
            return true;
        }
    }
    // Gives the same order Sort builds: numbers first and by value, then the owner's CompareRows;
    // false asks the caller for its text comparison.
    return CompareRows ? CompareRows(row1, row2, column, result) : false;
}

void ListBoxStriped::mousePressEvent(QMouseEvent* event)
{
    // The modifiers are kept for Event_MouseDown's Control-click test.
    pressModifiers_ = event->modifiers();
    const QPoint p = event->position().toPoint();
    if (Event_MouseDown(p.x(), p.y()))
        return;
    QTableView::mousePressEvent(event);
}

void ListBoxStriped::mouseReleaseEvent(QMouseEvent* event)
{
    // The view finishes handling the release before the owner hears of it.
    QTableView::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

void ListBoxStriped::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // DoubleClick follows the view's own handling, which may already have opened an editor.
    emit DoubleClick();
}

void ListBoxStriped::keyPressEvent(QKeyEvent* event)
{
    // A key the open cell editor left (Return after an edit) belongs to the
    // edit, not to the list.
    if (IsEditing()) {
        event->accept();
        return;
    }
    keyModifiers_ = event->modifiers();
    QString key = event->text();
    // Navigation and editing keys become control characters, so KeyDown sees one text per key.
    switch (event->key()) {
    case Qt::Key_Left:
        key = QChar(28);
        break;
    case Qt::Key_Right:
        key = QChar(29);
        break;
    case Qt::Key_Up:
        key = QChar(30);
        break;
    case Qt::Key_Down:
        key = QChar(31);
        break;
    case Qt::Key_Return:
        key = QChar(13);
        break;
    case Qt::Key_Enter:
        key = QChar(3);
        break;
    case Qt::Key_Backspace:
        key = QChar(8);
        break;
    case Qt::Key_Delete:
        key = QChar(127);
        break;
    default:
        break;
    }
    // Keys with no text, such as function keys or bare modifiers, go straight to the view.
    if (key.isEmpty()) {
        QTableView::keyPressEvent(event);
        return;
    }
    // true from the owner's KeyDown consumes the key.
    if (Event_KeyDown(key))
        return;
    const bool printable = key.at(0).unicode() >= 32 && key.at(0).unicode() != 127;
    // Control and navigation keys, and any key held with Control, Alt or Meta, still move the
    // view's selection.
    if (!printable || (keyModifiers_ & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        QTableView::keyPressEvent(event);
    else
        event->ignore(); // the view's own type-ahead never runs
}

void ListBoxStriped::focusInEvent(QFocusEvent* event)
{
    // The flag is set before the repaint, so the selected row switches to its focused look.
    hasFocus_ = true;
    QTableView::focusInEvent(event);
    viewport()->update();
    Event_GotFocus();
}

void ListBoxStriped::focusOutEvent(QFocusEvent* event)
{
    hasFocus_ = false;
    QTableView::focusOutEvent(event);
    viewport()->update();
    Event_LostFocus();
}

void ListBoxStriped::enterEvent(QEnterEvent* event)
{
    mouseWithinBounds_ = true;
    QTableView::enterEvent(event);
}

void ListBoxStriped::leaveEvent(QEvent* event)
{
    mouseWithinBounds_ = false;
    QTableView::leaveEvent(event);
}

void ListBoxStriped::changeEvent(QEvent* event)
{
    // Activation and enabling change the selection colours, so the rows repaint.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        viewport()->update();
    // The row height follows the font.
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(defaultRowHeight());
    QTableView::changeEvent(event);
}

void ListBoxStriped::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Only shares, percentages or an empty width list depend on the viewport width; fixed pixel
    // widths stay as they were set.
    if (columnWidths_.contains(QLatin1Char('*')) || columnWidths_.contains(QLatin1Char('%')) || columnWidths_.isEmpty())
        applyColumnWidths();
}

} // namespace qv
