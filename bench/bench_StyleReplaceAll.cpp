// The mail merge's replace-all on a styled message: time per kilobyte for
// texts of 50, 100, 200 and 400 KB, each holding one merge tag per 10
// characters (every tenth tag bold), side by side with the reference of a
// search-after-every-replacement loop through QTextDocument::find, which
// rescans the paragraph for each hit. The per-KB time of our replace must
// stay flat as the text grows (linear); the reference's grows.
// Run: bench_StyleReplaceAll

#include "BenchTiming.h"
#include "ui/controls/TextAreaUndo.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

using namespace qv;

namespace
{

void Fill(QTextDocument* doc, int kilobytes)
{
    doc->clear();
    QTextCursor c(doc);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.beginEditBlock();
    for (int i = 0; i < kilobytes * 100; ++i) {
        c.insertText(QStringLiteral("text "), plain);
        c.insertText(QStringLiteral("%TAG%"), i % 10 == 0 ? bold : plain);
    }
    c.endEditBlock();
}

void RescanningReplace(QTextDocument* doc, const QString& find, const QString& replacement)
{
    QTextCursor edit(doc);
    edit.beginEditBlock();
    int from = 0;
    for (;;) {
        QTextCursor hit = doc->find(find, from);
        if (hit.isNull())
            break;
        hit.insertText(replacement);
        from = hit.position();
    }
    edit.endEditBlock();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%8s %14s %14s\n", "KB", "ours ms/KB", "rescan ms/KB");
    for (int kb : { 50, 100, 200, 400 }) {
        TextAreaUndo area;
        const double ours = bench::BestOf(3, [&] {
            Fill(area.document(), kb);
            area.StyleReplaceAll(QStringLiteral("%tag%"), QStringLiteral("Ann"));
        });
        QTextDocument doc;
        const double rescan = kb <= 200 ? bench::BestOf(1,
                                  [&] {
                                      Fill(&doc, kb);
                                      RescanningReplace(&doc, QStringLiteral("%tag%"), QStringLiteral("Ann"));
                                  })
                                        : 0;
        std::printf("%8d %14.3f %14.3f\n", kb, ours * 1000 / kb, rescan * 1000 / kb);
    }
    return 0;
}
