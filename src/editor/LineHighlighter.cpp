#include "editor/LineHighlighter.h"

#include "editor/HighlightDefinition.h"
#include "editor/LineManager.h"
#include "editor/Message.h"
#include "editor/MessageRouter.h"
#include "editor/ModifiedLineRangeManager.h"
#include "editor/TextLine.h"

namespace qv
{

LineHighlighter::LineHighlighter(IEditorControl& owner, std::shared_ptr<HighlightDefinition> definition_,
    ModifiedLineRangeManager& changedLines_, GapBuffer& buffer_, LineManager& lines_)
    : definition(std::move(definition_))
    , Reference(owner.weakRef())
    , changedLines(changedLines_)
    , buffer(buffer_)
    , lines(lines_)
{
    SetPriority(5);
    connect(this, &CooperativeThread::Started, this, &LineHighlighter::startRun);
    Run();
}

LineHighlighter::~LineHighlighter() { MessageRouter::SenderGone(this); }

void LineHighlighter::startRun()
{
    current_.reset();
    done_.clear();
    screenFlag_ = false;
    carryLine_ = -1;
}

CooperativeThread::StepResult LineHighlighter::Step()
{
    IEditorControl* owner = Reference.get();
    if (!owner)
        return StepResult::Done;
    if (carryLine_ >= 0 && carryStep(*owner))
        return StepResult::Continue;
    if (!current_) {
        if (changedLines.RangeCount() == 0) {
            HighlightingDone();
            return StepResult::Done;
        }
        current_ = changedLines.NextRange();
        done_.clear();
        screenFlag_ = false;
    }
    if (!current_->NextIndex()) {
        current_.reset();
        return StepResult::Continue;
    }
    ModifiedLineRange& visible = owner->VisibleLineRange();
    if (visible.NextIndex()) {
        HighlightLine(visible.CurrentIndex(), &done_);
        screenFlag_ = true;
        return StepResult::Continue;
    }
    if (screenFlag_) {
        screenFlag_ = false;
        DoneWithScreenLines();
    }
    HighlightLine(current_->CurrentIndex(), &done_);
    return StepResult::Continue;
}

void LineHighlighter::HighlightLine(LineIndex lineIndex, QSet<LineIndex>* done)
{
    IEditorControl* owner = Reference.get();
    if (!owner)
        return;
    const bool foldings = owner->EnableLineFoldings();
    const auto line = lines.getLine(lineIndex);
    if (!line)
        return;
    if (done && done->contains(lineIndex))
        return;
    const auto previous = lines.getLine(lineIndex - 1);
    const std::shared_ptr<HighlightContext> start = previous ? previous->Context : nullptr;
    line->Highlight(definition.get(), buffer, start, 0);
    if (done)
        done->insert(lineIndex);

    // A fold whose marks no longer match what the lines show is toggled
    // back into step.
    if (foldings && (line->isBlockStart || line->folded)) {
        const auto end = lines.getLine(lines.nextBlockEndLine(lineIndex, true));
        if (end && (line->folded == end->visible || (line->folded && !line->isBlockStart))) {
            line->isBlockStart = true;
            lines.toggleLineFolding(lineIndex);
        }
    }
    LineHighlighted(lineIndex);
    // From the thread, the lines below follow up in later steps; a direct
    // call leaves that to the range the control queues for the same edit.
    if (done)
        carryLine_ = lineIndex + 1;
}

bool LineHighlighter::carryStep(IEditorControl& owner)
{
    const LineIndex i = carryLine_;
    const auto line = lines.getLine(i);
    const auto previous = lines.getLine(i - 1);
    if (!line || !previous) {
        carryLine_ = -1;
        return false;
    }
    const std::shared_ptr<HighlightContext> flowing = previous->Context;
    if (line->startKnown && line->StartContext == flowing) {
        // Highlighted from this very context before: everything below holds.
        carryLine_ = -1;
        return false;
    }
    const auto end = line->Highlight(definition.get(), buffer, flowing, 0);
    LineHighlighted(i);
    done_.insert(i);
    if (flowing && !end && lines.getLine(i + 1)) {
        // This line closed the context: the next one starts afresh and is
        // queued, as a range of its own.
        owner.InvalidateLine(i + 1);
        changedLines.AddRange(std::make_shared<ModifiedLineRange>(i + 1, 1));
        carryLine_ = -1;
        return true;
    }
    carryLine_ = i + 1;
    return true;
}

void LineHighlighter::HighlightingDone()
{
    auto m = std::make_shared<Message>(this, this);
    m->addInfo(Message::kKind, 0);
    MessageRouter::Post(std::move(m));
}

void LineHighlighter::LineHighlighted(LineIndex line)
{
    Message m(this, this);
    m.addInfo(Message::kKind, 1);
    m.addInfo(Message::kData1, line);
    MessageRouter::Deliver(m);
}

void LineHighlighter::DoneWithScreenLines()
{
    Message m(this, this);
    m.addInfo(Message::kKind, 2);
    MessageRouter::Deliver(m);
}

} // namespace qv
