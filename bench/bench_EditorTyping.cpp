// Typing into a large HTML text, side by side: our editor control with its
// HTML highlighting, QPlainTextEdit (no highlighting) and QScintilla with its
// HTML lexer. Each editor gets the same 100,000-line text (about 6.7 million
// characters), then 1,000 key presses at the end of the text and 1,000 at its
// start, each a real key event followed by a repaint of the view; reported
// are the median and the 99th percentile per key press, and the time to set
// the text (the call and the first paint). Our control also reports how long
// its background highlighting of the whole text takes; typing starts after it.
//
// Then three more cases, each with its verdict:
// - one line of about 1 MB of minified HTML (a pasted mail): key presses at
//   its end and in its middle, ours against QPlainTextEdit (the target: our
//   median and 99th percentile at most its) and QScintilla; then how long
//   the event loop is held up at most while our background highlighting
//   colours the line again after the typing (it works in parts);
// - typing right after a load, while our background highlighting of the
//   whole text still runs (target: 99th percentile under 2 ms);
// - folding on and the <body> block of the 100,000 lines folded (checked:
//   the fold must hide the whole body, else no verdict): a caret blink and a
//   key press (target: 99th percentile under 2 ms each).
// For the last two the processor time of our thread is shown beside the
// wall-clock time: on a loaded machine the latter also holds the time other
// programs ran.
//
// Run (offscreen): bench_EditorTyping [lines] [ours|plain|scintilla]
// (default: 100000 lines, all cases)

#include "editor/BuiltInHtmlDefinition.h"
#include "editor/HighlightDefinition.h"
#include "editor/LineHighlighter.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"
#include "editor/gui/CustomEditField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace qv;

namespace
{

constexpr int kKeys = 1000;
constexpr qsizetype kLongLine = 1024 * 1024;
const QSize kView(900, 700);

QString MakeHtml(int lines)
{
    QString s;
    s.reserve(static_cast<qsizetype>(lines) * 68);
    for (int i = 0; i < lines; ++i) {
        switch (i % 6) {
        case 0:
            s += QStringLiteral("<div class=\"row r%1\" id=\"item-%1\" data-kind=\"entry\" title=\"Row\">\r")
                     .arg(i, 6, 10, QLatin1Char('0'));
            break;
        case 1:
            s += QStringLiteral("  <a href=\"https://example.org/products/%1.html\">Product %1</a>\r")
                     .arg(i, 6, 10, QLatin1Char('0'));
            break;
        case 2:
            s += QStringLiteral("  <!-- note %1 --> plain &amp; text &lt;here&gt; and some more\r")
                     .arg(i, 6, 10, QLatin1Char('0'));
            break;
        case 3:
            s += QStringLiteral("  <p style=\"color:#336699;margin:0\">Paragraph number %1 ok</p>\r")
                     .arg(i, 6, 10, QLatin1Char('0'));
            break;
        case 4:
            s += QStringLiteral("  <img src=\"images/picture-%1.png\" alt=\"Picture %1\" width=\"64\">\r")
                     .arg(i, 6, 10, QLatin1Char('0'));
            break;
        default:
            s += QStringLiteral("</div>\r");
            break;
        }
    }
    return s;
}

// About `bytes` characters of minified HTML on one line.
QString MakeMinified(qsizetype bytes)
{
    QString s;
    s.reserve(bytes + 200);
    s += QStringLiteral("<html><head><style>p{margin:0}</style></head><body>");
    for (int i = 0; s.size() < bytes; ++i)
        s += QStringLiteral("<div class=\"c%1\"><a href=\"https://example.org/p/%1.html\">Item %1</a> &amp; "
                            "<span style=\"color:#369\">text %1</span></div>")
                 .arg(i);
    s += QStringLiteral("</body></html>");
    return s;
}

double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

struct Stats {
    double median = 0;
    double p99 = 0;
};

Stats Percentiles(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    Stats s;
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, (v.size() * 99) / 100)];
    return s;
}

