#pragma once

#include "editor/HighlightDefinition.h"
#include "editor/LineText.h"
#include "editor/TextSegment.h"

#include <QString>
#include <memory>

namespace qv
{

class GapBuffer;
class TextLine;

// The highlighting of one very long line (a minified page is one line of a
// megabyte) done in parts, so the background highlighter can hand control
// back to the event loop between them. The line keeps its old colours until
// the last part is done and the result applied; an edit of the line in the
// meantime makes the work void (the edit queues the line again).
class PartialLineHighlight
{
public:
    // Begins on the line's text as the store holds it now, from the context
    // the previous line ended in.
    PartialLineHighlight(
        std::shared_ptr<TextLine> line, const GapBuffer& store, std::shared_ptr<HighlightContext> startContext);

    const std::shared_ptr<TextLine>& line() const { return line_; }
    const std::shared_ptr<HighlightContext>& startContext() const { return start_; }
    // Goes on by about `budget` characters; true when the line is done.
    bool step(HighlightDefinition& definition, qsizetype budget);
    // Whether the line still holds the text the work began on.
    bool stillValid(const GapBuffer& store) const;
    // Gives the finished result to the line (as TextLine::Highlight does).
    void apply(const HighlightDefinition& definition);

private:
    std::shared_ptr<TextLine> line_;
    QString text_;
    std::unique_ptr<LineText> lineText_;
    std::shared_ptr<HighlightContext> start_;
    HighlightDefinition::Progress progress_;
    SegmentList segments_;
    PlaceholderList placeholders_;
    // The store's revision when the work began.
    uint64_t revision_ = 0;
};

} // namespace qv
