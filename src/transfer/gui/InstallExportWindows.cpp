/*
 * Registers one opener for both contact and variable export: it builds a wndExport for the editor,
 * sets it up while hidden, then shows and focuses it.
 */
#include "transfer/gui/InstallExportWindows.h"

#include "transfer/gui/wndExport.h"
#include "ui/base/ListEditorHost.h"

namespace qv
{

void InstallExportWindows()
{
    const auto open = [](ListEditorHost& editor) {
        auto* w = new wndExport(editor);
        w->hide();
        w->setupControls();
        w->show();
        w->raise();
        w->activateWindow();
    };
    SetContactExportOpener(open);
    SetVariableExportOpener(open);
}

} // namespace qv
