/*
 * Keeps the list's rows in one vector of MegaListRow, with the column count, headings and column
 * types beside it, and serves them both through integer accessors that throw on bad positions and
 * through the QAbstractTableModel interface. Each edit of texts or row order bumps revision_ and
 * either appends the new row to the built per-column lookup indexes or drops those indexes;
 * indexFor rebuilds a dropped index at the next IndexOf. Edits of structure are wrapped in the
 * matching begin/end notices, or in one model reset when many rows move at once, so the view
 * always sees matching counts. Drags out of the list carry row numbers, a source id and
 * tab-separated text.
 */
#include "ui/controls/MegaListModel.h"

#include "framework/Exceptions.h"
#include "framework/TextCompare.h"

#include <QCoreApplication>
#include <QMimeData>
#include <algorithm>
#include <numeric>

namespace qv
{

MegaListModel::MegaListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // The model starts with one column, so one empty heading and one type 0 keep headings_ and
    // columnTypes_ as long as columnCount_.
    headings_.append(QString());
    columnTypes_.push_back(0);
}

QString MegaListModel::RowsMimeType()
{
    return QStringLiteral("application/x-quillvane-list-rows");
}

QString MegaListModel::SourceMimeType()
{
    return QStringLiteral("application/x-quillvane-list-source");
}

QByteArray MegaListModel::SourceId() const
{
    // The process id and this object's address in hex, so lists of one process differ by address
    // and lists of two processes differ by pid; a drop compares it to tell rows from this same
    // list.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':'
        + QByteArray::number(reinterpret_cast<quintptr>(this), 16);
}

// ---------------------------------------------------------------- checks

void MegaListModel::checkRow(int row) const
{
    if (row < 0 || row >= ListCount())
        throw OutOfBoundsException(QStringLiteral("Row %1 is out of bounds (%2 rows)").arg(row).arg(ListCount()));
}

void MegaListModel::checkColumn(int column) const
{
    if (column < 0 || column >= columnCount_)
        throw OutOfBoundsException(
            QStringLiteral("Column %1 is out of bounds (%2 columns)").arg(column).arg(columnCount_));
}

void MegaListModel::checkCell(int row, int column) const
{
    checkRow(row);
    checkColumn(column);
}

// ---------------------------------------------------------------- columns

void MegaListModel::SetColumnCount(int count)
{
    // At least one column always stays: a count of 0 or less gives 1.
    count = std::max(count, 1);
    if (count == columnCount_)
        return;
    if (count > columnCount_) {
        // Columns are added at the end, e.g. growing from 2 to 4 inserts columns 2 and 3; headings
        // and types grow before the end notice so the view reads valid values.
        beginInsertColumns(QModelIndex(), columnCount_, count - 1);
        columnCount_ = count;
        while (headings_.size() < count)
            headings_.append(QString());
        columnTypes_.resize(static_cast<size_t>(count), 0);
        endInsertColumns();
    } else {
        // Shrinking removes columns count to the old count minus one; the rows keep their cells
        // beyond the new count.
        beginRemoveColumns(QModelIndex(), count, columnCount_ - 1);
        columnCount_ = count;
        headings_.resize(count);
        columnTypes_.resize(static_cast<size_t>(count));
        endRemoveColumns();
    }
    // A count change in either direction drops every built lookup index.
    dropAllIndexes();
}

QString MegaListModel::Heading(int column) const
{
    checkColumn(column);
    return headings_.at(column);
}

