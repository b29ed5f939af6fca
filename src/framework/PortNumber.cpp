#include "framework/PortNumber.h"

namespace qv::PortNumber
{

int FromText(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    return ok && IsPort(port) ? port : 0;
}

} // namespace qv::PortNumber
