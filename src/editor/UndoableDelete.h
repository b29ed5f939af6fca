#pragma once

#include "editor/IEditorControl.h"
#include "editor/UndoableAction.h"

namespace qv
{

// The record of a deletion: undo inserts the text again and puts the caret
// back where it was (clamped into the text); redo removes it again. Does
// nothing once its control is gone.
class UndoableDelete : public UndoableAction
{
public:
    UndoableDelete(IEditorControl& owner, CharPos offset, const QString& text, CharPos oldCaretPos, int32_t eventId);
    void Undo() override;
    void Redo() override;

protected:
    CharPos oldCaretPos;
    CharPos offset;
    QString text;
    EditorControlRef Reference;
};

} // namespace qv
