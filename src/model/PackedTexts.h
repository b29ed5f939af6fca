#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace qv
{

// A fixed number of texts kept in one heap block: the end offsets of the
// texts followed by their UTF-16 characters. When every text is empty no
// block is allocated. Reading gives a view into the block (or a QString
// copy); changing one text rebuilds the block.
//
// This keeps a contact, which carries seventeen mostly short texts, to one
// allocation for all of them.
template <int N> class PackedTexts
{
public:
    static constexpr int kCount = N;

    PackedTexts() = default;
    PackedTexts(const PackedTexts& other) { copyFrom(other); }
    PackedTexts& operator=(const PackedTexts& other)
    {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    PackedTexts(PackedTexts&& other) noexcept
        : block_(other.block_)
    {
        other.block_ = nullptr;
    }
    PackedTexts& operator=(PackedTexts&& other) noexcept
    {
        if (this != &other) {
            release();
            block_ = other.block_;
            other.block_ = nullptr;
        }
        return *this;
    }
    ~PackedTexts() { release(); }

    QStringView View(int i) const
    {
        if (!block_ || i < 0 || i >= N)
            return {};
        const uint32_t start = i == 0 ? 0 : block_[i - 1];
        return QStringView(chars() + start, static_cast<qsizetype>(block_[i] - start));
    }
    QString Text(int i) const { return View(i).toString(); }

    void Set(int i, QStringView value)
    {
        if (i < 0 || i >= N || View(i) == value)
            return;
        std::array<QStringView, N> all;
        for (int k = 0; k < N; ++k)
            all[k] = k == i ? value : View(k);
        SetAll(all);
    }

    // Replaces every text at once (one allocation).
    void SetAll(const std::array<QStringView, N>& values)
    {
        qsizetype total = 0;
        for (const QStringView& v : values)
            total += v.size();
        uint32_t* fresh = nullptr;
        if (total > 0) {
            fresh = static_cast<uint32_t*>(::operator new(sizeof(uint32_t) * N + sizeof(char16_t) * total));
            char16_t* out = reinterpret_cast<char16_t*>(fresh + N);
            uint32_t end = 0;
            for (int k = 0; k < N; ++k) {
                const QStringView v = values[k];
                std::copy(v.utf16(), v.utf16() + v.size(), out + end);
                end += static_cast<uint32_t>(v.size());
                fresh[k] = end;
            }
        }
        release();
        block_ = fresh;
    }

    // Asks the processor to fetch the start of the block (the offsets and
    // the first texts) ahead of reading it.
    void Prefetch() const
    {
        __builtin_prefetch(block_);
        __builtin_prefetch(reinterpret_cast<const char*>(block_) + 64);
    }

    // Bytes on the heap (for memory accounting).
    size_t HeapBytes() const { return block_ ? sizeof(uint32_t) * N + sizeof(char16_t) * block_[N - 1] : 0; }

private:
    const char16_t* chars() const { return reinterpret_cast<const char16_t*>(block_ + N); }
    void release()
    {
        ::operator delete(block_);
        block_ = nullptr;
    }
    void copyFrom(const PackedTexts& other)
    {
        block_ = nullptr;
        if (!other.block_)
            return;
        const size_t bytes = other.HeapBytes();
        block_ = static_cast<uint32_t*>(::operator new(bytes));
        std::memcpy(block_, other.block_, bytes);
    }

    uint32_t* block_ = nullptr;
};

} // namespace qv
