// The contact list editor on a large list, side by side in one run with
// its references:
// - opening the editor until every row is shown, against loading the same
//   list's XML file (read, parse and fill a list);
// - one search typed into the editor until its rows are shown, against
//   grep -ci of the same text over the list's XML file;
// - sorting the shown rows by a column;
// - the longest the event loop waited meanwhile (a 1 ms timer's largest gap);
// - "Flag Same E-Mails" and "Flag Malformed Addresses" on 100,000 contacts
//   with 10% duplicates (and on 10,000 and 1,000,000 for their growth),
//   against a python3 script doing the same with a dict and re: medians of
//   the same number of runs on both sides;
// - saving a global list in its editor (Ctrl+S, as the user saves): the
//   longest the event loop waited from the key until the list is stored and
//   the settings file written (target: 100 ms, at 1,000,000 contacts).
// Run: bench_ContactListEditor [contacts [editor|flags|save]]   (default
// 100000; the flag sizes are fixed), or
//      bench_ContactListEditor contacts same|malformed [runs]
// to time one flag command alone at one size (a loop for a profiler).

#include "BenchTiming.h"
#include "lists/wndContactListEditor.h"
#include "model/ContactList.h"
#include "model/ContactListCleaning.h"
#include "model/SystemPreferences.h"
#include "model/XMLFiles.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/TextFieldUndo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace qv;
using qv::bench::BestOf;

namespace
{

ContactListRef MakeList(int n, int duplicateEvery)
{
    auto list = ContactList::Create();
    list->Name = QStringLiteral("Customers");
    for (int j = 0; j < 12; ++j)
        list->FieldNames[static_cast<size_t>(j)] = QStringLiteral("Field %1").arg(j);
    list->MyContacts().Reserve(n);
    const qint64 start = QDateTime(QDate(2019, 1, 1), QTime(9, 0)).toSecsSinceEpoch();
    for (int i = 0; i < n; ++i) {
        auto c = QVBContact::Create();
        QVBContact::Texts t;
        // Every duplicateEvery-th contact repeats the address of an earlier
        // contact that is itself neither a repeat nor malformed, in other
        // letter case; every 50th address is malformed.
        int who = i;
        if (duplicateEvery > 0 && i % duplicateEvery == duplicateEvery - 1) {
            who = i / 2;
            while (who % duplicateEvery == duplicateEvery - 1 || who % 50 == 7)
                --who;
        }
        // The texts live here: Texts only refers to them.
        const QString email = i % 50 == 7 ? QStringLiteral("user %1@example").arg(who)
            : who != i                    ? QStringLiteral("User%1@Example.org").arg(who)
                                          : QStringLiteral("user%1@example.org").arg(who);
        const QString first = QStringLiteral("First%1").arg(i % 5000);
        const QString last = QStringLiteral("Last%1").arg(i % 977);
        const QString status = i % 13 == 0 ? QStringLiteral("Bounced") : QStringLiteral("OK");
        std::array<QString, 12> custom;
        for (int j = 0; j < 12; ++j)
            custom[static_cast<size_t>(j)] = QStringLiteral("value %1-%2").arg(j).arg(i % 3001);
        t.EMailAddress = email;
        t.FirstName = first;
        t.LastName = last;
        t.Status = status;
        for (int j = 0; j < 12; ++j)
            t.CustomFieldValues[static_cast<size_t>(j)] = custom[static_cast<size_t>(j)];
        c->SetTexts(t);
        c->SetDateSubscribed(Date::FromDateTime(QDateTime::fromSecsSinceEpoch(start + qint64(i % 2000) * 86400 / 3)));
        c->SetUniqueID(list->generateNewContactUID());
        list->MyContacts().Append(std::move(c));
    }
    return list;
}

// The largest gap between two ticks of a 1 ms timer while it lives.
class LoopWatch
{
public:
    LoopWatch()
    {
        clock_.start();
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            worst_ = std::max(worst_, now - last_);
            last_ = now;
        });
        timer_.start();
    }
    void reset()
    {
        worst_ = 0;
        last_ = clock_.nsecsElapsed();
    }
    double worstMs() const { return double(worst_) / 1e6; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
};

void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Times in ms of the runs of one flag command at one size.
struct Runs {
    std::vector<double> ms;
    int flagged = 0;
    double Median() const { return median(ms); }
    double Min() const { return *std::min_element(ms.begin(), ms.end()); }
    double Max() const { return *std::max_element(ms.begin(), ms.end()); }
};

