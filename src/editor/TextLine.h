#pragma once

#include "editor/TextSegment.h"

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

namespace qv
{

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
class TextLine : public TextSegment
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

protected:
    void LengthChanged() override { isDirty = true; }
};

} // namespace qv
