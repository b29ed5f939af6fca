#pragma once

namespace qv
{

// Lets the contact list editors open the subscription page publisher
// (OpenSubscribePage of ui/base/ListEditorHost.h).
void InstallSubscribePage();

} // namespace qv
