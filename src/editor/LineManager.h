#pragma once

#include "editor/EditorTypes.h"
#include "editor/Partitioning.h"

#include <QHash>
#include <QString>
#include <memory>
#include <string_view>
#include <vector>

namespace qv
{

class GapBuffer;
class TextLine;

// The lines of a LineManager handed out in a kind-4 message.
using TextLineSet = std::vector<std::shared_ptr<TextLine>>;

// The line table of one editor: divides the text of its GapBuffer into lines
// (each TextLine covers its delimiter too) and keeps that division in step
// with every edit, knows the longest line, folds code blocks and maps visible
// rows to lines. It tells its editor through the message bus (routing key and
// sender: the table itself): kind 1 (key 2 = new line count) when the number
// of lines changed, kind 2 (key 2 = first line, key 3 = number of lines) when
// lines changed, kind 3 (key 2 = index of the longest line) when the longest
// line changed, kind 4 (key 2 = a TextLineSet) before lines with document
// symbols go, kind 5 (key 2 = old index of the first line after an edited
// span, key 3 = how far it and all lines after it moved) when an edit
// changed the number of lines, before the kind 2 of the rebuilt lines (so
// line numbers kept elsewhere can follow the edit); kind 4 is posted for
// more than three lines, the rest delivered at once.
//
// Calling order: after loading the store, setText(store length); after every
// edit of the store, replace/insert/remove with the same arguments. Reads at
// any time. Start offsets are kept in a Partitioning, so an edit does not
// rewrite every later line; getLine brings the line's own offset up to date.
//
// A loaded text is split in one pass into start offsets and delimiter
// lengths only; a line's TextLine object is made when the line is first
// asked for (getLine), so loading a large text allocates nothing per line
// and the lines are made as the screen and the highlighter reach them. A
// line not made yet has a new line's state: visible, not folded, no block
// marks, symbols or highlighting, not dirty.
class LineManager
{
public:
    LineManager(GapBuffer& store, int32_t tabWidth);
    virtual ~LineManager();
    LineManager(const LineManager&) = delete;
    LineManager& operator=(const LineManager&) = delete;

    // Rebuilds the whole table from the first n characters of the store.
    void setText(CharPos n);
    void clear();
    // Brings the table in step with an edit that replaced length characters
    // at offset by text; the store already holds the edited text. A table
    // never loaded is loaded instead.
    void replace(CharPos offset, CharPos length, const QString& text);
    void insert(CharPos offset, const QString& text) { replace(offset, 0, text); }
    void remove(CharPos offset, CharPos length) { replace(offset, length, QString()); }

    // The line, with its offset brought up to date; nullptr outside the table.
    std::shared_ptr<TextLine> getLine(LineIndex i) const;
    // The line holding the character offset; a line's start belongs to it and
    // an offset at or past the end belongs to the last line. Callers pass 0
    // as length.
    LineIndex getLineNumberForOffset(CharPos offset, CharPos length = 0) const;
    // Start offset and end offset (just past the delimiter) of a line.
    CharPos lineStart(LineIndex i) const { return starts_.StartOf(i); }
    CharPos lineEnd(LineIndex i) const;

    LineIndex Count() const { return static_cast<LineIndex>(lines.size()); }
    int32_t TabWidth() const { return mTabwidth; }
    void setTabWidth(int32_t width);
    LineIndex LongestLineIdx() const { return longestLineIndex; }
    std::shared_ptr<TextLine> getLongestLine() const;
    void rescanLenghts();
    // Reports every line as changed (kind 2 for 0, Count).
    void MarkAllLinesAsChanged();

    // The delimiter of a text without line breaks: a carriage return.
    QString lineEnding = QStringLiteral("\r");
    // The line break the editor puts in place of [offset, offset + length)
    // for a typed Return: the document's own kind (that of its first line
    // break, else lineEnding), never one that a neighbouring break would
    // absorb (a CR typed in front of an LF, an LF after a lone CR): the
    // neighbour's kind then.
    QString lineBreakFor(CharPos offset, CharPos length) const;

