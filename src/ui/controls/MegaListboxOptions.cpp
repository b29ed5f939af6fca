// MegaListbox: row buttons and the popup options of columns.

#include "ui/controls/MegaListbox.h"

#include "framework/Exceptions.h"

namespace qv
{

void MegaListbox::SetColumnOptions(int column, MegaListOptionsRef options)
{
    if (column < 0)
        throw OutOfBoundsException(QStringLiteral("Column %1 is out of bounds").arg(column));
    if (column >= static_cast<int>(mPopupOptions.size()))
        mPopupOptions.resize(static_cast<size_t>(column) + 1);
    mPopupOptions[static_cast<size_t>(column)] = std::move(options);
    InvalidateCell(-1, column);
}

MegaListOptionsRef MegaListbox::ColumnOptions(int column) const
{
    if (column < 0 || column >= static_cast<int>(mPopupOptions.size()))
        return nullptr;
    return mPopupOptions[static_cast<size_t>(column)];
}

void MegaListbox::DisplayOptionsMenu(int row, int column)
{
    // The popup has no parent: it is owned here and replaced by the next one.
    ActivePopupMenu = std::make_unique<MegaListPopup>();
    const MegaListOptionsRef options = mPopupOptions.at(static_cast<size_t>(column));
    const QPointer<MegaListbox> guard(this);
    const int index = ActivePopupMenu->Show(options);
    if (!guard || index < 0 || index >= options->Options.size())
        return; // dismissed, or the list went away while the menu was open
    const QString value = options->Options.at(index);
    if (row < 0 || row >= ListCount())
        return; // the row went away while the menu was open
    SetCell(row, column, value);
    InvalidateCell(row, column);
    if (On.CellOptionChange)
        On.CellOptionChange(row, column, value, index);
}

void MegaListbox::AddButton(std::shared_ptr<cListButton> button)
{
    if (!button)
        throw NilObjectException(QStringLiteral("MegaListbox.AddButton: no button"));
    Buts.push_back(std::move(button));
}

QString MegaListbox::getButtonCaptionForRow(int row)
{
    return On.GetButtonCaption ? On.GetButtonCaption(row) : QString();
}

int MegaListbox::getButtonWidthForRow(int row)
{
    return QFontMetrics(ButtonFont()).horizontalAdvance(getButtonCaptionForRow(row)) + 16;
}

} // namespace qv