// Pushes the list out of the processor caches (the last level holds tens of
// megabytes): a list of 10,000 or 100,000 contacts otherwise stays cached
// between its copy and the command while 1,000,000 cannot, which no
// algorithm's growth would show.
void EvictCaches()
{
    static std::vector<char> junk(128 << 20, 1);
    for (size_t i = 0; i < junk.size(); i += 64)
        junk[i] = static_cast<char>(junk[i] + 1);
}

// Each run flags a fresh copy of the list, as the editor's working copy is
// (its address index is built by the command, not before), first the
// repeated addresses, then the malformed ones; every other run with the
// list pushed out of the caches before each command. Every size is measured
// the same way: the same number of runs, each on a copy made just before it.
// The sizes take turns, run by run, each round starting with another size:
// on a shared machine the speed of memory moves by half from one minute to
// the next, and sizes measured one after the other would put that change
// into their growth.
struct FlagRuns {
    Runs same, malformed, sameCold, malformedCold;
};

std::vector<FlagRuns> flagRuns(const std::vector<int>& sizes, int runs)
{
    std::vector<ContactListRef> lists;
    for (const int n : sizes)
        lists.push_back(MakeList(n, 10));
    std::vector<FlagRuns> at(sizes.size());
    for (int run = 0; run < 2 * runs; ++run) {
        const bool cold = run % 2 == 1;
        for (size_t turn = 0; turn < sizes.size(); ++turn) {
            const size_t k = (turn + static_cast<size_t>(run / 2)) % sizes.size();
            FlagRuns& r = at[k];
            Runs& same = cold ? r.sameCold : r.same;
            Runs& malformed = cold ? r.malformedCold : r.malformed;
            ContactListRef copy = lists[k]->duplicateMe();
            if (cold)
                EvictCaches();
            same.ms.push_back(1e3 * seconds([&] { same.flagged = ContactListCleaning::FlagDuplicates(*copy, false); }));
            if (cold)
                EvictCaches();
            malformed.ms.push_back(1e3 * seconds([&] {
                malformed.flagged
                    = ContactListCleaning::FlagMalformedAddresses(*copy, wndContactListEditor::IsMalformedAddress);
            }));
        }
    }
    return at;
}

void printRuns(const char* what, int n, const Runs& r)
{
    std::printf("  %-26s %8d contacts: median %8.2f ms (%.2f-%.2f, %zu runs), %d flagged\n", what, n, r.Median(),
        r.Min(), r.Max(), r.ms.size(), r.flagged);
}

