#pragma once

#include "editor/UndoableAction.h"

#include <functional>
#include <memory>
#include <vector>

namespace qv
{

// The undo history of one editor: an undo and a redo stack, undone and
// redone in groups of actions sharing one event id (id 0 stands alone), a
// guard that drops the actions the undoing itself records, and a clean
// marker: the undo-stack depth at the last save. isDirty() is true whenever
// the history stands anywhere but at that marker; a new edit made after
// undoing past the marker cuts the redo branch that held it, and the text
// can then not come back to the saved state by undo or redo (dirty until
// the next save).
//
// An exception from an action's Undo or Redo reaches the caller; the guard
// is reset on every path and the action stays on the stack it was moved to.
class UndoManager
{
public:
    using Action = std::shared_ptr<UndoableAction>;

    // Records an action; ignored while undoing or for nullptr. Empties the
    // redo stack.
    void Push(Action action);
    // Undoes (redoes) the top action and every action directly below it with
    // the same non-zero event id.
    void Undo();
    void Redo();
    void Undo(int32_t eventId);
    void Redo(int32_t eventId);
    // Forgets all history; the current text counts as saved.
    void Reset();
    bool isDirty() const { return cleanDepth_ != static_cast<long>(UndoStack.size()); }
    // The current text is the saved one.
    void ResetDirtyFlag() { cleanDepth_ = static_cast<long>(UndoStack.size()); }
    bool isUndoing() const { return undoing; }
    bool CanUndo() const { return !UndoStack.empty(); }
    bool CanRedo() const { return !RedoStack.empty(); }
    int undoCount() const { return static_cast<int>(UndoStack.size()); }
    int redoCount() const { return static_cast<int>(RedoStack.size()); }

    // Called after Push, Reset and each undo or redo pass, so the Edit menu
    // can refresh its Undo and Redo items.
    std::function<void()> onMenuRefresh;

protected:
    void addActionToUndoStack(Action action) { UndoStack.push_back(std::move(action)); }
    void addActionToRedoStack(Action action) { RedoStack.push_back(std::move(action)); }

private:
    void refreshMenus() const
    {
        if (onMenuRefresh)
            onMenuRefresh();
    }
    // Undoes (redoes) the top group of actions with the event id.
    void moveGroup(int32_t eventId, bool undo);

    std::vector<Action> UndoStack;
    std::vector<Action> RedoStack;
    bool undoing = false;
    // Undo-stack depth of the saved state; -1 when no history position
    // matches it any more.
    long cleanDepth_ = 0;
};

} // namespace qv
