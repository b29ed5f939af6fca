#pragma once

#include "editor/EditorTypes.h"
#include "editor/IEditorControl.h"
#include "framework/CooperativeThread.h"

#include <QElapsedTimer>
#include <QSet>
#include <memory>

namespace qv
{

class GapBuffer;
class HighlightContext;
class HighlightDefinition;
class LineManager;
class ModifiedLineRange;
class ModifiedLineRangeManager;
class PartialLineHighlight;
class TextLine;

// Re-highlights an editor's changed lines in the background: a cooperative
// thread on the user-interface thread (one line per step, so the editor
// stays responsive and nothing needs a lock). It takes the queued ranges of
// changed lines newest first; before each line of a range it highlights the
// lines on screen that are still pending (the owner's VisibleLineRange), so
// what the user sees is coloured first. When a line's end context changes,
// the following lines are highlighted again from the new context, step by
// step, until a line is reached that was already highlighted from that
// context. Folds whose marks no longer match are repaired. A very long
// line is highlighted in parts, one part per step, so even a megabyte on
// one line never holds up the event loop for long.
//
// Messages (routing key and sender: the highlighter): kind 1 (key 2 = line)
// per highlighted line, delivered; kind 2 after each batch of on-screen
// lines, delivered; kind 0 when the queue is empty, posted to the
// user-interface thread. Kill() stops a run at once and nothing more is
// sent.
//
// The owner (held weakly; the run ends when it is gone), the queue, the
// store and the line table must outlive the highlighter; the control kills
// and drops it before replacing them.
class LineHighlighter : public CooperativeThread
{
    Q_OBJECT
public:
    // Starts the thread at once (its first step runs from the event loop).
    LineHighlighter(IEditorControl& owner, std::shared_ptr<HighlightDefinition> definition,
        ModifiedLineRangeManager& changedLines, GapBuffer& buffer, LineManager& lines);
    ~LineHighlighter() override;

    // Highlights one line from the end context of the line before it and,
    // from the thread, carries a changed end context on. done: the lines
    // already highlighted in this range pass (nullptr: none; the control's
    // direct call for the caret line).
    void HighlightLine(LineIndex lineIndex, QSet<LineIndex>* done);

    // The definition; replaced by the control only while the thread is stopped.
    std::shared_ptr<HighlightDefinition> definition;

    // An edit moved the lines from old index `from` on by delta: the range
    // being worked on and the carried line follow.
    void LinesMoved(LineIndex from, LineIndex delta);

    // The user is typing: background work waits until no key came for ms
    // milliseconds, so a key press never waits behind a slice of it (the
    // edited line itself is coloured by the control's direct call).
    void PauseForTyping(int ms);

    // Test support: runs one step as the event loop would.
    StepResult runStep() { return Step(); }

    // Lines of at least this many characters are highlighted in parts of
    // about kPartLength characters by the thread (a direct call does the
    // line at once).
    static constexpr CharPos kLineInParts = 32768;
    static constexpr qsizetype kPartLength = 8192;

protected:
    StepResult Step() override;

private:
    void startRun();
    // One line of carrying a context forward; false when the carry ended.
    bool carryStep(IEditorControl& owner);
    // The rest of HighlightLine once the line has its new highlighting.
    void lineDone(LineIndex lineIndex, TextLine& line, bool wasHighlighted,
        const std::shared_ptr<HighlightContext>& endBefore, QSet<LineIndex>* done);
    // One part of the long line under way.
    void partStep();
    // After line i of a carry was highlighted from `flowing` and ended in
    // `end`: where the carry goes on.
    void carried(IEditorControl& owner, LineIndex i, const std::shared_ptr<HighlightContext>& flowing,
        const std::shared_ptr<HighlightContext>& end);
    void HighlightingDone();
    void LineHighlighted(LineIndex line);
    void DoneWithScreenLines();

    EditorControlRef Reference;
    ModifiedLineRangeManager& changedLines;
    GapBuffer& buffer;
    LineManager& lines;

    QElapsedTimer lastKey_;
    int typingPause_ = 0;
    std::shared_ptr<ModifiedLineRange> current_;
    QSet<LineIndex> done_;
    bool screenFlag_ = false;
    // The next line whose start context may have changed; -1 when no carry
    // is under way.
    LineIndex carryLine_ = -1;
    // The long line being highlighted in parts, and its index.
    std::unique_ptr<PartialLineHighlight> partial_;
    LineIndex partialLine_ = -1;
    // Whether it is a line of a carry (else of a range or the screen).
    bool partialCarry_ = false;
};

} // namespace qv