// A global list of n contacts saved in its editor with Ctrl+S, timed from
// the key until the list is stored and the settings file written.
void SaveGlobalList(int n)
{
    modGlobals::LoadProgramSettings(); // none yet: the settings are saved from here on
    {
        // Held by the global lists alone, as the program holds them: the
        // save frees it.
        const ContactListRef list = MakeList(n, 10);
        list->UniqueID = modGlobals::NextContactListID();
        modGlobals::GlobalContactLists.push_back(list);
    }
    auto* editor = new wndContactListEditor(nullptr, modGlobals::GlobalContactLists.back()->duplicateMe());
    editor->show();
    runUntil([&] { return !editor->IsLoading(); });
    QApplication::setActiveWindow(editor);
    editor->lstContacts()->setFocus();
    editor->TempContactList->MyContacts()[0]->SetStatus(u"Flagged");
    editor->SetWindowModifiedVRX(true);
    QCoreApplication::processEvents();

    // The key is pressed from an event, as the user presses it: the watch
    // sees how long that event holds the loop.
    LoopWatch watch;
    QElapsedTimer clock;
    bool pressed = false;
    QTimer::singleShot(0, [&] {
        watch.reset();
        clock.start();
        QTest::keyClick(editor->lstContacts(), Qt::Key_S, Qt::ControlModifier);
        pressed = true;
    });
    const auto stored
        = [] { return modGlobals::GlobalContactLists.back()->MyContacts()[0]->StatusView() == u"Flagged"; };
    runUntil([&] { return pressed && stored() && !modGlobals::ProgramSettingsWriteBusy(); });
    QCoreApplication::processEvents(); // the watch's tick after the last event
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("save a %d-contact global list in its editor (Ctrl+S): stored and written in %.0f ms; the event loop "
                "waited at most %.1f ms at once (target: 100 ms)%s\n",
        n, ms, watch.worstMs(), editor->GetWindowModifiedVRX() ? "   STILL MODIFIED" : "");
    editor->setProperty("doNotSave", true);
    editor->close();
    delete editor;
    modGlobals::GlobalContactLists.clear();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    // A second argument runs one part alone: "editor" or "flags".
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    SetPreferencesValue(QStringLiteral("WarnLargeXML"), 0, false);
    SetPreferencesValue(QStringLiteral("SkipLargeFile"), 0, false);

    // "same" or "malformed" (and a number of runs) times one flag command
    // alone at the given size, each run on a fresh copy: a loop to profile.
    if (only == "same" || only == "malformed") {
        const int runs = argc > 3 ? std::max(std::atoi(argv[3]), 1) : 50;
        const ContactListRef list = MakeList(n, 10);
        Runs r;
        for (int run = 0; run < runs; ++run) {
            const ContactListRef copy = list->duplicateMe();
            r.ms.push_back(1e3 * seconds([&] {
                r.flagged = only == "same"
                    ? ContactListCleaning::FlagDuplicates(*copy, false)
                    : ContactListCleaning::FlagMalformedAddresses(*copy, wndContactListEditor::IsMalformedAddress);
            }));
        }
        printRuns(only == "same" ? "Flag Same E-Mails" : "Flag Malformed Addresses", n, r);
        return 0;
    }
    if (only == "save") {
        SaveGlobalList(n);
        return 0;
    }
    if (only != "flags") {
        const QString path = home.filePath(QStringLiteral("list.xml"));
        ContactListRef list = MakeList(n, 10);
        {
            pugi::xml_document doc;
            list->WriteToXML(doc.append_child("lists"));
            FolderItem dest(path);
            if (!SaveXMLFile(&doc, dest, true))
                std::abort();
        }

        // Reference: the list's XML load alone.
        const double xmlLoad = BestOf(3, [&] {
            const XMLData root = ReadXMLFile(FolderItem(path), false);
            ContactList back;
            back.SetupFromXML(root.GetXMLData(QStringLiteral("recipient-list")));
            if (back.MyContacts().Count() != n)
                std::abort();
        });

        LoopWatch watch;
        double open = 1e300;
        double openWorst = 0;
        wndContactListEditor* editor = nullptr;
        for (int run = 0; run < 3; ++run) {
            delete editor;
            QCoreApplication::processEvents();
            watch.reset();
            const double t = seconds([&] {
                editor = new wndContactListEditor(nullptr, list->duplicateMe());
                editor->show();
                runUntil([&] { return !editor->IsLoading(); });
            });
            if (editor->lstContacts()->RowCount() != n)
                std::abort();
            if (t < open) {
                open = t;
                openWorst = watch.worstMs();
            }
        }

        // One search typed into the field (Return), until its rows are shown.
        const QString text = QStringLiteral("user1234");
        editor->iCurrentSearchProvider = -3;
        editor->txtSearch()->setText(text);
        double search = 1e300;
        double searchWorst = 0;
        int found = 0;
        for (int run = 0; run < 3; ++run) {
            editor->txtSearch()->setText(QString());
            editor->ReloadList();
            runUntil([&] { return !editor->IsLoading(); });
            editor->txtSearch()->setText(text);
            watch.reset();
            const double t = seconds([&] {
                emit editor->txtSearch()->Action();
                runUntil([&] { return !editor->IsLoading(); });
            });
            found = editor->lstContacts()->RowCount();
            if (t < search) {
                search = t;
                searchWorst = watch.worstMs();
            }
        }
        QProcess grep;
        double grepTime = 1e300;
        QByteArray grepOut;
        for (int run = 0; run < 3; ++run) {
            grepTime = std::min(grepTime, seconds([&] {
                grep.start(QStringLiteral("grep"), { QStringLiteral("-ci"), text, path });
                grep.waitForFinished(-1);
                grepOut = grep.readAllStandardOutput().trimmed();
            }));
        }

        // Sorting every row by last name, then by date (the heading clicks).
        editor->txtSearch()->setText(QString());
        editor->ReloadList();
        runUntil([&] { return !editor->IsLoading(); });
        ListBoxStriped* rows = editor->lstContacts();
        rows->SetSortedColumn(wndContactListEditor::ColLast);
        const double sortName = seconds([&] { rows->Sort(); });
        rows->SetSortedColumn(wndContactListEditor::ColDate);
        const double sortDate = seconds([&] { rows->Sort(); });
        rows->SetSortedColumn(wndContactListEditor::ColNumber);
        const double sortNumber = seconds([&] { rows->Sort(); });

        // The mailbox checker's status updates: 2,000 contacts spread over the
        // list, found by UniqueID among the sorted rows.
        const int updates = std::min(2000, n);
        const double statusUpdates = seconds([&] {
            for (int k = 0; k < updates; ++k)
                editor->UpdateRowStatusFromUID(1 + int(qint64(k) * n / updates), QStringLiteral("Bounced"));
        });

        std::printf("Contact list editor, %d contacts (12 custom fields each), list XML %.1f MB\n", n,
            double(QFile(path).size()) / 1e6);
        std::printf("%-52s %8.3f s\n", "reference: XML load (ReadXMLFile + SetupFromXML)", xmlLoad);
        std::printf("%-52s %8.3f s   ratio %.2fx (target <= 2x)   event loop waited at most %.0f ms\n",
            "open the editor until all rows are shown", open, open / xmlLoad, openWorst);
        std::printf("%-52s %8.3f s   (grep counted %s lines)\n", "reference: grep -ci over the XML file", grepTime,
            grepOut.constData());
        std::printf("%-52s %8.3f s   ratio %.2fx (target <= 2x)   event loop waited at most %.0f ms   %d rows\n",
            "one search in the editor until its rows are shown", search, search / grepTime, searchWorst, found);
        std::printf("%-52s %8.0f ms by last name, %.0f ms by date, %.0f ms by position (one event-loop turn each)\n",
            "sort all rows", sortName * 1e3, sortDate * 1e3, sortNumber * 1e3);
        std::printf("%-52s %8.1f ms for %d rows\n", "status of rows by UniqueID (the mailbox checker)",
            statusUpdates * 1e3, updates);
        delete editor;
    }
    if (only == "editor")
        return 0;
    SaveGlobalList(n);

    // Flag Same E-Mails and Flag Malformed Addresses: linear, against python.
    constexpr int kRuns = 11;
    const std::vector<int> sizes = { 10000, 100000, 1000000 };
    const std::vector<FlagRuns> at = flagRuns(sizes, kRuns);
    std::printf("Flags, 10%% duplicates, every 50th address malformed:\n");
    for (size_t k = 0; k < at.size(); ++k)
        printRuns("Flag Same E-Mails", sizes[k], at[k].same);
    for (size_t k = 0; k < at.size(); ++k)
        printRuns("Flag Malformed Addresses", sizes[k], at[k].malformed);
    for (size_t k = 0; k < at.size(); ++k)
        printRuns("Same E-Mails, not cached", sizes[k], at[k].sameCold);
    for (size_t k = 0; k < at.size(); ++k)
        printRuns("Malformed, not cached", sizes[k], at[k].malformedCold);
    for (size_t k = 1; k < at.size(); ++k)
        std::printf("  growth %d -> %d contacts (medians; target <= 12x): Flag Same E-Mails x%.1f (not cached x%.1f), "
                    "Flag Malformed Addresses x%.1f (not cached x%.1f)\n",
            sizes[k - 1], sizes[k], at[k].same.Median() / at[k - 1].same.Median(),
            at[k].sameCold.Median() / at[k - 1].sameCold.Median(),
            at[k].malformed.Median() / at[k - 1].malformed.Median(),
            at[k].malformedCold.Median() / at[k - 1].malformedCold.Median());

    // The reference: the same 100,000 addresses, the same rules, in python3,
    // the same number of runs in one process.
    const QString emails = home.filePath(QStringLiteral("emails.txt"));
    {
        QFile f(emails);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        ContactListRef big = MakeList(100000, 10);
        QTextStream out(&f);
        for (const QVBContactRef& c : big->MyContacts())
            out << c->EMailAddress() << '\n';
    }
    QProcess py;
    py.start(QStringLiteral("python3"),
        { QStringLiteral(QV_BENCH_DIR "/flags_python_reference.py"), emails, QString::number(kRuns) });
    py.waitForFinished(-1);
    Runs pySame, pyMal;
    for (const QByteArray& line : py.readAllStandardOutput().trimmed().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 4) {
            pySame.ms.push_back(f[0].toDouble() * 1e3);
            pyMal.ms.push_back(f[1].toDouble() * 1e3);
            pySame.flagged = f[2].toInt();
            pyMal.flagged = f[3].toInt();
        }
    }
    if (pySame.ms.empty()) {
        std::printf("python reference failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    const FlagRuns& ours = at[1];
    printRuns("python3 dict", 100000, pySame);
    printRuns("python3 re", 100000, pyMal);
    std::printf(
        "  Flag Same E-Mails: ours %.1fx faster (medians; target >= 5x)\n", pySame.Median() / ours.same.Median());
    std::printf("  Flag Malformed Addresses: ours %.1fx faster (medians; target >= 5x)\n",
        pyMal.Median() / ours.malformed.Median());
    if (pySame.flagged != ours.same.flagged || pyMal.flagged != ours.malformed.flagged)
        std::printf("  DIFFERENT RESULTS: python flagged %d and %d\n", pySame.flagged, pyMal.flagged);
    return 0;
}
