#pragma once

#include "editor/TextSegment.h"

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

namespace qv
{

class HighlightContext;
class DocumentSymbol;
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

    int32_t delimiterLength = 0;
    // The context in which the line ended at its last highlighting (compared
    // by identity), none before its first one.
    std::shared_ptr<HighlightContext> Context;
    bool isBlockStart = false;
    bool isBlockEnd = false;
    bool folded = false;
    bool visible = true;
    // Set whenever the length changes; cleared by LineManager::clearDirtyLines.
    bool isDirty = false;
    bool highlighted = false;
    // Document symbols found on the line, by name; empty when none.
    QMap<QString, std::shared_ptr<DocumentSymbol>> LineSymbols;
    std::vector<std::shared_ptr<TextSegment>> words;
    std::vector<std::shared_ptr<TextPlaceholder>> placeholders;
    QString TABCHAR;

protected:
    void LengthChanged() override { isDirty = true; }
};

} // namespace qv
