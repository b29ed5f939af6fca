/*
 * Tests filterCounter, a CooperativeThread that counts in batches how many contacts of a list a
 * filterCompare accepts. SteppedCounter exposes Step so a test can run one batch at a time and
 * look between batches. RunToEnd instead calls Run and spins the event loop until Finished is
 * emitted. The cases cover a missing list or filter, a kill partway through, a list that shrinks
 * between batches, a field renamed between batches, and an injected clock for date tests.
 */
#include "../support/TestSupport.h"
#include "filters/filterCounter.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
using StepResult = CooperativeThread::StepResult;

namespace
{

// Drives the counter's steps by hand, to look between two of them.
class SteppedCounter : public filterCounter
{
public:
    using filterCounter::filterCounter;
    using filterCounter::Step;
};

// n contacts; every third has the last name "Smith" and every fifth is
// ignored during mail.
ContactListRef List(int n)
{
    // The last name is Smith when i % 3 == 0, so 5000 contacts hold 1667 Smiths (i = 0, 3, …,
    // 4998). Every fifth contact is ignored during mail, but the counter counts it anyway.
    auto list = ContactList::Create();
    list->FieldNames[0] = QStringLiteral("Company");
    for (int i = 0; i < n; ++i) {
        auto c = std::make_shared<QVBContact>(QVBContact::WithoutDate {});
        c->SetEMailAddress(QStringLiteral("c%1@example.com").arg(i));
        c->SetLastName(i % 3 == 0 ? QStringLiteral("Smith") : QStringLiteral("Jones"));
        c->SetIgnoreDuringMail(i % 5 == 0);
        list->MyContacts().Append(c);
    }
    return list;
}

filterCompareRef Smiths()
{
    auto f = std::make_shared<filterCompare>();
    // filterCompare ignores letter case, so "smith" matches "Smith".
    f->addFilter({ QStringLiteral("Last Name"), QStringLiteral("smith"), filterCompare::kIsEqualTo });
    return f;
}

// Runs the counter on the event loop until it finishes.
void RunToEnd(filterCounter& counter)
{
    bool finished = false;
    // The handler is connected before Run so the Finished signal cannot be missed. The ASSERT
    // fails if RunUntil reports that finished never became true.
    QObject::connect(&counter, &CooperativeThread::Finished, [&] { finished = true; });
    counter.Run();
    ASSERT_TRUE(RunUntil([&] { return finished; }));
}

} // namespace

TEST(filterCounter, CountsWhatTheFilterAccepts)
{
    const struct {
        const char* what;
        ContactListRef list;
        filterCompareRef filter;
        int expected;
    } cases[] = {
        { "filter, ignored contacts counted too", List(5000), Smiths(), 1667 },
        { "no filter counts every contact", List(5000), nullptr, 5000 },
        { "a filter without criteria counts none", List(5000), std::make_shared<filterCompare>(), 0 },
        { "empty list", List(0), Smiths(), 0 },
        { "no list", nullptr, Smiths(), 0 },
    };
    // Each case gets a fresh counter that starts at zero and not Done. With no filter, every
    // contact is counted; a filter without criteria accepts none; with no list, the count is 0 but
    // still reaches Done.
    for (const auto& c : cases) {
        filterCounter counter(c.list, c.filter);
        EXPECT_FALSE(counter.Done());
        EXPECT_EQ(counter.myCount(), 0);
        RunToEnd(counter);
        EXPECT_TRUE(counter.Done()) << c.what;
        EXPECT_EQ(counter.myCount(), c.expected) << c.what;
        EXPECT_EQ(counter.activeToList, c.list) << "the list stays for the owner to read";
    }
}

TEST(filterCounter, PartialCountsGrowAndDoneComesLast)
{
    SteppedCounter counter(List(5000), Smiths());
    int previous = 0;
    int steps = 0;
    StepResult r = StepResult::Continue;
    // Step is called until it stops returning Continue. The count must never drop, and needing
    // more than one step shows the work is split into batches.
    while (r == StepResult::Continue) {
        EXPECT_FALSE(counter.Done());
        r = counter.Step();
        ++steps;
        EXPECT_GE(counter.myCount(), previous);
        previous = counter.myCount();
    }
    EXPECT_GT(steps, 1) << "the count yields between batches";
    EXPECT_TRUE(counter.Done());
    EXPECT_EQ(counter.myCount(), 1667);
}

