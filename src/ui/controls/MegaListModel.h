#pragma once

#include "model/FirstMatchIndex.h"
#include "ui/controls/MegaListRow.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qv
{

// The rows and columns behind a MegaListbox: cell texts, headings, row and
// cell tags, check boxes and cell types. The list box is the only view; it
// reaches the data through the accessors here, which take rows and columns
// as plain integers and throw OutOfBoundsException for a row or column
// outside the list (as the list box's own cell access does).
//
// Lookups by text keep an index per column (built at the first lookup, kept
// true by appends and dropped by other edits of that column), so a caller
// that finds one row per sent message does not scan the list each time.
class MegaListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit MegaListModel(QObject* parent = nullptr);

    // --- columns
    int ColumnCount() const { return columnCount_; }
    // Columns added get empty headings; cells beyond the count are kept but
    // not shown.
    void SetColumnCount(int count);
    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);
    int ColumnType(int column) const;
    void SetColumnType(int column, int type);

    // --- rows
    int ListCount() const { return static_cast<int>(rows_.size()); }
    // Adds one row at the end (or at position row) with these cell texts.
    void AddRow(const QStringList& texts);
    void InsertRow(int row, const QStringList& texts);
    // Adds many rows at the end in one step: one notice to the view.
    void AddRows(const std::vector<QStringList>& rows);
    void AddRows(std::vector<MegaListRow>&& rows);
    void RemoveRow(int row);
    // Removes the rows whose flag is set (flags indexed by row), in one step.
    void RemoveRows(const std::vector<bool>& remove);
    void DeleteAllRows();

    // --- cells
    QString Cell(int row, int column) const;
    QStringView CellView(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // All cells of a row joined by Tab, the rows joined by lineEnd.
    QString AllText(const QString& lineEnd) const;
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);
    int CellType(int row, int column) const;
    void SetCellType(int row, int column, int type);
    // 0 unchecked, 1 checked, 2 indeterminate.
    int CellState(int row, int column) const;
    void SetCellState(int row, int column, int state);
    bool CellCheck(int row, int column) const { return CellState(row, column) == 1; }
    void SetCellCheck(int row, int column, bool on) { SetCellState(row, column, on ? 1 : 0); }
    // Sets the check box of every row of a column in one step.
    void SetColumnChecks(int column, bool on);
    bool Expanded(int row) const;
    void SetExpanded(int row, bool on);
    // A cell is editable when its own type or its column's type is 3.
    bool IsEditable(int row, int column) const;

    // --- searches (letter case ignored)
    // First row at or after startRow whose cell equals text; -1 when none.
    int IndexOf(const QString& text, int column, int startRow) const;
    // First row at or after startRow whose cell contains text; -1 when none.
    int IndexOfInstr(const QString& text, int column, int startRow) const;

    // --- reordering
    // Sorts the rows by one column (letter case ignored, stable) and returns,
    // for every new position, the row's old position.
    std::vector<int> Sort(int column, bool ascending);
    // Exchanges the texts and cell tags of two columns in every row.
    void SwapColumnContents(int a, int b);
    // Moves the rows whose flag is set to stand before row target (counted
    // before the move; ListCount() appends). Returns the new positions of
    // the moved rows, in order.
    std::vector<int> MoveRows(const std::vector<bool>& move, int target);

    // Grows with every change of texts or rows (type-select caches compare it).
    uint64_t Revision() const { return revision_; }

    // Qt model interface.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    // Mime type of rows dragged out of a list: their row numbers.
    static QString RowsMimeType();
    // Mime type naming the list rows were dragged from, and this list's name
    // in it (unique within the running program).
    static QString SourceMimeType();
    QByteArray SourceId() const;

    // Checks the column indexes against a plain scan; for tests.
    bool checkInvariants() const;

private:
    void checkRow(int row) const;
    void checkColumn(int column) const;
    void checkCell(int row, int column) const;
    void changed(int row, int column);
    void dropIndex(int column) const;
    void dropAllIndexes() const;
    void appendToIndexes(int row) const;
    void addToIndex(int column, int row) const;
    const FirstMatchIndex& indexFor(int column) const;

    std::vector<MegaListRow> rows_;
    int columnCount_ = 1;
    QStringList headings_;
    std::vector<int> columnTypes_;
    uint64_t revision_ = 0;
    // Index per column; built lazily.
    mutable std::vector<FirstMatchIndex> indexes_;
    mutable std::vector<bool> indexBuilt_;
};

} // namespace qv
