#include "editor/LineHighlighter.h"

#include "editor/HighlightDefinition.h"
#include "editor/LineManager.h"
#include "editor/Message.h"
#include "editor/MessageRouter.h"
#include "editor/ModifiedLineRangeManager.h"
#include "editor/PartialLineHighlight.h"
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
    // Short slices: a key pressed while one runs waits for its end.
    SetPriority(2);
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
    partial_.reset();
    partialLine_ = -1;
}

void LineHighlighter::PauseForTyping(int ms)
{
    typingPause_ = ms;
    lastKey_.start();
}

CooperativeThread::StepResult LineHighlighter::Step()
{
    IEditorControl* owner = Reference.get();
    if (!owner)
        return StepResult::Done;
    if (typingPause_ > 0) {
        const qint64 left = typingPause_ - lastKey_.elapsed();
        if (left > 0) {
            Sleep(static_cast<int>(left));
            return StepResult::Continue;
        }
        typingPause_ = 0;
    }
    if (partial_) {
        partStep();
        return StepResult::Continue;
    }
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
        const LineIndex shown = visible.CurrentIndex();
        if (const auto line = lines.getLine(shown); line && !line->visible) {
            // The screen's range spans folded lines that take no row: they
            // are left to their own ranges, the walk goes on below them.
            const LineIndex next = lines.nextVisibleLine(shown);
            visible.SkipTo(next > shown ? next : visible.offset() + visible.length());
            return StepResult::Continue;
        }
        HighlightLine(shown, &done_);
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

void LineHighlighter::LinesMoved(LineIndex from, LineIndex delta)
{
    if (current_)
        ModifiedLineRangeManager::MoveRange(*current_, from, delta);
    // The lines done in this pass are no longer known by number.
    done_.clear();
    if (partialLine_ >= from)
        partialLine_ += delta;
    if (carryLine_ >= from)
        carryLine_ += delta;
    else if (carryLine_ >= 0)
        carryLine_ = std::min(carryLine_, from + std::min<LineIndex>(delta, 0));
}

void LineHighlighter::HighlightLine(LineIndex lineIndex, QSet<LineIndex>* done)
{
    if (!Reference.get())
        return;
    const auto line = lines.getLine(lineIndex);
    if (!line)
        return;
    if (done && done->contains(lineIndex))
        return;
    const auto previous = lines.getLine(lineIndex - 1);
    const std::shared_ptr<HighlightContext> start = previous ? previous->Context : nullptr;
    if (done && definition && line->length() >= kLineInParts) {
        // Goes on in the next steps, a part at a time.
        partial_ = std::make_unique<PartialLineHighlight>(line, buffer, start);
        partialLine_ = lineIndex;
        partialCarry_ = false;
        return;
    }
    const bool wasHighlighted = line->highlighted;
    const std::shared_ptr<HighlightContext> endBefore = line->Context;
    line->Highlight(definition.get(), buffer, start, 0);
    lineDone(lineIndex, *line, wasHighlighted, endBefore, done);
}

void LineHighlighter::partStep()
{
    const auto line = lines.getLine(partialLine_);
    const auto previous = lines.getLine(partialLine_ - 1);
    // The work holds while the line is the one it began on, from the same
    // start context; otherwise it is dropped and the line queued again.
    const auto drop = [&] {
        partial_.reset();
        if (line)
            changedLines.AddRange(std::make_shared<ModifiedLineRange>(partialLine_, 1));
    };
    if (!line || line != partial_->line() || !definition
        || partial_->startContext() != (previous ? previous->Context : nullptr)) {
        drop();
        return;
    }
    if (!partial_->step(*definition, kPartLength))
        return;
    if (!partial_->stillValid(buffer)) {
        drop();
        return;
    }
    const bool wasHighlighted = line->highlighted;
    const std::shared_ptr<HighlightContext> endBefore = line->Context;
    partial_->apply(*definition);
    partial_.reset();
    if (!partialCarry_) {
        lineDone(partialLine_, *line, wasHighlighted, endBefore, &done_);
        return;
    }
    if (IEditorControl* owner = Reference.get())
        carried(*owner, partialLine_, line->StartContext, line->Context);
}

void LineHighlighter::carried(IEditorControl& owner, LineIndex i, const std::shared_ptr<HighlightContext>& flowing,
    const std::shared_ptr<HighlightContext>& end)
{
    LineHighlighted(i);
    done_.insert(i);
    if (flowing && !end && lines.getLine(i + 1)) {
        // This line closed the context: the next one starts afresh and is
        // queued, as a range of its own.
        owner.InvalidateLine(i + 1);
        changedLines.AddRange(std::make_shared<ModifiedLineRange>(i + 1, 1));
        carryLine_ = -1;
        return;
    }
    carryLine_ = i + 1;
}

void LineHighlighter::lineDone(LineIndex lineIndex, TextLine& lineRef, bool wasHighlighted,
    const std::shared_ptr<HighlightContext>& endBefore, QSet<LineIndex>* done)
{
    IEditorControl* owner = Reference.get();
    if (!owner)
        return;
    const bool foldings = owner->EnableLineFoldings();
    TextLine* const line = &lineRef;
    if (done)
        done->insert(lineIndex);
    // Coloured directly (the caret line as it is edited): a changed end
    // context still flows on to the lines below, from the thread.
    if (!done && definition && (!wasHighlighted || line->Context != endBefore) && lines.getLine(lineIndex + 1))
        changedLines.AddRange(std::make_shared<ModifiedLineRange>(lineIndex + 1, 1));

    // A fold whose marks no longer match what the lines show is toggled
    // back into step; one that no longer opens a block opens (a folded line
    // without its marker would leave lines hidden that nothing shows).
    if (foldings && line->folded && (!line->isBlockStart || lines.nextBlockEndLine(lineIndex, false) < 0)) {
        lines.toggleLineFolding(lineIndex);
    } else if (foldings && line->isBlockStart && line->visible) {
        const auto end = lines.getLine(lines.nextBlockEndLine(lineIndex, false));
        if (end && line->folded == end->visible)
            lines.toggleLineFolding(lineIndex);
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
    if (definition && line->length() >= kLineInParts) {
        // A long line on the way: in parts, then the carry goes on.
        partial_ = std::make_unique<PartialLineHighlight>(line, buffer, flowing);
        partialLine_ = i;
        partialCarry_ = true;
        carryLine_ = -1;
        return true;
    }
    const auto end = line->Highlight(definition.get(), buffer, flowing, 0);
    carried(owner, i, flowing, end);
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
