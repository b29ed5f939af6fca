#pragma once

#include "editor/EditorTypes.h"
#include "editor/IBufferStorage.h"

#include <QString>
#include <memory>
#include <string_view>

namespace qv
{

// The whole text of one editor: a gap buffer of characters. The characters
// lie in one array with a movable hole (the gap) at the place of the last
// edit, so a run of edits at one place copies nothing but the new text.
//
// Offsets and lengths count characters (code points). NUL characters are
// kept. replace, insert and getText check the offset first and raise
// OutOfBoundsException ("Tried to access the buffer at invalid index.")
// before changing anything; remove returns false instead. A negative length
// is refused the same way.
class GapBuffer
{
public:
    GapBuffer();
    virtual ~GapBuffer() = default;
    GapBuffer(const GapBuffer&) = delete;
    GapBuffer& operator=(const GapBuffer&) = delete;

    virtual void insert(CharPos offset, const QString& text);
    virtual QString getText(CharPos offset, CharPos length) const;
    virtual void setText(const QString& text);
    virtual void replace(CharPos offset, CharPos length, const QString& text);
    // False (and nothing changed) when offset lies outside the text or the
    // text is empty; a length past the end removes up to the end.
    virtual bool remove(CharPos offset, CharPos length);
    // The characters of [offset, offset + length) in place, as one run or
    // two (before and after the gap), valid until the next edit; both empty
    // for an empty range. Raises like getText for a bad offset.
    void Runs(CharPos offset, CharPos length, std::u32string_view& first, std::u32string_view& second) const;
    // The one character at offset; empty at or past the end.
    virtual QString getCharAt(CharPos offset) const;
    // The code point at offset (0 <= offset < Length).
    char32_t charAt(CharPos offset) const;
    // The low-order byte of the code point at offset (0 <= offset < Length).
    virtual int getByteAt(CharPos offset) const;

    CharPos Length() const;
    // Counts the changes of the text: equal numbers, the same text.
    uint64_t Revision() const { return revision_; }
    CharPos GapLength() const { return gapEnd() - gapStart; }
    QString Stats() const;

    // Test support: the physical layout.
    CharPos PhysicalSize() const { return buffer->Size(); }
    CharPos GapStart() const { return gapStart; }
    // Checks the gap's bounds; throws std::logic_error when broken.
    void checkInvariants() const;

protected:
    void placeGap(CharPos offset);
    void ensureBufferSize(CharPos needed);
    void checkBounds(CharPos offset) const;
    std::unique_ptr<IBufferStorage> getBufferStorage(CharPos size) const;
    CharPos gapEnd() const { return mgapEnd; }
    void setGapEnd(CharPos value);

    std::unique_ptr<IBufferStorage> buffer;
    CharPos gapStart = 0;
    double lastOpMicros = 0;

private:
    CharPos mgapEnd = 0;
    uint64_t revision_ = 0;
};

} // namespace qv
