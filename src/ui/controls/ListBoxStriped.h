#pragma once

#include "ui/controls/ListBoxModel.h"
#include "ui/controls/ListCellGraphics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTableView>
#include <functional>
#include <vector>

class QPainter;

namespace qv
{

// The program's ordinary list: rows of text cells over a model (so that
// 100,000 rows fill and scroll at once), painted by the list itself with
// alternating stripes, a selection fill or gradient, and optional heading
// rows (bold first cell), with type-to-select, Ctrl-click to deselect, and
// numeric sorting of numeric columns.
//
// Owners react through the handler members (for events that answer
// something) and the signals. A handler left empty counts as "not handled".
// Subclasses may override the Event_ methods; each does the list's own work
// and then calls the owner's handler, as described there.
//
// Coordinates passed to and from the list (RowFromXY, ColumnFromXY_VRX,
// MouseDown, MouseUp) are those of the list's rows area, below the heading.
class ListBoxStriped : public QTableView
{
    Q_OBJECT
public:
    using CellGraphics = ListCellGraphics;

    explicit ListBoxStriped(QWidget* parent = nullptr);
    ~ListBoxStriped() override;

    // --- Settings (the layouts set them) ---
    int specialFontSize = 0;
    // Rows whose first cell is bold are heading rows.
    bool HasHeaders = false;
    // A selected row is filled flat (with the theme highlight colour, only
    // while the list is active, enabled and focused) instead of the gradient.
    bool DoNotUseGradient = false;
    bool KeydownSearch = false;
    // The column type-to-select searches while the list is unsorted.
    int DefaultSearchColumn = 0;
    // Unselected rows: 0 stripes, 2 solid, anything else unpainted.
    int BackgroundMode = 0;
    // Compare two numeric cells by value when sorting.
    bool UseEnhancedSorting = false;
    // Clicks and type-to-select never leave the list without a selection.
    bool RequiresSelection = false;

    // --- State ---
    int LastListIndex = -1;
    bool HasFocus() const { return hasFocus_; }
    bool MouseWithinBounds() const { return mouseWithinBounds_; }
    bool MouseIsDown() const { return mouseIsDown_; }

    // --- Owner's handlers ---
    // After the list painted the cell's background.
    std::function<void(CellGraphics& g, int row, int column)> CellBackgroundPaint;
    // True when the owner drew the text; else the list draws it with g's
    // colour, size and weight.
    std::function<bool(CellGraphics& g, int row, int column, int x, int y)> CellTextPaint;
    // True when the owner handled the press (the list then does nothing).
    std::function<bool(int x, int y)> MouseDown;
    // True when the owner handled the key.
    std::function<bool(const QString& key)> KeyDown;
    // True when the owner set result (-1, 0 or 1) for row1 against row2.
    std::function<bool(int row1, int row2, int column, int& result)> CompareRows;
    // Optional: fills keys with one number per row for column and answers
    // true when that column sorts by those numbers alone (in place of
    // CompareRows and the texts), so a sort asks once per row, not once per
    // comparison. Equal numbers keep their rows' order.
    std::function<bool(int column, std::vector<double>& keys)> NumericSortKeys;

    // --- Rows and cells ---
    ListBoxModel* Model() const { return model_; }
    int RowCount() const { return model_->RowCount(); }
    int ColumnCount() const { return model_->ColumnCount(); }
    void SetColumnCount(int count);
    // Appends a row with text in column 0; LastIndex is its index.
    void AddRow(const QString& text);
    void AddRow(const QStringList& cells);
    void InsertRow(int row, const QString& text);
    void RemoveRow(int row);
    void DeleteAllRows();
    int LastIndex() const { return lastIndex_; }
    QString Cell(int row, int column) const { return model_->Text(row, column); }
    void SetCell(int row, int column, const QString& text) { model_->SetText(row, column, text); }
    QVariant CellTag(int row, int column) const { return model_->CellTag(row, column); }
    void SetCellTag(int row, int column, const QVariant& tag) { model_->SetCellTag(row, column, tag); }
    bool CellBold(int row, int column) const { return model_->CellBold(row, column); }
    void SetCellBold(int row, int column, bool bold) { model_->SetCellBold(row, column, bold); }
    QVariant RowTag(int row) const { return model_->RowTag(row); }
    void SetRowTag(int row, const QVariant& tag) { model_->SetRowTag(row, tag); }
    QImage RowPicture(int row) const { return model_->RowPicture(row); }
    void SetRowPicture(int row, const QImage& picture) { model_->SetRowPicture(row, picture); }
    bool HasHeading() const;
    void SetHasHeading(bool visible);
    QString Heading(int column) const { return model_->Heading(column); }
    void SetHeading(int column, const QString& text) { model_->SetHeading(column, text); }

    // --- Editing in place ---
    // 3 makes the column's cells editable in place (double click, or
    // EditCell); any other type leaves them plain text.
    int ColumnType(int column) const { return model_->ColumnEditable(column) ? 3 : 0; }
    void SetColumnType(int column, int type);
    // Opens the cell's editor; nothing when the cell is not editable.
    void EditCell(int row, int column);
    // True while a cell editor is open.
    bool IsEditing() const;

