// Measuring and painting of one editor line, and its word backgrounds and
// placeholder queries.
#include "editor/CharSelection.h"
#include "editor/EditorGraphics.h"
#include "editor/EditorPaintUtils.h"
#include "editor/GapBuffer.h"
#include "editor/TextChars.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace qv
{

namespace
{

// Shown texts shared by measuring and drawing; kTwoSpaces pads a placeholder's label on both
// sides, so its capsule is wider than the label it shows.
const QString kSpaceText = QStringLiteral(" ");
const QString kTwoSpaces = QStringLiteral("  ");
const QString kPilcrow = QStringLiteral("\u00B6");
const QString kMiddleDot = QStringLiteral("\u00B7");
const QString kTabArrow = QStringLiteral("\u279D");

// Walks a line's text by character offsets in increasing order without
// recounting from the start of the line for every segment.
class CharCursor
{
public:
    // Keeps a reference, so the text must outlive the cursor; the cursor starts at character 0,
    // UTF-16 unit 0.
    explicit CharCursor(const QString& text)
        : text_(text)
    {
    }
    // The characters [from, from + count) of the text.
    QString slice(CharPos from, CharPos count)
    {
        // A slice starting before the last one restarts from the line's start. Slices asked in
        // increasing order only walk the distance between them.
        if (from < char_) {
            unit_ = 0;
            char_ = 0;
        }
        // The cursor stays at the slice's start, not its end, so repeated slices from one start
        // (the binary search in PrinterPaint) never restart. Example: in "a", a surrogate pair,
        // "b", slice(1, 1) walks to unit 1, then to unit 3, and returns the two-unit pair.
        unit_ = UnitIndex(text_, unit_, char_, from);
        char_ = from;
        const qsizetype end = UnitIndex(text_, unit_, char_, from + count);
        return text_.mid(unit_, end - unit_);
    }

private:
    const QString& text_;
    qsizetype unit_ = 0;
    CharPos char_ = 0;
};

// The placeholder that a kind-4 segment stands for (the line keeps it apart
// from the segment copy in words); the list is in text order, so a running
// index finds each in turn.
const TextPlaceholder* FindPlaceholder(
    const std::vector<std::shared_ptr<TextPlaceholder>>& placeholders, size_t& next, CharPos offset)
{
    // The search starts at `next` and wraps around, so lookups in text order hit at the first try
    // and any order still finds a match within size tries; an empty list returns nullptr at once.
    for (size_t tries = 0; tries < placeholders.size(); ++tries) {
        const size_t i = (next + tries) % placeholders.size();
        if (placeholders[i]->offset() == offset) {
            // next may become size; the modulo above wraps it back to 0.
            next = i + 1;
            return placeholders[i].get();
        }
    }
    return nullptr;
}

} // namespace

QString TextLine::CharToDisplayAt(const GapBuffer& store, CharPos index, bool showInvisibleChars) const
{
    // Only exact matches of space, tab, CR and LF are replaced; any other character, one made of a
    // surrogate pair included, comes back as the store gives it.
    const QString c = store.getCharAt(offset() + index);
    if (c == kSpaceText)
        return kSpaceText;
    if (c == QLatin1String("\t"))
        return TABCHAR;
    if (c == QLatin1String("\r") || c == QLatin1String("\n"))
        return showInvisibleChars ? kPilcrow : QString();
    return c;
}

// With complete cached widths the segment is found by indexAtX; a negative x or an index past the
// end falls back to the last segment.
const TextSegment* TextLine::LocalSegmentForXPos(double x) const
{
    if (words.empty())
        return nullptr;
    if (const SegmentWidths* widths = cachedWidths(); widths && widths->complete()) {
        const size_t i = x < 0 ? words.size() : widths->indexAtX(x);
        return i < words.size() ? &words[i] : &words.back();
    }
    // Without a complete cache the segments are walked, summing their known widths; since `<=` is
    // tested at both ends, a border x matches the earlier segment first.
    double left = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const double w = segmentWidth(i);
        if (left <= x && x <= left + w)
            return &words[i];
        left += w;
    }
    return &words.back();
}

