#pragma once

#include "ui/shell/MenuCommands.h"
#include "ui/controls/MegaListModel.h"
#include "ui/controls/MegaListOptions.h"
#include "ui/controls/MegaListPopup.h"
#include "ui/controls/MegaListboxEvents.h"
#include "ui/controls/cListButton.h"

#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace qv
{

// The program's richest list: a multi-column list box with headings, check
// box and editable cells, row and cell tags, single or multiple selection,
// painted alternating rows and selection gradient, buttons drawn in every row,
// popup option menus in chosen columns, cell-level mouse events, help tags for
// cells too narrow for their text, type-select, Tab between editable cells,
// drag feedback, self-hiding scroll bars, and export as XML, tab-delimited
// text and CSV.
//
// The rows live in a MegaListModel shown by a QTreeView, so lists of
// 1,000,000 rows work; fill large lists with AddRows (one notice to the view)
// rather than row by row. The owner handles the events in On (see
// MegaListboxEvents); the list's own handlers (the Event_ methods) run first
// and decide, by the owner's answers, what the list does.
//
// Errors: cell, tag and check accesses with a row or column outside the list
// throw OutOfBoundsException; searches that find nothing return -1.
class MegaListbox : public QTreeView, public MenuEnabler
{
    Q_OBJECT
public:
    explicit MegaListbox(QWidget* parent = nullptr);
    ~MegaListbox() override;

    MegaListboxEvents On;

    // ------------------------------------------------------------ settings
    bool UseDoubleClick = false;
    bool UseGradient = false;
    // The popup of the last cell-options menu shown.
    std::unique_ptr<MegaListPopup> ActivePopupMenu;
    bool UseAlternateRows = false;
    bool ShowHelpTag = false;
    // ListIndex as it was when the list last handled a selection change.
    int LastRow = 0;
    bool DontFireChange = false;
    int dragOverRow = -1;
    bool EnableDragFeedback = false;
    int droppedOnRow = -1;
    bool HasFocus = false;
    int LastClickX = 0;
    int LastClickY = 0;
    bool disableHeaders = false;
    uint32_t EvenColor = 0xF1F4F7;
    uint32_t OddColor = 0xFAFAFA;
    uint32_t SelectionGradientStart = 0x5D94D6;
    uint32_t SelectionGradientEnd = 0x1956AD;
    uint32_t SelectionGradientTop = 0x4580C8;
    int ButtonColumn = 0;
    bool EnableTypeSelection = false;
    int TypeSelectColumn = 0;
    // While true the list ignores selection changes entirely.
    bool NoChange = false;
    bool EnableTabColumns = false;
    bool PreventExpandingOnDBClick = false;
    float retinaScaleFactor = 0.0f;
    bool AutoHideScrollBarLion = false;
    bool drawRowBorders = true;
    bool preventCellAction = false;
    bool OnlyAllowMenuFromArrows = false;
    // Rows may be dragged to a new place within the list.
    bool EnableDragReorder = false;
    // Drops of files, links or text are offered to the list (DroppedOnRow).
    void SetAcceptsDrops(bool on);

    int DraggingColumn() const { return mDraggingcolumn; }
    void SetDraggingColumn(int column);

    // ------------------------------------------------------------ lifecycle
    // Runs the list's Open steps once (also done at the first show).
    void OpenList();
    // Runs the list's Close steps (also done when its window closes).
    void CloseList();

    // ------------------------------------------------------------ the list box
    MegaListModel* Model() const { return model_; }
    int ListCount() const { return model_->ListCount(); }
    int LastIndex() const { return lastIndex_; }
    int ColumnCount() const { return model_->ColumnCount(); }
    void SetColumnCount(int count);
    QString Heading(int column) const { return model_->Heading(column); }
    void SetHeading(int column, const QString& text) { model_->SetHeading(column, text); }
    bool HasHeading() const;
    void SetHasHeading(bool on);
    int HeaderHeight() const;

    // One row with one text (the other cells empty).
    void AddRow(const QString& first);
    // One row with cells 0, 1 and then the further texts.
    void AddRow(const QString& first, const QString& second, const QStringList& more = {});
    void AddRow(const QStringList& cells);
    // Many rows at once, one notice to the view.
    void AddRows(const std::vector<QStringList>& rows);
    void InsertRow(int row, const QString& text);
    void RemoveRow(int row);
    void DeleteAllRows();

    QString Cell(int row, int column) const { return model_->Cell(row, column); }
    void SetCell(int row, int column, const QString& text) { model_->SetCell(row, column, text); }
    QVariant CellTag(int row, int column) const { return model_->CellTag(row, column); }
    void SetCellTag(int row, int column, const QVariant& tag) { model_->SetCellTag(row, column, tag); }
    QVariant RowTag(int row) const { return model_->RowTag(row); }
    void SetRowTag(int row, const QVariant& tag) { model_->SetRowTag(row, tag); }
    bool CellCheck(int row, int column) const { return model_->CellCheck(row, column); }
    void SetCellCheck(int row, int column, bool on) { model_->SetCellCheck(row, column, on); }
    int CellState(int row, int column) const { return model_->CellState(row, column); }
    void SetCellState(int row, int column, int state) { model_->SetCellState(row, column, state); }
    // 0 default, 1 normal, 2 check box, 3 editable.
    int CellType(int row, int column) const { return model_->CellType(row, column); }
    void SetCellType(int row, int column, int type) { model_->SetCellType(row, column, type); }
    int ColumnType(int column) const { return model_->ColumnType(column); }
    void SetColumnType(int column, int type) { model_->SetColumnType(column, type); }

    // Lowest selected row, -1 when none. Setting it selects only that row
    // (-1 selects none).
    int ListIndex() const;
    void SetListIndex(int row);
    bool Selected(int row) const;
    void SetSelected(int row, bool on);
    int SelCount() const;
    // 0 single, 1 multiple.
    int SelectionType() const;
    void SetSelectionType(int type);

    bool Hierarchical = false;
    bool Expanded(int row) const { return model_->Expanded(row); }
    void SetExpanded(int row, bool on) { model_->SetExpanded(row, on); }

    int ScrollPosition() const;
    void SetScrollPosition(int row);
    int ScrollPositionX() const;
    void SetScrollPositionX(int x);
    bool ScrollBarVertical() const;
    void SetScrollBarVertical(bool on);
    bool ScrollBarHorizontal() const;
    void SetScrollBarHorizontal(bool on);

    // -1: the row height follows the font.
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    // The height rows have now.
    int RowHeight() const;

    // Widths as one comma-separated text ("120,80,200"); empty shares the
    // width equally.
    QString ColumnWidths() const;
    void SetColumnWidths(const QString& widths);
    int WidthActual(int column) const;
    void SetWidthActual(int column, int width);
    int ColumnAlignmentOffset(int column) const;

    // -1 when the rows are not sorted.
    int SortedColumn() const { return sortedColumn_; }
    void SetSortedColumn(int column);
    // 1 ascending, -1 descending.
    int ColumnSortDirection(int column) const;
    void SetColumnSortDirection(int column, int direction);
    // Sorts the rows by SortedColumn in its direction; selection follows.
    void Sort();

    // Row and column at a point in the list's coordinates, -1 for none.
    int RowFromXY(int x, int y) const;
    int ColumnFromXY(int x, int y) const;
    // Repaints one cell; -1 for row or column means all rows or columns.
    void InvalidateCell(int row, int column);

    // Starts editing a cell; the editor is ActiveCell() until editing ends.
    void EditCell(int row, int column);
    QLineEdit* ActiveCell() const { return activeEditor_; }

    // ------------------------------------------------------------ row model
    void RemoveSingleRow(int row);
    void RemoveSelectedRows();
    int IndexOf(const QString& text, int column, int startRow) const;
    int IndexOfInstr(const QString& text, int column, int startRow) const;
    // Adds a row per item; with skipExisting, items already in column 0 (or
    // earlier in items) are skipped. Returns the number of rows added; an
    // error stops it and is passed on, the rows added before it stay.
    int AddArray(const QStringList& items, bool skipExisting);
    // First row whose cell (or cell tag, as text) equals the text; -1 none.
    int getRowByText(const QString& text, int column) const;
    int getRowByTag(const QString& tag, int column) const;
    // Appends the texts of the selected rows, last row first.
    void GetSelectedRows(int column, QStringList& texts) const;
    bool HasACheckedRow(int column) const;
    int GetNumberOfCheckedRows(int column) const;
    // Sets every row's check box in the column.
    void SelectAll(int column, bool state);
    void DeselectAllCheckedItems(int column);
    // Edit > Select All: true when handled.
    bool _EditSelectAll_Action();

    // ------------------------------------------------------------ painting
    int GetRowHeight() const;
    int ColumnLeft(int column) const;
    int GetActualColumnWidths() const;
    // A picture of the column as shown (rendered from the list, not the screen).
    QImage GetColumnAsPicture(int column, int above);

    // ------------------------------------------------------------ buttons and options
    void SetColumnOptions(int column, MegaListOptionsRef options);
    MegaListOptionsRef ColumnOptions(int column) const;
    void AddButton(std::shared_ptr<cListButton> button);
    const std::vector<std::shared_ptr<cListButton>>& Buttons() const { return Buts; }
    QString getButtonCaptionForRow(int row);
    int getButtonWidthForRow(int row);
    // Where the row buttons of a row stand in a cell of ButtonColumn that is
    // cellWidth wide (cell coordinates): painting and hit tests both use it.
    struct ButtonPlace {
        cListButton* Button;
        QString Caption;
        QRect Rect;
    };
    std::vector<ButtonPlace> RowButtonLayout(int row, int cellWidth);
    // The bold small font of the row buttons.
    QFont ButtonFont() const;

    // ------------------------------------------------------------ mouse (list coordinates)
    cListButton* InButton(int x, int y);
    int GetRowFromY(int y) const;
    int GetColumnFromHeader(const QString& heading) const;
    bool CursorOverText(int x, int y) const;
    void SwapColumn(int a, int b);
    int isWithinColumn(int x, int y, bool leftHalf) const;
    void CallDoubleClick();

    // ------------------------------------------------------------ keys and editing
    void doEditCell(int row, int column);

    // ------------------------------------------------------------ export
    std::unique_ptr<pugi::xml_document> AsXML();
    QString AsTabDelimited() const;
    QString AsCSV() const;
    QStringList GetColumnAsArray(int column) const;
    QVariantList GetColumnTagsAsArray(int column) const;
    QStringList GetCheckedRowsAsText(int column) const;
    QHash<QString, QString> GetColumnsAsDictionary(int keyColumn, int valueColumn) const;
    void CopyColumnToClipboard(int column) const;
    void PastClipboardtoColumn(int column);
    void ColumnWidthsSave();
    void ColumnWidthsApply(int defaultWidth);
    // Line ending of the exports and of pasting.
    static QString EndOfLine() { return QStringLiteral("\n"); }

    // ------------------------------------------------------------ scroll bars
    void HideScrollBars();
    QTimer* HideScrollBarsTimer() const { return m_tmrHideScrollbars; }

    // ------------------------------------------------------------ menu enabling
    void EnableMenuItems() override;

    // ------------------------------------------------------------ clocks (tests replace them)
    // The tick counter (1/60 s) used for double clicks and type-select.
    void SetTickSource(std::function<int64_t()> ticks) { ticks_ = std::move(ticks); }
    int64_t Ticks() const { return ticks_(); }
    // The system's scroller style the list asks at Open (1 overlay).
    void SetScrollerStyleSource(std::function<int()> style) { scrollerStyle_ = std::move(style); }
    // The key character the list's key events use for a Qt key press: 8
    // backspace, 9 tab, 28 to 31 arrows, 13 return; otherwise its text.
    static QString KeyText(int qtKey, const QString& text);

    // ------------------------------------------------------------ framework event handlers
    void Event_Change();
    void Event_MouseEnter();
    void Event_MouseExit();
    void Event_MouseMove(int x, int y);
    void Event_CellAction(int row, int column);
    bool Event_CellClick(int row, int column, int x, int y);
    bool Event_DragOver(int x, int y, const ListDragItem& item);
    void Event_DragExit();
    void Event_DropObject(const std::vector<ListDragItem>& items);
    void Event_LostFocus();
    void Event_GotFocus();
    bool Event_MouseDown(int x, int y);
    void Event_MouseUp(int x, int y);
    bool Event_KeyDown(const QString& key);
    void Event_DoubleClick();
    bool Event_CellKeyDown(int row, int column, const QString& key);
    bool Event_CellBackgroundPaint(ListCellGraphics& g, int row, int column);
    bool Event_CellTextPaint(ListCellGraphics& g, int row, int column, int x, int y);
    bool Event_SortColumn(int column);
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);

protected:
    void DrawPopup(ListCellGraphics& g, int top);

    int OldSelCount = -1;
    bool isRetina = false;

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MegaListDelegate;

    // Painting
    void paintCell(QPainter* painter, const QRect& cellRect, int row, int column, bool selected) const;
    void drawGradient(QPainter* p, int width, bool selectedActive) const;
    void drawRowButtons(QPainter* p, int row, int width, bool selected) const;
    QColor defaultTextColor(bool selected) const;
    bool popupColumn(int column) const;
    bool HorizontalScrollBarVisible() const;

    // Selection
    void selectionChangedByView();
    std::vector<std::pair<int, int>> selectedIntervals() const;
    void selectIntervals(const std::vector<std::pair<int, int>>& intervals);
    void afterRowsAdded();

    // Mouse
    QPoint toList(const QPoint& viewportPoint) const;
    bool handlePress(QMouseEvent* event, bool doubleClick);
    int DoubleClickTime() const;
    void showCellHelpTag(int row, int column, int left);
    bool IsMouseInScrollbar(int x, int y);
    void DisplayOptionsMenu(int row, int column);
    void headerClicked(int column);
    std::vector<ListDragItem> dragItems(const QMimeData* data, QObject* source) const;

    // Keys and editing
    bool DoTabKey(int row, int column);
    void typeSelect(const QString& key);
    void commitEditor(bool keep);
    bool editorKey(QKeyEvent* event);

    void applyColumnWidths();
    void updateDragSettings();

    MegaListModel* model_;
    int lastIndex_ = -1;
    bool opened_ = false;
    bool closed_ = false;
    bool windowClosing_ = false;
    int defaultRowHeight_ = -1;
    QString columnWidths_;
    int sortedColumn_ = -1;
    std::map<int, int> sortDirections_;
    bool inSort_ = false;

    // Part state
    int mLastClickColumn = 0;
    int mLastClickRow = 0;
    int64_t mLastClickTicks = 0;
    std::vector<MegaListOptionsRef> mPopupOptions;
    int curCol = 0;
    int curRow = 0;
    std::vector<std::shared_ptr<cListButton>> Buts;
    std::vector<int> mCachedRowIndices;
    std::vector<QString> mCachedRows;
    uint64_t mCachedRevision = 0;
    int64_t mLastTypeTime = 0;
    QString mTypeBuffer;
    std::unique_ptr<std::map<QString, int>> savedColumnWidths;
    int mDraggingcolumn = -1;
    mutable int lastScrollX = 0;
    QTimer* m_tmrHideScrollbars = nullptr;
    bool draggingFromSelf = false;
    bool MouseInScrollBar = false;

    // Modifiers of the key being handled, taken from its event (the
    // keyboard state may lag behind synthesized events).
    Qt::KeyboardModifiers keyModifiers_;
    bool tabBackwards_ = false;

    // Cell editing
    QPointer<QLineEdit> activeEditor_;
    int editRow_ = -1;
    int editColumn_ = -1;

    std::function<int64_t()> ticks_;
    std::function<int()> scrollerStyle_;
    // Gradient column cache: one pixel wide, row height + 1 high.
    mutable QImage gradientCache_[2];
    mutable uint32_t gradientKey_[2][3] = { { 0, 0, 0 }, { 0, 0, 0 } };
    mutable int gradientHeight_[2] = { -1, -1 };
};

} // namespace qv
