/*
 * Stores rows in rows_ but shows the view only the first announced_ of them: rowCount, data and
 * changed all stop at announced_, and Flush raises the bound to rows_.size() inside one insert
 * notification. Every structural change (insert, remove, reorder, column count) flushes first, so
 * the view and the store agree before Qt's begin and end calls. Clearing a large list hands the
 * old rows to a CooperativeThread that frees them in blocks. A drag carries only this model's
 * address; the rows it moves are the view's selection.
 */
#include "ui/controls/ListBoxModel.h"

#include <QMimeData>
#include <QTimer>
#include <algorithm>

namespace qv
{

namespace
{
// Rows freed at once; more are freed in blocks of this many rows, for at
// most kFreeSliceMs milliseconds per slice.
constexpr size_t kRowsFreedAtOnce = 2000;
constexpr int kFreeSliceMs = 4;
} // namespace

ListBoxModel::ListBoxModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int ListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : announced_; }

int ListBoxModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant ListBoxModel::data(const QModelIndex& index, int role) const
{
    // Rows appended but not yet flushed read as empty through the view.
    if (!index.isValid() || index.row() >= announced_)
        return QVariant();
    // Tooltips show the same text as the cell.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::EditRole)
        return Text(index.row(), index.column());
    return QVariant();
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && ColumnEditable(index.column()))
        f |= Qt::ItemIsEditable;
    if (index.isValid() && DragEnabled)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

namespace
{
const QString kRowsMime = QStringLiteral("application/x-quillvane-list-rows");
}

QStringList ListBoxModel::mimeTypes() const { return { kRowsMime }; }

QMimeData* ListBoxModel::mimeData(const QModelIndexList&) const
{
    // The rows moved are the list's selected ones; the drag only says whose.
    auto* data = new QMimeData();
    // The payload is this model's address written as decimal text. IsOwnDrag compares it, so a
    // drag from another list is never taken for a reorder.
    data->setData(kRowsMime, QByteArray::number(reinterpret_cast<quintptr>(this)));
    return data;
}

bool ListBoxModel::IsOwnDrag(const QMimeData* data) const
{
    return data != nullptr && data->hasFormat(kRowsMime)
        && data->data(kRowsMime) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

bool ListBoxModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !ColumnEditable(index.column()))
        return false;
    const int row = index.row();
    const int column = index.column();
    const QString text = value.toString();
    // A refusal returns false, so the view keeps the old text.
    if (EditCommit && !EditCommit(row, column, text))
        return false;
    if (text == Text(row, column))
        return true; // an edit left as it was changes nothing
    SetText(row, column, text);
    emit CellEdited(row, column);
    return true;
}

bool ListBoxModel::ColumnEditable(int column) const
{
    // A column that was never set up reads as not editable.
    return column >= 0 && column < static_cast<int>(editable_.size()) && editable_[static_cast<size_t>(column)];
}

void ListBoxModel::SetColumnEditable(int column, bool editable)
{
    if (column < 0)
        return;
    if (column >= static_cast<int>(editable_.size()))
        editable_.resize(static_cast<size_t>(column) + 1, false);
    editable_[static_cast<size_t>(column)] = editable;
}

QVariant ListBoxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Heading(section);
    return QVariant();
}

void ListBoxModel::SetColumnCount(int count)
{
    // At least one column always remains: 0 or -3 becomes 1.
    count = std::max(1, count);
    if (count == columns_)
        return;
    // The pending rows are announced first, so the view's row count matches the store before the
    // column change is signalled.
    Flush();
    if (count > columns_) {
        beginInsertColumns(QModelIndex(), columns_, count - 1);
        columns_ = count;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), count, columns_ - 1);
        columns_ = count;
        // Shrinking trims every row longer than the new count; rows that already have fewer cells
        // are left alone.
        for (Row& r : rows_)
            if (static_cast<int>(r.cells.size()) > count)
                r.cells.resize(static_cast<size_t>(count));
        endRemoveColumns();
    }
}

void ListBoxModel::AppendRow(const QStringList& cells)
{
    Row r;
    // Texts past the column count are dropped, and a row always gets at least one cell, even from
    // an empty list.
    const int n = std::min(static_cast<int>(cells.size()), columns_);
    r.cells.resize(static_cast<size_t>(std::max(1, n)));
    for (int i = 0; i < n; ++i)
        r.cells[static_cast<size_t>(i)].text = cells[i];
    // Only the first row past announced_ arms the timer. With 10 rows announced, the 11th append
    // schedules Flush and the 12th finds it already pending, so one Flush covers the whole batch.
    rows_.push_back(std::move(r));
    // The view learns of the new rows once control returns to the event
    // loop, or earlier when anything reads through the view.
    if (static_cast<int>(rows_.size()) == announced_ + 1)
        QTimer::singleShot(0, this, &ListBoxModel::Flush);
}

void ListBoxModel::Flush()
{
    const int total = static_cast<int>(rows_.size());
    // With nothing to announce, a second Flush, or the timer's Flush after an explicit one, does
    // nothing.
    if (announced_ >= total)
        return;
    beginInsertRows(QModelIndex(), announced_, total - 1);
    announced_ = total;
    endInsertRows();
}

void ListBoxModel::InsertRow(int row, const QString& text)
{
    Flush();
    // Out-of-range positions are clamped: -5 inserts at the top, and a value past the end appends.
    row = std::clamp(row, 0, RowCount());
    beginInsertRows(QModelIndex(), row, row);
    Row r;
    r.cells.resize(1);
    r.cells[0].text = text;
    rows_.insert(rows_.begin() + row, std::move(r));
    // Flush already brought announced_ up to the old size, so here it simply follows the store.
    announced_ = static_cast<int>(rows_.size());
    endInsertRows();
}

