#pragma once

#include <QStringList>
#include <memory>

namespace qv
{

// The option texts of one MegaListbox column, in menu order. A click in a
// cell of the column offers them in a popup menu (MegaListPopup) and writes
// the one picked into the cell. One object may serve several columns or
// lists; the list never changes it, but the owner may, and later menus show
// the change.
class MegaListOptions
{
public:
    MegaListOptions() = default;
    explicit MegaListOptions(QStringList options)
        : Options(std::move(options))
    {
    }

    QStringList Options;
};

using MegaListOptionsRef = std::shared_ptr<MegaListOptions>;

} // namespace qv