// The time this thread has run on a processor, in ms: on a loaded machine
// the wall-clock time of a key also holds the time other programs ran.
double ThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The processor time of each key press (or blink) timed last.
std::vector<double> gCpuTimes;

// One key press through the widget's own key handling, the work the event
// loop has queued for it, then a repaint of the view.
std::vector<double> Type(QWidget* target, QWidget* painted, int keys = kKeys)
{
    std::vector<double> times;
    times.reserve(static_cast<size_t>(keys));
    QElapsedTimer t;
    for (int i = 0; i < keys; ++i) {
        const QChar c = QLatin1Char(static_cast<char>('a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        t.start();
        const double cpu = ThreadCpuMs();
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
        painted->repaint();
        times.push_back(Ms(t.nsecsElapsed()));
        gCpuTimes.push_back(ThreadCpuMs() - cpu);
    }
    return times;
}

struct Row {
    explicit Row(const char* n)
        : name(n)
    {
    }
    const char* name;
    double setText = 0;
    double background = -1;
    Stats end;
    Stats start;
    QString check;
};

void Print(const Row& r)
{
    std::printf("%-36s %10.1f %12s %9.3f %9.3f %9.3f %9.3f  %s\n", r.name, r.setText,
        r.background < 0 ? "-" : QString::number(r.background, 'f', 1).toUtf8().constData(), r.end.median, r.end.p99,
        r.start.median, r.start.p99, qPrintable(r.check));
}

// Our control, with the program's HTML definition.
class BenchEditField : public CustomEditField
{
public:
    using CustomEditField::hasHighlighter;
    using CustomEditField::highlighter;
    using CustomEditField::lines;
    using CustomEditField::Redraw;
    void scrollToEnd() { setScrollPosition(std::max(0, LineCount() - MaxVisibleLines() + 1)); }
};

// Our control shown at the view's size with the program's HTML definition,
// handed over the way the document window's raw HTML editor does; a loaded
// text is then highlighted in the background, the lines on screen first,
// and every edit colours its line at once.
void PrepareOurs(BenchEditField& editor)
{
    editor.resize(kView);
    editor.show();
    auto definition = std::make_shared<HighlightDefinition>();
    definition->loadFromXml(BuiltInHtmlDefinition());
    editor.setSyntaxDefinition(definition);
    QCoreApplication::processEvents();
}

// Runs the event loop until the background highlighter has finished; the
// longest time the loop was held up meanwhile (ms), as a timer that fires
// whenever the loop is free sees it.
double WaitForBackground(BenchEditField& editor)
{
    QElapsedTimer sinceLast;
    sinceLast.start();
    double longest = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, Ms(sinceLast.nsecsElapsed()));
        sinceLast.start();
    });
    probe.start(0);
    while (editor.hasHighlighter() && editor.highlighter().IsRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return longest;
}

Row RunOurs(const QString& html)
{
    Row row("Quillvane editor (HTML highlighting)");
    BenchEditField editor;
    PrepareOurs(editor);

    QElapsedTimer t;
    t.start();
    editor.setText(html);
    editor.repaint();
    row.setText = Ms(t.nsecsElapsed());
    // The background highlighter colours the rest of the text between events.
    t.start();
    WaitForBackground(editor);
    row.background = Ms(t.nsecsElapsed());

    editor.setSelStart(editor.TextLength());
    editor.scrollToEnd();
    editor.repaint();
    row.end = Percentiles(Type(&editor, &editor));
    editor.setSelStart(0);
    editor.setScrollPosition(0);
    editor.repaint();
    row.start = Percentiles(Type(&editor, &editor));
    row.check = QStringLiteral("%1 chars").arg(editor.TextLength());
    return row;
}

Row RunPlain(const QString& html)
{
    Row row("QPlainTextEdit (no highlighting)");
    QPlainTextEdit editor;
    editor.resize(kView);
    editor.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    editor.setPlainText(html);
    editor.viewport()->repaint();
    row.setText = Ms(t.nsecsElapsed());
    editor.moveCursor(QTextCursor::End);
    editor.ensureCursorVisible();
    editor.viewport()->repaint();
    row.end = Percentiles(Type(&editor, editor.viewport()));
    editor.moveCursor(QTextCursor::Start);
    editor.ensureCursorVisible();
    editor.viewport()->repaint();
    row.start = Percentiles(Type(&editor, editor.viewport()));
    row.check = QStringLiteral("%1 chars").arg(editor.document()->characterCount() - 1);
    return row;
}

