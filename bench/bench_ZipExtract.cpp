// Extraction speed of a ~200 MB archive of mixed files (text and
// incompressible data) made by Info-ZIP "zip -6", side by side in one run
// with Info-ZIP "unzip -q" and python3's zipfile.extractall on the same
// archive. Run: bench_ZipExtract [megabytes]   (default 200)

#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace qv;

namespace
{

// Runs prepare before each timed call, outside the timed span, and returns the fastest run in
// seconds; the 1e300 start is replaced by the first run.
double BestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// True only for a normal exit with code 0. The working directory lets relative names such as
// "a.zip" and "tree" resolve inside folder.
bool Run(const QString& program, const QStringList& args, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Half text, half random bytes, in files of 64 KB to 4 MB.
void MakeTree(const QString& root, qint64 totalBytes)
{
    // A fixed seed gives the same tree, sizes and contents, on every run for a given size.
    QRandomGenerator rng(1);
    qint64 written = 0;
    int n = 0;
    while (written < totalBytes) {
        // Twenty files per folder: file 45 goes in d2.
        const QString folder = root + QStringLiteral("/tree/d%1").arg(n / 20);
        QDir().mkpath(folder);
        // bounded(4 << 20) is below 4,194,304, so sizes run from 65,536 to 4,259,839 bytes.
        const qint64 size = 65536 + rng.bounded(4 << 20);
        QByteArray data;
        data.reserve(size);
        // Even-numbered files are text that compresses; odd-numbered ones are random bytes that do
        // not.
        if (n % 2 == 0) {
            while (data.size() < size)
                data += "Dear subscriber " + QByteArray::number(rng.bounded(100000)) + ", here is our news.\n";
            data.truncate(size);
        } else {
            data.resize(size);
            // Writes whole 4-byte words, so a size that is not a multiple of four leaves its last
            // bytes out of the loop.
            for (qint64 i = 0; i + 4 <= size; i += 4) {
                const quint32 v = rng.generate();
                memcpy(data.data() + i, &v, 4);
            }
        }
        QFile f(folder + QStringLiteral("/f%1.dat").arg(n));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        // The total is checked before each file, so the tree can exceed totalBytes by up to one
        // file.
        written += size;
        ++n;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Megabytes shifted by 20 give bytes: 200 becomes 209,715,200.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    QTemporaryDir dir;
    MakeTree(dir.path(), megabytes << 20);
    // Level 6, recursive, run from the temporary folder, so the archive stores paths under
    // "tree/".
    if (!Run("zip", { "-q", "-r", "-6", "a.zip", "tree" }, dir.path())) {
        std::fprintf(stderr, "zip failed or is missing\n");
        return 1;
    }
    const QString archive = dir.filePath("a.zip");
    const QString out = dir.filePath("out");
    // Each run starts on an empty output folder, so no tool finds files left by the one before.
    const auto clean = [&] {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
    };
    const int runs = 3;

    const double ours = BestOf(runs, clean, [&] {
        ZipArchive a;
        if (!a.Open(FolderItem(archive), false)) {
            std::fprintf(stderr, "%s\n", qPrintable(a.ErrorMessage()));
            return;
        }
        // Entries are numbered from 1 to EntryCount inclusive.
        for (int i = 1; i <= a.EntryCount(); ++i) {
            const auto e = a.Entry(i);
            if (!e->Extract(e->MakeDestination(FolderItem(out), false), true, true, false, false))
                std::fprintf(stderr, "%s: %s\n", qPrintable(e->RawPath()), qPrintable(e->ErrorMessage()));
        }
    });
    // The last run's tree must equal the source.
    const bool same = Run("diff", { "-rq", dir.filePath("tree"), out + "/tree" }, dir.path());
    // -o overwrites without asking, so unzip never stops to prompt.
    const double unzip = BestOf(runs, clean, [&] { Run("unzip", { "-q", "-o", archive, "-d", out }, dir.path()); });
    const double python = BestOf(runs, clean, [&] {
        Run("python3",
            { "-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])", archive, out },
            dir.path());
    });
    std::printf("archive: %.1f MB, %lld MB unpacked\n", QFile(archive).size() / 1048576.0, megabytes);
    std::printf("%-28s %8.3f s\n", "ZipArchive (ours)", ours);
    std::printf("%-28s %8.3f s\n", "Info-ZIP unzip -q", unzip);
    std::printf("%-28s %8.3f s\n", "python3 zipfile.extractall", python);
    // A ratio below 1 means our extraction was faster than unzip.
    std::printf("ours / unzip: %.2f; our tree %s the source\n", ours / unzip, same ? "equals" : "DIFFERS FROM");
    return 0;
}
