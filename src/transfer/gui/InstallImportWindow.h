#pragma once

namespace qv
{

// Makes the list editors' Import open the import window (wndImport).
void InstallImportWindow();

} // namespace qv
