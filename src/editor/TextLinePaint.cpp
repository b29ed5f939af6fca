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
#include <cmath>

namespace qv
{

namespace
{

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
    explicit CharCursor(const QString& text)
        : text_(text)
    {
    }
    // The characters [from, from + count) of the text.
    QString slice(CharPos from, CharPos count)
    {
        if (from < char_) {
            unit_ = 0;
            char_ = 0;
        }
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
    for (size_t tries = 0; tries < placeholders.size(); ++tries) {
        const size_t i = (next + tries) % placeholders.size();
        if (placeholders[i]->offset() == offset) {
            next = i + 1;
            return placeholders[i].get();
        }
    }
    return nullptr;
}

} // namespace

QString TextLine::CharToDisplayAt(const GapBuffer& store, CharPos index, bool showInvisibleChars) const
{
    const QString c = store.getCharAt(offset() + index);
    if (c == kSpaceText)
        return kSpaceText;
    if (c == QLatin1String("\t"))
        return TABCHAR;
    if (c == QLatin1String("\r") || c == QLatin1String("\n"))
        return showInvisibleChars ? kPilcrow : QString();
    return c;
}

const TextSegment* TextLine::LocalSegmentForXPos(double x) const
{
    if (words.empty())
        return nullptr;
    double left = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const double w = segmentWidth(i);
        if (left <= x && x <= left + w)
            return &words[i];
        left += w;
    }
    return &words.back();
}

float TextLine::TextWidth(const GapBuffer& store, EditorGraphics& g, bool showInvisibleChars, CharPos limit)
{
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
    setMeasuredWith(g.TextFont(), g.SizeKey());
    if (words.empty()) {
        const QString text = length() > 0 ? store.getText(offset(), length()) : QString();
        ParseLine(text, 0);
        if (words.empty())
            return static_cast<float>(g.StringWidth(text));
    }

    // Widths cached under the other invisible-character setting measured a
    // line end differently. Only what is measured is read from the store:
    // for a long line (a minified page) the caret's x costs no copy of it.
    const bool cacheUsable = showInvisibleChars == showInvisible;
    const auto slice = [&](CharPos from, CharPos count) { return store.getText(offset() + from, count); };
    size_t nextPlaceholder = 0;
    double sum = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const TextSegment& s = words[i];
        if (const double known = cacheUsable ? segmentWidth(i) : -1;
            known >= 0 && s.Type != TextSegment::kPlaceholder && s.offset() + s.length() <= limit) {
            sum += known;
            if (s.offset() + s.length() >= limit)
                break;
            continue;
        }
        CharPos count = s.length();
        bool cut = false;
        QString shown;
        switch (s.Type) {
        case TextSegment::kSpace:
            shown = kSpaceText;
            break;
        case TextSegment::kTab:
            shown = TABCHAR;
            break;
        case TextSegment::kLineEnd:
            // The glyph painting draws, so the caret lands where the drawing
            // ends.
            shown = showInvisibleChars ? kPilcrow : QString();
            break;
        case TextSegment::kPlaceholder: {
            const TextPlaceholder* p = FindPlaceholder(placeholders, nextPlaceholder, s.offset());
            const QString label = p ? slice(p->textRange.offset(), p->textRange.length()) : QString();
            shown = kTwoSpaces + label + kTwoSpaces;
            break;
        }
        default:
            if (limit < s.offset() + s.length()) {
                count = limit - s.offset();
                cut = true;
            }
            shown = slice(s.offset(), count);
            break;
        }
        const double cached = cacheUsable ? segmentWidth(i) : -1;
        if (cached < 0 || cut) {
            g.setBold(s.bold);
            g.setItalic(s.italic);
            g.setUnderline(s.underline);
            sum += g.StringWidth(shown);
        } else {
            sum += cached;
        }
        if (s.offset() + s.length() >= limit)
            break;
    }
    return static_cast<float>(sum);
}

