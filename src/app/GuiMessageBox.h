#pragma once

#include "framework/MessageBox.h"

#include <QMessageBox>

namespace qv
{

// The icon a message box of that kind shows.
QMessageBox::Icon IconFor(MessageKind kind);

// Routes ShowMessageBox to a modal dialog on the screen.
void InstallGuiMessageBox();

} // namespace qv