Row RunScintilla(const QString& html)
{
    Row row("QScintilla (HTML lexer)");
    QsciScintilla editor;
    QsciLexerHTML lexer;
    editor.setLexer(&lexer);
    editor.setEolMode(QsciScintilla::EolMac);
    editor.resize(kView);
    editor.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    editor.setText(html);
    editor.viewport()->repaint();
    row.setText = Ms(t.nsecsElapsed());
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor.viewport()->repaint();
    row.end = Percentiles(Type(&editor, editor.viewport()));
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
    editor.viewport()->repaint();
    row.start = Percentiles(Type(&editor, editor.viewport()));
    row.check = QStringLiteral("%1 chars").arg(editor.length());
    return row;
}

// ---- One long line ----

constexpr int kLongKeys = 200;

// A machine-readable result line the parent reads for the verdicts.
void Result(const char* key, const Stats& a, const Stats& b)
{
    std::printf("#result %s %.4f %.4f %.4f %.4f\n", key, a.median, a.p99, b.median, b.p99);
}

void PrintLong(const char* name, double setText, const Stats& end, const Stats& middle)
{
    std::printf("%-36s %10.1f %12s %9.3f %9.3f %9.3f %9.3f\n", name, setText, "-", end.median, end.p99, middle.median,
        middle.p99);
}

void RunOursLong(const QString& text)
{
    BenchEditField editor;
    PrepareOurs(editor);
    QElapsedTimer t;
    t.start();
    editor.setText(text);
    editor.repaint();
    const double setText = Ms(t.nsecsElapsed());
    WaitForBackground(editor);
    editor.setSelStart(editor.TextLength());
    editor.repaint();
    const Stats end = Percentiles(Type(&editor, &editor, kLongKeys));
    editor.setSelStart(editor.TextLength() / 2);
    editor.repaint();
    const Stats middle = Percentiles(Type(&editor, &editor, kLongKeys));
    PrintLong("Quillvane editor (HTML highlighting)", setText, end, middle);
    Result("long-ours", end, middle);
    // The typing paused: the line is highlighted again in the background,
    // in parts, while the event loop stays free.
    t.start();
    const double heldUp = WaitForBackground(editor);
    std::printf("  highlighting the line again after the typing: %.1f ms, event loop held up at most %.2f ms\n",
        Ms(t.nsecsElapsed()), heldUp);
    std::printf("#result long-yield %.4f %.4f %.4f %.4f\n", heldUp, heldUp, heldUp, heldUp);
}

void RunPlainLong(const QString& text)
{
    QPlainTextEdit editor;
    editor.resize(kView);
    editor.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    editor.setPlainText(text);
    editor.viewport()->repaint();
    const double setText = Ms(t.nsecsElapsed());
    editor.moveCursor(QTextCursor::End);
    editor.viewport()->repaint();
    const Stats end = Percentiles(Type(&editor, editor.viewport(), kLongKeys));
    QTextCursor c = editor.textCursor();
    c.setPosition(static_cast<int>(text.size() / 2));
    editor.setTextCursor(c);
    editor.viewport()->repaint();
    const Stats middle = Percentiles(Type(&editor, editor.viewport(), kLongKeys));
    PrintLong("QPlainTextEdit (no highlighting)", setText, end, middle);
    Result("long-plain", end, middle);
}

void RunScintillaLong(const QString& text)
{
    QsciScintilla editor;
    QsciLexerHTML lexer;
    editor.setLexer(&lexer);
    editor.resize(kView);
    editor.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    editor.setText(text);
    editor.viewport()->repaint();
    const double setText = Ms(t.nsecsElapsed());
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor.viewport()->repaint();
    const Stats end = Percentiles(Type(&editor, editor.viewport(), kLongKeys));
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(editor.length() / 2));
    editor.viewport()->repaint();
    const Stats middle = Percentiles(Type(&editor, editor.viewport(), kLongKeys));
    PrintLong("QScintilla (HTML lexer)", setText, end, middle);
    Result("long-scintilla", end, middle);
}