void TextLine::Paint(const GapBuffer& store, EditorGraphics& g, double x, double y, Colour defaultColor,
    bool displayInvisible, CharPos selStart, CharPos selLength, bool drawLeadingWhitespace)
{
    if (words.empty() && length() > 0)
        ParseLine(store.getText(offset(), length()), defaultColor);
    width = 0;
    bool textSeen = false;
    // What is drawn or measured is read from the store piece by piece: a
    // long line (a minified page) is not copied whole for every paint.
    const auto slice = [&](CharPos from, CharPos count) { return store.getText(offset() + from, count); };
    size_t nextPlaceholder = 0;
    const Colour glyphColour = EditorPaintUtils::DarkenColor(
        static_cast<Colour>(QGuiApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF), 50);
    const QString& font = g.TextFont();
    const int32_t size = g.SizeKey();
    const int textHeight = g.TextHeight();
    const bool rowVisible = y >= 0 && y <= g.Height() + textHeight;
    // The cached widths hold for one font, size and invisible-character
    // setting.
    if (lastFont() != font || lastSize() != size || displayInvisible != showInvisible)
        forgetSegmentWidths();

    for (size_t i = 0; i < words.size(); ++i) {
        const TextSegment& s = words[i];
        // A segment off the view whose width is known only moves on: a long
        // line (a minified page) is not read and measured in whole for the
        // part of it on screen.
        if (const double known = segmentWidth(i); known >= 0 && s.Type != TextSegment::kPlaceholder
            && (!rowVisible || x + known < 0 || x >= g.Width())) {
            const bool whitespace = s.Type != TextSegment::kText;
            if (whitespace && !drawLeadingWhitespace && !textSeen)
                continue;
            textSeen = textSeen || !whitespace;
            width += known;
            x += known;
            continue;
        }
        g.setForeColor(glyphColour);
        QString shown;
        const TextPlaceholder* placeholder = nullptr;
        switch (s.Type) {
        case TextSegment::kSpace:
        case TextSegment::kTab:
        case TextSegment::kLineEnd:
            if (!drawLeadingWhitespace && !textSeen)
                continue;
            shown = s.Type == TextSegment::kSpace ? kSpaceText
                : s.Type == TextSegment::kTab     ? TABCHAR
                                                  : (displayInvisible ? kPilcrow : QString());
            break;
        case TextSegment::kPlaceholder:
            g.setForeColor(highlighted ? s.textColor() : defaultColor);
            placeholder = FindPlaceholder(placeholders, nextPlaceholder, s.offset());
            shown = kTwoSpaces
                + (placeholder ? slice(placeholder->textRange.offset(), placeholder->textRange.length())
                               : QString())
                + kTwoSpaces;
            textSeen = true;
            break;
        default:
            g.setForeColor(highlighted ? s.textColor() : defaultColor);
            shown = slice(s.offset(), s.length());
            textSeen = true;
            break;
        }
        g.setBold(s.bold || bold);
        g.setUnderline(s.underline || underline);
        g.setItalic(s.italic || italic);
        double w = segmentWidth(i);
        if (w < 0) {
            w = g.StringWidth(shown);
            setSegmentWidth(i, w);
        }

        const bool drawn = (s.Type == TextSegment::kText || s.Type == TextSegment::kPlaceholder || displayInvisible)
            && rowVisible && x + w >= 0 && x < g.Width();
        if (drawn) {
            if (s.Type == TextSegment::kTab)
                shown = kTabArrow;
            else if (s.Type == TextSegment::kSpace)
                shown = kMiddleDot;
            if (s.Type == TextSegment::kPlaceholder) {
                const Colour textColour = g.ForeColor();
                const CharPos start = offset() + s.offset();
                const CharPos end = start + s.length();
                const bool selected = selStart <= start && end <= selStart + selLength;
                const int amount = selected ? 50 : 0;
                const Colour fill
                    = placeholder ? placeholder->placeholderBackgroundColor : TextPlaceholder::kDefaultBackground;
                const double top = y - g.TextAscent();
                g.setForeColor(EditorPaintUtils::DarkenColor(fill, amount));
                g.FillRoundRect(x, top, w, textHeight + 1, textHeight, textHeight);
                g.setForeColor(EditorPaintUtils::DarkenColor(EditorPaintUtils::DarkenColor(fill, 30), amount));
                g.DrawRoundRect(x, top, w, textHeight + 1, textHeight, textHeight);
                g.setForeColor(selected ? EditorPaintUtils::InvertColor(textColour) : textColour);
            }
            g.DrawString(shown, x, y);
        }
        width += w;
        x += w;
    }
    if (folded) {
        if (const auto marker = EditorPaintUtils::FoldedTrailMarkerImage()) {
            const double top = y - g.TextAscent() + (textHeight - marker->height()) / 2.0 + 1;
            g.DrawPicture(*marker, x + 3, top);
        }
    }
    showInvisible = displayInvisible;
    setMeasuredWith(font, size);
}

int32_t TextLine::PrinterPaint(const GapBuffer& store, EditorGraphics& g, double x, double y, int32_t rowWidth,
    Colour defaultColor, bool displayInvisible, bool wrap, int32_t firstRow, int32_t rowCount)
{
    // y is kept as the baseline of row 0; rows before firstRow lie above.
    y -= static_cast<double>(firstRow) * g.TextHeight();
    const auto rowShown = [&](int32_t row) { return row >= firstRow && row - firstRow < rowCount; };
    const QString text = length() > 0 ? store.getText(offset(), length()) : QString();
    // A line never split is split for the page alone.
    SegmentList work = words;
    if (work.empty() && length() > 0) {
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
        if (widths[k] < 0)
            widths[k] = g.StringWidth(shown);
        const double w = widths[k];

        if (right < x + w && w > 0) {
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
                const TextSegment rest = s.SplitAtLength(n);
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

        if (s.hasBackgroundColor() && s.Type != TextSegment::kLineEnd && rowShown(rows - 1)) {
            const Colour fore = g.ForeColor();
            g.setForeColor(s.backgroundColor());
            g.FillRect(std::ceil(x), y - g.TextAscent(), std::ceil(w), textHeight + 1);
            g.setForeColor(fore);
        }
        const bool drawn = (s.Type == TextSegment::kText || s.Type == TextSegment::kPlaceholder || displayInvisible)
            && rowShown(rows - 1) && y >= 0 && y <= g.Height() + textHeight && x + w >= 0 && x < g.Width();
        if (drawn) {
            if (s.Type == TextSegment::kTab)
                shown = kTabArrow;
            else if (s.Type == TextSegment::kSpace)
                shown = kMiddleDot;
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
    for (const TextSegment& s : words) {
        if (s.hasBackgroundColor())
            selections.push_back(
                std::make_shared<CharSelection>(offset() + s.offset(), s.length(), line, line, s.backgroundColor()));
    }
}

std::shared_ptr<TextPlaceholder> TextLine::PlaceholderForOffset(CharPos at) const
{
    for (const auto& p : placeholders) {
        if (p->inRange(at - offset()))
            return p;
    }
    return nullptr;
}

std::shared_ptr<TextPlaceholder> TextLine::NextPlaceholderFromOffset(CharPos at) const
{
    for (const auto& p : placeholders) {
        if (offset() + p->offset() > at)
            return p;
    }
    return nullptr;
}

} // namespace qv
