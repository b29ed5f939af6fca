// Editing speed of the editor's text model (gap buffer + line table) on large
// HTML texts: first the keys typed right after loading about 6 MB (the first
// key against the ones after it), then loading, random single-character
// edits spread over the
// text, then random mixed edits (line breaks, pastes of many lines, removals
// across lines) on a 10 MB text. Side by side with a plain reference that
// keeps line starts in an array and rewrites every later start per edit.
// Run: bench_EditorText [lines]   (default 100000, about 5 MB)

#include "editor/GapBuffer.h"
#include "editor/LineManager.h"

#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace qv;

namespace
{

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

QString MakeHtml(int lines)
{
    QString s;
    s.reserve(lines * 52);
    for (int i = 0; i < lines; ++i) {
        switch (i % 5) {
        case 0:
            s += QStringLiteral("<div class=\"row r%1\" id=\"item-%1\">\r").arg(i);
            break;
        case 1:
            s += QStringLiteral("  <a href=\"https://example.org/p/%1\">Link %1</a>\r").arg(i);
            break;
        case 2:
            s += QStringLiteral("  <!-- note %1 --> &amp; text &lt;here&gt; more\r").arg(i);
            break;
        case 3:
            s += QStringLiteral("  <p style=\"color:#336699\">Paragraph %1</p>\r").arg(i);
            break;
        default:
            s += QStringLiteral("</div>\r");
            break;
        }
    }
    return s;
}

// Loads text into the store and its line table; the time it took (s).
double Load(GapBuffer& store, LineManager& table, const QString& text)
{
    const auto t0 = Clock::now();
    store.setText(text);
    table.setText(store.Length());
    return Seconds(t0);
}

void EditRun(const char* title, int lines, int edits, bool mixed)
{
    const QString html = MakeHtml(lines);
    GapBuffer store;
    LineManager table(store, 4);
    const double load = Load(store, table, html);

    QRandomGenerator rng(12345);
    auto t0 = Clock::now();
    for (int i = 0; i < edits; ++i) {
        const CharPos len = store.Length();
        const CharPos at = static_cast<CharPos>(rng.bounded(len));
        const int op = rng.bounded(mixed ? 6 : 2);
        if (op == 0) {
            store.insert(at, QStringLiteral("x"));
            table.insert(at, QStringLiteral("x"));
        } else if (op == 1) {
            store.remove(at, 1);
            table.remove(at, 1);
        } else if (op == 2) {
            store.insert(at, table.lineEnding);
            table.insert(at, table.lineEnding);
        } else if (op == 3) {
            const QString paste = QStringLiteral("<b>pasted</b>\r\n<i>two</i>\r\n");
            store.insert(at, paste);
            table.insert(at, paste);
        } else {
            const CharPos n = static_cast<CharPos>(rng.bounded(400));
            store.remove(at, n);
            table.remove(at, n);
        }
    }
    const double edit = Seconds(t0);

    // Reference: line starts in a plain array, every later start rewritten on
    // each single-character edit.
    std::vector<int> starts(static_cast<size_t>(table.Count()));
    for (LineIndex i = 0; i < table.Count(); ++i)
        starts[static_cast<size_t>(i)] = table.lineStart(i);
    QRandomGenerator rng2(12345);
    t0 = Clock::now();
    for (int i = 0; i < edits; ++i) {
        const int line = rng2.bounded(static_cast<int>(starts.size()));
        const int delta = rng2.bounded(2) ? 1 : -1;
        for (size_t j = static_cast<size_t>(line) + 1; j < starts.size(); ++j)
            starts[j] += delta;
    }
    const double reference = Seconds(t0);

    std::printf("%s: %d lines, %.1f MB\n", title, lines, static_cast<double>(html.size()) / 1e6);
    std::printf("  load (store + line table)        %9.1f ms\n", load * 1e3);
    std::printf("  %d %s edits   %9.3f us per edit (%d lines now)\n", edits, mixed ? "mixed" : "one-character",
        edit / edits * 1e6, table.Count());
    std::printf("  reference: rewrite later starts  %9.3f us per edit\n", reference / edits * 1e6);
}

struct KeyTimes {
    double first = 0;
    double median = 0;
    double p99 = 0;
};

// Types keys characters at (the first at `at`, each next one after the
// last), store and line table together, as a key press does; the first
// key's time apart from the median and 99th percentile of the others (us).
KeyTimes TypeKeys(GapBuffer& store, LineManager& table, CharPos at, int keys)
{
    std::vector<double> times;
    times.reserve(static_cast<size_t>(keys));
    const QString key = QStringLiteral("k");
    for (int i = 0; i < keys; ++i) {
        const auto t0 = Clock::now();
        store.insert(at + i, key);
        table.insert(at + i, key);
        times.push_back(Seconds(t0) * 1e6);
    }
    KeyTimes k;
    k.first = times.front();
    std::vector<double> others(times.begin() + 1, times.end());
    std::sort(others.begin(), others.end());
    k.median = others[others.size() / 2];
    k.p99 = others[std::min(others.size() - 1, others.size() * 99 / 100)];
    return k;
}

// The first key after loading a text of about 6 MB, at the caret (the
// start) and after a jump to the end, against the keys that follow it and
// against a later jump of the same length (back to the start): a load must
// leave the store ready, so that the first key costs what later ones do.
void FirstKeysRun()
{
    const QString html = MakeHtml(150000);
    GapBuffer store;
    LineManager table(store, 4);
    const double load = Load(store, table, html);
    constexpr int kKeys = 1000;
    const KeyTimes atCaret = TypeKeys(store, table, 0, kKeys);
    const KeyTimes firstJump = TypeKeys(store, table, store.Length(), kKeys);
    const KeyTimes laterJump = TypeKeys(store, table, 0, kKeys);
    std::printf("First keys after a load: %.1f MB, loaded in %.1f ms; %d keys each (us)\n",
        static_cast<double>(html.size()) / 1e6, load * 1e3, kKeys);
    std::printf("  %-34s %10s %10s %10s\n", "", "first key", "median", "p99");
    const auto row = [](const char* what, const KeyTimes& k) {
        std::printf("  %-34s %10.1f %10.3f %10.3f\n", what, k.first, k.median, k.p99);
    };
    row("at the caret, right after the load", atCaret);
    row("after the first jump to the end", firstJump);
    row("reference: a later jump (to start)", laterJump);
    // A first key may miss the processor's caches; a copy of the text it
    // should not make (a grown store) costs a thousand times more.
    const bool met = atCaret.first <= std::max(50.0, 20 * atCaret.p99) && firstJump.first <= 2 * laterJump.first + 50;
    std::printf("Verdict (first key at the caret within 20x the p99 of the next keys, the first jump within 2x a "
                "later jump): %s\n",
        met ? "MET" : "NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    FirstKeysRun();
    EditRun("Random one-character edits", lines, 10000, false);
    EditRun("Random mixed edits, 10 MB", lines * 2, 10000, true);
    return 0;
}
