#pragma once

namespace qv
{

// Lets the contact list editors open the checker (OpenMailboxChecker of
// ui/base/ListEditorHost.h).
void InstallMailboxChecker();

} // namespace qv