    // ---- Folding, visible lines and code blocks ----
    // Folds the block at the line (its start or its end) if unfolded, unfolds
    // it if folded; the block's start line, or -1 when the line opens or
    // closes no matched block (an unmatched mark is then cleared).
    LineIndex toggleLineFolding(LineIndex line);
    void foldAll();
    void unfoldAll();
    // Number of lines hidden by folds.
    LineIndex invisibleLines();
    // Line shown at a visible row, and visible row of a line.
    LineIndex getNumberOfLinesNeededToView(LineIndex row);
    LineIndex getNumberOfVisibleLinesUpToLine(LineIndex line);
    LineIndex nextVisibleLine(LineIndex line);
    LineIndex previousVisibleLine(LineIndex line);
    // Unfolds whatever hides the line.
    void revealLine(LineIndex line);
    LineIndex nextBlockEndLine(LineIndex line, bool ignoreLineFlag) const;
    LineIndex previousBlockStartLine(LineIndex line, bool ignoreLineFlag) const;
    void clearDirtyLines();

    // Test support: throws std::logic_error when the table does not describe
    // the store's text (offsets, lengths, delimiters, longest line).
    void checkInvariants() const;
    // Test support: the number of lines whose TextLine object is made.
    LineIndex MadeLineCount() const;

protected:
    CharPos TextLength() const;
    LineIndex findLineNumberForOffset(CharPos offset) const;
    LineIndex getNumberOfAffectedLines(LineIndex line, CharPos offset, CharPos length) const;
    // Lines from i on start at offset (the later lines move with them).
    void fixOffsets(LineIndex i, CharPos offset);
    void appendLine(std::shared_ptr<TextLine> line, CharPos start);
    // Inserts lines before index at: their starts and delimiter lengths, and
    // the TextLine objects of those already made (nullptr for the others).
    void insertLines(LineIndex at, std::vector<std::shared_ptr<TextLine>> made, const std::vector<CharPos>& starts,
        const std::vector<uint8_t>& delimiters);
    void removeLine(LineIndex i);
    // Removes lines from ... to - 1 (to <= 0 counts from the end).
    void RemoveLineSlice(LineIndex from, LineIndex to);
    // Builds the lines of a run of the store at index at; replaced: the
    // number of lines the run had before (an edit), -1 for a load.
    LineIndex createLines(LineIndex at, CharPos offset, CharPos length, LineIndex replaced = -1);
    // The starts (from offset) and delimiter lengths of the lines of a run of
    // the store; the unterminated rest is a last entry with delimiter 0.
    static void FindLineStarts(std::u32string_view first, std::u32string_view second, CharPos offset,
        std::vector<CharPos>& starts, std::vector<uint8_t>& delimiters);

    void NotifyLineCountChanged();
    void NotifyLineChangedRange(LineIndex first, LineIndex count);
    void NotifyLinesMoved(LineIndex from, LineIndex delta);
    void NotifyMaxLineLengthChanged(LineIndex line);
    LineIndex calcInvisibleLines();
    void RemoveLineSymbols(LineIndex first, LineIndex last);

private:
    void recordLongest(LineIndex i);
    // The line at i (0 <= i < Count), made now if it was not yet.
    TextLine& made(LineIndex i) const;
    // The line at i as far as it is known: a line not made yet reads as a
    // new line (see above) without being made.
    const TextLine& known(LineIndex i) const;
    // Length of line i, delimiter included, without making it.
    CharPos lengthOf(LineIndex i) const;
    // Unfolds every fold that hides or starts at a line of first..last, so no
    // rebuilt line leaves hidden lines behind that nothing can show. True
    // when visibility changed.
    bool unfoldForEdit(LineIndex first, LineIndex last);
    // Opens a folded line whatever its marks say: it and the hidden lines
    // right below it are shown, with no fold left among them.
    void unfoldHiddenBelow(LineIndex line);

    GapBuffer& TextStorage;
    // nullptr for a line not made yet. The last line is always made, so the
    // length of any other line is the distance between two starts.
    mutable std::vector<std::shared_ptr<TextLine>> lines;
    // Delimiter length of every line, made or not (a line keeps its
    // delimiter for its life: an edit of a delimiter makes new lines).
    std::vector<uint8_t> delimiters_;
    Partitioning starts_;
    LineIndex longestLineIndex = 0;
    CharPos longestLineLength = 0;
    bool needsLongestRescan = false;
    int32_t mTabwidth = 0;
    LineIndex currentInvisibleLines = -1;
    QHash<LineIndex, LineIndex> neededCache;
    QHash<LineIndex, LineIndex> visibleCache;
    QHash<LineIndex, LineIndex> nextShownCache;
};

} // namespace qv
