// Load and save speed of a contact list in its XML form, side by side with
// pugixml's bare parse and serialise of the same file and with python3's
// xml.etree.ElementTree parse; the import and change-and-look-up loops at
// two sizes; and the memory a contact takes in a list of 1,000,000. Run: bench_ContactListXML [contacts]   (default
// 100000)

#include "BenchTiming.h"
#include "model/ContactList.h"
#include "model/SystemPreferences.h"
#include "model/XMLFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>

using namespace qv;
using qv::bench::BestOf;

namespace
{

ContactListRef MakeList(int n, bool allFields, bool longTexts)
{
    auto list = ContactList::Create();
    list->Name = QStringLiteral("Kunden – Übersicht");
    for (int j = 0; j < 12; ++j)
        list->FieldNames[static_cast<size_t>(j)] = QStringLiteral("Feld %1 é").arg(j);
    list->MyContacts().Reserve(n);
    for (int i = 0; i < n; ++i) {
        auto c = QVBContact::Create();
        QVBContact::Texts t;
        const QString email = QStringLiteral("user%1@example.org").arg(i);
        const QString first = longTexts ? QStringLiteral("Zoë-Åsa %1").arg(i % 1000) : QStringLiteral("Ann");
        const QString last = longTexts ? QStringLiteral("Ødegård Łukasz") : QStringLiteral("Lee");
        const QString status = QStringLiteral("OK");
        const QString abuid = allFields ? QStringLiteral("AB-%1").arg(i) : QString();
        std::array<QString, 12> custom;
        if (allFields)
            for (int j = 0; j < 12; ++j)
                custom[static_cast<size_t>(j)] = longTexts ? QStringLiteral("Wert %1 für Straße № %2").arg(j).arg(i)
                                                           : QStringLiteral("v%1").arg(j);
        t.EMailAddress = email;
        t.FirstName = first;
        t.LastName = last;
        t.Status = status;
        t.AddressBookUID = abuid;
        for (int j = 0; j < 12; ++j)
            t.CustomFieldValues[static_cast<size_t>(j)] = custom[static_cast<size_t>(j)];
        c->SetTexts(t);
        c->SetUniqueID(list->generateNewContactUID());
        list->MyContacts().Append(std::move(c));
    }
    return list;
}

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

double RssBytes() { return qv::bench::ResidentBytes(); }

void MemoryRow(const char* label, bool allFields)
{
    malloc_trim(0);
    const size_t before = HeapInUse();
    const double rssBefore = RssBytes();
    {
        auto list = MakeList(1000000, allFields, false);
        const size_t listed = HeapInUse();
        // Build both lookup indexes.
        list->returnContactArrayPosFromEMail(u"nobody@example.org");
        list->returnContactArrayPosFromUniqueID(-5);
        const size_t indexed = HeapInUse();
        std::printf(
            "%-44s %8.0f bytes/contact (%.0f with both lookup indexes); resident memory grew %.0f bytes/contact\n",
            label, double(listed - before) / 1e6, double(indexed - before) / 1e6, (RssBytes() - rssBefore) / 1e6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    // Files of this size are over the 50 MB question: answer "load" for good.
    SetPreferencesValue(QStringLiteral("WarnLargeXML"), 0, false);
    SetPreferencesValue(QStringLiteral("SkipLargeFile"), 0, false);

    const QString path = home.filePath(QStringLiteral("list.xml"));
    const QString barePath = home.filePath(QStringLiteral("bare.xml"));
    auto list = MakeList(n, true, true);

    // Save: build the document with the list writer and save it atomically,
    // against pugixml serialising the same document to a file.
    const double save = BestOf(3, [&] {
        pugi::xml_document doc;
        list->WriteToXML(doc.append_child("lists"));
        FolderItem dest(path);
        if (!SaveXMLFile(&doc, dest, true))
            std::abort();
    });
    pugi::xml_document built;
    const double buildOnly = BestOf(1, [&] { list->WriteToXML(built.append_child("lists")); });
    const double saveOnly = BestOf(3, [&] {
        FolderItem dest(path);
        if (!SaveXMLFile(&built, dest, true))
            std::abort();
    });
    const double bareSave = BestOf(3, [&] { built.save_file(barePath.toUtf8().constData(), "\t"); });

    // Load: read the file and fill a new list, against pugixml's bare parse.
    int loaded = 0;
    const double load = BestOf(3, [&] {
        const XMLData root = ReadXMLFile(FolderItem(path), false);
        ContactList back;
        back.SetupFromXML(root.GetXMLData(QStringLiteral("recipient-list")));
        loaded = back.MyContacts().Count();
    });
    const double readOnly = BestOf(3, [&] { ReadXMLFile(FolderItem(path), false); });
    const double bareParse = BestOf(3, [&] {
        pugi::xml_document doc;
        doc.load_file(path.toUtf8().constData(), kXMLParseOptions);
    });
    double python = -1;
    {
        QProcess p;
        p.start(QStringLiteral("python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import sys,time,xml.etree.ElementTree as ET\nb=1e9\nfor _ in range(3):\n t=time.perf_"
                               "counter(); ET.parse(sys.argv[1]); b=min(b,time.perf_counter()-t)\nprint(b)"),
                path });
        if (p.waitForFinished(600000))
            python = p.readAllStandardOutput().trimmed().toDouble();
    }

    const double mb = double(QFileInfo(path).size()) / 1048576.0;
    std::printf(
        "contacts: %d (all fields filled, non-ASCII, percent-encoded), file %.1f MB, loaded back %d\n", n, mb, loaded);
    std::printf("%-44s %8.3f s\n", "load (ReadXMLFile + SetupFromXML)", load);
    std::printf("%-44s %8.3f s   ratio %.2fx\n", "  pugixml bare parse", bareParse, load / bareParse);
    std::printf("%-44s %8.3f s   ratio %.2fx\n", "  python3 ElementTree parse", python, load / python);
    std::printf("%-44s %8.3f s\n", "  of which: ReadXMLFile (read and parse)", readOnly);
    std::printf("%-44s %8.3f s\n", "save (WriteToXML + SaveXMLFile, atomic)", save);
    std::printf("%-44s %8.3f s   ratio %.2fx\n", "  pugixml bare serialise", bareSave, save / bareSave);
    std::printf("%-44s %8.3f s\n", "  of which: WriteToXML (building the DOM)", buildOnly);
    std::printf("%-44s %8.3f s\n", "  of which: SaveXMLFile (write, fsync, rename)", saveOnly);
    list.reset();

    // An import appends row by row and tests each address for a duplicate
    // first: the cost must grow linearly with the list.
    auto import = [](int rows) {
        return BestOf(3, [rows] {
            ContactList target;
            for (int i = 0; i < rows; ++i) {
                const QString email = QStringLiteral("Import%1@Example.org").arg(i % (rows - rows / 10));
                if (target.HasContact(email, u"EMailAddress"))
                    continue;
                auto c = QVBContact::Create();
                c->SetEMailAddress(email);
                c->SetUniqueID(target.generateNewContactUID());
                target.MyContacts().Append(std::move(c));
            }
        });
    };
    const double import10k = import(10000);
    const double import100k = import(100000);
    std::printf("%-44s %8.3f s (10,000 rows: %.3f s, growth x%.1f for 10x rows)\n",
        "import 100,000 rows, duplicate test per row", import100k, import10k, import100k / import10k);

    // Bounce marking and cleaning change an address, then look another one
    // up, over the whole list: the list's indexes must follow each change
    // in place, so the cost grows linearly.
    auto changeAndLookUp = [](int rows) {
        auto target = MakeList(rows, false, false);
        const double t = BestOf(3, [&] {
            static int round = 0;
            ++round;
            for (int i = 0; i < rows; ++i) {
                target->MyContacts()[i]->SetEMailAddress(QStringLiteral("r%1-%2@example.org").arg(round).arg(i));
                const int other = static_cast<int>((int64_t(i) * 7919) % rows);
                if (target->returnContactArrayPosFromUniqueID(other + 1) < 0)
                    std::abort();
                if (target->returnContactArrayPosFromEMail(QStringLiteral("r%1-%2@example.org").arg(round).arg(i)) != i)
                    std::abort();
            }
        });
        return t;
    };
    // Between 10,000 and 100,000 rows the records leave the processor's
    // caches; from 100,000 to 1,000,000 the growth shows the algorithm.
    const double change10k = changeAndLookUp(10000);
    const double change100k = changeAndLookUp(100000);
    const double change1m = changeAndLookUp(1000000);
    std::printf("%-44s %8.3f s (10,000 rows: %.3f s, x%.1f; 1,000,000 rows: %.3f s, x%.1f of 100,000)\n",
        "change an address, look up, 100,000 times", change100k, change10k, change100k / change10k, change1m,
        change1m / change100k);

    MemoryRow("memory, 1,000,000 contacts, short main fields", false);
    MemoryRow("memory, 1,000,000 contacts, all 17 fields short", true);
    return 0;
}
