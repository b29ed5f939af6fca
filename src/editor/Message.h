#pragma once

#include <QString>
#include <QVariant>
#include <map>

namespace qv
{

// A notification on the editor's message bus: numbered information entries
// plus a routing key naming the sending object. Key 1 holds the kind (its
// meaning depends on the sender), keys 2 and 3 the data. A receiver may add
// entries; the sender reads them after MessageRouter::Deliver returns.
// Senders and routing keys are identities only: they are compared, never
// dereferenced.
class Message
{
public:
    enum Key : int { kKind = 1, kData1 = 2, kData2 = 3 };

    Message(const void* type, const void* sender);

    void addInfo(int key, const QVariant& value) { entries_[key] = value; }
    // The entry, or an invalid QVariant when the key is absent.
    QVariant Info(int key) const;
    int InfoCount() const { return static_cast<int>(entries_.size()); }
    bool HasKey(int key) const { return entries_.count(key) != 0; }
    void Remove(int key) { entries_.erase(key); }
    void Clear() { entries_.clear(); }
    // The kind entry as an integer (0 when absent).
    int Kind() const { return Info(kKind).toInt(); }

    const void* MessageType() const { return type_; }
    const void* Sender() const { return messageSender_; }
    // A readable dump: "Type: ..." then one "key: value" line per entry.
    QString ToString() const;

private:
    const void* messageSender_;
    const void* type_;
    std::map<int, QVariant> entries_;
};

} // namespace qv
