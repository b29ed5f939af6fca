// The memory a delimited text file takes in the text import: the file read
// whole, decoded (UTF-8, and Windows Latin 1 through iconv), split into
// records and every record read once, as the import panel and the import
// thread do. Each run is a fresh process; its peak resident memory above
// what the process held before is set beside the file's size, and beside
// python3 reading the same file whole and splitting it into lines and
// fields. The import keeps about the file's size (the text once, as UTF-8);
// it grows linearly.
// Run: bench_TextImport [megabytes...]   (default 25 50 100 200)
//      bench_TextImport --once FILE ENCODING   (one read; prints the peak MB)

#include "transfer/DelimitedRecords.h"
#include "transfer/DelimitedText.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace qv;

namespace
{

// A line of /proc/self/status ("VmHWM", "VmRSS") in megabytes.
double StatusMb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

int Once(const QString& path, const QString& encoding)
{
    const double before = StatusMb("VmRSS");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    QByteArray bytes = f.readAll();
    f.close();
    auto decoded = DelimitedText::Decode(std::move(bytes), encoding, encoding);
    if (!decoded.error.isEmpty())
        return 2;
    const DelimitedRecords records(std::move(decoded.utf8), QStringLiteral("\n"), QStringLiteral("\t"), false);
    QString text;
    std::vector<QStringView> fields;
    qsizetype chars = 0;
    for (int i = 0; i < records.Count(); ++i) {
        records.ReadRow(i, text, fields);
        for (QStringView field : fields)
            chars += field.size();
    }
    std::printf("%.1f %d %lld\n", StatusMb("VmHWM") - before, records.Count(), static_cast<long long>(chars));
    return 0;
}

void WriteFile(const QString& path, qint64 megabytes, bool latin1)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk;
    for (int i = 0; chunk.size() < (1 << 20); ++i)
        chunk += "user" + QByteArray::number(i) + "@example.com\t" + (latin1 ? "Ren\xE9" : "Ren\xC3\xA9") + "\tMiller "
            + QByteArray::number(i % 97) + "\t2024-03-05\r\n";
    while (f.size() < megabytes << 20)
        f.write(chunk);
}

double PythonPeakMb(const QString& path, const QString& encoding)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import resource, sys\n"
                           "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
                           "text = open(sys.argv[1], encoding=sys.argv[2], newline=None).read()\n"
                           "n = 0\n"
                           "for line in text.split('\\n'):\n"
                           "    n += len(line.split('\\t'))\n"
                           "print((resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) / 1024)\n"),
            path, encoding });
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--once"))
        return Once(args[2], args[3]);
    QList<qint64> sizes;
    for (int i = 1; i < args.size(); ++i)
        sizes << args[i].toLongLong();
    if (sizes.isEmpty())
        sizes = { 25, 50, 100, 200 };
    QTemporaryDir dir;
    std::printf("%-10s %8s %12s %8s %14s\n", "encoding", "file MB", "import MB", "ratio", "python3 MB");
    for (const bool latin1 : { false, true }) {
        const QString encoding = latin1 ? QStringLiteral("CP1252") : QStringLiteral("UTF-8");
        for (const qint64 mb : sizes) {
            const QString path = dir.filePath(QStringLiteral("text.txt"));
            WriteFile(path, mb, latin1);
            const double fileMb = static_cast<double>(QFile(path).size()) / (1 << 20);
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--once"), path, encoding });
            p.waitForFinished(-1);
            const double peak = p.readAllStandardOutput().split(' ').value(0).toDouble();
            std::printf("%-10s %8.1f %12.1f %8.2f %14.1f\n", qPrintable(encoding), fileMb, peak, peak / fileMb,
                PythonPeakMb(path, latin1 ? QStringLiteral("cp1252") : QStringLiteral("utf-8")));
            std::fflush(stdout);
            QFile::remove(path);
        }
    }
    return 0;
}
