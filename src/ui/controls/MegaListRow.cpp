/*
 * Keeps a row's cell texts in one raw heap block: a cell count, then one running end offset per
 * cell, then all UTF-16 characters back to back. Tags, types and check states go into a separately
 * allocated Extra, which is created only when first asked for. Every text change goes through
 * SetAll, which builds a fresh block from views and frees the old one only after copying, so
 * callers may pass views into the current block. Copying rebuilds the block through SetAll; moving
 * hands over the block pointer and leaves the source empty.
 */
#include "ui/controls/MegaListRow.h"

#include <cstring>

namespace qv
{

// Delegates to copy assignment; block_ and extra_ start null from their member initializers, so
// the release inside SetAll has nothing to free.
MegaListRow::MegaListRow(const MegaListRow& other)
{
    *this = other;
}

MegaListRow& MegaListRow::operator=(const MegaListRow& other)
{
    if (this == &other)
        return *this;
    // Views into other's block; SetAll copies them before it frees this row's own block, and
    // other's block is never touched.
    std::vector<QStringView> texts;
    for (int i = 0; i < other.CellCount(); ++i)
        texts.push_back(other.View(i));
    SetAll(texts.data(), static_cast<int>(texts.size()));
    // Extras are deep-copied, so the two rows never share tags; a source without extras gives a
    // copy without extras.
    extra_ = other.extra_ ? std::make_unique<Extra>(*other.extra_) : nullptr;
    return *this;
}

MegaListRow::MegaListRow(MegaListRow&& other) noexcept
    : block_(other.block_)
    , extra_(std::move(other.extra_))
{
    // A null source block makes the source's destructor delete nullptr, which does nothing.
    other.block_ = nullptr;
}

MegaListRow& MegaListRow::operator=(MegaListRow&& other) noexcept
{
    if (this != &other) {
        // This row's own block is freed first so it is not leaked when the other's pointer
        // replaces it.
        release();
        block_ = other.block_;
        other.block_ = nullptr;
        extra_ = std::move(other.extra_);
    }
    return *this;
}

MegaListRow::~MegaListRow()
{
    release();
}

void MegaListRow::release()
{
    ::operator delete(block_);
    block_ = nullptr;
}

QStringView MegaListRow::View(int column) const
{
    // Any column at or past the count reads as an empty view, as does every column of a row with
    // no block.
    if (!block_ || column < 0 || column >= static_cast<int>(block_[0]))
        return {};
    // Cell i spans from block_[i] (the end of cell i-1) to block_[i+1], and cell 0 starts at 0.
    // For "ab", "", "xyz" the block is {3, 2, 2, 5}: column 2 is 2..5 and column 1 is 2..2, so it
    // is empty.
    const uint32_t start = column == 0 ? 0 : block_[column];
    return QStringView(chars() + start, static_cast<qsizetype>(block_[column + 1] - start));
}

void MegaListRow::Set(int column, QStringView text)
{
    if (column < 0 || View(column) == text)
        return;
    // Setting past the last cell grows the row: "x" at column 4 of a 2-cell row builds five views,
    // with columns 2 and 3 empty.
    const int n = std::max(CellCount(), column + 1);
    std::vector<QStringView> texts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        texts[static_cast<size_t>(i)] = i == column ? text : View(i);
    SetAll(texts.data(), n);
}

void MegaListRow::SetAll(const QStringView* texts, int count)
{
    // Trailing empty cells need no room.
    while (count > 0 && texts[count - 1].isEmpty())
        --count;
    // When every cell is empty, count drops to 0 and fresh stays null, so the row goes back to no
    // block and CellCount 0.
    uint32_t* fresh = nullptr;
    if (count > 0) {
        size_t total = 0;
        for (int i = 0; i < count; ++i)
            total += static_cast<size_t>(texts[i].size());
        fresh = static_cast<uint32_t*>(
            ::operator new(sizeof(uint32_t) * (1 + static_cast<size_t>(count)) + sizeof(char16_t) * total));
        fresh[0] = static_cast<uint32_t>(count);
        char16_t* out = reinterpret_cast<char16_t*>(fresh + 1 + count);
        uint32_t end = 0;
        for (int i = 0; i < count; ++i) {
            const auto len = static_cast<uint32_t>(texts[i].size());
            // An empty view may hold a null pointer, and memcpy with a null pointer is undefined
            // even for zero bytes.
            if (len)
                std::memcpy(out + end, texts[i].utf16(), len * sizeof(char16_t));
            end += len;
            // Running end offset: "ab", "", "xyz" store 2, 2, 5.
            fresh[i + 1] = end;
        }
    }
    // The old block is freed only now, because Set and SwapCells pass views that point into it.
    release();
    block_ = fresh;
}

void MegaListRow::SwapCells(int a, int b)
{
    // Swapping a cell with one past the end grows the row: a=0, b=3 in a 2-cell row moves cell 0's
    // text to column 3 and leaves column 0 empty.
    if (a == b || a < 0 || b < 0)
        return;
    const int n = std::max({ CellCount(), a + 1, b + 1 });
    std::vector<QStringView> texts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        texts[static_cast<size_t>(i)] = View(i == a ? b : i == b ? a : i);
    // The views point into the old block, which SetAll frees only after copying.
    SetAll(texts.data(), n);
}

MegaListRow::Extra& MegaListRow::MutableExtras()
{
    // Extras are created on first mutable access, so a row that never needs them carries only a
    // null pointer.
    if (!extra_)
        extra_ = std::make_unique<Extra>();
    return *extra_;
}

const MegaListRow::CellExtra* MegaListRow::ExtraOf(int column) const
{
    // Read access never allocates; columns past the stored cell extras read as null.
    if (!extra_ || column < 0 || column >= static_cast<int>(extra_->Cells.size()))
        return nullptr;
    return &extra_->Cells[static_cast<size_t>(column)];
}

MegaListRow::CellExtra& MegaListRow::MutableExtraOf(int column)
{
    Extra& e = MutableExtras();
    // The gap up to the column is filled with default CellExtra values (type 0, state 0).
    if (column >= static_cast<int>(e.Cells.size()))
        e.Cells.resize(static_cast<size_t>(column) + 1);
    return e.Cells[static_cast<size_t>(column)];
}

size_t MegaListRow::MemoryBytes() const
{
    size_t bytes = sizeof(*this);
    // The last end offset block_[n] is the total character count. For {3, 2, 2, 5} this is 4*4 +
    // 2*5 = 26 bytes. Extras are counted by the vector's capacity, since that is what is
    // allocated.
    if (block_)
        bytes += sizeof(uint32_t) * (1 + block_[0]) + sizeof(char16_t) * (block_[0] ? block_[block_[0]] : 0);
    if (extra_)
        bytes += sizeof(Extra) + extra_->Cells.capacity() * sizeof(CellExtra);
    return bytes;
}

} // namespace qv
