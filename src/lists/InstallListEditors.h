#pragma once

namespace qv
{

// Makes the document windows open the list editors (wndContactListEditor,
// wndVariableListEditor) for their local lists, and the Global Lists menu
// for the global lists.
void InstallListEditors();

} // namespace qv
