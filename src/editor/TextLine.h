#pragma once

#include "editor/DataRange.h"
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
    // Splits the text into words, spaces, tabs and the line end.
    void ParseLine(const QString& text, Colour defaultColour);
    // Keeps the segments in step with an edit of the line made without
    // highlighting it again (a key typed in a very long line, whose next
    // highlighting waits for the background pass): at offset `at` of the
    // line, removed characters went and inserted came, inside one segment,
    // which grows or shrinks; the segments after it move. False (nothing
    // changed) when the edit does not lie inside one segment.
    bool FollowEdit(CharPos at, CharPos removed, CharPos inserted);

    int32_t delimiterLength = 0;
    // The context in which the line ended at its last highlighting (compared
    // by identity), none before its first one.
    std::shared_ptr<HighlightContext> Context;
    // The context the line started in at its last highlighting; startKnown
    // is false until the line was highlighted once. A line whose start
    // context is still the one it was highlighted from needs no new pass.
    std::shared_ptr<HighlightContext> StartContext;
    bool startKnown = false;
    bool isBlockStart = false;
    bool isBlockEnd = false;
    bool folded = false;
    bool visible = true;
    // Set whenever the length changes; cleared by LineManager::clearDirtyLines.
    bool isDirty = false;
    bool highlighted = false;
    // Document symbols found on the line, by name; empty when none.
    QMap<QString, std::shared_ptr<DocumentSymbol>> LineSymbols;
    SegmentList words;
    std::vector<std::shared_ptr<TextPlaceholder>> placeholders;
    QString TABCHAR;

    // ---- Measuring and painting ----
    // The line's width as last painted (0 before), and the font and size key
    // it and the cached segment widths were measured with.
    double width = 0;
    QString lastFont() const { return mLastFont; }
    int32_t lastSize() const { return mLastSize; }
    void setMeasuredWith(const QString& font, int32_t size)
    {
        mLastFont = font;
        mLastSize = size;
    }
    // Drawn width of words[i] as last painted; -1 when not measured (nothing
    // is cached until the line is painted, and new segments forget it all).
    double segmentWidth(size_t i) const
    {
        return segmentWidths_.size() == words.size() && i < segmentWidths_.size() ? segmentWidths_[i] : -1;
    }
    void setSegmentWidth(size_t i, double w);
    // Forgets every cached segment width.
    void forgetSegmentWidths() { segmentWidths_.clear(); }
    // Style the whole line is drawn with on top of its segments' own (the
    // control draws a folded block's closing line in italics).
    bool bold = false;
    bool italic = false;
    bool underline = false;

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
    // negative limit) in g's font. Uses the widths painting cached where they
    // are still valid and measures the rest; caches nothing itself. A space,
    // tab, line end or placeholder reached by the limit counts whole.
    float TextWidth(const GapBuffer& store, EditorGraphics& g, bool showInvisible, CharPos limit);
    // Draws the line with its left edge at x and its baseline at y, in g's
    // font: segments in their colours and styles (defaultColor for a line
    // not highlighted), placeholders on their capsules (inverted when wholly
    // inside the selection), invisible characters as glyphs when asked, the
    // trail marker behind a folded line. Measures what is not cached, and
    // sets the segments' widths and the line's width. Without
    // drawLeadingWhitespace, white space in front of the first text is
    // skipped altogether.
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
    // offsets, on line `line`).
    void AppendHighlightedWords(std::vector<std::shared_ptr<CharSelection>>& selections, LineIndex line) const;
    // The placeholder strictly containing the absolute offset (not at its
    // edges), or nullptr.
    std::shared_ptr<TextPlaceholder> PlaceholderForOffset(CharPos offset) const;
    bool HasPlaceholders() const { return !placeholders.empty(); }
    // The first placeholder starting after the absolute offset, or nullptr.
    std::shared_ptr<TextPlaceholder> NextPlaceholderFromOffset(CharPos offset) const;

    // Shown in the gutter in place of the line number; set by the control.
    std::shared_ptr<QImage> icon;
    // The invisible-character setting the cached widths were taken with.
    bool showInvisible = false;

protected:
    void LengthChanged() override { isDirty = true; }

private:
    QString mLastFont;
    int32_t mLastSize = 0;
    // Parallel to words once painted; any other size means none measured.
    std::vector<double> segmentWidths_;
};

} // namespace qv
