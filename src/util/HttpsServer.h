#pragma once

#include <QString>

namespace qv
{

// A configured web server (scheme, host and optionally a path prefix) as
// the program uses it: an https URL without query, fragment or trailing
// "/"; an empty text for anything else.
QString UsableHttpsServer(const QString& server);

} // namespace qv
