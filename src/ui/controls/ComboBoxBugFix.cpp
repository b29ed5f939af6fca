/*
 * Keeps one focus state across the combo box and its edit field. Focus events from both, the
 * field's through the event filter, go through gotFocus and lostFocus, which emit GotFocus and
 * LostFocus only when pHasFocus really changes. Text changes store LastChangedText before raising
 * TextChanged. The extra TextChanged at focus loss therefore comes only when the text has moved on
 * since the last reported change.
 */
#include "ui/controls/ComboBoxBugFix.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace qv
{

ComboBoxBugFix::ComboBoxBugFix(QWidget* parent)
    : QComboBox(parent)
{
    // NoInsert keeps typed text out of the item list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::editTextChanged, this, [this] { Event_TextChanged(); });
    // The edit field holds the focus and takes the presses on its part.
    lineEdit()->installEventFilter(this);
}

void ComboBoxBugFix::Event_TextChanged()
{
    LastChangedText = currentText();
    RaiseTextChanged();
}

void ComboBoxBugFix::RaiseNeededTextChange()
{
    // Texts that differ only in letter case count as the same, so "abc" against "ABC" raises
    // nothing.
    if (currentText().compare(LastChangedText, Qt::CaseInsensitive) != 0)
        RaiseTextChanged();
}

bool ComboBoxBugFix::Event_MouseDown(QMouseEvent*) { return false; }

void ComboBoxBugFix::gotFocus()
{
    // Focus arriving at the field after the box, or the other way round, is reported only once.
    if (pHasFocus)
        return;
    pHasFocus = true;
    emit GotFocus();
}

void ComboBoxBugFix::lostFocus()
{
    if (!pHasFocus)
        return;
    pHasFocus = false;
    // The pending text change is raised before LostFocus, so the owner sees the final text first.
    RaiseNeededTextChange();
    emit LostFocus();
}

void ComboBoxBugFix::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    gotFocus();
}

void ComboBoxBugFix::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Focus moving into the box's own edit field is no loss.
    if (!hasFocus() && !lineEdit()->hasFocus())
        lostFocus();
}

void ComboBoxBugFix::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus before the press is handled makes gotFocus run first.
    if (!pHasFocus)
        setFocus(Qt::MouseFocusReason);
    if (Event_MouseDown(event))
        return;
    QComboBox::mousePressEvent(event);
}

bool ComboBoxBugFix::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::FocusIn:
            gotFocus();
            break;
        case QEvent::FocusOut:
            // Focus passing from the field to the box itself is no loss.
            if (!hasFocus())
                lostFocus();
            break;
        case QEvent::MouseButtonPress:
            if (!pHasFocus)
                setFocus(Qt::MouseFocusReason);
            // A true answer swallows the press before the field sees it.
            if (Event_MouseDown(static_cast<QMouseEvent*>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace qv
