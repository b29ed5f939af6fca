#pragma once

#include <QString>
#include <QVariant>

namespace qv
{

// Where a background ZIP thread reports: named messages with one value
// each, delivered on the user-interface thread. A messenger accepts every
// name, including names it does nothing with; the result is its own.
class messenger
{
public:
    virtual ~messenger() = default;
    virtual bool SendMessage(const QString& name, const QVariant& value) = 0;
};

} // namespace qv
