#pragma once

#include <QString>

class QWidget;

namespace qv
{

// Selection and replacement in any of the document window's text controls:
// a single-line field (TextFieldUndo), a text area (TextAreaUndo) or the raw
// HTML editor (CustomEditField). Other widgets have no selection: start and
// length 0, and nothing is replaced (false).
namespace TextTargets
{
bool IsTextControl(const QWidget* control);
int SelStart(const QWidget* control);
int SelLength(const QWidget* control);
QString SelText(const QWidget* control);
void Select(QWidget* control, int start, int length);
// Replaces the selection with text, as one undo step; the insertion point
// then stands after the text with nothing selected.
bool ReplaceSelection(QWidget* control, const QString& text);
} // namespace TextTargets

} // namespace qv