void MegaListModel::SetHeading(int column, const QString& text)
{
    checkColumn(column);
    if (headings_[column] == text)
        return;
    headings_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int MegaListModel::ColumnType(int column) const
{
    checkColumn(column);
    return columnTypes_[static_cast<size_t>(column)];
}

void MegaListModel::SetColumnType(int column, int type)
{
    checkColumn(column);
    columnTypes_[static_cast<size_t>(column)] = type;
    // One notice for the whole column lets the view redraw it with the new type; an empty list
    // sends none, as index(0, column) would not be valid.
    if (!rows_.empty())
        emit dataChanged(index(0, column), index(ListCount() - 1, column));
}

// ---------------------------------------------------------------- rows

namespace
{
MegaListRow RowOf(const QStringList& texts)
{
    // SetAll takes an array of views that point into texts, which lives until the call returns.
    std::vector<QStringView> views(texts.begin(), texts.end());
    MegaListRow r;
    r.SetAll(views.data(), static_cast<int>(views.size()));
    return r;
}
} // namespace

void MegaListModel::AddRow(const QStringList& texts)
{
    InsertRow(ListCount(), texts);
}

void MegaListModel::InsertRow(int row, const QStringList& texts)
{
    // Positions out of range are clamped, so -1 inserts first and any value past the end appends.
    row = std::clamp(row, 0, ListCount());
    beginInsertRows(QModelIndex(), row, row);
    rows_.insert(rows_.begin() + row, RowOf(texts));
    ++revision_;
    // Only an append leaves the row numbers already in built indexes valid; an insert before other
    // rows shifts them, so every index is dropped instead.
    if (row == ListCount() - 1)
        appendToIndexes(row);
    else
        dropAllIndexes();
    endInsertRows();
}

void MegaListModel::AddRows(const std::vector<QStringList>& rows)
{
    std::vector<MegaListRow> made;
    made.reserve(rows.size());
    for (const QStringList& texts : rows)
        made.push_back(RowOf(texts));
    AddRows(std::move(made));
}

void MegaListModel::AddRows(std::vector<MegaListRow>&& rows)
{
    if (rows.empty())
        return;
    const int first = ListCount();
    // One notice for the whole block: 3 rows added to 5 announce rows 5 to 7.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    rows_.reserve(rows_.size() + rows.size());
    for (MegaListRow& r : rows)
        rows_.push_back(std::move(r));
    ++revision_;
    // Earlier rows keep their numbers, so each new row is added to the built indexes in ascending
    // order.
    for (int r = first; r < ListCount(); ++r)
        appendToIndexes(r);
    endInsertRows();
}

void MegaListModel::RemoveRow(int row)
{
    checkRow(row);
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    ++revision_;
    dropAllIndexes();
    endRemoveRows();
}

void MegaListModel::RemoveRows(const std::vector<bool>& remove)
{
    // One reset instead of one notice per run of rows: the view and the
    // selection rebuild once, whatever the number of rows removed.
    const size_t n = std::min(remove.size(), rows_.size());
    // Flags past the last row are ignored and rows past the last flag are kept; when no flag in
    // range is set, nothing changes and no reset is sent.
    if (std::find(remove.begin(), remove.begin() + static_cast<std::ptrdiff_t>(n), true)
        == remove.begin() + static_cast<std::ptrdiff_t>(n))
        return;
    beginResetModel();
    size_t out = 0;
    // Compacts in place by moving kept rows down to out, e.g. flags {0,1,0} move row 2 into slot
    // 1, then the tail is cut off.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (i < n && remove[i])
            continue;
        if (out != i)
            rows_[out] = std::move(rows_[i]);
        ++out;
    }
    rows_.resize(out);
    ++revision_;
    dropAllIndexes();
    endResetModel();
}

void MegaListModel::DeleteAllRows()
{
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    // Gives back the capacity of the emptied vector as well as its rows.
    rows_.shrink_to_fit();
    ++revision_;
    dropAllIndexes();
    endResetModel();
}

// ---------------------------------------------------------------- cells

QString MegaListModel::Cell(int row, int column) const
{
    return CellView(row, column).toString();
}

QStringView MegaListModel::CellView(int row, int column) const
{
    checkCell(row, column);
    return rows_[static_cast<size_t>(row)].View(column);
}

void MegaListModel::SetCell(int row, int column, const QString& text)
{
    checkCell(row, column);
    MegaListRow& r = rows_[static_cast<size_t>(row)];
    // Equal text returns early, so revision_ and the column's index stay as they are and no notice
    // is sent.
    if (r.View(column) == text)
        return;
    r.Set(column, text);
    ++revision_;
    // Only this column's index is dropped; the row numbers in other columns' indexes stay valid.
    dropIndex(column);
    changed(row, column);
}

QString MegaListModel::AllText(const QString& lineEnd) const
{
    QString out;
    // Rows are separated by lineEnd with none after the last, and only the first columnCount_
    // cells of each row are written, even when a row holds more.
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (r)
            out += lineEnd;
        for (int c = 0; c < columnCount_; ++c) {
            if (c)
                out += QLatin1Char('\t');
            out += rows_[r].View(c);
        }
    }
    return out;
}

QVariant MegaListModel::CellTag(int row, int column) const
{
    checkCell(row, column);
    const auto* e = rows_[static_cast<size_t>(row)].ExtraOf(column);
    // A null extra record reads as an invalid QVariant, so reading leaves the row as it is.
    return e ? e->Tag : QVariant();
}

