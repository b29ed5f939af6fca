// Counting the contacts that a filter with three criteria accepts, over a
// list of 1,000,000 contacts (or the number given): the work alone, side by
// side with a hand-written loop making the same three tests; and the count
// run as the program runs it, on the event loop, with the longest time the
// loop went without answering (what a user would feel as a stall).
// Run: bench_filterCount [contacts]   (default 1000000)

#include "BenchTiming.h"
#include "filters/filterCounter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace qv;
using qv::bench::BestOf;

namespace
{

class SteppedCounter : public filterCounter
{
public:
    using filterCounter::filterCounter;
    using filterCounter::Step;
};

ContactListRef MakeList(int n, double now)
{
    auto list = ContactList::Create();
    for (int j = 0; j < 12; ++j)
        list->FieldNames[static_cast<size_t>(j)] = QStringLiteral("Field %1").arg(j);
    list->FieldNames[5] = QStringLiteral("Company");
    list->MyContacts().Reserve(n);
    for (int i = 0; i < n; ++i) {
        auto c = std::make_shared<QVBContact>(QVBContact::WithoutDate {});
        c->SetEMailAddress(QStringLiteral("user%1@%2.example.org").arg(i).arg(i % 7 ? "mail" : "corp"));
        c->SetFirstName(QStringLiteral("Ann"));
        c->SetLastName(i % 3 ? QStringLiteral("Lee") : QStringLiteral("Smithson"));
        c->SetStatus(QStringLiteral("OK"));
        c->SetCustomFieldValue(5, i % 2 ? QStringLiteral("Acme Widgets Inc") : QStringLiteral("Globex"));
        if (i % 10)
            c->SetDateSubscribed(Date::FromTotalSeconds(now - (i % 60) * 86400.0 - 1));
        list->MyContacts().Append(c);
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const double now = Date::Now().TotalSeconds();
    auto list = MakeList(n, now);

    // All of: company contains "acme", last name begins with "smith",
    // subscribed in the last 30 days.
    auto filter = std::make_shared<filterCompare>();
    filter->isAnd = true;
    filter->addFilter({ QStringLiteral("company"), QStringLiteral("ACME"), filterCompare::kContains });
    filter->addFilter({ QStringLiteral("Last Name"), QStringLiteral("smith"), filterCompare::kBeginsWith });
    filter->addFilter({ QStringLiteral("Date Subscribed"), QStringLiteral("30"), filterCompare::kWasInTheLastDays });

    int counted = 0;
    const double work = BestOf(3, [&] {
        SteppedCounter c(list, filter);
        while (c.Step() == CooperativeThread::StepResult::Continue) { }
        counted = c.myCount();
    });

    int reference = 0;
    const double hand = BestOf(3, [&] {
        reference = 0;
        const double span = 30 * 86400.0;
        for (const QVBContactRef& c : list->MyContacts()) {
            if (!c->CustomFieldValueView(5).contains(u"ACME", Qt::CaseInsensitive))
                continue;
            if (!c->LastNameView().startsWith(u"smith", Qt::CaseInsensitive))
                continue;
            const auto d = c->dateSubscribed();
            if (d && now - span < d->TotalSeconds() && d->TotalSeconds() < now)
                ++reference;
        }
    });

    // As the program runs it: on the event loop, with a timer standing for
    // the user's events, recording the longest wait between two ticks.
    filterCounter live(list, filter);
    QEventLoop loop;
    QObject::connect(&live, &CooperativeThread::Finished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    const auto t0 = std::chrono::steady_clock::now();
    live.Run();
    sinceTick.start();
    ticker.start();
    loop.exec();
    const double onLoop = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::printf("filter count over %d contacts, three criteria (All)\n", n);
    std::printf("%-44s %8.3f s   (%d accepted)\n", "count, work only (filterCounter steps)", work, counted);
    std::printf(
        "%-44s %8.3f s   ratio %.2fx (%d accepted)\n", "  hand-written loop, same tests", hand, work / hand, reference);
    std::printf("%-44s %8.3f s   (%d accepted)\n", "count on the event loop (Run to Finished)", onLoop, live.myCount());
    std::printf(
        "%-44s %8lld ms\n", "  longest time the event loop did not answer", static_cast<long long>(longestStall));
    return counted == reference && live.myCount() == reference ? 0 : 1;
}
