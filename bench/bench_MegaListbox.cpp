// Filling, sorting and searching a MegaListbox of many rows, side by side
// with Qt's stock QStandardItemModel in the same view class, and the memory
// a row takes. Run: bench_MegaListbox [rows]   (default 1000000)

#include "ui/controls/MegaListbox.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>

using namespace qv;

namespace
{

double Seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

size_t HeapBytes()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

QStringList RowTexts(int i)
{
    // Scrambled so that sorting has work to do.
    const int k = static_cast<int>((static_cast<unsigned>(i) * 2654435761u) % 1000003u);
    return { QStringLiteral("Name %1").arg(k), QStringLiteral("person%1@example.org").arg(i), QStringLiteral("OK"),
        QStringLiteral("2024-01-%1").arg(i % 28 + 1) };
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::printf("rows: %d, 4 columns\n", n);

    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(RowTexts(i));

    {
        MegaListbox list;
        list.resize(600, 400);
        list.SetColumnCount(4);
        list.show();
        const size_t before = HeapBytes();
        const double fill = Seconds([&] { list.AddRows(rows); });
        const double layout = Seconds([&] {
            list.doItemsLayout();
            app.processEvents();
        });
        const size_t after = HeapBytes();
        std::printf("MegaListbox  AddRows:         %7.3f s (+ view layout %.3f s), %.0f bytes/row\n", fill, layout,
            double(after - before) / n);
        list.SetSortedColumn(0);
        const double sort = Seconds([&] { list.Sort(); });
        std::printf("MegaListbox  Sort by column 0:%7.3f s\n", sort);
        list.SetSelectionType(1);
        list._EditSelectAll_Action();
        const double sortAll = Seconds([&] {
            list.SetColumnSortDirection(0, -1);
            list.Sort();
        });
        std::printf("MegaListbox  Sort, all selected:%5.3f s (selected after: %d)\n", sortAll, list.SelCount());
        int found = 0;
        const double lookups = Seconds([&] {
            for (int i = 0; i < n; i += 10)
                found += list.IndexOf(QStringLiteral("PERSON%1@example.org").arg(i), 1, 0) >= 0;
        });
        std::printf("MegaListbox  IndexOf x %d:  %7.3f s (found %d)\n", n / 10, lookups, found);
        const double grab = Seconds([&] { list.grab(); });
        std::printf("MegaListbox  paint one screen:%7.3f s\n", grab);
    }
    {
        MegaListbox list;
        list.SetColumnCount(4);
        const int m = std::min(n, 100000);
        const double one = Seconds([&] {
            for (int i = 0; i < m; ++i)
                list.AddRow(rows[static_cast<size_t>(i)]);
        });
        std::printf("MegaListbox  AddRow x %d:  %7.3f s\n", m, one);
    }
    {
        // The stock model is left to the end of the process: after a sort its
        // items no longer know their place, and deleting them searches for
        // each one (quadratic: over 25 minutes for a million rows), which is
        // no part of what is measured here.
        auto& model = *new QStandardItemModel(0, 4);
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(600, 400);
        view.show();
        const size_t before = HeapBytes();
        const double fill = Seconds([&] {
            for (int i = 0; i < n; ++i) {
                QList<QStandardItem*> items;
                for (const QString& t : rows[static_cast<size_t>(i)])
                    items << new QStandardItem(t);
                model.appendRow(items);
            }
        });
        const size_t after = HeapBytes();
        std::printf(
            "reference QStandardItemModel appendRow: %7.3f s, %.0f bytes/row\n", fill, double(after - before) / n);
        const double sort = Seconds([&] { model.sort(0); });
        std::printf("reference QStandardItemModel sort:      %7.3f s\n", sort);
        view.setModel(nullptr);
    }
    return 0;
}