void MegaListModel::SetCellTag(int row, int column, const QVariant& tag)
{
    checkCell(row, column);
    // Tags change neither revision_ nor the view, so no notice is sent.
    rows_[static_cast<size_t>(row)].MutableExtraOf(column).Tag = tag;
}

QVariant MegaListModel::RowTag(int row) const
{
    checkRow(row);
    const auto* e = rows_[static_cast<size_t>(row)].Extras();
    return e ? e->RowTag : QVariant();
}

void MegaListModel::SetRowTag(int row, const QVariant& tag)
{
    checkRow(row);
    rows_[static_cast<size_t>(row)].MutableExtras().RowTag = tag;
}

int MegaListModel::CellType(int row, int column) const
{
    checkCell(row, column);
    const auto* e = rows_[static_cast<size_t>(row)].ExtraOf(column);
    return e ? e->Type : 0;
}

void MegaListModel::SetCellType(int row, int column, int type)
{
    checkCell(row, column);
    rows_[static_cast<size_t>(row)].MutableExtraOf(column).Type = static_cast<int8_t>(type);
    // The type decides how data() shows the cell, so the view is told to redraw it.
    changed(row, column);
}

int MegaListModel::CellState(int row, int column) const
{
    checkCell(row, column);
    const auto* e = rows_[static_cast<size_t>(row)].ExtraOf(column);
    return e ? e->State : 0;
}

void MegaListModel::SetCellState(int row, int column, int state)
{
    checkCell(row, column);
    // Writing an unchanged state returns early, so writing 0 to a row without extras leaves it
    // without them and sends no notice.
    if (CellState(row, column) == state)
        return;
    rows_[static_cast<size_t>(row)].MutableExtraOf(column).State = static_cast<int8_t>(state);
    changed(row, column);
}

void MegaListModel::SetColumnChecks(int column, bool on)
{
    checkColumn(column);
    for (MegaListRow& r : rows_) {
        const auto* e = r.ExtraOf(column);
        // Turning checks on writes 1 in every row; turning them off only touches rows whose state
        // is non-zero, so rows without an extra record do not gain one just to store 0.
        if (on || (e && e->State != 0))
            r.MutableExtraOf(column).State = on ? 1 : 0;
    }
    if (!rows_.empty())
        emit dataChanged(index(0, column), index(ListCount() - 1, column));
}

bool MegaListModel::Expanded(int row) const
{
    checkRow(row);
    const auto* e = rows_[static_cast<size_t>(row)].Extras();
    return e && e->Expanded;
}

void MegaListModel::SetExpanded(int row, bool on)
{
    checkRow(row);
    rows_[static_cast<size_t>(row)].MutableExtras().Expanded = on;
    // Expansion belongs to the row, so the notice names its column 0.
    changed(row, 0);
}

bool MegaListModel::IsEditable(int row, int column) const
{
    return CellType(row, column) == 3 || ColumnType(column) == 3;
}

