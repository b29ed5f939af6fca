// Filling a striped list with many rows until it is on screen, side by side
// with Qt's own item table (QTableWidget) filled with the same rows.
// Run: QT_QPA_PLATFORM=offscreen bench_ListBoxStriped [rows]   (default 100000)

#include "BenchTiming.h"
#include "ui/controls/ListBoxStriped.h"

#include <QApplication>
#include <QTableWidget>
#include <cstdio>

using namespace qv;

using qv::bench::BestOf;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    const double striped = BestOf(3, [rows] {
        ListBoxStriped list;
        list.SetColumnCount(3);
        list.resize(600, 400);
        list.show();
        for (int i = 0; i < rows; ++i) {
            list.AddRow(QStringLiteral("row %1").arg(i));
            list.SetCell(list.LastIndex(), 1, QStringLiteral("name%1@example.com").arg(i));
            list.SetCell(list.LastIndex(), 2, QStringLiteral("OK"));
        }
        list.SetListIndex(rows - 1); // the view has all rows and shows the last
        QApplication::processEvents();
        list.repaint();
    });

    const double reference = BestOf(3, [rows] {
        QTableWidget table(0, 3);
        table.resize(600, 400);
        table.show();
        table.setRowCount(rows);
        for (int i = 0; i < rows; ++i) {
            table.setItem(i, 0, new QTableWidgetItem(QStringLiteral("row %1").arg(i)));
            table.setItem(i, 1, new QTableWidgetItem(QStringLiteral("name%1@example.com").arg(i)));
            table.setItem(i, 2, new QTableWidgetItem(QStringLiteral("OK")));
        }
        table.selectRow(rows - 1);
        QApplication::processEvents();
        table.repaint();
    });

    std::printf("%-46s %10s\n", "fill and show, best of 3", "seconds");
    std::printf("%-46s %10.3f\n", QStringLiteral("ListBoxStriped, %1 rows").arg(rows).toUtf8().constData(), striped);
    std::printf("%-46s %10.3f\n", QStringLiteral("QTableWidget (reference), %1 rows").arg(rows).toUtf8().constData(), reference);
    std::printf("target: under 1 second for 100000 rows: %s\n", striped < 1.0 || rows != 100000 ? "met" : "NOT MET");
    return 0;
}
