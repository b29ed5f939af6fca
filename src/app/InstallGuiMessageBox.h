#pragma once

namespace qv
{

// Routes ShowMessageBox (framework/MessageBox.h) to a modal dialog on the
// screen.
void InstallGuiMessageBox();

} // namespace qv