void MegaListModel::changed(int row, int column)
{
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

// ---------------------------------------------------------------- searches

void MegaListModel::dropIndex(int column) const
{
    // Dropping a column never looked up, or not built, does nothing.
    if (column >= 0 && column < static_cast<int>(indexBuilt_.size()) && indexBuilt_[static_cast<size_t>(column)]) {
        indexBuilt_[static_cast<size_t>(column)] = false;
        indexes_[static_cast<size_t>(column)].Clear();
    }
}

void MegaListModel::dropAllIndexes() const
{
    for (size_t c = 0; c < indexBuilt_.size(); ++c)
        dropIndex(static_cast<int>(c));
}

void MegaListModel::appendToIndexes(int row) const
{
    for (size_t c = 0; c < indexBuilt_.size(); ++c) {
        // Unbuilt indexes are skipped: indexFor builds them from all rows at their first lookup.
        if (!indexBuilt_[c])
            continue;
        addToIndex(static_cast<int>(c), row);
    }
}

void MegaListModel::addToIndex(int column, int row) const
{
    // The index asks through sameKey whether two rows hold equal text in this column.
    auto sameKey = [&](int32_t a, int32_t b) {
        return TextEquals(rows_[static_cast<size_t>(a)].View(column), rows_[static_cast<size_t>(b)].View(column));
    };
    indexes_[static_cast<size_t>(column)].Add(row, TextKeyHash(rows_[static_cast<size_t>(row)].View(column)), sameKey);
}

const FirstMatchIndex& MegaListModel::indexFor(int column) const
{
    const auto c = static_cast<size_t>(column);
    // The vectors grow to the column looked up, e.g. a first lookup in column 3 sizes both to 4
    // with every new entry unbuilt.
    if (indexes_.size() <= c) {
        indexes_.resize(c + 1);
        indexBuilt_.resize(c + 1, false);
    }
    if (!indexBuilt_[c]) {
        FirstMatchIndex& idx = indexes_[c];
        idx.Clear();
        idx.Reserve(rows_.size());
        // Rows go in ascending order, the same order appends keep, so the index answers with the
        // lowest matching row, as checkInvariants tests.
        for (int32_t r = 0; r < ListCount(); ++r)
            addToIndex(column, r);
        indexBuilt_[c] = true;
    }
    return indexes_[c];
}

int MegaListModel::IndexOf(const QString& text, int column, int startRow) const
{
    // A negative start counts as 0; a start past the end returns -1 before the column is checked,
    // so a bad column throws only when there are rows to search.
    startRow = std::max(startRow, 0);
    if (startRow >= ListCount())
        return -1;
    checkColumn(column);
    const int first = indexFor(column).Find(TextKeyHash(text), [&](int32_t p) {
        return TextEquals(rows_[static_cast<size_t>(p)].View(column), text);
    });
    // The index knows only the first match; if there is none (-1) or it is at or after startRow,
    // that is the answer. E.g. matches at rows 2 and 7 with startRow 5: the index gives 2 and the
    // scan from row 5 finds 7.
    if (first < 0 || first >= startRow)
        return first;
    // The first match lies before startRow: look on from there.
    for (int r = startRow; r < ListCount(); ++r)
        if (TextEquals(rows_[static_cast<size_t>(r)].View(column), text))
            return r;
    return -1;
}

int MegaListModel::IndexOfInstr(const QString& text, int column, int startRow) const
{
    startRow = std::max(startRow, 0);
    if (startRow >= ListCount())
        return -1;
    checkColumn(column);
    // A plain scan without an index: a substring match has no single key to hash.
    for (int r = startRow; r < ListCount(); ++r)
        if (rows_[static_cast<size_t>(r)].View(column).contains(text, Qt::CaseInsensitive))
            return r;
    return -1;
}

bool MegaListModel::checkInvariants() const
{
    // For each built column and each row r, the first row k up to r with equal text found by
    // scanning must be what Find returns; the cost grows with the square of the rows, so it suits
    // tests.
    for (size_t c = 0; c < indexBuilt_.size(); ++c) {
        if (!indexBuilt_[c])
            continue;
        const int col = static_cast<int>(c);
        for (int r = 0; r < ListCount(); ++r) {
            const QStringView t = rows_[static_cast<size_t>(r)].View(col);
            int scan = -1;
            for (int k = 0; k <= r; ++k)
                if (TextEquals(rows_[static_cast<size_t>(k)].View(col), t)) {
                    scan = k;
                    break;
                }
            const int found = indexes_[c].Find(TextKeyHash(t),
                [&](int32_t p) { return TextEquals(rows_[static_cast<size_t>(p)].View(col), t); });
            if (found != scan)
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- reordering

std::vector<int> MegaListModel::Sort(int column, bool ascending)
{
    checkColumn(column);
    const int n = ListCount();
    // Case-folded keys once, so each comparison is a plain one.
    std::vector<QString> keys(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        keys[static_cast<size_t>(r)] = rows_[static_cast<size_t>(r)].View(column).toString().toCaseFolded();
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps rows with equal keys in their old order; descending flips only the
    // comparison, so ties keep their old order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = QStringView(keys[static_cast<size_t>(a)]).compare(QStringView(keys[static_cast<size_t>(b)]));
        return ascending ? c < 0 : c > 0;
    });
    beginResetModel();
    std::vector<MegaListRow> sorted;
    sorted.reserve(static_cast<size_t>(n));
    // order[i] is the old position of the row now at i, e.g. keys b, a, c ascending give {1, 0,
    // 2}, which is also what the caller gets back.
    for (int old : order)
        sorted.push_back(std::move(rows_[static_cast<size_t>(old)]));
    rows_.swap(sorted);
    ++revision_;
    dropAllIndexes();
    endResetModel();
    return order;
}

void MegaListModel::SwapColumnContents(int a, int b)
{
    checkColumn(a);
    checkColumn(b);
    if (a == b)
        return;
    for (MegaListRow& r : rows_) {
        r.SwapCells(a, b);
        if (r.Extras()) {
            QVariant ta = r.ExtraOf(a) ? r.ExtraOf(a)->Tag : QVariant();
            QVariant tb = r.ExtraOf(b) ? r.ExtraOf(b)->Tag : QVariant();
            // Tags are exchanged only in rows with an extra record and at least one valid tag, so
            // rows without tags do not gain extra records.
            if (ta.isValid() || tb.isValid()) {
                r.MutableExtraOf(a).Tag = tb;
                r.MutableExtraOf(b).Tag = ta;
            }
        }
    }
    ++revision_;
    dropIndex(a);
    dropIndex(b);
    if (!rows_.empty()) {
        // The notice spans every column from the lower to the higher of the two.
        emit dataChanged(index(0, std::min(a, b)), index(ListCount() - 1, std::max(a, b)));
    }
}

std::vector<int> MegaListModel::MoveRows(const std::vector<bool>& move, int target)
{
    const int n = ListCount();
    // Rows before target that are not flagged come first, then the flagged rows in their old
    // order, then the rest. E.g. 5 rows, flags on rows 1 and 3, target 3: before {0,2}, moved
    // {1,3}, after {4}, new order 0,2,1,3,4, and the result is {2,3}.
    target = std::clamp(target, 0, n);
    std::vector<int> before, moved, after;
    for (int r = 0; r < n; ++r) {
        const bool m = r < static_cast<int>(move.size()) && move[static_cast<size_t>(r)];
        (m ? moved : (r < target ? before : after)).push_back(r);
    }
    // Nothing flagged: no reset and an empty result.
    if (moved.empty())
        return {};
    beginResetModel();
    std::vector<MegaListRow> out;
    out.reserve(static_cast<size_t>(n));
    for (int r : before)
        out.push_back(std::move(rows_[static_cast<size_t>(r)]));
    std::vector<int> positions;
    for (int r : moved) {
        positions.push_back(static_cast<int>(out.size()));
        out.push_back(std::move(rows_[static_cast<size_t>(r)]));
    }
    for (int r : after)
        out.push_back(std::move(rows_[static_cast<size_t>(r)]));
    rows_.swap(out);
    ++revision_;
    dropAllIndexes();
    endResetModel();
    return positions;
}

// ---------------------------------------------------------------- Qt model

int MegaListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : ListCount();
}

int MegaListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant MegaListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= ListCount() || index.column() >= columnCount_)
        return {};
    const MegaListRow& r = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return r.Text(index.column());
    case Qt::CheckStateRole: {
        // Only cells whose own type or column type is 2 have a check box; state 1 shows checked, 2
        // partly checked, any other value unchecked.
        if (CellType(index.row(), index.column()) != 2 && ColumnType(index.column()) != 2)
            return {};
        const int s = CellState(index.row(), index.column());
        return s == 1 ? Qt::Checked : s == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
    }
    default:
        return {};
    }
}