TEST(filterCounter, KilledCountKeepsItsPartialCount)
{
    // Killed during its first batch, whatever the machine's speed: the
    // count stops at the next yield point.
    class KilledInFirstStep : public filterCounter
    {
    public:
        using filterCounter::filterCounter;
        // Kill is called right after the first batch, so the count is partial. It is above 0
        // because contact 0 is a Smith, and below the full 1667.
        StepResult Step() override
        {
            const StepResult r = filterCounter::Step();
            Kill();
            return r;
        }
    };
    KilledInFirstStep counter(List(5000), Smiths());
    bool finished = false;
    QObject::connect(&counter, &CooperativeThread::Finished, [&] { finished = true; });
    counter.Run();
    ASSERT_TRUE(RunUntil([&] { return finished; }));
    EXPECT_TRUE(counter.WasKilled());
    EXPECT_FALSE(counter.Done());
    EXPECT_GT(counter.myCount(), 0);
    EXPECT_LT(counter.myCount(), 1667);
}

TEST(filterCounter, ListThatShrinksOrIsRenamedDuringTheCount)
{
    auto list = List(5000);
    SteppedCounter counter(list, Smiths());
    ASSERT_EQ(counter.Step(), StepResult::Continue);
    const int afterFirst = counter.myCount();
    // The list loses most of its contacts: the count ends at the new end.
    while (list->MyContacts().Count() > 2000)
        list->MyContacts().Remove(list->MyContacts().Count() - 1);
    // Once the list is cut to 2000 contacts, the Smiths are i = 0, 3, …, 1998, which makes 667.
    while (counter.Step() == StepResult::Continue) { }
    EXPECT_TRUE(counter.Done());
    EXPECT_GE(counter.myCount(), afterFirst);
    EXPECT_EQ(counter.myCount(), 667);

    // A custom field renamed between two batches is seen by the next.
    auto renamed = List(3000);
    // Every contact has "x" in field 1, but no field is named Region yet. The filter therefore
    // tests empty text, and the first batch counts 0.
    for (int i = 0; i < 3000; ++i)
        renamed->MyContacts()[i]->SetCustomFieldValue(1, QStringLiteral("x"));
    auto f = std::make_shared<filterCompare>();
    f->addFilter({ QStringLiteral("Region"), QStringLiteral("x"), filterCompare::kIsEqualTo });
    SteppedCounter second(renamed, f);
    ASSERT_EQ(second.Step(), StepResult::Continue);
    EXPECT_EQ(second.myCount(), 0);
    // How many contacts one batch takes: the first step of a count that
    // accepts every contact.
    SteppedCounter probe(renamed, nullptr);
    ASSERT_EQ(probe.Step(), StepResult::Continue);
    const int batch = probe.myCount();
    ASSERT_GT(batch, 0);
    ASSERT_LT(batch, 3000);
    // The rename is seen from the second batch on, because names are compared without regard to
    // case. Only the first batch is missed, giving 3000 - batch.
    renamed->FieldNames[1] = QStringLiteral("region");
    while (second.Step() == StepResult::Continue) { }
    EXPECT_EQ(second.myCount(), 3000 - batch);
}

TEST(filterCounter, DateCriteriaWithoutDatesStillReachDone)
{
    // Only contact 7 has a date: one day before the fake clock's 1000 seconds, which falls within
    // the last 2 days. Contacts without dates never pass a date test, so the count is 1.
    auto list = List(3000); // no contact has a date
    list->MyContacts()[7]->SetDateSubscribed(Date::FromTotalSeconds(1000.0 - 86400.0));
    auto f = std::make_shared<filterCompare>();
    f->addFilter({ QStringLiteral("Date Subscribed"), QStringLiteral("2"), filterCompare::kWasInTheLastDays });
    filterCounter counter(list, f);
    counter.SetClock([] { return 1000.0; });
    RunToEnd(counter);
    EXPECT_TRUE(counter.Done());
    EXPECT_EQ(counter.myCount(), 1);
}
