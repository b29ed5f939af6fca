/*
 * Tests a character-format predicate across a selection by walking the document's blocks and their
 * fragments. Each fragment that overlaps the selection is tested once, and the walk stops at the
 * first one that fails.
 */
#include "compose/StyledSelection.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qv
{

bool WholeSelectionHas(const QTextCursor& cursor, const std::function<bool(const QTextCharFormat&)>& has)
{
    // Without a selection, the cursor's own format decides; this is the format that typed text
    // would get.
    if (!cursor.hasSelection())
        return has(cursor.charFormat());
    const QTextDocument* doc = cursor.document();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    bool any = false;
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A fragment ending at or before start lies wholly before the selection; one starting
            // at end or later begins past it, as does every later fragment in the block.
            if (!f.isValid() || f.position() + f.length() <= start)
                continue;
            if (f.position() >= end)
                break;
            any = true;
            if (!has(f.charFormat()))
                return false;
        }
    // A selection of line ends only: the format at its end.
    return any || has(cursor.charFormat());
}

} // namespace qv