QString TextLine::shownText(const GapBuffer& store, const TextSegment& s, bool showInvisibleChars) const
{
    switch (s.Type) {
    case TextSegment::kSpace:
        return kSpaceText;
    case TextSegment::kTab:
        return TABCHAR;
    case TextSegment::kLineEnd:
        // The glyph painting draws, so the caret lands where the drawing
        // ends.
        return showInvisibleChars ? kPilcrow : QString();
    // The search starts at 0 for each segment. The label's range is relative to the line's start,
    // hence offset() is added; a label "name" shows as "  name  ", eight characters.
    case TextSegment::kPlaceholder: {
        size_t next = 0;
        const TextPlaceholder* p = FindPlaceholder(placeholders, next, s.offset());
        const QString label = p ? store.getText(offset() + p->textRange.offset(), p->textRange.length()) : QString();
        return kTwoSpaces + label + kTwoSpaces;
    }
    default:
        return store.getText(offset() + s.offset(), s.length());
    }
}

// The segment's own style is set before measuring because bold and italic change widths; the
// whole-line style is not applied, which is why Paint skips the cache when the line has one.
double TextLine::measureSegment(const GapBuffer& store, EditorGraphics& g, size_t i, bool showInvisibleChars) const
{
    const TextSegment& s = words[i];
    g.setBold(s.bold);
    g.setItalic(s.italic);
    g.setUnderline(s.underline);
    return g.StringWidth(shownText(store, s, showInvisibleChars));
}

// sizedWidths first sizes the cache to words (dropping it when the count differs); each round asks
// for the next unmeasured index below end and stops when the answer is not a valid index.
void TextLine::measureUpTo(const GapBuffer& store, EditorGraphics& g, size_t end, bool showInvisibleChars)
{
    SegmentWidths& widths = sizedWidths();
    for (size_t i = widths.unknownBefore(end); i < widths.size(); i = widths.unknownBefore(end))
        widths.set(i, measureSegment(store, g, i, showInvisibleChars));
}

float TextLine::TextWidth(const GapBuffer& store, EditorGraphics& g, bool showInvisibleChars, CharPos limit)
{
    // Zero characters have no width; a negative limit means the whole line, whose painted width is
    // reused when it was measured in g's font and size.
    if (limit == 0)
        return 0;
    if (limit < 0) {
        limit = length();
        if (lastFont() != g.TextFont() || lastSize() != g.SizeKey())
            width = 0;
        if (TotalWidth() > 0)
            return static_cast<float>(TotalWidth());
    }
    // Widths cached under another font or size are of no use from here on.
    if (lastFont() != g.TextFont() || lastSize() != g.SizeKey())
        forgetSegmentWidths();
    // Recorded now so the next call with the same font and size keeps these widths.
    setMeasuredWith(g.TextFont(), g.SizeKey());
    // A line never highlighted is split into plain words (colour 0); it stays empty only with no
    // text, whose width is then that of the empty string.
    if (words.empty()) {
        const QString text = length() > 0 ? store.getText(offset(), length()) : QString();
        ParseLine(text, 0);
        if (words.empty())
            return static_cast<float>(g.StringWidth(text));
    }
    // Widths cached under the other invisible-character setting measured a
    // line end differently.
    if (showInvisibleChars != showInvisible)
        return TextWidthUncached(store, g, showInvisibleChars, limit);

    // The segment the limit reaches: the first one ending at or after it.
    const auto reached = std::lower_bound(
        words.begin(), words.end(), limit, [](const TextSegment& s, CharPos at) { return s.EndOffset() < at; });
    // lower_bound finds the first segment ending at or after the limit. Example: "hello" [0,5),
    // space [5,6), "world" [6,11); limit 8 gives j = 2, cut, whole = 2: the first two widths plus
    // that of "wo". Limit 5 gives j = 0, not cut, whole = 1. A limit past the end takes the last
    // segment.
    const size_t j = reached == words.end() ? words.size() - 1 : static_cast<size_t>(reached - words.begin());
    const TextSegment& s = words[j];
    // Text cut by the limit is measured up to it; the rest counts whole.
    const bool cut = s.Type == TextSegment::kText && limit > s.offset() && limit < s.EndOffset();
    const size_t whole = cut ? j : j + 1;
    measureUpTo(store, g, whole, showInvisibleChars);
    // prefix(whole) sums the cached widths of segments 0 to whole - 1, all measured by the line
    // above.
    double sum = sizedWidths().prefix(whole);
    if (cut) {
        g.setBold(s.bold);
        g.setItalic(s.italic);
        g.setUnderline(s.underline);
        // The cut part is measured in the segment's style and never cached, since it depends on
        // the limit.
        sum += g.StringWidth(store.getText(offset() + s.offset(), limit - s.offset()));
    }
    return static_cast<float>(sum);
}

