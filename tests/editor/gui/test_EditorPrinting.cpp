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
    int pages = 0;
    {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter painter(&printer);
        const QSize page(printer.width(), printer.height());
        auto g = std::make_shared<EditorGraphics>(&painter, page);
        auto printer_ = editor.CustomEditFieldPrinter(g);
        LineIndex next = 0;
        while (next < editor.lines().Count()) {
            if (pages > 0)
                printer.newPage();
            ++pages;
            const DataRange range(next, editor.lines().Count() - next);
            const LineIndex last = printer_->DrawBlock(0, 0, page.width(), page.height(), &range, true, true);
            ASSERT_GE(last, next) << "no progress on page " << pages;
            next = last + 1;
        }
    }
    EXPECT_GT(pages, 3);

    QByteArray out;
    QByteArray err;
    ASSERT_EQ(
        RunProgram(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") }, &out, &err), 0)
        << err.constData();
    const QString text = QString::fromUtf8(out);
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
