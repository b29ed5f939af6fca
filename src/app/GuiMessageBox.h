#pragma once

namespace qv
{

// Routes ShowMessageBox to a modal dialog on the screen.
void InstallGuiMessageBox();

} // namespace qv
