/*
 * Copies the line's text, with its line end, out of the store when the work begins. That copy is
 * fed to the definition in budgeted steps, with the scan state carried in progress_ between them.
 * stillValid compares the copy against the store before apply hands the segments to the line.
 */
#include "editor/PartialLineHighlight.h"

#include "editor/GapBuffer.h"
#include "editor/TextLine.h"

namespace qv
{

PartialLineHighlight::PartialLineHighlight(
    std::shared_ptr<TextLine> line, const GapBuffer& store, std::shared_ptr<HighlightContext> startContext)
    : line_(std::move(line))
    , start_(startContext)
    , progress_(std::move(startContext))
{
    const qsizetype units = TextLine::TextWithReturn(store, line_->offset(), line_->length(), text_).size();
    // Cuts text_ to the units the returned text covers, so the copy matches what stillValid later
    // compares against.
    text_.truncate(units);
    lineText_ = std::make_unique<LineText>(text_);
    revision_ = store.Revision();
}

bool PartialLineHighlight::step(HighlightDefinition& definition, qsizetype budget)
{
    return definition.highlightPart(*lineText_, segments_, placeholders_, progress_, budget);
}

bool PartialLineHighlight::stillValid(const GapBuffer& store) const
{
    // Same revision: the store is unchanged since the copy, so the text comparison is skipped.
    if (store.Revision() == revision_)
        return true;
    QString now;
    return TextLine::TextWithReturn(store, line_->offset(), line_->length(), now) == QStringView(text_);
}

void PartialLineHighlight::apply(const HighlightDefinition& definition)
{
    line_->ApplyHighlight(definition, text_, segments_, std::move(placeholders_), start_, progress_.result, true);
}

} // namespace qv
