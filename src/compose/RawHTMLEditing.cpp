/*
 * Thin helpers over CustomEditField that select, read and replace text by character offsets, plus
 * a search for the first body tag in an HTML string. Select clamps its range to the text, and both
 * replace helpers finish through Select, so the caret ends inside the text. FindBodyTag works on a
 * plain string and does not touch any editor.
 */
#include "compose/RawHTMLEditing.h"

#include "editor/HighlightDefinition.h"
#include "editor/gui/CustomEditField.h"

#include <algorithm>

namespace qv::RawHTMLEditing
{

QString SelText(CustomEditField& editor)
{
    // A negative selection length is treated as 0, which gives an empty string.
    return editor.Text().mid(editor.SelStart(), std::max<int>(0, editor.SelLength()));
}

void Select(CustomEditField& editor, int start, int length)
{
    const int size = static_cast<int>(editor.TextLength());
    // Clamping examples for a 10-character text: Select(12, 5) gives start 10 and length 0;
    // Select(4, 20) gives start 4 and length 6.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    editor.setSelStart(start);
    editor.setSelLength(length);
}

void ReplaceSelection(CustomEditField& editor, const QString& text)
{
    const int start = editor.SelStart();
    const int length = std::max<int>(0, editor.SelLength());
    editor.Replace(start, length, text, -1);
    Select(editor, start + static_cast<int>(text.size()), 0);
}

void ReplaceRange(CustomEditField& editor, int offset, int length, const QString& text)
{
    int caret = editor.SelStart();
    editor.Replace(offset, length, text, -1);
    // Example: with the caret at 20, replacing 5 characters at offset 10 with 8 characters moves
    // the caret to 23. A caret inside the replaced range moves to the range's start, and a caret
    // at or before offset stays where it is.
    if (caret >= offset + length)
        caret += static_cast<int>(text.size()) - length;
    else if (caret > offset)
        caret = offset;
    Select(editor, caret, 0);
}

BodyTag FindBodyTag(const QString& html)
{
    BodyTag tag;
    const QString open = QStringLiteral("<body");
    const qsizetype at = html.indexOf(open, 0, Qt::CaseInsensitive);
    if (at < 0)
        return tag;
    tag.start = static_cast<int>(at);
    const qsizetype from = at + open.size();
    // The search for '>' is bounded by the next "<body", so an unclosed tag does not swallow a
    // later one; with no '>' the tag runs to that limit and closed stays false.
    const qsizetype next = html.indexOf(open, from, Qt::CaseInsensitive);
    const qsizetype limit = next < 0 ? html.size() : next;
    const qsizetype close = html.indexOf(QLatin1Char('>'), from);
    if (close >= 0 && close < limit) {
        tag.closed = true;
        tag.attributes = html.mid(from, close - from);
        // The length covers everything from '<' through '>': for "<body a>" at position 0, close
        // is 7, so length is 8 and attributes is " a".
        tag.length = static_cast<int>(close + 1 - at);
    } else {
        tag.attributes = html.mid(from, limit - from);
        tag.length = static_cast<int>(limit - at);
    }
    return tag;
}

void SetSyntaxDefinition(CustomEditField& editor, std::shared_ptr<HighlightDefinition> definition)
{
    editor.setSyntaxDefinition(std::move(definition));
}

void ClearDirtyLines(CustomEditField& editor) { editor.ClearDirtyLines(); }

} // namespace qv::RawHTMLEditing
