/*
 * Replays a recorded replacement on its control, reached through a weak reference, swapping the
 * new text back for the original on undo and the reverse on redo.
 */
#include "editor/UndoableReplace.h"

#include "editor/TextChars.h"

#include <algorithm>

namespace qv
{

UndoableReplace::UndoableReplace(IEditorControl& owner, CharPos offset_, const QString& originalText_,
    const QString& text_, CharPos oldCaretPos_, int32_t eventId)
    : Reference(owner.weakRef())
    , oldCaretPos(oldCaretPos_)
    , offset(offset_)
    , text(text_)
    , originalText(originalText_)
{
    setEventID(eventId);
}

void UndoableReplace::Undo()
{
    IEditorControl* owner = Reference.get();
    if (!owner)
        return;
    // The span covers the text now in place: text on undo, originalText on redo.
    owner->Replace(offset, CharCount(text), originalText, -1);
    // Undo restores the caret saved before the edit, clamped into the text.
    owner->setSelStart(std::clamp<CharPos>(oldCaretPos, 0, owner->TextLength()));
}

void UndoableReplace::Redo()
{
    IEditorControl* owner = Reference.get();
    if (!owner)
        return;
    owner->Replace(offset, CharCount(originalText), text, -1);
    owner->setSelStart(std::clamp<CharPos>(owner->CaretPos(), 0, owner->TextLength()));
}

} // namespace qv
