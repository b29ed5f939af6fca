/*
 * Stands in for the editor control in model tests. It owns a GapBuffer store, a LineManager over
 * it, a queue of modified lines, an undo manager and a LineHighlighter that is built on first use.
 * Each edit changes the store and then the line table, pushes an undo record and starts
 * highlighting if it is idle. Kind-2 messages from the line table add their line range to the
 * queue. Highlighter messages raise `completed` or append to `highlightedLines`. Tests set text
 * with setText and then call drain to step the highlighter to its end without an event loop.
 */
#pragma once

#include "EditorTestSupport.h"

#include "editor/HighlightDefinition.h"
#include "editor/IEditorControl.h"
#include "editor/LineHighlighter.h"
#include "editor/ModifiedLineRangeManager.h"
#include "editor/TextChars.h"
#include "editor/UndoManager.h"
#include "editor/UndoableDelete.h"
#include "editor/UndoableReplace.h"
#include "framework/Exceptions.h"

#include <QSet>

namespace qv::test
{

// A small stand-in for the code-editor control: its edits, undo recording,
// changed-line queue and message handling as the control does them, with
// no window. It records what the model asked of it.
class FakeEditorControl : public IEditorControl, public iMessageReceiver
{
public:
    // The definition may be null; it is passed unchanged to the highlighter when highlighter()
    // first builds it.
    explicit FakeEditorControl(std::shared_ptr<HighlightDefinition> def = nullptr)
        : definition(std::move(def))
    {
        // Line-table messages must reach receiveMessage from the start, because kind-2 messages
        // are what fill modifiedLines.
        MessageRouter::Subscribe(this, &lines);
    }
    ~FakeEditorControl() override
    {
        // Unsubscribes from every sender, then drops the highlighter explicitly, before the store,
        // line table, queue and definition it was built over are destroyed.
        MessageRouter::UnsubscribeAll(this);
        highlighter_.reset();
    }

    void setText(const QString& text)
    {
        // A running pass is killed before the store is replaced under it. Undo history and queued
        // ranges are cleared so the new text starts with neither.
        if (highlighter_ && highlighter_->IsRunning())
            highlighter_->Kill();
        undo.Reset();
        modifiedLines.Clear();
        store.setText(text);
        // The line table is rebuilt from the store, so the store must hold the new text first.
        lines.setText(store.Length());
        Highlight();
    }
    LineHighlighter& highlighter()
    {
        if (!highlighter_) {
            // The highlighter is created lazily and subscribed here, so its messages reach
            // receiveMessage from then on.
            highlighter_ = std::make_unique<LineHighlighter>(*this, definition, modifiedLines, store, lines);
            MessageRouter::Subscribe(this, highlighter_.get());
        }
        return *highlighter_;
    }
    void Highlight()
    {
        LineHighlighter& h = highlighter();
        // Only an idle highlighter is started, so a pass already under way is left to continue
        // after further edits.
        if (!h.IsRunning())
            h.Run();
    }
    // Runs the highlighter's steps until its run ends.
    int drain(int limit = 100000)
    {
        // Counts each step until the highlighter stops or the limit is hit. A Done step kills it,
        // which ends the loop. A return equal to `limit` means the run did not finish; a run done
        // on its third step returns 3.
        int steps = 0;
        while (highlighter().IsRunning() && steps < limit) {
            ++steps;
            if (highlighter().runStep() == CooperativeThread::StepResult::Done)
                highlighter().Kill();
        }
        return steps;
    }
    QString text() const { return store.getText(0, store.Length()); }

    // ---- IEditorControl ----
    ModifiedLineRange& VisibleLineRange() override { return visible; }
    bool EnableLineFoldings() const override { return foldings; }
    void InvalidateLine(LineIndex line) override { invalidated.insert(line); }
    void Insert(CharPos offset, const QString& t) override { Replace(offset, 0, t, -1); }
    void Replace(CharPos offset, CharPos length, const QString& t, int32_t eventId) override
    {
        // An offset equal to the length is allowed and appends; anything outside 0..Length throws
        // before any state changes.
        if (offset < 0 || offset > store.Length())
            throw OutOfBoundsException(QStringLiteral("offset outside the text"));
        // A lone "\r" or the character with code 3 is stored as the line table's line ending
        // instead.
        const QString newText = (t == QLatin1String("\r") || t == QString(QChar(3))) ? lines.lineEnding : t;
        // The undo record takes the replaced text and the caret before the store changes. A
        // negative eventId, which Insert passes, falls back to currentEventId.
        undo.Push(std::make_shared<UndoableReplace>(
            *this, offset, store.getText(offset, length), newText, caret, eventId < 0 ? currentEventId : eventId));
        // The store and the line table are changed in the same order with the same arguments.
        store.replace(offset, length, newText);
        lines.replace(offset, length, newText);
        Highlight();
        // The caret ends just after the new text, at offset plus its CharCount.
        caret = offset + CharCount(newText);
    }
    void Remove(CharPos offset, CharPos length, bool moveCaret) override
    {
        // An empty removal does nothing, not even push an undo record.
        if (length == 0)
            return;
        // The removed text is read with the offset clamped at 0. If the store refuses the removal,
        // nothing else is touched.
        const QString removed = store.getText(std::max(offset, 0), length);
        if (!store.remove(offset, length))
            return;
        undo.Push(std::make_shared<UndoableDelete>(*this, offset, removed, caret, currentEventId));
        lines.remove(offset, length);
        Highlight();
        // The caret moves back from where it was, not from `offset`, and is clamped at 0; caret 3
        // with length 5 gives 0.
        if (moveCaret)
            caret = std::max(0, caret - length);
    }
    CharPos CaretPos() const override { return caret; }
    // Offsets outside the text are clamped, so 99 on a 10-character text gives 10.
    void setSelStart(CharPos offset) override { caret = std::clamp<CharPos>(offset, 0, store.Length()); }
    CharPos TextLength() const override { return store.Length(); }

    // ---- messages ----
    void receiveMessage(Message& m) override
    {
        // Only kind 2 from the line table is used; info 2 and 3 become the range's two arguments.
        if (m.Sender() == &lines) {
            if (m.Kind() == 2) {
                modifiedLines.AddRange(std::make_shared<ModifiedLineRange>(m.Info(2).toInt(), m.Info(3).toInt()));
            }
        } else if (highlighter_ && m.Sender() == highlighter_.get()) {
            if (m.Kind() == 0)
                ++completed;
            else if (m.Kind() == 1)
                highlightedLines.push_back(m.Info(2).toInt());
            else if (m.Kind() == 2)
                highlightedLines.push_back(-2); // a repaint after on-screen lines
        }
    }

    std::shared_ptr<HighlightDefinition> definition;
    GapBuffer store;
    // `store` is declared before `lines`, so it exists when the line table is built over it.
    LineManager lines { store, 4 };
    ModifiedLineRangeManager modifiedLines;
    UndoManager undo;
    ModifiedLineRange visible { 0, 0 };
    bool foldings = true;
    CharPos caret = 0;
    int32_t currentEventId = 0;
    QSet<LineIndex> invalidated;
    // Lines reported by the highlighter, with -2 marking a repaint after on-screen lines.
    std::vector<LineIndex> highlightedLines;
    int completed = 0;

private:
    std::unique_ptr<LineHighlighter> highlighter_;
};

} // namespace qv::test
