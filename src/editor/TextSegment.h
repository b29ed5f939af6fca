#pragma once

#include "editor/DataRange.h"

#include <QString>
#include <memory>
#include <vector>

namespace qv
{

// A styled run inside one line: a word, a space, a tab, a line end, a run
// coloured by the highlighter, or a placeholder. Offsets of segments made for
// a line are relative to the start of that line.
class TextSegment : public DataRange
{
public:
    enum Kind : int32_t { kText = 0, kSpace = 1, kTab = 2, kLineEnd = 3, kPlaceholder = 4 };

    TextSegment();
    TextSegment(int32_t offset, int32_t length, int32_t type, Colour textColor, Colour backgroundColor, bool bold,
        bool italic, bool underline);

    // A copy with the same extent and style (a plain TextSegment unless a
    // subclass says otherwise).
    virtual std::shared_ptr<TextSegment> Clone() const;
    // Keeps the first n characters and returns the rest (0 < n < length).
    std::shared_ptr<TextSegment> SplitAtLength(int32_t n);

    Colour textColor() const { return mTextColor; }
    Colour backgroundColor() const { return mBackgroundColor; }
    bool hasBackgroundColor() const { return mHasBackgroundColor; }
    QString lastFont() const { return mLastFont; }
    int32_t lastSize() const { return mLastSize; }
    // Records the font with which width was measured.
    void setMeasuredWith(const QString& font, int32_t size)
    {
        mLastFont = font;
        mLastSize = size;
    }

    int32_t Type = kText;
    // Drawn width in pixels; -1 when not measured.
    double width = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;

protected:
    void copyStyleTo(TextSegment& other) const;

    QString mLastFont;
    int32_t mLastSize = 0;
    Colour mTextColor = 0;
    Colour mBackgroundColor = 0;
    bool mHasBackgroundColor = false;
};

// The styled runs of one line, held by value (a placeholder appears here as
// a plain segment of kind 4; the placeholder itself is in the line's
// placeholder list).
using SegmentList = std::vector<TextSegment>;

} // namespace qv
