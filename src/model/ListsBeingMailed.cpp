/*
 * Keeps a registry of the lists being mailed. Each Entry made with a list owns one record, stored
 * in a static map under its own number. The constructor inserts the record, and Reset or the
 * destructor erases it. Moves pass the number on, so exactly one Entry erases each record.
 * Contains and Mailer scan the records for the list.
 */
#include "model/ListsBeingMailed.h"

#include <map>
#include <memory>
#include <utility>

namespace qv
{

namespace
{
struct Mailing {
    std::weak_ptr<ContactList> list;
    QPointer<QObject> mailer;
};

// By entry number, so entries leave in any order.
std::map<uint64_t, Mailing>& mailings()
{
    static std::map<uint64_t, Mailing> all;
    return all;
}

uint64_t gNextId = 0;

// The entry holding list, or end().
std::map<uint64_t, Mailing>::const_iterator find(const ContactListRef& list)
{
    if (!list)
        return mailings().cend();
    for (auto it = mailings().cbegin(); it != mailings().cend(); ++it)
        if (it->second.list.lock() == list)
            return it;
    return mailings().cend();
}
} // namespace

ListsBeingMailed::Entry::Entry(const ContactListRef& list, QObject* mailer)
{
    if (!list)
        return;
    // Numbers start at 1; 0 marks an Entry that holds no record, as happens with a null list.
    id_ = ++gNextId;
    mailings().emplace(id_, Mailing{ list, mailer });
}

ListsBeingMailed::Entry::~Entry() { Reset(); }

ListsBeingMailed::Entry::Entry(Entry&& other) noexcept
    : id_(std::exchange(other.id_, 0))
{
}

ListsBeingMailed::Entry& ListsBeingMailed::Entry::operator=(Entry&& other) noexcept
{
    if (this != &other) {
        // The record this Entry held before is removed first.
        Reset();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void ListsBeingMailed::Entry::Reset()
{
    if (id_ != 0)
        mailings().erase(std::exchange(id_, 0));
}

bool ListsBeingMailed::Contains(const ContactListRef& list) { return find(list) != mailings().cend(); }

QObject* ListsBeingMailed::Mailer(const ContactListRef& list)
{
    const auto it = find(list);
    // QPointer yields null once the mailer object has been destroyed.
    return it == mailings().cend() ? nullptr : it->second.mailer.data();
}

} // namespace qv
