/*
 * Shows the texts of a MegaListOptions as a modal menu at the mouse pointer and returns the
 * position of the action picked, which the actions' triggered connections write into a local. A
 * hook shared by the whole process, set through SetShownHook, runs once the menu is up so tests
 * can pick an item.
 */
#include "ui/controls/MegaListPopup.h"

#include "framework/Exceptions.h"

#include <QCursor>
#include <QPointer>
#include <QTimer>

namespace qv
{

namespace
{
std::function<void(MegaListPopup*)>& shownHook()
{
    // One hook for every popup; an empty function means none is set.
    static std::function<void(MegaListPopup*)> hook;
    return hook;
}
} // namespace

MegaListPopup::MegaListPopup(QWidget* parent)
    : QMenu(parent)
{
}

void MegaListPopup::SetShownHook(std::function<void(MegaListPopup*)> hook)
{
    shownHook() = std::move(hook);
}

int MegaListPopup::Show(const MegaListOptionsRef& options)
{
    if (!options)
        throw NilObjectException(QStringLiteral("MegaListPopup.Show: no options"));
    mOptions = options;
    clear();
    int picked = -1;
    // Each action records its own position, so two equal texts still return different positions.
    for (int i = 0; i < mOptions->Options.size(); ++i) {
        QAction* a = addAction(mOptions->Options.at(i));
        a->setData(i);
        connect(a, &QAction::triggered, this, [&picked, i] { picked = i; });
    }
    // Empty options show no menu and return -1.
    if (actions().isEmpty())
        return -1;
    if (shownHook()) {
        QPointer<MegaListPopup> self(this);
        // A zero timer fires inside exec's event loop once the menu is showing; the QPointer skips
        // the hook if the popup was deleted before then.
        QTimer::singleShot(0, this, [self] {
            if (self && shownHook())
                shownHook()(self);
        });
    }
    const QPointer<MegaListPopup> guard(this);
    exec(QCursor::pos());
    if (!guard)
        return -1; // deleted while it was open: its actions went with it
    // The connections capture picked by reference: cut them before it goes.
    for (QAction* a : actions())
        disconnect(a, &QAction::triggered, this, nullptr);
    return picked;
}

} // namespace qv
