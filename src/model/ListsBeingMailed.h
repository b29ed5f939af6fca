#pragma once

#include "model/ContactList.h"

#include <QObject>
#include <QPointer>
#include <cstdint>

namespace qv
{

// The contact lists being mailed now. A mailing window holds an Entry for
// its list from the moment it is set up until it closes or goes (the Entry
// empties its place when reset or destroyed); the document window asks
// before it starts another mailing of the same list, and the list editor
// before it replaces a stored list that a mailing writes statuses into.
// Lists are held weakly: a list freed while entered is no longer being
// mailed, and a new list later built at its address is a different list.
// Used on the UI thread only.
class ListsBeingMailed
{
public:
    class Entry
    {
    public:
        Entry() = default;
        // Enters list as mailed by mailer (the window to bring forward when
        // someone asks; may be null).
        Entry(const ContactListRef& list, QObject* mailer);
        ~Entry();
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        // The list is no longer mailed by this entry's holder.
        void Reset();

    private:
        uint64_t id_ = 0;
    };

    // Whether a live entry holds this very list (never a null list).
    static bool Contains(const ContactListRef& list);
    // The mailer of the first live entry holding list; null when none.
    static QObject* Mailer(const ContactListRef& list);
};

} // namespace qv