// Measures each segment afresh and caches nothing, so widths taken under the other
// invisible-character setting stay; stops at the first segment reaching the limit, and a text
// segment running past it is measured only up to it.
float TextLine::TextWidthUncached(const GapBuffer& store, EditorGraphics& g, bool showInvisibleChars, CharPos limit)
{
    double sum = 0;
    for (const TextSegment& s : words) {
        g.setBold(s.bold);
        g.setItalic(s.italic);
        g.setUnderline(s.underline);
        if (s.Type == TextSegment::kText && limit < s.EndOffset())
            sum += g.StringWidth(store.getText(offset() + s.offset(), limit - s.offset()));
        else
            sum += g.StringWidth(shownText(store, s, showInvisibleChars));
        if (s.EndOffset() >= limit)
            break;
    }
    return static_cast<float>(sum);
}

void TextLine::drawSegment(const GapBuffer& store, EditorGraphics& g, const TextSegment& s, double x, double y,
    double w, Colour defaultColor, bool displayInvisible, CharPos selStart, CharPos selLength)
{
    // Spaces, tabs and line ends have something to draw only when invisible characters are shown;
    // a segment wholly left of 0 or at or past g's width is skipped, though the caller still
    // advances by its width.
    const bool glyph = s.Type == TextSegment::kText || s.Type == TextSegment::kPlaceholder || displayInvisible;
    if (!glyph || x + w < 0 || x >= g.Width())
        return;
    QString shown;
    switch (s.Type) {
    case TextSegment::kSpace:
        shown = kMiddleDot;
        break;
    case TextSegment::kTab:
        shown = kTabArrow;
        break;
    case TextSegment::kLineEnd:
        shown = kPilcrow;
        break;
    default:
        shown = shownText(store, s, displayInvisible);
        break;
    }
    // Text and placeholders take their highlighting colour (defaultColor on a line not
    // highlighted); invisible glyphs take the palette's highlight colour darkened by 50, the mask
    // keeping its RGB bits and dropping alpha.
    if (s.Type == TextSegment::kText || s.Type == TextSegment::kPlaceholder) {
        g.setForeColor(highlighted ? s.textColor() : defaultColor);
    } else {
        g.setForeColor(EditorPaintUtils::DarkenColor(
            static_cast<Colour>(QGuiApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF), 50));
    }
    // The whole-line style is added to the segment's own, never removes it.
    g.setBold(s.bold || bold);
    g.setUnderline(s.underline || underline);
    g.setItalic(s.italic || italic);
    // A placeholder is drawn as a capsule with corner radius equal to the text height. Selected
    // means wholly inside the selection: selStart 10, selLength 5 covers [10, 15), so one at [11,
    // 14) is selected and its fill, border and text change.
    if (s.Type == TextSegment::kPlaceholder) {
        size_t next = 0;
        const TextPlaceholder* placeholder = FindPlaceholder(placeholders, next, s.offset());
        const Colour textColour = g.ForeColor();
        const CharPos start = offset() + s.offset();
        const CharPos end = start + s.length();
        const bool selected = selStart <= start && end <= selStart + selLength;
        const int amount = selected ? 50 : 0;
        const Colour fill = placeholder ? placeholder->placeholderBackgroundColor : TextPlaceholder::kDefaultBackground;
        const int textHeight = g.TextHeight();
        const double top = y - g.TextAscent();
        g.setForeColor(EditorPaintUtils::DarkenColor(fill, amount));
        g.FillRoundRect(x, top, w, textHeight + 1, textHeight, textHeight);
        g.setForeColor(EditorPaintUtils::DarkenColor(EditorPaintUtils::DarkenColor(fill, 30), amount));
        g.DrawRoundRect(x, top, w, textHeight + 1, textHeight, textHeight);
        g.setForeColor(selected ? EditorPaintUtils::InvertColor(textColour) : textColour);
    }
    g.DrawString(shown, x, y);
}

void TextLine::Measure(const GapBuffer& store, EditorGraphics& g, bool displayInvisible)
{
    if (words.empty() && length() > 0)
        ParseLine(store.getText(offset(), length()), 0);
    // The cached widths hold for one font, size and invisible-character
    // setting.
    if (lastFont() != g.TextFont() || lastSize() != g.SizeKey() || displayInvisible != showInvisible)
        forgetSegmentWidths();
    // Recorded after forgetting, so widths cached from here on are tagged with this setting.
    showInvisible = displayInvisible;
    setMeasuredWith(g.TextFont(), g.SizeKey());
    measureUpTo(store, g, words.size(), displayInvisible);
    // Every segment is measured by now, so total() is the whole line's width.
    width = sizedWidths().total();
}

