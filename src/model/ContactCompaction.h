#pragma once

#include "framework/CooperativeThread.h"
#include "framework/RecordArena.h"
#include "model/ContactList.h"

#include <memory>
#include <unordered_set>

namespace qv
{

// Gives back the memory that a large import's contacts left behind once most
// of them were deleted. The import keeps its contacts in a RecordArena, whose
// pages go back to the system as they empty; a deletion spread through the
// list empties few of them, so that 1% of the contacts still hold a page
// each. When a list's contacts are that sparse, this moves them into fresh
// pages (QVBContact::CopyIn), and the old pages go.
//
// It runs on the UI thread in slices (see CooperativeThread): one pass
// measures the list (ArenaUsage), and when it IsSparse, a second moves each
// contact kept in an arena that the list alone holds. A contact that
// anything else holds by reference stays where it is. Between its slices
// nothing but the list and its holders' references may reach a contact, as
// holds at the outer turns of the event loop (windows keep positions,
// identifiers or references, never a pointer into a contact); it waits
// while a modal loop runs inside the code that started it, whose callers
// may hold one. A change to the list between slices is no harm: a contact
// is moved whole within a slice, wherever it now is. The thread ends when
// the list is gone or being mailed, and deletes itself later.
class ContactCompaction : public CooperativeThread
{
    Q_OBJECT
public:
    // What a list's contacts keep in arenas: the bytes of their blocks, and
    // the pages in use of the chunks those lie in (what the chunks keep from
    // the system while the contacts live).
    struct Usage {
        size_t liveBytes = 0;
        size_t heldBytes = 0;
    };
    // Measures the whole list at once (tests and benchmarks).
    static Usage ArenaUsage(const ContactList& list);
    // Whether moving the contacts pays.
    static bool IsSparse(const Usage& usage);

    // Starts compacting list (parent owns the thread).
    static ContactCompaction* Start(const ContactListRef& list, QObject* parent);

    // The usage measured, and the contacts moved so far (for tests and
    // benchmarks).
    Usage Measured() const { return usage_; }
    int Moved() const { return moved_; }

protected:
    StepResult Step() override;

private:
    ContactCompaction(const ContactListRef& list, QObject* parent);

    // Adds up contacts' arena blocks and what the chunks they lie in hold.
    struct Meter {
        void Add(const QVBContact& contact);
        size_t liveBytes = 0;
        size_t heldBytes = 0;
        std::unordered_set<const void*> chunks;
        const void* lastChunk = nullptr;
    };

    std::weak_ptr<ContactList> list_;
    // The event loop level the thread started at (see the class comment).
    int loopLevel_ = 0;
    bool measured_ = false;
    int next_ = 0;
    Meter meter_;
    Usage usage_;
    // Where the contacts move.
    std::unique_ptr<RecordArena> arena_;
    int moved_ = 0;
};

} // namespace qv
