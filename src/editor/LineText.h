#pragma once

#include "editor/EditorTypes.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace qv
{

// A line being highlighted, with the conversion from UTF-16 positions (what
// the regular-expression engine reports) to character offsets. Made once per
// line in linear time; a line without surrogate pairs converts for free, so
// no position is ever recounted from the line's start. A lone surrogate is
// replaced by U+FFFD in the line's own copy, so the engine may skip checking
// the text on every search.
class LineText
{
public:
    explicit LineText(QStringView text);
    LineText(const LineText&) = delete;
    LineText& operator=(const LineText&) = delete;

    QStringView text() const { return text_; }
    qsizetype size() const { return text_.size(); }
    // Character offset of the UTF-16 position u (0 <= u <= size).
    CharPos toChar(qsizetype u) const
    {
        return chars_.empty() ? static_cast<CharPos>(u) : chars_[static_cast<size_t>(u)];
    }

private:
    QString owned_;
    QStringView text_;
    // Character offset of each UTF-16 position; empty when they are equal.
    std::vector<CharPos> chars_;
};

} // namespace qv
