/*
 * Replays a recorded deletion on its control, reached through a weak reference: undo inserts the
 * text back, and redo removes it again.
 */
#include "editor/UndoableDelete.h"

#include "editor/TextChars.h"

#include <algorithm>

namespace qv
{

UndoableDelete::UndoableDelete(
    IEditorControl& owner, CharPos offset_, const QString& text_, CharPos oldCaretPos_, int32_t eventId)
    : oldCaretPos(oldCaretPos_)
    , offset(offset_)
    , text(text_)
    , Reference(owner.weakRef())
{
    setEventID(eventId);
}

void UndoableDelete::Undo()
{
    IEditorControl* owner = Reference.get();
    if (!owner)
        return;
    owner->Insert(offset, text);
    owner->setSelStart(std::clamp<CharPos>(oldCaretPos, 0, owner->TextLength()));
}

void UndoableDelete::Redo()
{
    IEditorControl* owner = Reference.get();
    if (!owner)
        return;
    owner->Remove(offset, CharCount(text), true);
    // Redo leaves the caret where the removal put it, only clamped into the text.
    owner->setSelStart(std::clamp<CharPos>(owner->CaretPos(), 0, owner->TextLength()));
}

} // namespace qv