void TextLine::Paint(const GapBuffer& store, EditorGraphics& g, double x, double y, Colour defaultColor,
    bool displayInvisible, CharPos selStart, CharPos selLength, bool drawLeadingWhitespace)
{
    if (words.empty() && length() > 0)
        ParseLine(store.getText(offset(), length()), defaultColor);
    // A whole-line style or skipped leading white space changes the widths, so such a paint
    // measures afresh and leaves the cache as it was.
    if (bold || italic || underline || !drawLeadingWhitespace) {
        PaintUncached(store, g, x, y, defaultColor, displayInvisible, selStart, selLength, drawLeadingWhitespace);
        return;
    }
    // Measured once; after that a paint reads only the segments on screen.
    Measure(store, g, displayInvisible);

    // The row counts as visible while its baseline lies from 0 down to one text height below g's
    // bottom edge.
    const bool rowVisible = y >= 0 && y <= g.Height() + g.TextHeight();
    if (rowVisible && !words.empty()) {
        // The segments over the painted columns, and one more on each side:
        // a glyph can reach a little past its segment (an italic's top, a
        // descender's hook), and what a neighbour puts in the columns must
        // come out the same however far the paint reaches.
        const SegmentWidths& widths = sizedWidths();
        const double from = g.PaintLeft();
        const double to = g.PaintRight();
        // When the line starts left of the painted columns, indexAtX finds the segment under the
        // left paint edge; one step back adds the neighbour. Example: x = -100, PaintLeft 0,
        // segment 7 under 100 pixels: drawing starts at segment 6. min guards an index past the
        // end.
        size_t i = x < from ? widths.indexAtX(from - x) : 0;
        i = i > 0 ? std::min(i, words.size()) - 1 : 0;
        bool past = false;
        // `past` is set before drawing, so the first segment starting at or past the right edge is
        // still drawn (the extra one on the right) and the loop then ends.
        for (double left = x + widths.prefix(i); i < words.size() && !past; ++i) {
            past = left >= to;
            const double w = widths.at(i);
            drawSegment(store, g, words[i], left, y, w, defaultColor, displayInvisible, selStart, selLength);
            left += w;
        }
    }
    // The trail marker sits 3 pixels past the line's measured width, centred on the text row.
    if (folded) {
        if (const auto marker = EditorPaintUtils::FoldedTrailMarkerImage()) {
            const double top = y - g.TextAscent() + (g.TextHeight() - marker->height()) / 2.0 + 1;
            g.DrawPicture(*marker, x + width + 3, top);
        }
    }
}

// Measures every segment each time and rebuilds width from zero, so width holds only what this
// paint counted.
void TextLine::PaintUncached(const GapBuffer& store, EditorGraphics& g, double x, double y, Colour defaultColor,
    bool displayInvisible, CharPos selStart, CharPos selLength, bool drawLeadingWhitespace)
{
    width = 0;
    bool textSeen = false;
    for (const TextSegment& s : words) {
        // Without leading white space, spaces, tabs and line ends before the first text or
        // placeholder are neither drawn nor counted, and the text starts at x itself.
        if (s.Type != TextSegment::kText && s.Type != TextSegment::kPlaceholder && !drawLeadingWhitespace && !textSeen)
            continue;
        textSeen = true;
        g.setBold(s.bold || bold);
        g.setUnderline(s.underline || underline);
        g.setItalic(s.italic || italic);
        const double w = g.StringWidth(shownText(store, s, displayInvisible));
        if (y >= 0 && y <= g.Height() + g.TextHeight())
            drawSegment(store, g, s, x, y, w, defaultColor, displayInvisible, selStart, selLength);
        width += w;
        x += w;
    }
    if (folded) {
        if (const auto marker = EditorPaintUtils::FoldedTrailMarkerImage()) {
            const double top = y - g.TextAscent() + (g.TextHeight() - marker->height()) / 2.0 + 1;
            g.DrawPicture(*marker, x + 3, top);
        }
    }
}

