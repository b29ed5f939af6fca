// Importing a CSV file into a contact list, as the import window does it:
// the file indexed record by record, then every row imported by the import
// thread (12 mapped columns, the duplicate test, the date parsed) into a
// list of 100,000 contacts. One tenth of the rows repeat an address of the
// list in other letter case. Side by side in the same run with a python3
// script using csv.reader and a dict for the duplicate test, for the given
// number of rows and for ten times as many; each import runs in a fresh
// process, as python's does. Its time must grow with the rows as python's
// does (within half as much again), in the same run.
// Run: bench_CSVImport [rows]   (default 100000)
//      bench_CSVImport --once FILE ROWS   (one import; prints wall-clock and
//      processor seconds)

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
#include <cstring>
#include <sys/resource.h>

using namespace qv;

namespace
{

constexpr int kExisting = 100000;
// How much more than python's our time may grow for ten times the rows.
constexpr double kGrowthOverReference = 1.5;

// Processor seconds (user and system) this process has used, its threads
// included (the import's memory is filled ahead on worker threads).
double ProcessorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// With QV_PERF_CTL naming perf's control FIFO, profiles the import alone:
//   QV_PERF_CTL=ctl perf record -D -1 --control fifo:ctl bench_CSVImport --once FILE ROWS
void TellProfiler(const char* command)
{
    const char* fifo = std::getenv("QV_PERF_CTL");
    if (FILE* ctl = fifo ? std::fopen(fifo, "w") : nullptr) {
        std::fprintf(ctl, "%s\n", command);
        std::fclose(ctl);
    }
}

// The processor time of the last ImportOnce (beside its wall-clock time).
double lastProcessorSeconds = 0;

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
    list->MyContacts().Reserve(kExisting);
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
    const double processor = ProcessorSeconds();
    TellProfiler("enable");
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
    lastProcessorSeconds = ProcessorSeconds() - processor;
    TellProfiler("disable");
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

// Seconds of one import in a fresh process (this program run with --once),
// and the processor seconds it took (its worker threads included).
double FreshProcess(const QString& path, int rows, double* processor)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--once"), path, QString::number(rows) });
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("import run failed: %s", p.readAllStandardError().constData());
    const QList<QByteArray> figures = p.readAllStandardOutput().trimmed().split(' ');
    *processor = figures.value(1).toDouble();
    return figures.value(0).toDouble();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString Seconds(const std::vector<double>& v)
{
    QStringList parts;
    for (const double s : v)
        parts << QString::number(s, 'f', 3);
    return parts.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0) {
        const double s = ImportOnce(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        std::printf("%.6f %.6f\n", s, lastProcessorSeconds);
        return 0;
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int sizes[2] = { rows, rows * 10 };
    QTemporaryDir dir;
    QString paths[2];
    for (int k = 0; k < 2; ++k) {
        paths[k] = dir.filePath(QStringLiteral("import%1.csv").arg(sizes[k]));
        WriteCSV(paths[k], sizes[k]);
    }

    // Each import in a fresh process, as a user's import is and as every
    // python run is, the two sizes in turn so that the machine's load
    // changes alike for both; medians. (In one process the runs after the
    // first reuse memory the earlier runs freed, which the first run, and a
    // user's import, take fresh from the system.) Python's larger runs, which
    // take long and only inform, are fewer.
    constexpr int kRounds = 9;
    std::vector<double> ours[2], oursProcessor[2], python[2];
    for (int round = 0; round < kRounds; ++round)
        for (int k = 0; k < 2; ++k) {
            double processor = 0;
            ours[k].push_back(FreshProcess(paths[k], sizes[k], &processor));
            oursProcessor[k].push_back(processor);
            if (k == 0 || round % 4 == 0)
                python[k].push_back(Python(paths[k]));
        }
    double oursMedian[2], pythonMedian[2];
    std::printf("Each import in a fresh process, median of %d (the import alone: indexing the file and importing its "
                "rows, as python's time is; building the list before it is not counted):\n",
        kRounds);
    for (int k = 0; k < 2; ++k) {
        oursMedian[k] = Median(ours[k]);
        pythonMedian[k] = Median(python[k]);
        std::printf("%8d rows (%lld MB) into %d contacts: Quillvane %.3f s (best %.3f; %s; processor %.3f s), python "
                    "csv.reader %.3f s (%s), %.1fx faster\n",
            sizes[k], static_cast<long long>(QFile(paths[k]).size() >> 20), kExisting, oursMedian[k],
            *std::min_element(ours[k].begin(), ours[k].end()), qPrintable(Seconds(ours[k])), Median(oursProcessor[k]),
            pythonMedian[k], qPrintable(Seconds(python[k])), pythonMedian[k] / oursMedian[k]);
    }
    // Ten times the rows no longer fit the processor's caches as the smaller
    // file does, so even a linear import takes more than ten times as long,
    // by as much as the machine's caches and memory make it: the growth is
    // judged against python's, measured beside it. An import that grew with
    // the square of the rows would take about ten times python's growth.
    const double growth = oursMedian[1] / oursMedian[0];
    const double pythonGrowth = pythonMedian[1] / pythonMedian[0];
    const bool scales = growth <= kGrowthOverReference * pythonGrowth;
    std::printf("10x the rows took %.1fx the time (python %.1fx; target at most %.1f times python's growth, %.1fx; "
                "best runs %.1fx)\n",
        growth, pythonGrowth, kGrowthOverReference, kGrowthOverReference * pythonGrowth,
        *std::min_element(ours[1].begin(), ours[1].end()) / *std::min_element(ours[0].begin(), ours[0].end()));

    // The earlier way, for comparison: all runs of ours in this one process
    // (3 of the smaller size, then 2 of the larger), the best of each.
    double warm[2];
    for (int k = 0; k < 2; ++k) {
        warm[k] = 1e300;
        for (int i = 0; i < (k ? 2 : 3); ++i)
            warm[k] = std::min(warm[k], ImportOnce(paths[k], sizes[k]));
    }
    std::printf("In one process, best of 3 and 2 (runs reuse freed memory): %.3f s and %.3f s, %.1fx faster than "
                "python, 10x the rows %.1fx the time\n",
        warm[0], warm[1], pythonMedian[0] / warm[0], warm[1] / warm[0]);

    const bool fast = pythonMedian[0] / oursMedian[0] >= 5.0;
    std::printf("verdict: %s (at least 5x faster than python: %s; grows like python: %s)\n",
        fast && scales ? "PASS" : "FAIL", fast ? "yes" : "no", scales ? "yes" : "no");
    return 0;
}
