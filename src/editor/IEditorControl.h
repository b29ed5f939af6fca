#pragma once

#include "editor/EditorTypes.h"

#include <QString>
#include <memory>

namespace qv
{

class ModifiedLineRange;
class IEditorControl;

// A weak reference to an editor control: it never keeps the control alive
// and gives nullptr once the control is gone.
class EditorControlRef
{
public:
    EditorControlRef() = default;
    explicit EditorControlRef(std::weak_ptr<IEditorControl*> ref)
        : ref_(std::move(ref))
    {
    }
    IEditorControl* get() const
    {
        const auto alive = ref_.lock();
        return alive ? *alive : nullptr;
    }

private:
    std::weak_ptr<IEditorControl*> ref_;
};

// What the editor's text model asks of the code-editor control that owns it
// (the line highlighter and the undo actions call these). The control
// implements them; tests use a small fake.
//
// Replace and Remove must check the offset against the text before they
// record an undo action, so a refused edit leaves no action behind.
class IEditorControl
{
public:
    IEditorControl()
        : alive_(std::make_shared<IEditorControl*>(this))
    {
    }
    virtual ~IEditorControl() = default;
    IEditorControl(const IEditorControl&) = delete;
    IEditorControl& operator=(const IEditorControl&) = delete;

    EditorControlRef weakRef() const { return EditorControlRef(alive_); }

    // The lines on screen: painting moves it (offset and ResetIndex when the
    // first line on screen changes, length on every paint).
    virtual ModifiedLineRange& VisibleLineRange() = 0;
    virtual bool EnableLineFoldings() const = 0;
    // Marks a line for repaint (a negative index marks all); paints nothing.
    virtual void InvalidateLine(LineIndex line) = 0;

    // Edits: Replace(offset, 0, text, -1).
    virtual void Insert(CharPos offset, const QString& text) = 0;
    // Replaces length characters at offset; an event id below 0 stands for
    // the control's current one.
    virtual void Replace(CharPos offset, CharPos length, const QString& text, int32_t eventId) = 0;
    // Removes length characters at offset; with moveCaret the selection start
    // moves back by the length.
    virtual void Remove(CharPos offset, CharPos length, bool moveCaret) = 0;
    virtual CharPos CaretPos() const = 0;
    // Moves the selection to start at offset with length 0.
    virtual void setSelStart(CharPos offset) = 0;
    virtual CharPos TextLength() const = 0;

private:
    std::shared_ptr<IEditorControl*> alive_;
};

} // namespace qv
