#include "ui/base/WindowMenu.h"

#include "ui/base/WindowList.h"
#include "ui/base/WindowVRX.h"
#include "ui/shell/MenuEntries.h"
#include "ui/shell/SharedState.h"
#include "ui/shell/menuMain.h"

namespace qv
{

namespace
{
// Modal and floating windows are not listed.
bool listable(const QWidget* w) { return !w->isModal() && w->windowType() != Qt::Tool; }
} // namespace

void RebuildWindowMenu()
{
    using namespace SharedGlobals;
    if (!bWindowMenuTemplateHidden) {
        if (MenuItem* templ = menuMain::WindowArray(0))
            templ->setVisible(false);
        bWindowMenuTemplateHidden = true;
    }
    for (const QPointer<MenuItem>& item : WindowMenuItems)
        if (item)
            item->Close();
    WindowMenuItems.clear();

    const QList<QWidget*> windows = WindowList::Windows();
    for (int i = 0; i < windows.size(); ++i) {
        auto* b = qobject_cast<WindowVRX*>(windows[i]);
        if (!b || !b->IncludeInWindowMenu || !listable(b))
            continue;
        QString title = b->windowTitle();
        title.remove(QStringLiteral("[*]"));
        if (title.startsWith(QLatin1String("Quillvane - ")))
            title = title.mid(12);
        auto* entry = new WindowArray();
        entry->SetText(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
        entry->setCheckable(true);
        entry->setChecked(i == 0 && !b->isMinimized());
        entry->SetTag(b->Handle());
        entry->SetAutoEnable(true);
        entry->setEnabled(true);
        WindowMenuItems << entry;
    }
    EnableWindowMenu();
}

void EnableWindowMenu()
{
    MenuItem* front = menuMain::WindowBringAlltoFront();
    if (!front)
        return;
    for (QWidget* w : WindowList::Windows())
        if (qobject_cast<WindowVRX*>(w) && listable(w) && !w->isMinimized()) {
            front->setEnabled(true);
            return;
        }
}

void BringAllToFront()
{
    if (QWidget* w = WindowList::Window(0))
        WindowList::BringToFront(w);
}

} // namespace qv