// Walks the segment copies left to right, wrapping x back to rowStart and y down a row when one
// does not fit; each row is laid out whether shown or not, so row numbers match for every
// firstRow.
int32_t TextLine::PrinterPaint(const GapBuffer& store, EditorGraphics& g, double x, double y, int32_t rowWidth,
    Colour defaultColor, bool displayInvisible, bool wrap, int32_t firstRow, int32_t rowCount)
{
    // y is kept as the baseline of row 0; rows before firstRow lie above.
    y -= static_cast<double>(firstRow) * g.TextHeight();
    // rows counts from 1, so the row being laid out is rows - 1.
    const auto rowShown = [&](int32_t row) { return row >= firstRow && row - firstRow < rowCount; };
    const QString text = length() > 0 ? store.getText(offset(), length()) : QString();
    // A line never split is split for the page alone.
    SegmentList work = words;
    if (work.empty() && length() > 0) {
        // A scratch line does the split; its words are moved out and the line itself is discarded.
        TextLine scratch(offset(), length(), delimiterLength, 0);
        scratch.ParseLine(text, defaultColor);
        work = std::move(scratch.words);
    }
    const QString& font = g.TextFont();
    const int32_t size = g.SizeKey();
    // The screen's widths where they were taken in the printer's font.
    const bool cacheUsable = lastFont() == font && lastSize() == size && displayInvisible == showInvisible;
    std::vector<double> widths(work.size(), -1);
    for (size_t i = 0; cacheUsable && i < widths.size(); ++i)
        widths[i] = segmentWidth(i);
    const double rowStart = EditorGraphics::Px(x);
    const double right = rowStart + rowWidth;
    int32_t rows = 1;
    // The line's text is copied once and read through the cursor, which keeps slices in increasing
    // order cheap.
    CharCursor cursor(text);
    size_t nextPlaceholder = 0;
    const Colour glyphColour = EditorPaintUtils::DarkenColor(
        static_cast<Colour>(QGuiApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF), 50);
    const int textHeight = g.TextHeight();

    for (size_t k = 0; k < work.size(); ++k) {
        TextSegment& s = work[k];
        g.setForeColor(glyphColour);
        QString shown;
        const TextPlaceholder* placeholder = nullptr;
        switch (s.Type) {
        case TextSegment::kSpace:
            shown = kSpaceText;
            break;
        case TextSegment::kTab:
            shown = TABCHAR;
            break;
        case TextSegment::kLineEnd:
            shown = displayInvisible ? kPilcrow : QString();
            break;
        case TextSegment::kPlaceholder:
            g.setForeColor(highlighted ? s.textColor() : defaultColor);
            placeholder = FindPlaceholder(placeholders, nextPlaceholder, s.offset());
            shown = kTwoSpaces
                + (placeholder ? cursor.slice(placeholder->textRange.offset(), placeholder->textRange.length())
                               : QString())
                + kTwoSpaces;
            break;
        default:
            g.setForeColor(highlighted ? s.textColor() : defaultColor);
            shown = cursor.slice(s.offset(), s.length());
            break;
        }
        g.setBold(s.bold || bold);
        g.setUnderline(s.underline || underline);
        g.setItalic(s.italic || italic);
        // Each segment is measured at most once per pass unless a split resets its width.
        if (widths[k] < 0)
            widths[k] = g.StringWidth(shown);
        const double w = widths[k];

        // A segment of no width never starts a new row.
        if (right < x + w && w > 0) {
            // Only text of more than one character wider than a whole row is broken. n always fits
            // (or is 1) and tooWide never does. Example: rowWidth 100, 8-pixel characters, 500 of
            // them: tooWide starts at 101, then goes 51, 26, 13 while n goes 7, 10, 11, 12, and 12
            // characters (96 pixels) stay.
            if (w > rowWidth && s.Type == TextSegment::kText && s.length() > 1) {
                // The longest start narrower than a row, but one character at
                // least, so every row makes progress (widths grow with the
                // count: a binary search).
                // No row holds more characters than it has pixels (but for
                // characters of no width, which then take more rows): the
                // search measures starts of at most that many.
                CharPos n = 1;
                CharPos tooWide = std::min<CharPos>(s.length(), std::max<CharPos>(rowWidth, 1) + 1);
                while (tooWide - n > 1) {
                    const CharPos mid = n + (tooWide - n) / 2;
                    if (g.StringWidth(cursor.slice(s.offset(), mid)) < rowWidth)
                        n = mid;
                    else
                        tooWide = mid;
                }
                // The remainder is inserted after k only with wrap; without it the remainder is
                // dropped and the line is cut.
                const TextSegment rest = s.SplitAtLength(n);
                // The shortened segment must be measured again; --k with continue revisits index k
                // on the next round.
                widths[k] = -1;
                if (wrap) {
                    work.insert(work.begin() + static_cast<std::ptrdiff_t>(k) + 1, rest);
                    widths.insert(widths.begin() + static_cast<std::ptrdiff_t>(k) + 1, -1);
                }
                --k;
                continue;
            }
            // What is wider than a whole row (a tab, a placeholder, a single
            // character) stands alone at a row's start and overflows it.
            if (x > rowStart) {
                if (!wrap)
                    return rows;
                y += textHeight;
                x = rowStart;
                ++rows;
            }
        }

        // Backgrounds are filled in whole pixels and one pixel taller than the text, only in shown
        // rows; a line end gets none.
        if (s.hasBackgroundColor() && s.Type != TextSegment::kLineEnd && rowShown(rows - 1)) {
            const Colour fore = g.ForeColor();
            g.setForeColor(s.backgroundColor());
            g.FillRect(std::ceil(x), y - g.TextAscent(), std::ceil(w), textHeight + 1);
            g.setForeColor(fore);
        }
        const bool drawn = (s.Type == TextSegment::kText || s.Type == TextSegment::kPlaceholder || displayInvisible)
            && rowShown(rows - 1) && y >= 0 && y <= g.Height() + textHeight && x + w >= 0 && x < g.Width();
        if (drawn) {
            // Glyphs replace a drawn tab and space; a line end already shows its pilcrow, and the
            // width measured for the plain text is kept.
            if (s.Type == TextSegment::kTab)
                shown = kTabArrow;
            else if (s.Type == TextSegment::kSpace)
                shown = kMiddleDot;
            // The printed capsule is never darkened for selection, whatever is selected.
            if (s.Type == TextSegment::kPlaceholder) {
                const Colour textColour = g.ForeColor();
                const Colour fill
                    = placeholder ? placeholder->placeholderBackgroundColor : TextPlaceholder::kDefaultBackground;
                const double top = y - g.TextAscent();
                g.setForeColor(fill);
                g.FillRoundRect(x, top, w, textHeight + 1, textHeight, textHeight);
                g.setForeColor(EditorPaintUtils::DarkenColor(fill, 30));
                g.DrawRoundRect(x, top, w, textHeight + 1, textHeight, textHeight);
                g.setForeColor(textColour);
            }
            g.DrawString(shown, x, y);
        }
        x += w;
    }
    return rows;
}

