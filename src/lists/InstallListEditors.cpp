/*
 * Registers how list editors open. For global lists (no document) the openers go to modGlobals:
 * each pairs a finder that brings an already open editor of that list forward with a creator for a
 * new editor. For document lists the creators go into wndMain's services. Every editor is shown,
 * raised and activated.
 */
#include "lists/InstallListEditors.h"

#include "compose/DocumentWorkers.h"
#include "compose/wndMain.h"
#include "lists/ListEditorWindow.h"
#include "lists/wndContactListEditor.h"
#include "lists/wndVariableListEditor.h"
#include "settings/modGlobals.h"

#include <QApplication>

namespace qv
{

namespace
{
// The editor is returned as a QWidget so that callers can mark or keep it.
QWidget* showEditor(ListEditorWindow* editor)
{
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

// Brings forward the open editor of the global list with that identifier.
template <class Editor> bool showGlobalEditor(int32_t uniqueID)
{
    // Editors that are hidden or already closing for sure are skipped, so a closing window is
    // never brought back. The first match wins. A false result tells the caller that no editor is
    // open for that list.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<Editor*>(w);
            e && e->IsGlobal() && !e->bClosedForSure && e->isVisible() && e->WorkingListID() == uniqueID) {
            showEditor(e);
            return true;
        }
    return false;
}
} // namespace

void InstallListEditors()
{
    modGlobals::SetContactListEditorOpener(
        { showGlobalEditor<wndContactListEditor>, [](ContactListRef workingCopy) {
             // The identifier is read before workingCopy is moved into the editor.
             const int32_t id = workingCopy->UniqueID;
             // Marked as a worker without a document, so that a mailing of
             // the global list sees its editor.
             MarkWorker(showEditor(new wndContactListEditor(nullptr, std::move(workingCopy))), nullptr,
                 WorkerKind::ContactListEditor, id);
         } });
    modGlobals::SetVariableListEditorOpener({ showGlobalEditor<wndVariableListEditor>,
        [](VariableListRef workingCopy) { showEditor(new wndVariableListEditor(nullptr, std::move(workingCopy))); } });
    wndMain::services().OpenContactListEditor = [](wndMain* document, ContactListRef workingCopy) {
        return showEditor(new wndContactListEditor(document, std::move(workingCopy)));
    };
    wndMain::services().OpenVariableListEditor = [](wndMain* document, VariableListRef workingCopy) {
        return showEditor(new wndVariableListEditor(document, std::move(workingCopy)));
    };
}

} // namespace qv
