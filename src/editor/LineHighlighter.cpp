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

void LineHighlighter::LinesMoved(LineIndex from, LineIndex delta)
{
    if (current_)
        ModifiedLineRangeManager::MoveRange(*current_, from, delta);
    // The lines done in this pass are no longer known by number.
    done_.clear();
    if (carryLine_ >= from)
        carryLine_ += delta;
    else if (carryLine_ >= 0)
        carryLine_ = std::min(carryLine_, from + std::min<LineIndex>(delta, 0));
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
    const bool wasHighlighted = line->highlighted;
    const std::shared_ptr<HighlightContext> endBefore = line->Context;
    line->Highlight(definition.get(), buffer, start, 0);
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
