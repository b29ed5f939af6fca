#include "subscribe/gui/InstallSubscribePage.h"

#include "subscribe/gui/wndCreateSubscribePage.h"
#include "ui/base/ListEditorHost.h"

namespace qv
{

void InstallSubscribePage()
{
    SetSubscribePageOpener([](ListEditorHost& editor) {
        const ContactListRef list = editor.WorkingContactList();
        if (!list)
            return;
        // The publisher is modal and exists once: an open one is only raised.
        if (wndCreateSubscribePage::OpenInstance()) {
            wndCreateSubscribePage::ImplicitInstance();
            return;
        }
        wndCreateSubscribePage* w = wndCreateSubscribePage::ImplicitInstance(editor.EditorWindow());
        editor.AddOwnedWindow(w);
        w->ShowMe(list, &editor);
    });
}

} // namespace qv
