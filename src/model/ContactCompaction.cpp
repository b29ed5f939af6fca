#include "model/ContactCompaction.h"

#include "model/ListsBeingMailed.h"

#include <QThread>
#include <algorithm>

namespace qv
{

namespace
{
// Moving pays once the pages held are four times what the contacts in them
// take (most of an import deleted here and there), and more than a chunk.
constexpr size_t kSparseFactor = 4;
constexpr size_t kMinHeldBytes = size_t(2) << 20;
// Contacts measured or moved in one step (some tens of microseconds).
constexpr int kStepContacts = 256;
// How long to wait while a modal loop runs before looking again.
constexpr int kModalWaitMs = 100;
} // namespace

void ContactCompaction::Meter::Add(const QVBContact& contact)
{
    contact.ForEachArenaBlock([&](const void* block, size_t bytes) {
        liveBytes += bytes;
        const void* chunk = RecordArena::ChunkOf(block);
        if (chunk == lastChunk)
            return;
        lastChunk = chunk;
        // A chunk is measured when first met, while its block keeps it.
        if (chunks.insert(chunk).second)
            heldBytes += RecordArena::HeldBytes(chunk);
    });
}

ContactCompaction::Usage ContactCompaction::ArenaUsage(const ContactList& list)
{
    Meter meter;
    list.MyContacts().ForEach([&](const QVBContactRef& c) { meter.Add(*c); });
    return { meter.liveBytes, meter.heldBytes };
}

bool ContactCompaction::IsSparse(const Usage& usage)
{
    return usage.heldBytes > kMinHeldBytes && usage.liveBytes * kSparseFactor < usage.heldBytes;
}

ContactCompaction::ContactCompaction(const ContactListRef& list, QObject* parent)
    : CooperativeThread(parent)
    , list_(list)
    , loopLevel_(QThread::currentThread()->loopLevel())
{
}

ContactCompaction* ContactCompaction::Start(const ContactListRef& list, QObject* parent)
{
    auto* thread = new ContactCompaction(list, parent);
    connect(thread, &CooperativeThread::Finished, thread, &QObject::deleteLater);
    thread->Run();
    return thread;
}

CooperativeThread::StepResult ContactCompaction::Step()
{
    const ContactListRef list = list_.lock();
    // A mailing writes into its list's contacts as it goes.
    if (!list || ListsBeingMailed::Contains(list)) {
        arena_.reset();
        return StepResult::Done;
    }
    if (QThread::currentThread()->loopLevel() > loopLevel_) {
        Sleep(kModalWaitMs);
        return StepResult::Continue;
    }
    RecordArray<QVBContact>& contacts = list->MyContacts();
    const int count = contacts.Count();
    const int end = std::min(count, next_ + kStepContacts);
    if (!measured_) {
        for (; next_ < end; ++next_)
            meter_.Add(*contacts[next_]);
        if (next_ < count)
            return StepResult::Continue;
        usage_ = { meter_.liveBytes, meter_.heldBytes };
        measured_ = true;
        next_ = 0;
        if (!IsSparse(usage_))
            return StepResult::Done;
        arena_ = std::make_unique<RecordArena>();
        return StepResult::Continue;
    }
    for (; next_ < end; ++next_) {
        const QVBContactRef& c = contacts[next_];
        // Held elsewhere too: whoever holds it expects this very contact.
        if (c.use_count() == 1 && c->InArena()) {
            contacts.Replace(next_, c->CopyIn(*arena_));
            ++moved_;
        }
    }
    if (next_ < count)
        return StepResult::Continue;
    arena_.reset();
    return StepResult::Done;
}

} // namespace qv
