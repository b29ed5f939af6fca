#pragma once

#include "editor/DataRange.h"
#include "editor/SegmentWidths.h"
#include "editor/TextSegment.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv
{

class CharSelection;
class EditorGraphics;
class HighlightContext;
class HighlightDefinition;
class DocumentSymbol;
class GapBuffer;
class TextPlaceholder;

// One line of the editor's text: its character range in the text, its
// delimiter included (delimiterLength characters at its end: 2 for CR LF, 1
// for a lone CR or LF, 0 for the last line). The line table makes, keeps and
// drops lines; the highlighter fills in the highlighting fields. A line's
// offset is kept current by the line table when the line is fetched with
// LineManager::getLine; a line held for a while may see a stale offset.
class TextLine : public DataRange
{
public:
    TextLine(int32_t offset, int32_t length, int32_t delimiterLength, int32_t tabWidth);

    // Makes the tab text a run of that many spaces (empty below 1) and
    // forgets the measured widths of the word segments.
    void TabWidth(int32_t count);
    int32_t contentLength() const { return length() - delimiterLength; }

    // Highlights the line's text (read from store at the line's offset) from
    // the context the previous line ended in: fills words and placeholders,
    // the block marks and LineSymbols, and returns (and keeps in Context) the
    // context the line ends in. An empty line only clears its highlighting
    // and returns nullptr. Without a definition the line is split into plain
    // words in defaultColour and nullptr is returned (Context unchanged).
    std::shared_ptr<HighlightContext> Highlight(HighlightDefinition* definition, const GapBuffer& store,
        std::shared_ptr<HighlightContext> startContext, Colour defaultColour);
    // What Highlight does with the result of highlighting the line's text
    // (text: the line's text and a carriage return, as TextWithReturn makes
    // it; segments: the definition's, that carriage return's last). With
    // take the line takes the segment list itself (else a copy).
    void ApplyHighlight(const HighlightDefinition& definition, QStringView text, SegmentList& segments,
        std::vector<std::shared_ptr<TextPlaceholder>> found, std::shared_ptr<HighlightContext> startContext,
        std::shared_ptr<HighlightContext> end, bool take = false);
    // The characters [offset, offset + length) of store as UTF-16 in buffer
    // (reused, grown as needed), followed by a carriage return. A surrogate
    // code or a value past U+10FFFF becomes U+FFFD, as QString::fromUcs4
    // makes it, so the text keeps as many characters as the store counts.
    static QStringView TextWithReturn(const GapBuffer& store, CharPos offset, CharPos length, QString& buffer);
    // Splits the text into words, spaces, tabs and the line end.
    void ParseLine(const QString& text, Colour defaultColour);
    // Keeps the segments in step with an edit of the line made without
    // highlighting it again (a key typed in a very long line, whose next
    // highlighting waits for the background pass): at offset `at` of the
    // line, removed characters went and inserted came. The words, spaces and
    // tabs the edit touches become one word in the colours of the first (or
    // go, when nothing is left of them); the segments after it move. False
    // (nothing changed) when it touches the line end or a placeholder.
    bool FollowEdit(CharPos at, CharPos removed, CharPos inserted);

    // The context in which the line ended at its last highlighting (compared
    // by identity), none before its first one.
    std::shared_ptr<HighlightContext> Context;
    // The context the line started in at its last highlighting; startKnown
    // is false until the line was highlighted once. A line whose start
    // context is still the one it was highlighted from needs no new pass.
    std::shared_ptr<HighlightContext> StartContext;
    int32_t delimiterLength = 0;
    bool startKnown = false;
    bool isBlockStart = false;
    bool isBlockEnd = false;
    bool folded = false;
    bool visible = true;
    // Set whenever the length changes; cleared by LineManager::clearDirtyLines.
    bool isDirty = false;
    bool highlighted = false;
    // Style the whole line is drawn with on top of its segments' own (the
    // control draws a folded block's closing line in italics).
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // The invisible-character setting the cached widths were taken with.
    bool showInvisible = false;
    // Document symbols found on the line, by name; empty when none.
    QMap<QString, std::shared_ptr<DocumentSymbol>> LineSymbols;
    SegmentList words;
    std::vector<std::shared_ptr<TextPlaceholder>> placeholders;
    QString TABCHAR;

    // ---- Measuring and painting ----
    // The line's width as last painted (0 before), and the font and size key
    // it and the cached segment widths were measured with.
    double width = 0;
    QString lastFont() const { return measured_ ? measured_->font : QString(); }
    int32_t lastSize() const { return measured_ ? measured_->size : 0; }
    void setMeasuredWith(const QString& font, int32_t size)
    {
        if (!measured_)
            measured_ = std::make_unique<Measured>();
        measured_->font = font;
        measured_->size = size;
    }
    // Drawn width of words[i] as last measured; -1 when not measured
    // (nothing is cached until the line is measured; segments that a new
    // highlighting makes anew forget theirs, unchanged ones keep them).
    double segmentWidth(size_t i) const
    {
        const SegmentWidths* w = cachedWidths();
        return w ? w->at(i) : -1;
    }
    void setSegmentWidth(size_t i, double w);
    // Forgets every cached segment width.
    void forgetSegmentWidths()
    {
        if (measured_)
            measured_->widths.clear();
    }
    // The text shown for the character at index (counted from the line's
    // start): " " for a space, TABCHAR for a tab, "¶" for CR or LF when
    // invisible characters are shown (else nothing), else the character.
    QString CharToDisplayAt(const GapBuffer& store, CharPos index, bool showInvisible) const;
    // The segment under x (pixels from the line's left edge) by the widths
    // the last paint cached; a border belongs to the earlier segment. Past
    // either end the last segment; nullptr when the line has none.
    const TextSegment* LocalSegmentForXPos(double x) const;
    // The line's width as last painted, fraction dropped.
    int32_t TotalWidth() const { return static_cast<int32_t>(width); }
    int32_t ScreenWidth() const { return TotalWidth(); }
    // Width of the first limit characters as displayed (the whole line for a
    // negative limit) in g's font. Uses the cached widths where they are
    // still valid and measures (and caches) the rest: on a line measured
    // before it costs time in the logarithm of its segment count. A space,
    // tab, line end or placeholder reached by the limit counts whole.
    float TextWidth(const GapBuffer& store, EditorGraphics& g, bool showInvisible, CharPos limit);
    // Measures (and caches) every segment not measured yet in g's font,
    // with or without invisible characters: what Paint measures, for a
    // caller that needs the widths before the paint.
    void Measure(const GapBuffer& store, EditorGraphics& g, bool displayInvisible);
    // Draws the line with its left edge at x and its baseline at y, in g's
    // font: segments in their colours and styles (defaultColor for a line
    // not highlighted), placeholders on their capsules (inverted when wholly
    // inside the selection), invisible characters as glyphs when asked, the
    // trail marker behind a folded line. Measures what is not cached, and
    // sets the segments' widths and the line's width; only the segments
    // inside g's width are drawn (found by the cached widths, not by walking
    // the line). Without drawLeadingWhitespace, white space in front of the
    // first text is skipped altogether. With a style of the whole line
    // (bold, italic, underline) or without leading white space, the line is
    // measured afresh and its cache neither read nor changed.
    void Paint(const GapBuffer& store, EditorGraphics& g, double x, double y, Colour defaultColor,
        bool displayInvisible, CharPos selStart, CharPos selLength, bool drawLeadingWhitespace);

    // Lays the line out for a printed page and draws it (g without a painter
    // only measures): rows rowWidth wide from x, the first baseline at y;
    // segment backgrounds filled, placeholders unselected, no trail marker.
    // With wrap a line that does not fit goes on in further rows (a word
    // wider than a row is broken, at least one character per row); without,
    // it is cut at the row's end. Works on copies of the segments, so the
    // line as the screen shows it (segments, widths) does not change.
    // Returns the number of rows used (at least 1).
    // Only rows firstRow to firstRow + rowCount - 1 are drawn (the others
    // are laid out alike), the first of them at baseline y.
    int32_t PrinterPaint(const GapBuffer& store, EditorGraphics& g, double x, double y, int32_t rowWidth,
        Colour defaultColor, bool displayInvisible, bool wrap, int32_t firstRow = 0, int32_t rowCount = INT32_MAX);

    // ---- Word backgrounds and placeholders ----
    // Appends one range per segment with a background colour (absolute
    // offsets, on line `line`). With a pixel span [left, right) (from the
    // line's left edge), only the segments reaching into it when the widths
    // of all segments are cached.
    void AppendHighlightedWords(std::vector<std::shared_ptr<CharSelection>>& selections, LineIndex line) const;
    void AppendHighlightedWords(
        std::vector<std::shared_ptr<CharSelection>>& selections, LineIndex line, double left, double right) const;
    // The placeholder strictly containing the absolute offset (not at its
    // edges), or nullptr.
    std::shared_ptr<TextPlaceholder> PlaceholderForOffset(CharPos offset) const;
    bool HasPlaceholders() const { return !placeholders.empty(); }
    // The first placeholder starting after the absolute offset, or nullptr.
    std::shared_ptr<TextPlaceholder> NextPlaceholderFromOffset(CharPos offset) const;

    // Shown in the gutter in place of the line number; set by the control.
    std::shared_ptr<QImage> icon;

protected:
    void LengthChanged() override { isDirty = true; }

private:
    // What measuring a line keeps: its segments' widths and the font and
    // size key they were taken in. Made at the first measuring: most lines
    // of a large text are highlighted but never painted, and a small line
    // object keeps highlighting off fresh memory.
    struct Measured {
        SegmentWidths widths;
        QString font;
        int32_t size = 0;
    };
    // The cached widths, made or sized to words anew when they are not
    // (then none is measured).
    SegmentWidths& sizedWidths();
    // The cached widths when they are sized to words, else nullptr.
    const SegmentWidths* cachedWidths() const
    {
        return measured_ && measured_->widths.size() == words.size() ? &measured_->widths : nullptr;
    }
    // The text a segment shows: the one measured and (in place of spaces,
    // tabs and line ends shown as glyphs) drawn.
    QString shownText(const GapBuffer& store, const TextSegment& s, bool showInvisibleChars) const;
    // Measures segment i in g's font, in its own style.
    double measureSegment(const GapBuffer& store, EditorGraphics& g, size_t i, bool showInvisibleChars) const;
    // Measures every segment before end not cached yet.
    void measureUpTo(const GapBuffer& store, EditorGraphics& g, size_t end, bool showInvisibleChars);
    float TextWidthUncached(const GapBuffer& store, EditorGraphics& g, bool showInvisibleChars, CharPos limit);
    void PaintUncached(const GapBuffer& store, EditorGraphics& g, double x, double y, Colour defaultColor,
        bool displayInvisible, CharPos selStart, CharPos selLength, bool drawLeadingWhitespace);
    void drawSegment(const GapBuffer& store, EditorGraphics& g, const TextSegment& s, double x, double y, double w,
        Colour defaultColor, bool displayInvisible, CharPos selStart, CharPos selLength);

    // The widths are parallel to words once measured; any other size means
    // none measured.
    std::unique_ptr<Measured> measured_;
};

} // namespace qv
