#pragma once

#include "editor/IEditorControl.h"
#include "editor/UndoableAction.h"

namespace qv
{

// The record of a replacement (an insertion replaces an empty range): undo
// puts originalText back and the caret where it was (clamped into the
// text); redo puts text in again. Does nothing once its control is gone.
class UndoableReplace : public UndoableAction
{
public:
    UndoableReplace(IEditorControl& owner, CharPos offset, const QString& originalText, const QString& text,
        CharPos oldCaretPos, int32_t eventId);
    void Undo() override;
    void Redo() override;

protected:
    EditorControlRef Reference;
    CharPos oldCaretPos;
    CharPos offset;
    QString text;
    QString originalText;
};

} // namespace qv
