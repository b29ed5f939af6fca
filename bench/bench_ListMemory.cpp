// Resident memory around a large contact list: before and after building,
// indexing, saving (a snapshot written to a file, as the settings writer
// does) and freeing a list of 1,000,000 contacts (imported into an arena,
// and made one by one on the heap); after deleting most of an imported list
// (99%, 99.99%, 80% and none, spread through the list), and again once its
// survivors were moved together (ContactCompaction, run as the window runs
// it, between its events); and at start-up with the same list as a global
// list in the settings file, its first save (asked for from an event, as a
// window asks) and a mailbox check of it that flags nothing; and how long a
// background job started right after a large list was freed waits for a
// worker. Target: freed, within 30 MB of before; after the move, memory
// follows the contacts that live (a few MB for 10,000 survivors), and the
// window never waits more than 100 ms at once for it; at start-up, no more
// than the list itself needs; the first save never holds the window more
// than 100 ms at once; a job after a free starts at once (a few ms); after a
// check that flags nothing, nothing kept for the save that does not come.
// Run: bench_ListMemory [contacts]   (default 1000000), with
// DBUS_SESSION_BUS_ADDRESS empty and HOME, XDG_CONFIG_HOME pointing at a
// scratch folder (the settings file is written there).

#include "BenchTiming.h"
#include "framework/BackgroundWork.h"
#include "framework/FilledPages.h"
#include "framework/RecordArena.h"
#include "model/ContactCompaction.h"
#include "model/ContactList.h"
#include "model/ContactListSnapshot.h"
#include "model/LargeXMLPrompt.h"
#include "model/SystemPreferences.h"
#include "model/XMLFiles.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace qv;

namespace
{

double ResidentMB() { return bench::ResidentBytes() / (1 << 20); }

QVBContact::Texts TextsOf(int i)
{
    QVBContact::Texts t;
    t.EMailAddress = QStringLiteral("reader%1@example.org").arg(i);
    t.FirstName = QStringLiteral("Ann");
    t.LastName = QStringLiteral("Lee %1").arg(i % 977);
    t.Status = QStringLiteral("OK");
    return t;
}

ContactListRef Build(int n, RecordArena* arena)
{
    auto list = ContactList::Create();
    list->Name = QStringLiteral("Readers");
    list->MyContacts().Reserve(n);
    for (int i = 0; i < n; ++i) {
        QVBContactRef c = arena ? QVBContact::CreateIn(*arena) : QVBContact::Create();
        c->SetTexts(TextsOf(i), arena);
        c->SetUniqueID(list->generateNewContactUID());
        list->MyContacts().Append(std::move(c));
    }
    return list;
}

void Save(const ContactList& list, const QString& path)
{
    const ContactListSnapshot snapshot(list);
    FolderItem file(path);
    QString message;
    if (!SaveXMLFileStreamed(
            [&](XMLOut& out) {
                out.Open("lists");
                snapshot.WriteToXML(out);
                out.Close();
            },
            file, QString(), QString(), &message))
        std::printf("  save failed: %s\n", qPrintable(message));
}

void Row(const char* what, double mb, double base)
{
    std::printf("  %-44s %8.1f MB  (%+8.1f MB)\n", what, mb, mb - base);
}

// How long a background job started now waits for a worker.
double BackgroundJobWait()
{
    const auto asked = std::chrono::steady_clock::now();
    std::atomic<double> waited { -1 };
    BackgroundWork::Start(
        [&] { waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count(); });
    while (waited.load() < 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return waited.load();
}

// Runs start from an event, then the event loop until done() holds; gives the
// longest the event loop waited at once meanwhile, in ms (start included).
double LongestWait(const std::function<void()>& start, const std::function<bool()>& done, double* totalMs)
{
    QEventLoop loop;
    QElapsedTimer total;
    QElapsedTimer sinceTurn;
    double longest = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.start();
        if (done())
            loop.quit();
    });
    QTimer::singleShot(0, [&] {
        total.start();
        sinceTurn.start();
        turn.start();
        start();
    });
    loop.exec();
    *totalMs = double(total.nsecsElapsed()) / 1e6;
    return longest;
}

