#pragma once

#include "framework/CooperativeThread.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <vector>

namespace qv
{

// The rows of a ListBoxStriped: per cell a text, a tag and a bold flag, per
// row a tag and a picture, and a heading per column. The model is the
// list's storage; the list's own methods are how windows reach it. Rows
// added at the end are announced to the view in batches, so filling a list
// with many rows costs one view update, not one per row.
class ListBoxModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Cell {
        QString text;
        QVariant tag;
        bool bold = false;
    };
    struct Row {
        std::vector<Cell> cells;
        QVariant tag;
        QImage picture;
    };

    explicit ListBoxModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit finished in the view: the text goes through EditCommit first;
    // CellEdited follows when the text changed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Rows can be dragged (to be dropped back into the same list).
    bool DragEnabled = false;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    // True when data is a drag of this model's rows.
    bool IsOwnDrag(const QMimeData* data) const;

    // Cells of an editable column can be edited in place.
    bool ColumnEditable(int column) const;
    void SetColumnEditable(int column, bool editable);
    // Asked before an edited text is stored: false refuses it (the cell
    // keeps its text). Empty: every text is taken.
    std::function<bool(int row, int column, const QString& text)> EditCommit;

signals:
    // An in-place edit of the cell finished and its text was stored.
    void CellEdited(int row, int column);

public:
    // Number of rows, the ones not yet announced to the view included.
    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColumnCount() const { return columns_; }
    void SetColumnCount(int count);

    // Appends a row whose first cell is text; the view hears of it at the
    // next Flush (which every reading of the view's side runs first).
    void AppendRow(const QStringList& cells);
    void InsertRow(int row, const QString& text);
    void RemoveRow(int row);
    void RemoveAllRows();
    // Announces the rows appended since the last call.
    void Flush();

    // Cell access; reading outside the rows gives empty values, writing
    // outside them does nothing.
    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    bool CellBold(int row, int column) const;
    void SetCellBold(int row, int column, bool bold);
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);
    QImage RowPicture(int row) const;
    void SetRowPicture(int row, const QImage& picture);
    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);

    // Puts the rows in the order given (order[i] is the old index of the row
    // that becomes row i); selection and other kept indexes follow them.
    void Reorder(const std::vector<int>& order);

private:
    bool valid(int row, int column) const;
    Cell* cell(int row, int column);
    const Cell* cell(int row, int column) const;
    void changed(int row, int column);

    // Frees a block of the rows RemoveAllRows let go of; true once all are.
    bool freeDiscarded();

    std::vector<Row> rows_;
    // Rows of many cells take long to free (a hundred thousand rows, tens of
    // milliseconds): RemoveAllRows hands them here, and they are freed a
    // slice at a time between events, so the window never waits for it.
    std::vector<std::vector<Row>> discarded_;
    CooperativeThread* freer_ = nullptr;
    QStringList headings_;
    int columns_ = 1;
    std::vector<bool> editable_;
    int announced_ = 0;
};

} // namespace qv
