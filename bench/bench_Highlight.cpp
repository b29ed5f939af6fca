// Highlighting speed of the built-in HTML definition on a large real-world
// HTML file, line by line as the editor's highlighter does it, side by side
// in one run with KDE's syntax-highlighting engine (kate-syntax-highlighter,
// Debian package libkf5syntaxhighlighting-tools, HTML definition) and with
// python3-pygments' HTML lexer on the same file; then one 1 MB line of
// minified HTML. Also re-highlighting after random edits on a 10 MB text.
// KDE's tool is timed as a whole program and again without its start-up;
// ours runs in a process of its own too, and the two take turns for three
// rounds, each judged by its best (the machine may be busy with a build).
// The targets (faster than both; at least 1.5 times KDE's rate; the 1 MB
// line under a second) are checked against KDE's time without start-up,
// and the verdicts printed along with the machine's load.
// Run: bench_Highlight [file.html ...]   Without files it gathers about 5 MB
// of HTML from the documentation installed on the machine (the Rust book
// when present), else it makes a synthetic page.

#include "editor/BuiltInHtmlDefinition.h"
#include "editor/GapBuffer.h"
#include "editor/HighlightDefinition.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace qv;

namespace
{

constexpr qsizetype kTarget = 5 * 1000 * 1000;

QString GatherHtml(const QStringList& files)
{
    QString text;
    QStringList sources = files;
    if (sources.isEmpty()) {
        for (const QString& root :
            { QStringLiteral("/usr/share/doc"), QDir::homePath() + QStringLiteral("/.rustup") }) {
            QDirIterator it(root, { QStringLiteral("*.html") }, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext() && sources.size() < 2000) {
                const QString f = it.next();
                if (QFileInfo(f).size() > 100000)
                    sources << f;
            }
        }
    }
    for (int round = 0; round < 50 && text.size() < kTarget && !sources.isEmpty(); ++round) {
        for (const QString& f : sources) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
            if (text.size() >= kTarget)
                break;
        }
    }
    if (text.size() > kTarget) {
        const qsizetype cut = text.indexOf(QLatin1Char('\n'), kTarget);
        if (cut > 0)
            text.truncate(cut + 1);
    }
    if (text.isEmpty()) {
        std::printf("(no HTML files found: using a synthetic page)\n");
        for (int i = 0; text.size() < kTarget; ++i)
            text += QStringLiteral("<div class=\"row\" id=\"r%1\"><a href=\"/p/%1?x=1&amp;y=2\">Item %1</a> <!-- c --> "
                                   "text &lt;here&gt;</div>\n")
                        .arg(i);
    } else {
        std::printf("(%lld HTML files)\n", static_cast<long long>(sources.size()));
    }
    return text;
}

