/*
 * Registers wndImport::Open as the import opener for both the contact and the variable list
 * editors.
 */
#include "transfer/gui/InstallImportWindow.h"

#include "transfer/gui/wndImport.h"
#include "ui/base/ListEditorHost.h"

namespace qv
{

void InstallImportWindow()
{
    SetContactImportOpener([](ListEditorHost& editor) { wndImport::Open(editor); });
    SetVariableImportOpener([](ListEditorHost& editor) { wndImport::Open(editor); });
}

} // namespace qv
