// The search bar: the search text, its delay, the scope menu and stopping
// a search.
#include "lists/wndContactListEditor.h"

#include "settings/modGlobals.h"
#include "ui/controls/BluebarVRX.h"
#include "ui/controls/TextFieldUndo.h"

#include <QMenu>

namespace qv
{

// Each keystroke restarts the single-shot timer, so the list reloads once typing pauses rather
// than once per key; with live search off, only an explicit Action searches.
void wndContactListEditor::txtSearch_TextChange()
{
    if (!modGlobals::EnableLiveSearch)
        return;
    tmSearch_.stop();
    tmSearch_.start();
}

// Cancels any pending delayed search and reloads now; the cancel button is marked active only
// while search text remains.
void wndContactListEditor::txtSearch_Action()
{
    tmSearch_.stop();
    ReloadList();
    cvsCancel_->SearchActive = !txtSearch_->text().isEmpty();
    cvsCancel_->update();
}

void wndContactListEditor::tmSearch_Action()
{
    ReloadList();
    cvsCancel_->SearchActive = true;
    cvsCancel_->update();
}

void wndContactListEditor::cvsCancel_StopSearch()
{
    txtSearch_->setText(QString());
    tmSearch_.stop();
    ReloadList();
}

void wndContactListEditor::cvsDrop_ShowSearchMenu(int x, int y)
{
    QMenu menu(this);
    const auto add = [&](const QString& caption, int tag) {
        // Doubling each & keeps it literal in the caption instead of marking a shortcut key.
        QAction* a = menu.addAction(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setData(tag);
        a->setCheckable(true);
        return a;
    };
    add(QStringLiteral("Everywhere"), -5);
    add(QStringLiteral("First Name"), -2);
    add(QStringLiteral("Last Name"), -1);
    add(QStringLiteral("Full Name"), -6);
    add(QStringLiteral("E-Mail Address"), -3);
    add(QStringLiteral("Status"), -4);
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i)
        add(TempContactList->FieldNames[static_cast<size_t>(i)], i);
    for (QAction* a : menu.actions())
        if (a->data().toInt() == iCurrentSearchProvider) {
            a->setChecked(true);
            break;
        }
    // The menu opens at the drop button's bottom-left corner: with the button at global (300,
    // 100), 31 high, and x, y = 5, 7, mapToGlobal gives (305, 107), minus (5, 7) is (300, 100),
    // plus (0, 31) is (300, 131).
    const QPoint at = cvsDrop_->mapToGlobal(QPoint(x, y)) - QPoint(x, y) + QPoint(0, cvsDrop_->height());
    // exec runs a nested event loop during which this window may be deleted, so the pointer is
    // checked before the scope is stored.
    QPointer<wndContactListEditor> self(this);
    QAction* chosen = menu.exec(at);
    if (!self || !chosen)
        return;
    iCurrentSearchProvider = chosen->data().toInt();
    ReloadList();
}

} // namespace qv
