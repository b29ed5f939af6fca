#pragma once

namespace qv
{

// Makes the contact and variable list editors' Export open a wndExport.
void InstallExportWindows();

} // namespace qv
