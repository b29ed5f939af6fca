/*
 * Holds a styled body as a list of runs and edits it by position in the joined text. ApplySplices
 * walks the runs and the sorted splices together in one pass. It copies untouched stretches and
 * inserts each splice's value in the style of the run where the splice starts. Every run it
 * produces, and every run FromTextDocument produces, goes through AppendRun. AppendRun drops empty
 * text and merges text into the previous run when the styles match, so adjacent runs never share a
 * style.
 */
#include "send/StyledText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace qv
{

QString StyledText::PlainText() const
{
    QString out;
    // Reserving Length() first lets the joins fill one allocation.
    out.reserve(Length());
    for (const StyledRun& r : Runs)
        out += r.Text;
    return out;
}

qsizetype StyledText::Length() const
{
    qsizetype n = 0;
    for (const StyledRun& r : Runs)
        n += r.Text.size();
    return n;
}

void StyledText::AppendRun(std::vector<StyledRun>& runs, const StyledRun& style, QStringView text)
{
    if (text.isEmpty())
        return;
    // Same style as the previous run: the text is merged into it instead of opening a new run.
    if (!runs.empty() && runs.back().SameAttributes(style)) {
        runs.back().Text += text;
        return;
    }
    StyledRun r = style;
    r.Text = text.toString();
    runs.push_back(std::move(r));
}

void StyledText::ApplySplices(const std::vector<Splice>& splices)
{
    if (splices.empty())
        return;
    std::vector<StyledRun> out;
    out.reserve(Runs.size() + splices.size());
    size_t k = 0;
    // A splice can cover several runs. Its value is written once, in the first run's style, and
    // the rest is skipped through this mark.
    qsizetype skipUntil = 0; // characters before this belong to an applied splice
    qsizetype runStart = 0;
    for (const StyledRun& run : Runs) {
        const qsizetype runEnd = runStart + run.Text.size();
        qsizetype cur = runStart;
        while (cur < runEnd) {
            if (cur < skipUntil) {
                cur = std::min(runEnd, skipUntil);
                continue;
            }
            // A splice is applied when the walk reaches its Start.
            if (k < splices.size() && splices[k].Start <= cur) {
                const Splice& s = splices[k++];
                // A splice that starts before the walk position overlaps one already applied, or
                // is out of order, and is dropped.
                if (s.Start < cur)
                    continue; // overlaps an earlier splice: ignored
                // A Length of 0 inserts Value before the current character and skips nothing.
                AppendRun(out, run, s.Value);
                skipUntil = s.Start + s.Length;
                continue;
            }
            // Take a run "Hello world" at 0 and a splice {6, 5, "there"}. The walk copies "Hello "
            // (0 to 6), appends "there" in the run's style, and sets skipUntil to 11, the run's
            // end.
            const qsizetype next = k < splices.size() ? std::min(runEnd, splices[k].Start) : runEnd;
            AppendRun(out, run, QStringView(run.Text).mid(cur - runStart, next - cur));
            cur = next;
        }
        runStart = runEnd;
    }
    Runs = std::move(out);
}

namespace
{
// A run's size is in pixels, as the style sheet writes it; a format sized in
// points only gives that number.
float RunSize(const QTextCharFormat& format)
{
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return static_cast<float>(format.intProperty(QTextFormat::FontPixelSize));
    return static_cast<float>(format.fontPointSize());
}
} // namespace

StyledText StyledText::FromTextDocument(const QTextDocument& document)
{
    StyledText out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // last holds the style of the block's last fragment, which the paragraph-end "\n" takes.
        // It starts fresh for each block.
        StyledRun last;
        bool any = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const QTextCharFormat cf = f.charFormat();
            StyledRun r;
            const QStringList families = cf.fontFamilies().toStringList();
            r.Font = families.isEmpty() ? QString() : families.front();
            r.Size = RunSize(cf);
            // Only the red, green and blue channels are kept; alpha is masked off.
            r.TextColor = cf.foreground().color().rgb() & 0xFFFFFF;
            // A weight below QFont::Bold, such as semibold, counts as not bold.
            r.Bold = cf.fontWeight() >= QFont::Bold;
            r.Italic = cf.fontItalic();
            r.Underline = cf.fontUnderline();
            QString text = f.text();
            // Line breaks inside a paragraph become "\n", as paragraph ends do.
            text.replace(QChar::LineSeparator, u'\n');
            AppendRun(out.Runs, r, text);
            last = r;
            any = true;
        }
        // The last block gets no "\n", so the text does not end with an added newline.
        if (block.next().isValid()) {
            // An empty paragraph has no fragments, so the newline takes font, size and colour from
            // the block's character format. Bold, italic and underline keep the fresh run's
            // defaults (off).
            if (!any) {
                const QTextCharFormat cf = block.charFormat();
                const QStringList families = cf.fontFamilies().toStringList();
                last.Font = families.isEmpty() ? QString() : families.front();
                last.Size = RunSize(cf);
                last.TextColor = cf.foreground().color().rgb() & 0xFFFFFF;
            }
            AppendRun(out.Runs, last, u"\n");
        }
    }
    return out;
}

} // namespace qv
