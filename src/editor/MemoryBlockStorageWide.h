#pragma once

#include "editor/IBufferStorage.h"

#include <memory>

namespace qv
{

// The gap buffer's character array: one 32-bit code point per character
// (UTF-32 in host order). Characters added by a resize are U+0000.
class MemoryBlockStorageWide : public IBufferStorage
{
public:
    explicit MemoryBlockStorageWide(CharPos size = 0);

    void setSize(CharPos n) override;
    CharPos Size() const override { return size_; }
    QString StringValue(CharPos offset, CharPos n) const override;
    void setStringValue(CharPos offset, const char32_t* chars, CharPos count) override;
    void Copy(const IBufferStorage& source, CharPos sourceOffset, CharPos destOffset, CharPos count) override;
    int ByteAt(CharPos offset) const override;
    const char32_t* data() const override { return Storage.get(); }
    char32_t* data() override { return Storage.get(); }

private:
    // Not zero-filled: the gap's contents mean nothing and every character
    // outside it is written before it is read.
    std::unique_ptr<char32_t[]> Storage;
    CharPos size_ = 0;
};

} // namespace qv