void TextLine::AppendHighlightedWords(std::vector<std::shared_ptr<CharSelection>>& selections, LineIndex line) const
{
    // Passing -1 for both edges makes right > left false, so every segment is visited.
    AppendHighlightedWords(selections, line, -1, -1);
}

void TextLine::AppendHighlightedWords(
    std::vector<std::shared_ptr<CharSelection>>& selections, LineIndex line, double left, double right) const
{
    size_t first = 0;
    size_t end = words.size();
    // With a span and complete widths, the range runs from the segment under the left edge
    // (clamped at 0) to the one under the right edge inclusive.
    if (const SegmentWidths* widths = cachedWidths(); right > left && widths && widths->complete()) {
        first = widths->indexAtX(std::max(left, 0.0));
        end = std::min(words.size(), widths->indexAtX(right) + 1);
    }
    for (size_t i = first; i < end; ++i) {
        const TextSegment& s = words[i];
        if (s.hasBackgroundColor())
            selections.push_back(
                std::make_shared<CharSelection>(offset() + s.offset(), s.length(), line, line, s.backgroundColor()));
    }
}

std::shared_ptr<TextPlaceholder> TextLine::PlaceholderForOffset(CharPos at) const
{
    for (const auto& p : placeholders) {
        // The absolute offset is made relative to the line's start, as placeholders keep theirs.
        if (p->inRange(at - offset()))
            return p;
    }
    return nullptr;
}

std::shared_ptr<TextPlaceholder> TextLine::NextPlaceholderFromOffset(CharPos at) const
{
    // The list is in text order, so the first placeholder starting past the offset is the nearest
    // one.
    for (const auto& p : placeholders) {
        if (offset() + p->offset() > at)
            return p;
    }
    return nullptr;
}

} // namespace qv
