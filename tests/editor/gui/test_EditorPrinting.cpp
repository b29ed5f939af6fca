// Printing the editor's text: pages of a PDF read back with pdftotext show
// every line once, in order, with its number; lines move to the next page
// whole; rows always make progress; the screen's line widths stay.
#include "EditorWidgetTestSupport.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/CustomEditFieldPrinter.h"
#include "editor/DataRange.h"
#include "editor/EditorGraphics.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"

#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

class EditorPrinting : public ::testing::Test
{
protected:
    void TearDown() override { CloseAllWindows(); }
};

// Line i: its marker, then for every seventh line enough words to wrap.
QString SampleText(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line = QStringLiteral("M%1 <p>").arg(i + 1, 4, 10, QLatin1Char('0'));
        if (i % 7 == 3) {
            for (int w = 0; w < 40; ++w)
                line += QStringLiteral(" w%1x%2").arg(i + 1).arg(w);
            line += QStringLiteral(" unbrokenword") + QString(300, QLatin1Char('q'));
        } else {
            line += QStringLiteral(" short line");
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\r'));
}

// Prints every line of the editor into a PDF file, page after page, as a
// caller of the printer does; the number of pages.
int PrintToPdf(TestEditField& editor, const QString& pdf)
{
    int pages = 0;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QPainter painter(&printer);
    const QSize page(printer.width(), printer.height());
    auto g = std::make_shared<EditorGraphics>(&painter, page);
    auto lines = editor.CustomEditFieldPrinter(g);
    LineIndex next = 0;
    int32_t row = 0;
    while (next < editor.lines().Count()) {
        if (pages > 0)
            printer.newPage();
        ++pages;
        const DataRange range(next, editor.lines().Count() - next);
        const LineIndex startedAt = next;
        const int32_t startedRow = row;
        const LineIndex last = lines->DrawBlock(0, 0, page.width(), page.height(), &range, true, true, &row);
        EXPECT_TRUE(last > startedAt || (last == startedAt && (row == 0 || row > startedRow)))
            << "no progress on page " << pages;
        if (last < startedAt || (last == startedAt && row != 0 && row <= startedRow))
            break;
        next = row > 0 ? last : last + 1;
    }
    return pages;
}

QString PdfText(const QString& pdf)
{
    QByteArray out;
    QByteArray err;
    EXPECT_EQ(
        RunProgram(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") }, &out, &err), 0)
        << err.constData();
    return QString::fromUtf8(out);
}

} // namespace

TEST_F(EditorPrinting, PdfShowsEveryLineOnceInOrderWithItsNumber)
{
    TestEditField editor;
    editor.resize(400, 300);
    editor.show();
    editor.setText(SampleText(300));
    editor.grab();
    std::vector<double> screenWidths;
    for (LineIndex i = 0; i < editor.lines().Count(); ++i)
        screenWidths.push_back(editor.lines().getLine(i)->width);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    const int pages = PrintToPdf(editor, pdf);
    EXPECT_GT(pages, 3);

    const QString text = PdfText(pdf);
    // Each printed line starts with its number, then its marker.
    static const QRegularExpression first(
        QStringLiteral("^\\s*(\\d+)\\s+M(\\d{4}) <p>"), QRegularExpression::MultilineOption);
    int expected = 1;
    auto it = first.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        EXPECT_EQ(m.captured(1).toInt(), expected) << "number";
        EXPECT_EQ(m.captured(2).toInt(), expected) << "marker";
        ++expected;
    }
    EXPECT_EQ(expected, 301);
    // Markers nowhere else: every line exactly once.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("M\\d{4} <p>"))), 300);
    // The wrapped words of a long line all arrive, once, in order.
    const QString words = QString(text).remove(QRegularExpression(QStringLiteral("\\s+")));
    for (int i = 4; i <= 300; i += 7) {
        const qsizetype a = words.indexOf(QStringLiteral("w%1x0").arg(i));
        const qsizetype b = words.indexOf(QStringLiteral("w%1x39").arg(i));
        EXPECT_GE(a, 0) << i;
        EXPECT_GT(b, a) << i;
        EXPECT_EQ(words.count(QStringLiteral("w%1x39").arg(i)), 1) << i;
    }

    // The screen's widths are as they were.
    for (LineIndex i = 0; i < editor.lines().Count(); ++i)
        EXPECT_EQ(editor.lines().getLine(i)->width, screenWidths[static_cast<size_t>(i)]) << i;
}

// A minified page is one line far taller than a page once wrapped: its rows
// go on from page to page, and every word reaches the paper once, in order.
TEST_F(EditorPrinting, ALineTallerThanAPageContinuesOnTheNextPages)
{
    TestEditField editor;
    editor.resize(400, 300);
    editor.show();
    QString minified = QStringLiteral("<html><body>");
    for (int i = 0; i < 1000; ++i)
        minified += QStringLiteral("<p>W%1</p>").arg(i, 5, 10, QLatin1Char('0'));
    editor.setText(QStringLiteral("begin here\r") + minified + QStringLiteral("\rclosing words"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("minified.pdf"));
    const int pages = PrintToPdf(editor, pdf);
    EXPECT_GT(pages, 2);
    const QString words = PdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s+")));
    qsizetype at = words.indexOf(QStringLiteral("beginhere"));
    ASSERT_GE(at, 0);
    for (int i = 0; i < 1000; ++i) {
        const QString word = QStringLiteral("W%1").arg(i, 5, 10, QLatin1Char('0'));
        const qsizetype found = words.indexOf(word, at);
        ASSERT_GT(found, at) << word.toStdString() << " missing or out of order";
        ASSERT_EQ(words.count(word), 1) << word.toStdString();
        at = found;
    }
    EXPECT_GT(words.indexOf(QStringLiteral("closingwords")), at);
    // The long line's number is printed once, on its first row.
    EXPECT_EQ(PdfText(pdf).count(QRegularExpression(QStringLiteral("(^|\\n)\\s*2\\s"))), 1);
}

TEST_F(EditorPrinting, BlocksAndRows)
{
    GapBuffer store;
    LineManager table(store, 4);
    store.setText(
        QStringLiteral("one\rtwo two two two two\rthree\rfour\rfive\rsix\rseven\reight\rnine\rten\releven\rtwelve\r"
                       "thirteen\rfourteen\rfifteen\rsixteen"));
    table.setText(store.Length());
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    auto g = std::make_shared<EditorGraphics>(&painter, image.size());
    g->setTextSize(14);
    CustomEditFieldPrinter printer(g, store, table, 0, false);
    const int h = g->TextHeight();

    // Without a graphics nothing is printed.
    CustomEditFieldPrinter none(nullptr, store, table, 0, false);
    EXPECT_EQ(none.DrawBlock(0, 0, 100, 100, nullptr, true, true), -1);

    // A range of 10 and 5 prints lines 10 to 14.
    const DataRange five(10, 5);
    EXPECT_EQ(printer.DrawBlock(0, 0, 400, 400, &five, false, true), 14);
    EXPECT_EQ(printer.DrawBlock(0, 0, 400, 400, nullptr, false, false), 15);

    // Line 1 needs two rows of a narrow block: in a block of two and a half
    // rows it does not fit after line 0 and waits for the next block.
    const int narrow = static_cast<int>(g->StringWidth(QStringLiteral("two two two")));
    EXPECT_EQ(printer.DrawBlock(0, 0, narrow, h * 5 / 2, nullptr, true, false), 0);
    const DataRange rest(1, 15);
    EXPECT_EQ(printer.DrawBlock(0, 0, narrow, h * 5 / 2, &rest, true, false), 1);
    // A line taller than the whole block is printed alone rather than never.
    EXPECT_EQ(printer.DrawBlock(0, 0, narrow, h, &rest, true, false), 1);

    // A row narrower than one character still holds one.
    auto line = table.getLine(0);
    EXPECT_EQ(line->PrinterPaint(store, *g, 0, 20, 1, 0, false, true), 3);
    EXPECT_EQ(line->PrinterPaint(store, *g, 0, 20, 1, 0, false, false), 1);
    painter.end();
}