// ---- Typing while the whole text is highlighted in the background ----

void RunOursDuring(const QString& html)
{
    BenchEditField editor;
    PrepareOurs(editor);
    editor.setText(html);
    editor.repaint();
    // Straight after the load: the lines on screen are done, the rest not.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const bool running = editor.hasHighlighter() && editor.highlighter().IsRunning();
    editor.setSelStart(0);
    editor.repaint();
    gCpuTimes.clear();
    const Stats keys = Percentiles(Type(&editor, &editor));
    const Stats cpu = Percentiles(gCpuTimes);
    const bool stillRunning = editor.hasHighlighter() && editor.highlighter().IsRunning();
    std::printf("%-52s %9.3f %9.3f  (processor time %.3f / %.3f; highlighting running: %s before, %s after)\n",
        "key press during background highlighting", keys.median, keys.p99, cpu.median, cpu.p99, running ? "yes" : "no",
        stillRunning ? "yes" : "no");
    Result("during", keys, keys);
}

// ---- A folded <body> in 100,000 lines ----

void RunOursFolded(const QString& html)
{
    BenchEditField editor;
    editor.setEnableLineFoldings(true);
    PrepareOurs(editor);
    // The generated rows open one <div> more than they close unless their
    // count is a multiple of six: closed here, so <body> is a whole block.
    const qsizetype opened = html.count(QStringLiteral("<div ")) - html.count(QStringLiteral("</div>"));
    QString body = html;
    for (qsizetype i = 0; i < opened; ++i)
        body += QStringLiteral("</div>\r");
    editor.setText(QStringLiteral("<html>\r<body>\r") + body + QStringLiteral("</body>\r</html>\r<p>after</p>"));
    WaitForBackground(editor);
    editor.ToggleLineFold(1);
    const int hidden = static_cast<int>(editor.lines().invisibleLines());
    const int bodyLines = editor.LineCount() - 5;
    editor.setSelStart(editor.TextLength());
    editor.repaint();
    std::vector<double> blinks;
    QElapsedTimer t;
    gCpuTimes.clear();
    for (int i = 0; i < kKeys; ++i) {
        t.start();
        const double cpu = ThreadCpuMs();
        editor.Redraw(true);
        QCoreApplication::processEvents();
        editor.repaint();
        blinks.push_back(Ms(t.nsecsElapsed()));
        gCpuTimes.push_back(ThreadCpuMs() - cpu);
    }
    const Stats blink = Percentiles(blinks);
    const Stats blinkCpu = Percentiles(gCpuTimes);
    gCpuTimes.clear();
    const Stats keys = Percentiles(Type(&editor, &editor));
    const Stats keysCpu = Percentiles(gCpuTimes);
    std::printf("%-52s %9.3f %9.3f  (processor time %.3f / %.3f)\n", "caret blink, <body> folded", blink.median,
        blink.p99, blinkCpu.median, blinkCpu.p99);
    std::printf("%-52s %9.3f %9.3f  (processor time %.3f / %.3f; %d lines hidden by the fold, %d after the keys; "
                "%d in <body>)\n",
        "key press, <body> folded", keys.median, keys.p99, keysCpu.median, keysCpu.p99, hidden,
        static_cast<int>(editor.lines().invisibleLines()), bodyLines);
    // The figures count only when the fold really hid the body.
    std::printf("#result folded %.4f %.4f %.4f %.4f\n", blink.median, blink.p99, keys.median,
        hidden >= bodyLines ? keys.p99 : 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    const QString html = MakeHtml(lines);
    if (argc <= 3) {
        QFile loadavg(QStringLiteral("/proc/loadavg"));
        if (loadavg.open(QIODevice::ReadOnly))
            std::printf("machine load (1, 5, 15 min): %s\n", loadavg.readLine().trimmed().constData());
        std::printf("%d lines, %lld characters; %d key presses at the end, then %d at the start; view %dx%d\n", lines,
            static_cast<long long>(html.size()), kKeys, kKeys, kView.width(), kView.height());
        std::printf("%-36s %10s %12s %9s %9s %9s %9s\n", "editor", "setText ms", "highlight ms", "end med", "end p99",
            "start med", "start p99");
        std::fflush(stdout);
    }
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (only.isEmpty()) {
        // Each editor runs in a process of its own, so none inherits memory
        // that another one has already touched.
        QMap<QString, QList<double>> results;
        const auto run = [&](const char* which) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                { QString::number(lines), QString::fromLatin1(which), QStringLiteral("--row") });
            child.waitForFinished(-1);
            for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                if (line.startsWith("#result ")) {
                    const QList<QByteArray> f = line.split(' ');
                    QList<double> v;
                    for (int i = 2; i < f.size(); ++i)
                        v << f[i].toDouble();
                    results.insert(QString::fromLatin1(f[1]), v);
                } else if (!line.isEmpty()) {
                    std::printf("%s\n", line.constData());
                }
            }
            std::fflush(stdout);
        };
        for (const char* which : { "ours", "plain", "scintilla" })
            run(which);

        std::printf(
            "\nOne line of %lld characters of minified HTML; %d key presses at its end, then %d in its middle\n",
            static_cast<long long>(MakeMinified(kLongLine).size()), kLongKeys, kLongKeys);
        std::printf("%-36s %10s %12s %9s %9s %9s %9s\n", "editor", "setText ms", "", "end med", "end p99", "mid med",
            "mid p99");
        std::fflush(stdout);
        for (const char* which : { "long-ours", "long-plain", "long-scintilla" })
            run(which);
        const QList<double> o = results.value(QStringLiteral("long-ours"));
        const QList<double> p = results.value(QStringLiteral("long-plain"));
        if (o.size() == 4 && p.size() == 4) {
            const bool met = o[0] <= p[0] && o[1] <= p[1] && o[2] <= p[2] && o[3] <= p[3];
            std::printf("Verdict (long line: our median and p99 at most QPlainTextEdit's, end and middle): %s\n",
                met ? "MET" : "NOT MET");
        }
        const QList<double> y = results.value(QStringLiteral("long-yield"));
        if (y.size() == 4)
            std::printf("Verdict (the line's background highlighting yields: event loop held up under 20 ms): %s\n",
                y[0] < 20 ? "MET" : "NOT MET");

        std::printf("\n%-52s %9s %9s\n", "case (ours)", "median", "p99");
        std::fflush(stdout);
        run("during");
        run("folded");
        const QList<double> d = results.value(QStringLiteral("during"));
        const QList<double> f = results.value(QStringLiteral("folded"));
        if (d.size() == 4)
            std::printf(
                "Verdict (typing during background highlighting, p99 < 2 ms): %s\n", d[1] < 2 ? "MET" : "NOT MET");
        if (f.size() == 4)
            std::printf("Verdict (<body> folded: blink p99 and key p99 < 2 ms): %s\n",
                f[3] >= 1e9                ? "NOT MEASURED (the fold hid too few lines)"
                    : f[1] < 2 && f[3] < 2 ? "MET"
                                           : "NOT MET");
        return 0;
    }
    if (only == QLatin1String("ours"))
        Print(RunOurs(html));
    else if (only == QLatin1String("plain"))
        Print(RunPlain(html));
    else if (only == QLatin1String("scintilla"))
        Print(RunScintilla(html));
    else if (only == QLatin1String("long-ours"))
        RunOursLong(MakeMinified(kLongLine));
    else if (only == QLatin1String("long-plain"))
        RunPlainLong(MakeMinified(kLongLine));
    else if (only == QLatin1String("long-scintilla"))
        RunScintillaLong(MakeMinified(kLongLine));
    else if (only == QLatin1String("during"))
        RunOursDuring(html);
    else if (only == QLatin1String("folded"))
        RunOursFolded(html);
    return 0;
}