    // --- Dropped files ---
    // Accepts drops of local files and folders (any type) and raises
    // DropObject with their paths, in the drag's order.
    void AcceptFileDrop();

    // --- Reordering ---
    // The user can drag the selected rows to another place in the list
    // (never out of it); RowsReordered follows a move.
    void SetDragReorder(bool on);
    // Moves the selected rows, in their order, before row (RowCount: to the
    // end); they stay selected.
    void MoveSelectedRowsTo(int row);

    // --- Selection ---
    // The first selected row, or -1. Setting it selects that one row (and
    // shows it); -1 or a row beyond the list clears the selection.
    int ListIndex() const;
    void SetListIndex(int row);
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    int SelCount() const;
    // Several rows may be selected at once (Shift and Ctrl clicks).
    void SetMultipleSelection(bool multiple);

    // --- Columns ---
    // Widths as the framework writes them: numbers of pixels, "n%" of the
    // list's width or "*" for a share of what is left, joined with ",".
    void SetColumnWidths(const QString& widths);
    QString ColumnWidths() const;
    int WidthActual(int column) const { return columnWidth(column); }
    // Least and greatest widths AdjustColumnWidths keeps to; -1 for none.
    int MinWidthActual(int column) const;
    int MaxWidthActual(int column) const;
    void SetMinWidthActual(int column, int width);
    void SetMaxWidthActual(int column, int width);
    // The column the rows are sorted on, or -1.
    int SortedColumn() const { return sortedColumn_; }
    void SetSortedColumn(int column) { sortedColumn_ = column; }
    // 1 ascending, -1 descending.
    int ColumnSortDirection() const { return sortDirection_; }
    void SetColumnSortDirection(int direction) { sortDirection_ = direction < 0 ? -1 : 1; }
    // Sorts on SortedColumn, asking Event_CompareRows for each comparison.
    void Sort();
    int ScrollPositionX() const;

    // --- Helpers for owners ---
    // Does nothing (kept for the callers that ask a list to lay itself out).
    void Resized() { }
    // Each column's actual width, at least minimum, joined with ",".
    QString GetActualColumnWidths(int minimum) const;
    void AddRowVRX(const QStringList& cells);
    void AddRowWithTagVRX(const QString& text, const QVariantList* tags);
    void AddRowWithTagPicVRX(const QString& text, const QImage& picture, const QVariantList* tags);
    // The column under x (the rows area's coordinates, scrolling allowed
    // for), or -1; a boundary belongs to the column on its left.
    int ColumnFromXY_VRX(int x, int y) const;
    // The row under (x, y), or -1.
    int RowFromXY(int x, int y) const;
    // Fits every column to its widest cell (12 pixels beyond the text) and
    // its heading (24 beyond), within its least and greatest widths.
    void AdjustColumnWidths();
    // Selects the first row whose cell tag in column equals value; else the
    // last row whose tag equals fallback; else row 0 when a selection is
    // required, otherwise none.
    void SetListboxSelection(const QVariant& value, int column, const QVariant& fallback);

    // The clock of type-to-select in ticks (sixtieths of a second); tests
    // give their own.
    void SetTickSource(std::function<double()> ticks) { ticks_ = std::move(ticks); }

    // Paints one cell (background, then text) as the view does; row may be
    // beyond the last row (the stripes continue below the rows).
    void PaintCell(QPainter& painter, const QRect& rect, int row, int column);

signals:
    void Change();
    void GotFocus();
    void LostFocus();
    void MouseUp(int x, int y);
    void DoubleClick();
    // The user finished editing a cell and its new text was stored.
    void CellAction(int row, int column);
    void DropObject(const QStringList& paths);
    void RowsReordered();

protected:
    virtual bool Event_CellBackgroundPaint(CellGraphics& g, int row, int column);
    virtual bool Event_CellTextPaint(CellGraphics& g, int row, int column, int x, int y);
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseUp(int x, int y);
    virtual bool Event_KeyDown(const QString& key);
    virtual void Event_Change();
    virtual void Event_GotFocus();
    virtual void Event_LostFocus();
    virtual bool Event_CompareRows(int row1, int row2, int column, int& result);

    // Whether the list draws its active look: its window is the active one.
    bool isActiveList() const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Our own rows being moved, or local files where file drops are taken.
    bool TakesDrop(const QMimeData* data) const;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;

private:
    void drawGradient(QPainter& p, int width, int height, bool dimmed);
    void applyColumnWidths();
    int defaultRowHeight() const;

    ListBoxModel* model_;
    int lastIndex_ = -1;
    bool hasFocus_ = false;
    bool mouseWithinBounds_ = false;
    bool mouseIsDown_ = false;
    QString lastKeyPressed_;
    double lastKeyPressedAt_ = 0;
    bool acceptFileDrop_ = false;
    int sortedColumn_ = -1;
    int sortDirection_ = 1;
    QString columnWidths_;
    std::vector<int> minWidths_;
    std::vector<int> maxWidths_;
    std::function<double()> ticks_;
    Qt::KeyboardModifiers pressModifiers_;
    Qt::KeyboardModifiers keyModifiers_;
    // Gradient columns made for a height and a colour set, kept.
    struct GradientKey {
        int height;
        int set;
        QImage image;
    };
    std::vector<GradientKey> gradients_;
};

} // namespace qv
