/*
 * Moves actions between the undo and redo stacks in groups that share an event id. It runs each
 * action's Undo or Redo while the undoing flag makes Push drop whatever those calls record. The
 * menus are refreshed after every pass.
 */
#include "editor/UndoManager.h"

namespace qv
{

void UndoManager::Push(Action action)
{
    if (undoing || !action)
        return;
    // The saved state lay in the redo branch that this edit cuts off.
    if (cleanDepth_ > static_cast<long>(UndoStack.size()))
        cleanDepth_ = -1;
    addActionToUndoStack(std::move(action));
    RedoStack.clear();
    refreshMenus();
}

void UndoManager::moveGroup(int32_t eventId, bool undo)
{
    auto& from = undo ? UndoStack : RedoStack;
    for (;;) {
        if (from.empty())
            return;
        bool moved = false;
        {
            // Clears undoing on every exit from this block, including when Undo or Redo throws.
            struct Guard {
                bool& flag;
                ~Guard() { flag = false; }
            } guard { undoing };
            undoing = true;
            Action top = from.back();
            if (top->EventID() == eventId) {
                from.pop_back();
                if (undo)
                    addActionToRedoStack(top);
                else
                    addActionToUndoStack(top);
                moved = true;
                try {
                    if (undo)
                        top->Undo();
                    else
                        top->Redo();
                } catch (...) {
                    refreshMenus();
                    throw;
                }
            }
        }
        refreshMenus();
        // Id 0 moves only one action. Otherwise the loop stops at the first top with another id:
        // with undo-stack ids 3, 5, 5, Undo(5) moves both 5s and keeps the 3.
        if (eventId == 0 || !moved)
            return;
    }
}

void UndoManager::Undo(int32_t eventId) { moveGroup(eventId, true); }

void UndoManager::Redo(int32_t eventId) { moveGroup(eventId, false); }

void UndoManager::Undo()
{
    if (CanUndo())
        Undo(UndoStack.back()->EventID());
}

void UndoManager::Redo()
{
    if (CanRedo())
        Redo(RedoStack.back()->EventID());
}

void UndoManager::Reset()
{
    UndoStack.clear();
    RedoStack.clear();
    undoing = false;
    cleanDepth_ = 0;
    refreshMenus();
}

} // namespace qv
