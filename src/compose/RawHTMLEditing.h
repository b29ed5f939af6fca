#pragma once

#include <QString>
#include <memory>

namespace qv
{

class CustomEditField;
class HighlightDefinition;

// The edits the document window makes in its raw HTML editor, each one
// undoable step of the editor's own history.
namespace RawHTMLEditing
{

// The selected text.
QString SelText(CustomEditField& editor);
// Selects length characters from start (clamped to the text).
void Select(CustomEditField& editor, int start, int length);
// Replaces the selection with text (also at offset 0 with nothing
// selected) and leaves the caret right after it, nothing selected.
void ReplaceSelection(CustomEditField& editor, const QString& text);
// Replaces length characters at offset, leaving the caret where it was
// relative to the text after the change.
void ReplaceRange(CustomEditField& editor, int offset, int length, const QString& text);

// Where the first body tag of html starts ("<body" in any letter case) and
// how long it is up to and including its ">" (to the next "<body" or the
// end of the text when it has no ">"); start -1 when there is none.
struct BodyTag {
    int start = -1;
    int length = 0;
    QString attributes; // between "<body" and ">"
    bool closed = false; // ends in ">"
};
BodyTag FindBodyTag(const QString& html);

void SetSyntaxDefinition(CustomEditField& editor, std::shared_ptr<HighlightDefinition> definition);
void ClearDirtyLines(CustomEditField& editor);

} // namespace RawHTMLEditing

} // namespace qv