void ListBoxModel::RemoveRow(int row)
{
    Flush();
    if (row < 0 || row >= RowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    announced_ = static_cast<int>(rows_.size());
    endRemoveRows();
}

void ListBoxModel::RemoveAllRows()
{
    beginResetModel();
    // Small lists are freed right here; larger ones are moved out in constant time and freed
    // later.
    if (rows_.size() > kRowsFreedAtOnce) {
        discarded_.push_back(std::move(rows_));
        rows_ = {};
        // The freer is created once and reused by every later clear.
        if (!freer_) {
            freer_ = new CooperativeThread(this);
            freer_->SetPriority(kFreeSliceMs);
            freer_->SetBody([this] {
                return freeDiscarded() ? CooperativeThread::StepResult::Done : CooperativeThread::StepResult::Continue;
            });
        }
        freer_->Run();
    } else {
        rows_.clear();
    }
    // The reset covers every row, flushed or not.
    announced_ = 0;
    endResetModel();
}

bool ListBoxModel::freeDiscarded()
{
    if (!discarded_.empty()) {
        std::vector<Row>& rows = discarded_.back();
        // Each call drops up to kRowsFreedAtOnce rows from the newest batch: 5,000 rows go to
        // 3,000, then 1,000, then 0, and the emptied batch is removed.
        rows.resize(rows.size() - std::min(rows.size(), kRowsFreedAtOnce));
        if (rows.empty())
            discarded_.pop_back();
    }
    return discarded_.empty();
}

bool ListBoxModel::valid(int row, int column) const
{
    return row >= 0 && row < RowCount() && column >= 0 && column < columns_;
}

ListBoxModel::Cell* ListBoxModel::cell(int row, int column)
{
    if (!valid(row, column))
        return nullptr;
    auto& cells = rows_[static_cast<size_t>(row)].cells;
    // Rows built by AppendRow or InsertRow can hold fewer cells than there are columns, so a write
    // grows the row until it reaches the column.
    if (static_cast<int>(cells.size()) <= column)
        cells.resize(static_cast<size_t>(column) + 1);
    return &cells[static_cast<size_t>(column)];
}

const ListBoxModel::Cell* ListBoxModel::cell(int row, int column) const
{
    if (!valid(row, column))
        return nullptr;
    const auto& cells = rows_[static_cast<size_t>(row)].cells;
    // A cell never written reads as missing, which gives empty values.
    if (static_cast<int>(cells.size()) <= column)
        return nullptr;
    return &cells[static_cast<size_t>(column)];
}

void ListBoxModel::changed(int row, int column)
{
    // Unannounced rows need no signal, because the view reads them fresh when Flush announces
    // them.
    if (row < announced_) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}

QString ListBoxModel::Text(int row, int column) const
{
    const Cell* c = cell(row, column);
    return c ? c->text : QString();
}

void ListBoxModel::SetText(int row, int column, const QString& text)
{
    if (Cell* c = cell(row, column)) {
        c->text = text;
        changed(row, column);
    }
}

QVariant ListBoxModel::CellTag(int row, int column) const
{
    const Cell* c = cell(row, column);
    return c ? c->tag : QVariant();
}

void ListBoxModel::SetCellTag(int row, int column, const QVariant& tag)
{
    // A tag changes nothing that is drawn, so no signal follows.
    if (Cell* c = cell(row, column))
        c->tag = tag;
}

bool ListBoxModel::CellBold(int row, int column) const
{
    const Cell* c = cell(row, column);
    return c && c->bold;
}

void ListBoxModel::SetCellBold(int row, int column, bool bold)
{
    if (Cell* c = cell(row, column)) {
        c->bold = bold;
        changed(row, column);
    }
}

QVariant ListBoxModel::RowTag(int row) const
{
    return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)].tag : QVariant();
}

void ListBoxModel::SetRowTag(int row, const QVariant& tag)
{
    if (row >= 0 && row < RowCount())
        rows_[static_cast<size_t>(row)].tag = tag;
}

QImage ListBoxModel::RowPicture(int row) const
{
    return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)].picture : QImage();
}

void ListBoxModel::SetRowPicture(int row, const QImage& picture)
{
    if (row >= 0 && row < RowCount()) {
        rows_[static_cast<size_t>(row)].picture = picture;
        // The picture is drawn only in column 0, so only that cell is refreshed.
        changed(row, 0);
    }
}

QString ListBoxModel::Heading(int column) const
{
    // A heading that was never set reads as empty.
    return column >= 0 && column < headings_.size() ? headings_[column] : QString();
}

void ListBoxModel::SetHeading(int column, const QString& text)
{
    if (column < 0 || column >= columns_)
        return;
    // The list is padded so that any column below the count can take a heading.
    while (headings_.size() <= column)
        headings_.append(QString());
    headings_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ListBoxModel::Reorder(const std::vector<int>& order)
{
    Flush();
    // order must name every row exactly once; a size mismatch leaves the rows as they were.
    if (order.size() != rows_.size())
        return;
    emit layoutAboutToBeChanged();
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newIndexOf(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
        // newIndexOf inverts order. For order {2,0,1}, old row 2 becomes row 0, so newIndexOf is
        // {1,2,0}.
        newIndexOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    }
    rows_ = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(newIndexOf[static_cast<size_t>(i.row())], i.column()));
    // Remapping the persistent indexes keeps the selection and the current cell on the same rows
    // after the move.
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

} // namespace qv