void BuildSaveFree(int n, bool inArena, const QString& path)
{
    std::printf("%d contacts %s:\n", n, inArena ? "imported into an arena" : "made one by one on the heap");
    const double before = ResidentMB();
    Row("before", before, before);
    {
        ContactListRef list;
        {
            RecordArena arena;
            list = Build(n, inArena ? &arena : nullptr);
        }
        Row("built", ResidentMB(), before);
        (void)list->MyContacts().RepeatedEMails();
        Row("indexed (Flag Same E-Mails)", ResidentMB(), before);
        Save(*list, path);
        Row("saved", ResidentMB(), before);
        Save(*list, path);
        Row("saved again", ResidentMB(), before);
        const auto t0 = std::chrono::steady_clock::now();
        list.reset();
        std::printf("  freeing the list took %.0f ms\n",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        std::printf("  a background job started right after waited %.1f ms for a worker (target: a few ms)\n",
            BackgroundJobWait());
    }
    RecordArena::WaitForSweeps();
    const double after = ResidentMB();
    Row("freed", after, before);
    std::printf("  => %s (target: within 30 MB)\n\n", after - before <= 30 ? "met" : "NOT met");
}

// Compacts list as the window does: started from an event, run in slices
// between the others. Tells how long it took, what it moved, and the
// longest the event loop waited at once.
void Compact(const ContactListRef& list)
{
    int moved = 0;
    bool finished = false;
    ContactCompaction::Usage usage;
    double totalMs = 0;
    const double longest = LongestWait(
        [&] {
            ContactCompaction* thread = ContactCompaction::Start(list, nullptr);
            QObject::connect(thread, &CooperativeThread::Finished, [&, thread] {
                moved = thread->Moved();
                usage = thread->Measured();
                finished = true;
            });
        },
        [&] { return finished; }, &totalMs);
    std::printf("  compaction: %.1f MB live in %.1f MB held, %d contacts moved in %.0f ms; the window waited at most "
                "%.1f ms at once (target: 100 ms)\n",
        double(usage.liveBytes) / (1 << 20), double(usage.heldBytes) / (1 << 20), moved, totalMs, longest);
}

void DeleteMost(int n, int keepEvery)
{
    std::printf("%d imported contacts, %d kept (one in %d, spread through the list), the others deleted:\n", n,
        (n + keepEvery - 1) / keepEvery, keepEvery);
    const double before = ResidentMB();
    ContactListRef list;
    {
        RecordArena arena;
        list = Build(n, &arena);
    }
    const double built = ResidentMB();
    Row("built", built, before);
    ContactListRef kept = ContactList::Create();
    for (int i = 0; i < n; i += keepEvery)
        kept->MyContacts().Append(list->MyContacts()[i]);
    const auto t0 = std::chrono::steady_clock::now();
    list.reset();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("  deleting them took %.0f ms\n", ms);
    RecordArena::WaitForSweeps();
    Row("the others deleted", ResidentMB(), before);
    std::printf("  => the survivors hold %.1f%% of what the list held\n",
        100.0 * (ResidentMB() - before) / std::max(1.0, built - before));
    Compact(kept);
    RecordArena::WaitForSweeps();
    Row("the survivors moved together", ResidentMB(), before);
    std::printf("  => the survivors hold %.1f%% of what the list held\n\n",
        100.0 * (ResidentMB() - before) / std::max(1.0, built - before));
    kept.reset();
    RecordArena::WaitForSweeps();
}

void StartUp(int n)
{
    std::printf("start-up with a %d-contact global list:\n", n);
    {
        // The settings file, written as the program writes it.
        const ContactListRef list = Build(n, nullptr);
        const FolderItem settings = ProgramSettingsFile();
        QDir().mkpath(QFileInfo(settings.NativePath()).path());
        FolderItem file = settings;
        QString message;
        SaveXMLFileStreamed(
            [&](XMLOut& out) {
                out.Open("program-settings");
                out.Open("recipient-lists");
                ContactListSnapshot(*list).WriteToXML(out);
                out.Close();
                out.Close();
            },
            file, QString(), QString(), &message);
    }
    // The user answers the large-file question by loading it.
    SetLargeXMLPrompt([](const QString&, const QString&) {
        LargeXMLAnswer load;
        load.StillLoad = true;
        return load;
    });
    const double before = ResidentMB();
    modGlobals::LoadProgramSettings();
    const double loaded = ResidentMB();
    Row("settings loaded", loaded, before);
    ContactListSnapshot::WaitUntilPrepared();
    usleep(300 * 1000); // anything a worker would still fill
    Row("a moment later", ResidentMB(), before);
    std::printf(
        "  snapshot memory kept or made ready: %.1f MB\n", double(ContactListSnapshot::KeptBytes()) / (1 << 20));
    double ms = 0;
    const double held = LongestWait([] { modGlobals::SaveProgramSettingsInBackground(); },
        [] { return !modGlobals::ProgramSettingsWriteBusy(); }, &ms);
    std::printf("  first save, asked for from an event: written in %.0f ms; the window waited at most %.1f ms at "
                "once (target: 100 ms)\n",
        ms, held);
    Row("after the first save", ResidentMB(), before);
    std::printf("\n");

    std::printf("a mailbox check of that list that flags nothing:\n");
    const double beforeCheck = ResidentMB();
    Row("before", beforeCheck, beforeCheck);
    modGlobals::PrepareProgramSettingsSave(); // as the check starts
    ContactListSnapshot::WaitUntilPrepared();
    Row("the check under way (its save made ready)", ResidentMB(), beforeCheck);
    modGlobals::ForgoProgramSettingsSave(); // as the check ends, nothing flagged
    ContactListSnapshot::WaitUntilPrepared();
    FilledPages::ReleaseFreedHeap();
    Row("after the check", ResidentMB(), beforeCheck);
    std::printf("  kept for a save: %.1f MB (target: none)\n\n", double(ContactListSnapshot::KeptBytes()) / (1 << 20));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    BuildSaveFree(n, true, path);
    BuildSaveFree(n, false, path);
    DeleteMost(n, 100);
    DeleteMost(n, 10000);
    DeleteMost(n, 5);
    DeleteMost(n, 1);
    StartUp(n);
    return 0;
}
