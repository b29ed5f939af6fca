/*
 * Walks the widget tree below a window or panel and applies a visitor to each control. Two
 * visitors are built on it: one resets undo histories, one schedules repaints for activation
 * changes.
 */
#include "ui/base/WindowControls.h"

#include "ui/base/ContainerVRX.h"
#include "ui/base/OwnerDrawn.h"
#include "ui/base/UndoResettable.h"

#include <QAbstractItemView>
#include <QWidget>

namespace qv::WindowControls
{

namespace
{
void walk(QWidget* parent, const std::function<void(QWidget*)>& visit)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Child windows, such as dialogs parented to this widget, are neither visited nor
        // descended into.
        if (!w || w->isWindow())
            continue;
        visit(w);
        // A panel's controls are its own; an undo control's inner editor is
        // part of that control.
        if (!qobject_cast<ContainerVRX*>(w) && !dynamic_cast<UndoResettable*>(w))
            walk(w, visit);
    }
}
} // namespace

void ForEach(QWidget* root, const std::function<void(QWidget*)>& visit)
{
    if (root)
        walk(root, visit);
}

void ResetUndo(QWidget* root)
{
    ForEach(root, [](QWidget* w) {
        // Controls whose ResetWithWindow answers false keep their history.
        if (auto* u = dynamic_cast<UndoResettable*>(w); u && u->ResetWithWindow())
            u->ResetHistory();
    });
}

void RedrawForActivation(QWidget* root)
{
    ForEach(root, [](QWidget* w) {
        if (auto* list = qobject_cast<QAbstractItemView*>(w))
            list->viewport()->update();
        else if (dynamic_cast<OwnerDrawn*>(w))
            w->update();
    });
}

} // namespace qv::WindowControls
