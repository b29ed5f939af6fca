#pragma once

#include "framework/MessageBox.h"

#include <QMessageBox>

namespace qv
{

// The icon a message box of that kind shows.
QMessageBox::Icon IconFor(MessageKind kind);

} // namespace qv
