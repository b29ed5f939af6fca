/*
 * Builds a LineText in up to three linear passes: one looks for surrogates, one runs only for a
 * lone surrogate and replaces each lone one in an owned copy, and one runs only when a valid pair
 * exists and fills the position table.
 */
#include "editor/LineText.h"

namespace qv
{

LineText::LineText(QStringView text)
    : text_(text)
{
    bool pairs = false;
    bool lone = false;
    for (qsizetype u = 0; u < text.size(); ++u) {
        if (!text[u].isSurrogate())
            continue;
        if (text[u].isHighSurrogate() && u + 1 < text.size() && text[u + 1].isLowSurrogate()) {
            pairs = true;
            ++u;
        } else {
            lone = true;
        }
    }
    if (lone) {
        owned_ = text.toString();
        for (qsizetype u = 0; u < owned_.size(); ++u) {
            if (owned_[u].isHighSurrogate() && u + 1 < owned_.size() && owned_[u + 1].isLowSurrogate())
                ++u;
            else if (owned_[u].isSurrogate())
                owned_[u] = QChar(QChar::ReplacementCharacter);
        }
        text_ = owned_;
        text = text_;
    }
    if (!pairs)
        return;
    // The table has one slot more than the text, so the end position converts too, and both halves
    // of a pair map to one character. Example: a, pair, b gives 0, 1, 1, 2, and 3 at the end.
    chars_.resize(static_cast<size_t>(text.size()) + 1);
    CharPos n = 0;
    for (qsizetype u = 0; u < text.size(); ++u) {
        chars_[static_cast<size_t>(u)] = n;
        const bool pair = text[u].isHighSurrogate() && u + 1 < text.size() && text[u + 1].isLowSurrogate();
        if (pair)
            chars_[static_cast<size_t>(++u)] = n;
        ++n;
    }
    chars_.back() = n;
}

} // namespace qv