// Highlights every line in order, carrying the open context; seconds.
double HighlightAll(HighlightDefinition& def, GapBuffer& store, LineManager& table)
{
    QElapsedTimer t;
    t.start();
    std::shared_ptr<HighlightContext> context;
    for (LineIndex i = 0; i < table.Count(); ++i)
        context = table.getLine(i)->Highlight(&def, store, context, 0);
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

double RunTimed(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    *ok = p.waitForStarted(5000) && p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit
        && p.exitCode() == 0;
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Child mode (--ours FILE): highlights the file's text once in a process of
// its own, so the memory it takes is as fresh as KDE's tool's, and prints
// the seconds.
int RunOurs(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QString html = QString::fromUtf8(f.readAll());
    HighlightDefinition def;
    if (!def.loadFromXml(BuiltInHtmlDefinition()))
        return 1;
    GapBuffer store;
    LineManager table(store, 4);
    store.setText(html);
    table.setText(store.Length());
    std::printf("%.6f\n", HighlightAll(def, store, table));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    if (files.size() == 2 && files[0] == QLatin1String("--ours"))
        return RunOurs(files[1]);
    const QString html = GatherHtml(files);
    const double mb = static_cast<double>(html.toUtf8().size()) / 1e6;

    HighlightDefinition def;
    if (!def.loadFromXml(BuiltInHtmlDefinition())) {
        std::printf("the built-in definition did not load\n");
        return 1;
    }
    GapBuffer store;
    LineManager table(store, 4);
    store.setText(html);
    table.setText(store.Length());
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("machine load (1, 5, 15 min): %s\n", loadavg.readLine().trimmed().constData());
    std::printf("HTML text: %.1f MB, %d lines\n", mb, table.Count());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.html"));
    const QString empty = dir.filePath(QStringLiteral("empty.html"));
    {
        QFile f(path);
        QFile e(empty);
        if (!f.open(QIODevice::WriteOnly) || !e.open(QIODevice::WriteOnly))
            return 1;
        f.write(html.toUtf8());
    }
    // Ours and KDE's tool, each in a fresh process, taking turns for three
    // rounds: on a loaded machine one run of either can be slowed by what
    // else runs, so each side is judged by its best round. KDE's tool is a
    // program of its own: its start-up (timed on an empty file in each
    // round, the best of them) is taken off its best time, so the comparison
    // does not flatter us.
    constexpr int kRounds = 3;
    const QString kate = QStandardPaths::findExecutable(QStringLiteral("kate-syntax-highlighter"));
    const QStringList options { QStringLiteral("-s"), QStringLiteral("HTML"), QStringLiteral("-f"),
        QStringLiteral("ansi") };
    double ours = 1e300;
    QStringList oursRounds;
    double kateGross = 1e300;
    double kateStart = 1e300;
    // KDE's time without start-up with both taken from the same round, the
    // lowest of the rounds (shown beside the main figure).
    double katePaired = 1e300;
    QStringList kateRounds;
    bool kateOk = !kate.isEmpty();
    for (int round = 0; round < kRounds; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--ours"), path });
        const double s = child.waitForFinished(600000) && child.exitCode() == 0
            ? QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble()
            : 0;
        if (s <= 0) {
            std::printf("  our highlighting failed\n");
            return 1;
        }
        ours = std::min(ours, s);
        oursRounds << QString::number(s, 'f', 2);
        if (!kateOk)
            continue;
        bool ok = false;
        bool startOk = false;
        const double gross = RunTimed(kate, options + QStringList { path }, &ok);
        const double start = RunTimed(kate, options + QStringList { empty }, &startOk);
        kateOk = ok;
        kateGross = std::min(kateGross, gross);
        if (startOk) {
            kateStart = std::min(kateStart, start);
            kateRounds << QStringLiteral("%1 - %2").arg(gross, 0, 'f', 2).arg(start, 0, 'f', 2);
        }
        katePaired = std::min(katePaired, startOk && start < gross ? gross - start : gross);
    }
    // Each of KDE's two times is judged by its best round, like ours: a
    // start-up slowed by the machine in one round would otherwise be taken
    // off that round's whole time and make KDE's tool look faster than it
    // ever ran.
    if (kateStart >= kateGross)
        kateStart = 0;
    const double kateNet = kateGross - kateStart;
    std::printf("  Quillvane, built-in HTML definition  %8.2f s  %7.1f MB/s  (best of %s s)\n", ours, mb / ours,
        qPrintable(oursRounds.join(QStringLiteral(", "))));
    double kateRate = 0;
    if (kateOk) {
        kateRate = mb / kateNet;
        std::printf("  KDE kate-syntax-highlighter (HTML)   %8.2f s  %7.1f MB/s;  without its %.2f s start-up "
                    "%7.1f MB/s  (best of %s s)\n",
            kateGross, mb / kateGross, kateStart, kateRate, qPrintable(kateRounds.join(QStringLiteral(", "))));
    } else if (kate.isEmpty()) {
        std::printf("  KDE kate-syntax-highlighter          not installed (libkf5syntaxhighlighting-tools)\n");
    } else {
        std::printf("  KDE kate-syntax-highlighter          failed\n");
    }
    bool ok = false;
    const QString script = QStringLiteral("import sys, time\n"
                                          "from pygments.lexers import HtmlLexer\n"
                                          "text = open(sys.argv[1], encoding='utf-8').read()\n"
                                          "t = time.perf_counter()\n"
                                          "n = sum(1 for _ in HtmlLexer().get_tokens(text))\n"
                                          "print(time.perf_counter() - t)\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, path });
    ok = py.waitForFinished(600000) && py.exitCode() == 0;
    const double pys = QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble();
    double pygmentsRate = 0;
    if (ok && pys > 0) {
        pygmentsRate = mb / pys;
        std::printf("  python3-pygments HtmlLexer           %8.2f s  %7.1f MB/s\n", pys, mb / pys);
    } else {
        std::printf("  python3-pygments                     not available\n");
    }

    // One line of minified HTML, 1 MB.
    QString minified = html.left(1000 * 1000);
    minified.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    GapBuffer oneStore;
    LineManager oneTable(oneStore, 4);
    oneStore.setText(minified);
    oneTable.setText(oneStore.Length());
    const double one = HighlightAll(def, oneStore, oneTable);
    std::printf("One 1 MB line                          %8.3f s\n", one);

    // Lines of "<a " without any ">" (a page cut short): the tag pattern can
    // never match there, which once cost time in the square of the line.
    double unclosed[2] = { 0, 0 };
    const int sizes[2] = { 100000, 400000 };
    for (int k = 0; k < 2; ++k) {
        QString line;
        while (line.size() < sizes[k])
            line += QStringLiteral("<a ");
        unclosed[k] = 1e300;
        for (int round = 0; round < 3; ++round) {
            GapBuffer s;
            LineManager t(s, 4);
            s.setText(line);
            t.setText(s.Length());
            unclosed[k] = std::min(unclosed[k], HighlightAll(def, s, t));
        }
    }
    std::printf("A line of \"<a \" without \">\": 100k chars %8.4f s, 400k chars %8.4f s (x%.1f for 4x the line)\n",
        unclosed[0], unclosed[1], unclosed[1] / std::max(unclosed[0], 1e-6));
    std::printf("Target (such a line in time linear in its length: 400k under 8x of 100k): %s\n",
        unclosed[1] < 8 * unclosed[0] + 0.002 ? "MET" : "NOT MET");

    const double ourRate = mb / ours;
    const bool faster = kateRate > 0 && pygmentsRate > 0 && ourRate > kateRate && ourRate > pygmentsRate;
    if (kateRate > 0)
        std::printf("Ratio against KDE's highlighter (without its start-up): %.2fx (%.2fx with its start-up taken "
                    "off round by round); target at least 1.5x: %s\n",
            ourRate / kateRate, katePaired / ours, ourRate >= 1.5 * kateRate ? "MET" : "NOT MET");
    std::printf("Target (faster than KDE and pygments, a 1 MB line under 1 s): %s\n",
        faster && one < 1.0                      ? "MET"
            : kateRate <= 0 || pygmentsRate <= 0 ? "NOT CHECKED (a reference is missing)"
                                                 : "NOT MET");

    // Edits spread over a 10 MB text, each followed by re-highlighting the
    // edited line and the lines after it until one ends as before.
    GapBuffer big;
    LineManager bigTable(big, 4);
    big.setText(html + html);
    bigTable.setText(big.Length());
    HighlightAll(def, big, bigTable);
    QRandomGenerator rng(5);
    QElapsedTimer t;
    t.start();
    const int edits = 2000;
    int lines = 0;
    for (int i = 0; i < edits; ++i) {
        const CharPos at = static_cast<CharPos>(rng.bounded(big.Length()));
        const QString piece = (i % 3 == 0) ? QStringLiteral("<!--") : QStringLiteral("x");
        big.insert(at, piece);
        bigTable.insert(at, piece);
        LineIndex l = bigTable.getLineNumberForOffset(at);
        std::shared_ptr<HighlightContext> context = l > 0 ? bigTable.getLine(l - 1)->Context : nullptr;
        for (; l < bigTable.Count(); ++l) {
            const auto line = bigTable.getLine(l);
            const auto before = line->Context;
            context = line->Highlight(&def, big, context, 0);
            ++lines;
            if (context == before && l > bigTable.getLineNumberForOffset(at))
                break;
        }
    }
    std::printf("10 MB text: %d edits with re-highlighting  %8.3f ms per edit (%d lines highlighted)\n", edits,
        static_cast<double>(t.nsecsElapsed()) / 1e6 / edits, lines);
    return 0;
}
