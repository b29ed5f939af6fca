/*
 * Stores a message's entries in a map ordered by key, so Info looks one up in logarithmic time and
 * ToString lists them in ascending key order after the routing key in hex.
 */
#include "editor/Message.h"

namespace qv
{

Message::Message(const void* type, const void* sender)
    : messageSender_(sender)
    , type_(type)
{
}

QVariant Message::Info(int key) const
{
    const auto it = entries_.find(key);
    return it == entries_.end() ? QVariant() : it->second;
}

QString Message::ToString() const
{
    QString s = QStringLiteral("Type: 0x%1\n").arg(reinterpret_cast<quintptr>(type_), 0, 16);
    for (const auto& [key, value] : entries_)
        s += QStringLiteral("%1: %2\n").arg(key).arg(value.toString());
    return s;
}

} // namespace qv
