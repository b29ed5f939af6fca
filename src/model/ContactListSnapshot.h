#pragma once

#include "model/QVBContact.h"
#include "model/XMLOut.h"

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv
{

class ContactList;
using ContactListRef = std::shared_ptr<ContactList>;

// What a contact list writes to XML, copied at one moment: its name, web
// identity and field names, and every contact's texts and date, packed in a
// few blocks. Taken on the thread that owns the list, it can then be written
// on any thread while the list goes on changing.
//
// The copy of 100,000 contacts takes a few milliseconds: no object per
// contact, and the blocks of small snapshots that went away (up to 16 MB in
// all) are kept for the next ones; memory never touched before costs a page
// fault every 4 KB, which would take many times longer than the copy itself.
// A large list's blocks go back to the system when its snapshot ends (its
// write is over); when a save of large lists is about to come, PrepareFor
// makes their memory ready on a worker.
//
// A million contacts take far longer: Begin takes such a snapshot in steps
// (CopyMore), between the events of the list's thread, of the list as it was
// when it began. Changes made to the list meanwhile do not reach it: a
// contact about to change is shown to it first (it keeps what the contact
// held, if it has not copied it yet), and so is a change of the list's order
// (it keeps the rest of the order as it was). Its memory, when none is ready
// or kept, is made ready on a worker meanwhile, as by PrepareFor.
//
// WriteToXML is the one writer of the recipient-list element:
// ContactList::WriteToXML goes through it too.
class ContactListSnapshot
{
public:
    // The whole list, copied now.
    explicit ContactListSnapshot(const ContactList& list);
    // The list as it is now; its contacts are copied by CopyMore or
    // CopyRest, on this thread, before the snapshot is written.
    static ContactListSnapshot Begin(const ContactListRef& list);
    // Copies more contacts, for about budget (at least one step); true once
    // every contact is copied. False without copying while the memory the
    // copy fills is being made ready on a worker: call again a moment
    // later.
    bool CopyMore(std::chrono::microseconds budget);
    // Copies every contact not copied yet, now.
    void CopyRest();
    bool Complete() const { return !taking_; }
    // Not complete, and the memory it fills is being made ready.
    bool WaitingForMemory() const { return taking_ && !storage_; }
    ~ContactListSnapshot();
    ContactListSnapshot(ContactListSnapshot&&) noexcept;
    ContactListSnapshot& operator=(ContactListSnapshot&&) noexcept;

    // Appends one recipient-list element to out. The web-service password is
    // written empty (its holder keeps it in the keyring).
    void WriteToXML(XMLOut& out) const;

    int Count() const;

    // Makes ready, on a worker thread, the memory that snapshots of these
    // lists taken together will fill (one set of blocks a list), unless sets
    // made ready before fit them already; sets made ready before that these
    // lists do not need go. Called when a save of these lists is about to
    // come: a snapshot of a large list otherwise spends most of its time on
    // the page faults of memory never touched before, on the thread that
    // takes it. Cheap on the calling thread (it reads a few contacts).
    static void PrepareFor(const std::vector<const ContactList*>& lists);
    // Waits until the memory asked for is ready (for tests).
    static void WaitUntilPrepared();
    // The kept or ready sets that can hold a snapshot of contacts contacts,
    // and the bytes all of them hold (for tests).
    static int KeptSetsFor(size_t contacts);
    static size_t KeptBytes();
    // Lets go of the memory made ready (or being made ready) by PrepareFor,
    // when the save it was made for does not come.
    static void ReleasePrepared();

    // The packed texts and dates (kept for reuse between snapshots).
    struct Storage;
    // A snapshot being taken in steps.
    struct Taking;

private:
    ContactListSnapshot();
    QStringView text(size_t contact, int which) const;
    void endTaking();

    QString name_;
    QString webID_;
    std::array<QString, QVBContact::kCustomFieldCount> fieldNames_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<Taking> taking_;
};

} // namespace qv
