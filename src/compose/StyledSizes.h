#pragma once

#include <QFont>

class QTextCharFormat;
class QTextEdit;
class QWidget;

namespace qv::StyledSizes
{

// Text sizes of the styled editor. A size N is N pixels wherever it
// appears: in the editor, in a document's style runs, in the sent message's
// style sheet ("font-size: Npx") and in the raw HTML editor's Set Text Size.
// Documents stored earlier keep their numbers, which now show at the size
// they are sent at.

// The smallest size text without a size of its own is shown at.
constexpr int kMinimumDefaultSize = 11;

// The size of text without a size of its own: the small system font's size
// in pixels at the editor's resolution, never under kMinimumDefaultSize.
int DefaultSize(const QWidget* editor);
// The editor's font: the small system font at DefaultSize pixels.
QFont EditorFont(const QWidget* editor);

// The size in pixels that format gives its text (a pasted size in points
// converted at the editor's resolution); 0 when it gives none.
int SizeOf(const QTextCharFormat& format, const QWidget* editor);
// Gives format the size in pixels (and no size in points).
void SetSize(QTextCharFormat& format, int pixels);
// Gives the editor's selection, or the text typed next when nothing is
// selected, the size in pixels; every other property stays.
void ApplySize(QTextEdit* editor, int pixels);

} // namespace qv::StyledSizes
