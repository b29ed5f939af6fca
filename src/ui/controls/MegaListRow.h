#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv
{

// One row of a MegaListbox: its cell texts packed into one heap block (the
// end offsets of the texts, then their UTF-16 characters), and, only for rows
// that have them, the row tag and the per-cell tags, check states and types.
// A row of a list of 1,000,000 thus costs one allocation for its texts and a
// pointer-sized slot for everything else.
//
// A row has as many cells as its block holds; cells past that read empty.
class MegaListRow
{
public:
    // What a cell carries besides its text.
    struct CellExtra {
        QVariant Tag;
        int8_t Type = 0; // 0 default, 1 normal, 2 check box, 3 editable
        int8_t State = 0; // check box: 0 unchecked, 1 checked, 2 indeterminate
    };
    struct Extra {
        QVariant RowTag;
        bool Expanded = false;
        std::vector<CellExtra> Cells;
    };

    MegaListRow() = default;
    MegaListRow(const MegaListRow& other);
    MegaListRow& operator=(const MegaListRow& other);
    MegaListRow(MegaListRow&& other) noexcept;
    MegaListRow& operator=(MegaListRow&& other) noexcept;
    ~MegaListRow();

    int CellCount() const { return block_ ? static_cast<int>(block_[0]) : 0; }
    QStringView View(int column) const;
    QString Text(int column) const { return View(column).toString(); }
    // Sets one cell; the row grows to hold it.
    void Set(int column, QStringView text);
    // Replaces every cell at once (one allocation).
    void SetAll(const QStringView* texts, int count);
    // Exchanges the texts of two cells.
    void SwapCells(int a, int b);

    // Tags, check states and types; nullptr/empty when the row has none.
    const Extra* Extras() const { return extra_.get(); }
    Extra& MutableExtras();
    const CellExtra* ExtraOf(int column) const;
    CellExtra& MutableExtraOf(int column);

    size_t MemoryBytes() const;

private:
    void release();
    const char16_t* chars() const { return reinterpret_cast<const char16_t*>(block_ + 1 + block_[0]); }

    // block_[0] = number of cells n; block_[1..n] = end offsets; then text.
    uint32_t* block_ = nullptr;
    std::unique_ptr<Extra> extra_;
};

} // namespace qv
