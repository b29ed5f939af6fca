/*
 * Converts text sizes to pixels and writes them into character formats. DefaultSize and EditorFont
 * derive the base size from the small system font. SizeOf reads the size a format gives,
 * converting points at the editor's logical DPI. SetSize and ApplySize write pixel sizes and
 * remove any point size.
 */
#include "compose/StyledSizes.h"

#include "util/gui/LayoutHelpers.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::StyledSizes
{

namespace
{
// Without an editor, or with a DPI of 0 or less, 96 is assumed; at 96 DPI a 9 pt font is 9 × 96 /
// 72 = 12 pixels.
double dpi(const QWidget* editor) { return editor && editor->logicalDpiY() > 0 ? editor->logicalDpiY() : 96.0; }
} // namespace

int DefaultSize(const QWidget* editor)
{
    const QFont small = layout::SmallSystemFont();
    const int pixels = small.pixelSize() > 0 ? small.pixelSize()
                                             : static_cast<int>(std::lround(small.pointSizeF() * dpi(editor) / 72.0));
    // Example: an 8 pt font at 96 DPI gives 10.67, rounded to 11, exactly the minimum; any smaller
    // result is raised to 11.
    return std::max(kMinimumDefaultSize, pixels);
}

QFont EditorFont(const QWidget* editor)
{
    QFont f = layout::SmallSystemFont();
    f.setPixelSize(DefaultSize(editor));
    return f;
}

int SizeOf(const QTextCharFormat& format, const QWidget* editor)
{
    // A positive pixel size wins; the point size is consulted only when there is none.
    if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        return format.intProperty(QTextFormat::FontPixelSize);
    if (format.fontPointSize() > 0)
        return std::max(1, static_cast<int>(std::lround(format.fontPointSize() * dpi(editor) / 72.0)));
    return 0;
}

void SetSize(QTextCharFormat& format, int pixels)
{
    // Clearing the point size leaves pixels as the format's only size property.
    format.clearProperty(QTextFormat::FontPointSize);
    format.setProperty(QTextFormat::FontPixelSize, pixels);
}

void ApplySize(QTextEdit* editor, int pixels)
{
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection()) {
        // With nothing selected, only the format for the next typed text changes.
        QTextCharFormat f = editor->currentCharFormat();
        SetSize(f, pixels);
        editor->setCurrentCharFormat(f);
        return;
    }
    // Run by run: a merged format cannot take away a pasted size in points,
    // which would otherwise stand beside the new size. The runs are read
    // first: giving one its format may join it to its neighbours.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    struct Run {
        int from, to;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    for (QTextBlock b = editor->document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Runs are cut to the selection, so a fragment that straddles start or end contributes
            // only its inside part.
            const int from = std::max(start, frag.position());
            const int to = std::min(end, frag.position() + frag.length());
            if (from < to)
                runs.push_back({ from, to, frag.charFormat() });
        }
    }
    // The edit block makes all the run changes a single undo step.
    cursor.beginEditBlock();
    for (Run& run : runs) {
        SetSize(run.format, pixels);
        QTextCursor part(editor->document());
        part.setPosition(run.from);
        part.setPosition(run.to, QTextCursor::KeepAnchor);
        // setCharFormat replaces the run's whole format, so each run gets its own copied format
        // with only the size changed.
        part.setCharFormat(run.format);
    }
    cursor.endEditBlock();
}

} // namespace qv::StyledSizes
