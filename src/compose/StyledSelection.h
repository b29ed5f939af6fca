#pragma once

#include <functional>

class QTextCharFormat;
class QTextCursor;

namespace qv
{

// Whether every character of the cursor's selection has a style (bold,
// italic...), asked once per run of one format, not once per character, so
// that a selection over a long text costs what its runs cost. Without a
// selection: the cursor's current format.
bool WholeSelectionHas(const QTextCursor& cursor, const std::function<bool(const QTextCharFormat&)>& has);

} // namespace qv
