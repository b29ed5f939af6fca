// Importing a CSV file into a contact list, as the import window does it:
// the file indexed record by record, then every row imported by the import
// thread (12 mapped columns, the duplicate test, the date parsed) into a
// list of 100,000 contacts. One tenth of the rows repeat an address of the
// list in other letter case. Side by side in the same run with a python3
// script using csv.reader and a dict for the duplicate test, for the given
// number of rows and for ten times as many.
// Run: bench_CSVImport [rows]   (default 100000)

#include "transfer/CSVRecordSet.h"
#include "transfer/ImportRecordArray.h"
#include "transfer/ThreadImporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace qv;

namespace
{

constexpr int kExisting = 100000;

void WriteCSV(const QString& path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray chunk;
    for (int r = 0; r < rows; ++r) {
        QByteArray email = r % 10 == 0 ? "USER" + QByteArray::number(r % kExisting) + "@EXAMPLE.ORG"
                                       : "new" + QByteArray::number(r) + "@example.net";
        chunk += email + ",First" + QByteArray::number(r) + ",\"Last, " + QByteArray::number(r % 977) + "\",2024-03-"
            + QByteArray::number(1 + r % 28).rightJustified(2, '0');
        for (int c = 0; c < 8; ++c)
            chunk += ",value " + QByteArray::number(c) + "-" + QByteArray::number(r % 1000);
        chunk += "\r\n";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

struct Window : ImportWindowLink {
    void FinishedImport(bool) override { }
    void CloseImportWindow() override { }
};

// Seconds to index the file and import every row; checks the statuses.
double ImportOnce(const QString& path, int rows)
{
    auto list = ContactList::Create();
    list->MyContacts().Reserve(kExisting + rows);
    for (int i = 0; i < kExisting; ++i) {
        auto c = std::make_shared<QVBContact>(QVBContact::WithoutDate {});
        c->SetEMailAddress(QStringLiteral("user%1@example.org").arg(i));
        c->SetUniqueID(list->generateNewContactUID());
        list->MyContacts().Append(c);
    }
    QObject editor;
    Window window;
    ImportDestinations::Array codes = ImportDestinations::Nowhere();
    codes[0] = ImportDestinations::kEMailAddress;
    codes[1] = ImportDestinations::kFirstName;
    codes[2] = ImportDestinations::kLastName;
    codes[3] = ImportDestinations::kSubscribedDate;
    for (int c = 0; c < 8; ++c)
        codes[static_cast<size_t>(4 + c)] = c;

    QElapsedTimer clock;
    clock.start();
    ImportRecordArray records;
    records.LoadCSV(std::make_unique<CSVRecordSet>(path));
    const double indexed = clock.nsecsElapsed() / 1e9;
    auto* thread = new ThreadImporter;
    thread->wParentImport = &window;
    thread->wParentWin.editor = &editor;
    thread->wParentWin.contacts = list;
    thread->passedRecords = &records;
    thread->passedFieldDestinations = &codes;
    QEventLoop loop;
    QObject::connect(thread, &ThreadImporter::ImportEnded, &loop, &QEventLoop::quit);
    thread->Start();
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < records.Count(); ++i)
            records.At(i);
        std::fprintf(stderr, "  (indexing %.3f s, import %.3f s, reading the rows again alone %.3f s)\n", indexed,
            seconds - indexed, t.nsecsElapsed() / 1e9);
    }

    int duplicates = 0;
    for (int i = kExisting; i < list->MyContacts().size(); ++i)
        duplicates += list->MyContacts().at(i)->StatusView() == u"Duplicate E-Mail";
    if (list->MyContacts().size() != kExisting + rows || duplicates != (rows + 9) / 10)
        qFatal("wrong import: %d contacts, %d duplicates", int(list->MyContacts().size()), duplicates);
    return seconds;
}

double Python(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
        { QStringLiteral(QV_BENCH_DIR "/csv_import_python_reference.py"), path, QString::number(kExisting) });
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("python reference failed: %s", p.readAllStandardError().constData());
    return p.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    struct Result {
        int rows;
        double ours, python;
    };
    std::vector<Result> results;
    for (int n : { rows, rows * 10 }) {
        const QString path = dir.filePath(QStringLiteral("import%1.csv").arg(n));
        WriteCSV(path, n);
        const int runs = n > rows ? 2 : 3;
        // The import alone (indexing the file and importing its rows), as
        // python's time is: building the list before it is not counted.
        double ours = 1e300;
        for (int i = 0; i < runs; ++i)
            ours = std::min(ours, ImportOnce(path, n));
        double python = 1e300;
        for (int i = 0; i < runs; ++i)
            python = std::min(python, Python(path));
        results.push_back({ n, ours, python });
        std::printf("%8d rows (%lld MB) into %d contacts: Quillvane %.3f s, python csv.reader %.3f s, %.1fx faster\n",
            n, static_cast<long long>(QFile(path).size() >> 20), kExisting, ours, python, python / ours);
        QFile::remove(path);
    }
    const double growth = results[1].ours / results[0].ours;
    std::printf("10x the rows took %.1fx the time (target at most 12x)\n", growth);
    const bool fast = results[0].python / results[0].ours >= 5.0;
    std::printf("verdict: %s (at least 5x faster than python: %s; scaling: %s)\n",
        fast && growth <= 12.0 ? "PASS" : "FAIL", fast ? "yes" : "no", growth <= 12.0 ? "yes" : "no");
    return 0;
}
