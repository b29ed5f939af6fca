#include "filters/filterCounter.h"

#include <algorithm>

namespace qv
{

namespace
{

// Contacts evaluated between two yields: small enough that a slice of the
// thread stays within its time budget, large enough that the bookkeeping of
// a step costs nothing next to the evaluations.
constexpr int32_t kBatch = 1024;

} // namespace

filterCounter::filterCounter(ContactListRef list, filterCompareRef compare, QObject* parent)
    : CooperativeThread(parent)
    , activeToList(std::move(list))
    , compare(std::move(compare))
{
}

filterCounter::~filterCounter()
{
    activeToList.reset();
    compare.reset();
}

CooperativeThread::StepResult filterCounter::Step()
{
    if (!begun_) {
        begun_ = true;
        myCount_ = 0;
        next_ = 0;
        last_ = activeToList ? activeToList->MyContacts().LastIndex() : -1;
    }
    if (!activeToList) {
        done_ = true;
        return StepResult::Done;
    }
    const RecordArray<QVBContact>& contacts = activeToList->MyContacts();
    const int32_t end = std::min({ last_ + 1, next_ + kBatch, static_cast<int32_t>(contacts.Count()) });
    if (!compare) {
        myCount_ += std::max(0, end - next_);
    } else {
        const filterCompare::Evaluator evaluator = compare->Prepare(activeToList->FieldNames, clock_);
        for (int32_t i = next_; i < end; ++i) {
            if (evaluator.Matches(*contacts[i]))
                ++myCount_;
        }
    }
    next_ = end;
    // The end of the list as it was at the start, or as it is now when it
    // has lost contacts since.
    if (next_ > last_ || next_ >= contacts.Count()) {
        done_ = true;
        return StepResult::Done;
    }
    return StepResult::Continue;
}

} // namespace qv
