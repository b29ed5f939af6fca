// Typing into a large HTML text, side by side: our editor control with its
// HTML highlighting, QPlainTextEdit (no highlighting) and QScintilla with its
// HTML lexer. Each editor gets the same 100,000-line text (about 6.7 million
// characters), then 1,000 key presses at the end of the text and 1,000 at its
// start, each a real key event followed by a repaint of the view; reported
// are the median and the 99th percentile per key press, and the time to set
// the text (the call and the first paint). Our control also reports how long
// its background highlighting of the whole text takes; typing starts after it.
//
// Run (offscreen): bench_EditorTyping [lines] [ours|plain|scintilla]
// (default: 100000 lines, all three)

#include "editor/BuiltInHtmlDefinition.h"
#include "editor/HighlightDefinition.h"
#include "editor/LineHighlighter.h"
#include "editor/gui/CustomEditField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qv;

namespace
{

constexpr int kKeys = 1000;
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

// One key press through the widget's own key handling, the work the event
// loop has queued for it, then a repaint of the view.
std::vector<double> Type(QWidget* target, QWidget* painted)
{
    std::vector<double> times;
    times.reserve(kKeys);
    QElapsedTimer t;
    for (int i = 0; i < kKeys; ++i) {
        const QChar c = QLatin1Char(static_cast<char>('a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        t.start();
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
        painted->repaint();
        times.push_back(Ms(t.nsecsElapsed()));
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
    void scrollToEnd() { setScrollPosition(std::max(0, LineCount() - MaxVisibleLines() + 1)); }
};

Row RunOurs(const QString& html)
{
    Row row("Quillvane editor (HTML highlighting)");
    BenchEditField editor;
    editor.resize(kView);
    editor.show();
    // The control gets the definition the way the document window's raw
    // HTML editor does; a loaded text is then highlighted in the background,
    // the lines on screen first, and every edit colours its line at once.
    auto definition = std::make_shared<HighlightDefinition>();
    definition->loadFromXml(BuiltInHtmlDefinition());
    editor.setSyntaxDefinition(definition);
    QCoreApplication::processEvents();

    QElapsedTimer t;
    t.start();
    editor.setText(html);
    editor.repaint();
    row.setText = Ms(t.nsecsElapsed());
    // The background highlighter colours the rest of the text between events.
    t.start();
    while (editor.hasHighlighter() && editor.highlighter().IsRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    const QString html = MakeHtml(lines);
    if (argc <= 3) {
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
        for (const char* which : { "ours", "plain", "scintilla" }) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                { QString::number(lines), QString::fromLatin1(which), QStringLiteral("--row") });
            child.waitForFinished(-1);
            std::fputs(child.readAllStandardOutput().constData(), stdout);
        }
        return 0;
    }
    if (only == QLatin1String("ours"))
        Print(RunOurs(html));
    else if (only == QLatin1String("plain"))
        Print(RunPlain(html));
    else if (only == QLatin1String("scintilla"))
        Print(RunScintilla(html));
    return 0;
}
