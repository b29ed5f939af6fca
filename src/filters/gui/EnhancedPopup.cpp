/*
 * Turns a combo box's index changes into Change and UserSelected signals and lets rows be found by
 * text or by tag. Each index change, whether from code, the keyboard, the wheel or the list,
 * passes through selectionChanged. That method decides whether the change was the user's from
 * three flags: UserMouseDown, set by press and release; byUser_, held for the length of a key or
 * wheel event; and pickListOpen_, set from showPopup until just after hidePopup. The Select...
 * methods only look up a row and set the index, so they raise Change through the same path.
 */
#include "filters/gui/EnhancedPopup.h"

#include "filters/RowTextMatch.h"
#include "framework/TextCompare.h"
#include "util/kQueskConstants.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>

namespace qv
{

EnhancedPopup::EnhancedPopup(QWidget* parent)
    : QComboBox(parent)
{
    // currentIndexChanged also fires for changes made in code, so the Select... methods and
    // SetListIndex reach selectionChanged too.
    connect(this, &QComboBox::currentIndexChanged, this, &EnhancedPopup::selectionChanged);
}

void EnhancedPopup::selectionChanged()
{
    if (preventChange)
        return;
    if (UserMouseDown || byUser_ || pickListOpen_)
        emit UserSelected();
    // UserMouseDown is cleared after the first change, so a later change made in code during the
    // same press counts as the program's.
    UserMouseDown = false;
    emit Change();
    LastSelectedIndex = currentIndex();
}

void EnhancedPopup::mousePressEvent(QMouseEvent* event)
{
    UserMouseDown = true;
    const QPoint p = event->position().toPoint();
    emit MouseDown(p.x(), p.y());
    // A handler returning true skips QComboBox's own press handling, so the list does not open.
    if (MouseDownHandler && MouseDownHandler(p.x(), p.y())) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void EnhancedPopup::mouseReleaseEvent(QMouseEvent* event)
{
    UserMouseDown = false;
    const QPoint p = event->position().toPoint();
    emit MouseUp(p.x(), p.y());
    if (MouseUpHandler && MouseUpHandler(p.x(), p.y())) {
        event->accept();
        return;
    }
    QComboBox::mouseReleaseEvent(event);
}

void EnhancedPopup::keyPressEvent(QKeyEvent* event)
{
    // The rollback puts back the previous value on return, so nested events keep an outer true.
    const QScopedValueRollback<bool> user(byUser_, true);
    QComboBox::keyPressEvent(event);
}

void EnhancedPopup::wheelEvent(QWheelEvent* event)
{
    const QScopedValueRollback<bool> user(byUser_, true);
    QComboBox::wheelEvent(event);
}

void EnhancedPopup::showPopup()
{
    pickListOpen_ = true;
    QComboBox::showPopup();
}

void EnhancedPopup::hidePopup()
{
    QComboBox::hidePopup();
    // The list closes around the pick it made (before or after the change,
    // depending on how it was closed): the press that opened it ends once
    // the events of the pick are through. The release of that press went to
    // the list, not here.
    QTimer::singleShot(0, this, [this] {
        // The delayed check leaves the flags alone if the list was opened again before the timer
        // fired.
        if (!isVisible() || !view()->isVisible()) {
            pickListOpen_ = false;
            UserMouseDown = false;
        }
    });
}

void EnhancedPopup::selectRow(int row) { setCurrentIndex(row); }

void EnhancedPopup::SelectText(const QString& text)
{
    QStringList rows;
    rows.reserve(count());
    for (int i = 0; i < count(); ++i)
        rows.append(itemText(i));
    const int row = FindRowByText(rows, text);
    if (row >= 0)
        selectRow(row);
}

void EnhancedPopup::SelectRowTag(const QString& tag)
{
    if (tag.isEmpty()) {
        // selectRow(-1) leaves no row selected.
        if (count() > 0 && TextEquals(itemText(0), kQueskConstants_No_Selection()))
            selectRow(0);
        else
            selectRow(-1);
        return;
    }
    for (int i = 0; i < count(); ++i) {
        if (TextEquals(itemData(i).toString(), tag)) {
            selectRow(i);
            return;
        }
    }
}

void EnhancedPopup::SelectRowTagVariant(const QVariant& tag)
{
    for (int i = 0; i < count(); ++i) {
        if (itemData(i) == tag) {
            selectRow(i);
            return;
        }
    }
}

void EnhancedPopup::SelectRowTagInt64(int64_t tag)
{
    for (int i = 0; i < count(); ++i) {
        // A row without data converts to 0, so a tag of 0 also matches untagged rows.
        if (itemData(i).toLongLong() == tag) {
            selectRow(i);
            return;
        }
    }
}

int EnhancedPopup::IndexOf(const QString& text) const
{
    for (int i = 0; i < count(); ++i) {
        if (TextEquals(itemText(i), text))
            return i;
    }
    return -1;
}

} // namespace qv
