#include "compose/wndMain.h"
#include "lists/ListEditorWindow.h"
#include "lists/wndContactListEditor.h"
#include "lists/wndVariableListEditor.h"

namespace qv
{

namespace
{
QWidget* showEditor(ListEditorWindow* editor)
{
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}
} // namespace

void InstallListEditors()
{
    wndMain::services().OpenContactListEditor = [](wndMain* document, ContactListRef workingCopy) {
        return showEditor(new wndContactListEditor(document, std::move(workingCopy)));
    };
    wndMain::services().OpenVariableListEditor = [](wndMain* document, VariableListRef workingCopy) {
        return showEditor(new wndVariableListEditor(document, std::move(workingCopy)));
    };
}

} // namespace qv
