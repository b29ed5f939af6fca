#pragma once

#include "filters/filterCompare.h"
#include "framework/CooperativeThread.h"
#include "model/ContactList.h"

#include <cstdint>
#include <optional>

namespace qv
{

// Counts, on a cooperative thread, the contacts of a list that a filter
// accepts, while the user interface goes on working.
//
// Make one counter per count: construct it with the list and the filter (a
// null filter accepts every contact), call Run(), and read myCount() and
// Done() at any time, or wait for Finished. Done() becomes true only after
// the last contact was counted; a counter killed before that keeps Done()
// false and myCount() at the contacts accepted so far. myCount() never
// decreases during a count.
//
// The number of contacts is read once at the start; a list that loses
// contacts during the count is counted up to its new end. A missing list
// counts 0. The filter alone decides: IgnoreDuringMail is not consulted. The
// list's custom field names are read afresh for every batch of contacts, so
// a renamed field is seen from the next batch on.
class filterCounter : public CooperativeThread
{
    Q_OBJECT
public:
    filterCounter(ContactListRef list, filterCompareRef compare, QObject* parent = nullptr);
    ~filterCounter() override;

    // The list counted and the filter applied; the owner may clear them once
    // the count is done (the list stays in place until then).
    ContactListRef activeToList;
    filterCompareRef compare;

    bool Done() const { return done_; }
    int32_t myCount() const { return myCount_; }

    // The clock the date tests read (tests fix it); empty: the system clock.
    void SetClock(filterCompare::Clock clock) { clock_ = std::move(clock); }

protected:
    StepResult Step() override;

private:
    filterCompare::Clock clock_;
    bool begun_ = false;
    bool done_ = false;
    int32_t myCount_ = 0;
    int32_t next_ = 0;
    int32_t last_ = -1;
};

} // namespace qv