QVariant MegaListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount_)
        return headings_.at(section);
    return {};
}

Qt::ItemFlags MegaListModel::flags(const QModelIndex& index) const
{
    // The empty area of the view accepts drops too, so rows can be dropped below the last one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList MegaListModel::mimeTypes() const
{
    return { RowsMimeType(), QStringLiteral("text/plain") };
}

QMimeData* MegaListModel::mimeData(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    for (const QModelIndex& i : indexes)
        rows.push_back(i.row());
    // A row selected across several columns yields one index per cell; sorting and unique leave
    // each row once, in list order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList numbers, lines;
    for (int r : rows) {
        numbers << QString::number(r);
        QStringList cells;
        for (int c = 0; c < columnCount_; ++c)
            cells << rows_[static_cast<size_t>(r)].Text(c);
        lines << cells.join(QLatin1Char('\t'));
    }
    auto* mime = new QMimeData;
    // Row numbers go comma-separated in Latin-1, e.g. "0,3,4"; the plain text puts one row per
    // line with its cells separated by tabs.
    mime->setData(RowsMimeType(), numbers.join(QLatin1Char(',')).toLatin1());
    mime->setData(SourceMimeType(), SourceId());
    mime->setText(lines.join(QLatin1Char('\n')));
    // As with any mimeData override, Qt takes ownership of the returned object.
    return mime;
}

} // namespace qv
