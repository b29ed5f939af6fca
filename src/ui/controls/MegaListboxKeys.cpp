// MegaListbox: keys, type-select, cell editing and Tab between editable cells.

#include "ui/controls/MegaListbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace qv
{

namespace
{
// Type-select window in Ticks() units: a character typed within this many ticks of the one before
// extends the search text.
constexpr int kTypeSelectTicks = 30;
} // namespace

// Named keys map to one control character each, so Return gives 13 and keypad Enter gives 3. Tab
// and Backtab both give 9, and direction is kept separately in tabBackwards_. Any other key gives
// the first character of its text. A key with no text, such as Shift alone, gives an empty string.
QString MegaListbox::KeyText(int qtKey, const QString& text)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString(QChar(9));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Delete:
        return QString(QChar(127));
    case Qt::Key_Home:
        return QString(QChar(1));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_PageUp:
        return QString(QChar(11));
    case Qt::Key_PageDown:
        return QString(QChar(12));
    default:
        return text.left(1);
    }
}

void MegaListbox::keyPressEvent(QKeyEvent* event)
{
    const QString key = KeyText(event->key(), event->text());
    // Keys with no text are left to the tree view's own handling.
    if (key.isEmpty()) {
        QTreeView::keyPressEvent(event);
        return;
    }
    // Both are stored before Event_KeyDown because DoTabKey and the modifier check there read
    // them.
    keyModifiers_ = event->modifiers();
    tabBackwards_ = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    if (Event_KeyDown(key)) {
        event->accept();
        return;
    }
    // An unconsumed Tab is ignored rather than passed to QTreeView, so it propagates to the parent
    // widget.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// The checks run in a fixed order, and the first one that consumes the key wins. Left and Right
// collapse or expand the current row in a hierarchical list. Backspace goes to DeleteKey. Tab
// starts the editable-cell search with no cell current. Next comes the owner's KeyDown, and last
// type-select.
bool MegaListbox::Event_KeyDown(const QString& key)
{
    const QChar k = key.isEmpty() ? QChar() : key.at(0);
    if (Hierarchical && ListIndex() >= 0) {
        if (k.unicode() == 28) {
            SetExpanded(ListIndex(), false);
            return true;
        }
        if (k.unicode() == 29) {
            SetExpanded(ListIndex(), true);
            return true;
        }
    }
    if (k.unicode() == 8 && On.DeleteKey && On.DeleteKey())
        return true;
    if (EnableTabColumns && k.unicode() == 9 && DoTabKey(-1, 0))
        return true;
    if (On.KeyDown && On.KeyDown(key))
        return true;
    if (!EnableTypeSelection)
        return false;
    // Only ASCII 32 to 126 counts; Shift is allowed, while Alt, Ctrl and Meta make the key a
    // command.
    const bool printable = k.unicode() >= 32 && k.unicode() <= 126;
    const bool modifier = keyModifiers_ & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    if (printable && !modifier) {
        typeSelect(key);
        return true;
    }
    // Any other key restarts the search text and empties the cache, which forces a rebuild on the
    // next typed character. Returning false lets the tree view handle the key.
    mTypeBuffer = key;
    mLastTypeTime = Ticks();
    mCachedRows.clear();
    mCachedRowIndices.clear();
    return false;
}

// Example: rows "beta", "Alpha" and "alpha2" sort to "alpha" (row 1), "alpha2" (row 2) and "beta"
// (row 0). Typing "al" selects row 1, "az" selects row 0 (the first text after it), and "c"
// selects nothing.
void MegaListbox::typeSelect(const QString& key)
{
    const int64_t now = Ticks();
    if (now < mLastTypeTime + kTypeSelectTicks) {
        mTypeBuffer += key;
    } else {
        mTypeBuffer = key;
        mCachedRows.clear();
        mCachedRowIndices.clear();
    }
    mLastTypeTime = now;
    // The cache: the column's texts, case-folded and sorted once (stable, so
    // of equal texts the first row comes first), with their rows beside them.
    if (static_cast<int>(mCachedRows.size()) != ListCount() || mCachedRevision != model_->Revision()) {
        const int n = ListCount();
        std::vector<QString> folded(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            folded[static_cast<size_t>(r)] = Cell(r, TypeSelectColumn).toCaseFolded();
        mCachedRowIndices.resize(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            mCachedRowIndices[static_cast<size_t>(r)] = r;
        std::stable_sort(mCachedRowIndices.begin(), mCachedRowIndices.end(),
            [&](int a, int b) { return folded[static_cast<size_t>(a)] < folded[static_cast<size_t>(b)]; });
        mCachedRows.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            mCachedRows[static_cast<size_t>(i)]
                = std::move(folded[static_cast<size_t>(mCachedRowIndices[static_cast<size_t>(i)])]);
        mCachedRevision = model_->Revision();
    }
    // The first text that begins with the typed characters, or else the
    // first that sorts after them.
    const QString wanted = mTypeBuffer.toCaseFolded();
    const auto it = std::lower_bound(mCachedRows.begin(), mCachedRows.end(), wanted);
    if (it == mCachedRows.end())
        return;
    // Maps the sorted position back to its row in the list.
    const int row = mCachedRowIndices[static_cast<size_t>(it - mCachedRows.begin())];
    SetListIndex(row);
    scrollTo(model_->index(row, 0));
}

bool MegaListbox::Event_CellKeyDown(int row, int column, const QString& key)
{
    if (On.CellKeyDown && On.CellKeyDown(row, column, key))
        return true;
    if (EnableTabColumns && key == QString(QChar(9)))
        return DoTabKey(row, column);
    return false;
}

// Going forward, the search scans the rest of the current row, then later rows from column 0.
// Going backward, it does the reverse. A row of -1 means no cell is being edited. Forward search
// then starts at (0, 0) inclusive. Backward search starts at ListCount(), which is skipped, so the
// first cell tried is the last row's last column. If nothing is found, the selection is cleared
// and false is returned.
bool MegaListbox::DoTabKey(int row, int column)
{
    const int last = ColumnCount() - 1;
    auto startEditing = [&](int r, int c) {
        EditCell(r, c);
        if (activeEditor_)
            activeEditor_->setSelection(0, 1000000);
        return true;
    };
    if (tabBackwards_) {
        if (row == -1)
            row = ListCount();
        for (int r = row; r >= 0; --r) {
            if (r >= ListCount())
                continue;
            for (int c = r == row ? column - 1 : last; c >= 0; --c)
                if (model_->IsEditable(r, c))
                    return startEditing(r, c);
        }
    } else {
        // With no cell being edited the search starts at the first cell.
        int first = column + 1;
        if (row == -1) {
            row = 0;
            first = 0;
        }
        for (int r = row; r < ListCount(); ++r)
            for (int c = r == row ? first : 0; c <= last; ++c)
                if (model_->IsEditable(r, c))
                    return startEditing(r, c);
    }
    SetListIndex(-1);
    return false;
}

// Any open editor is committed first, which may raise CellAction, and this happens even when the
// new index turns out to be invalid. The new QLineEdit sits over the cell in the viewport, and the
// list filters its events.
void MegaListbox::EditCell(int row, int column)
{
    if (activeEditor_)
        commitEditor(true);
    const QModelIndex i = model_->index(row, column);
    if (!i.isValid())
        return;
    scrollTo(i);
    auto* editor = new QLineEdit(viewport());
    editor->setFrame(false);
    editor->setText(Cell(row, column));
    editor->setGeometry(visualRect(i));
    editor->installEventFilter(this);
    editRow_ = row;
    editColumn_ = column;
    activeEditor_ = editor;
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

void MegaListbox::doEditCell(int row, int column)
{
    EditCell(row, column);
    if (activeEditor_)
        activeEditor_->setSelection(0, 10000);
}

// activeEditor_ and the edit coordinates are cleared before anything else, so a call made while
// this one runs finds no editor. deleteLater keeps the editor readable until the end. The cell is
// written and CellAction raised only when keep is true, the row is in range, and the text differs.
void MegaListbox::commitEditor(bool keep)
{
    QLineEdit* editor = activeEditor_;
    if (!editor)
        return;
    activeEditor_ = nullptr;
    const int row = editRow_;
    const int column = editColumn_;
    editRow_ = editColumn_ = -1;
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    bool changed = false;
    if (keep && row >= 0 && row < ListCount() && column < ColumnCount() && Cell(row, column) != editor->text()) {
        SetCell(row, column, editor->text());
        changed = true;
    }
    if (editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (changed)
        Event_CellAction(row, column);
}

// Returning true consumes the key; other keys reach the line edit. The owner's CellKeyDown and Tab
// navigation come first. Return and Enter keep the edit, and Escape discards it.
bool MegaListbox::editorKey(QKeyEvent* event)
{
    const QString key = KeyText(event->key(), event->text());
    if (key.isEmpty())
        return false;
    keyModifiers_ = event->modifiers();
    tabBackwards_ = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    if (Event_CellKeyDown(editRow_, editColumn_, key))
        return true;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitEditor(true);
        return true;
    case Qt::Key_Escape:
        commitEditor(false);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // No editable cell to move to: editing ends and the list keeps the focus.
        commitEditor(true);
        return true;
    default:
        return false;
    }
}

} // namespace qv
