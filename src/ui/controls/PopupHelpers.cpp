/*
 * Small Qt helpers for combo-box popups, for menus built from MenuItem objects, and for theme
 * colours packed as 0xRRGGBB. The colour functions share one private table, brushColor, which maps
 * brush numbers to roles in the application palette. InitThemeColors fills ThemeHighlightColor and
 * ThemeSecondaryHighlightColor from that table, and ThemeBrushColor answers any other lookup from
 * it.
 */
#include "ui/controls/PopupHelpers.h"

#include "ui/shell/MenuItem.h"
#include "ui/shell/SharedState.h"

#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <optional>

namespace qv::SharedGlobals
{

uint32_t ThemeSecondaryHighlightColor = 0;

namespace
{
// Drops the alpha byte, so opaque red 0xFFFF0000 becomes 0xFF0000.
uint32_t rgb(const QColor& c) { return c.rgb() & 0xFFFFFF; }

// Returns an empty optional for any brush number not listed, which lets each caller choose its own
// default.
std::optional<uint32_t> brushColor(int brush)
{
    const QPalette p = QApplication::palette();
    switch (brush) {
    case -5:
        return rgb(p.color(QPalette::Active, QPalette::Highlight));
    case -4:
        return rgb(p.color(QPalette::Inactive, QPalette::Highlight));
    case 56:
        return rgb(p.color(QPalette::Active, QPalette::Base));
    case 57:
        return rgb(p.color(QPalette::Active, QPalette::AlternateBase));
    default:
        return std::nullopt;
    }
}
} // namespace

void SelectPopupRow(QComboBox* popup, const QVariant& value, bool byTag, const QVariant& fallback, bool fallbackIsTag)
{
    if (!popup)
        return;
    const QString text = value.toString();
    // The first matching row wins, so with duplicate texts or tags the lowest index is selected.
    for (int i = 0; i < popup->count(); ++i) {
        const bool equal
            = byTag ? popup->itemData(i) == value : popup->itemText(i).compare(text, Qt::CaseInsensitive) == 0;
        if (equal) {
            popup->setCurrentIndex(i);
            return;
        }
    }
    // A tag fallback that matches no row returns here and leaves the current selection untouched.
    if (fallbackIsTag) {
        for (int i = 0; i < popup->count(); ++i)
            if (popup->itemData(i) == fallback) {
                popup->setCurrentIndex(i);
                return;
            }
        return;
    }
    // Any other fallback goes straight to setCurrentIndex; a fallback that is not a number
    // converts to 0 and selects the first row.
    const int n = fallback.toInt();
    if (n != -2)
        popup->setCurrentIndex(n);
}

void AddPopupRowWithTag(QComboBox* popup, const QString& text, const QVariant& tag)
{
    if (popup)
        popup->addItem(text, tag);
}

MenuItem* AddMenuItemTo(MenuItem* menu, const QString& text, const QVariant& tag, bool enabled, const QIcon& icon,
    bool checked, const QString& name, bool autoEnable)
{
    auto* item = new MenuItem(name, QString());
    if (!icon.isNull())
        item->setIcon(icon);
    item->SetText(text);
    item->SetTag(tag);
    item->SetAutoEnable(false);
    item->setEnabled(enabled);
    // checked can only turn a check mark on; false leaves the item not checkable at all, rather
    // than unchecked.
    if (checked) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    item->SetAutoEnable(autoEnable);
    menu->Append(item);
    return item;
}

MenuItem* AddMenuSeparator(MenuItem* menu)
{
    auto* item = new MenuItem(QString(), QStringLiteral("-"));
    item->SetAutoEnable(false);
    item->setEnabled(false);
    menu->Append(item);
    return item;
}

uint32_t ThemeColorFromComponents(uint16_t red, uint16_t green, uint16_t blue)
{
    // Keeps the high byte of each component: 0xFFFF gives 0xFF and 0x1234 gives 0x12, so (0x1234,
    // 0x8000, 0) packs to 0x128000.
    return (static_cast<uint32_t>(red / 256) << 16) | (static_cast<uint32_t>(green / 256) << 8)
        | static_cast<uint32_t>(blue / 256);
}

void InitThemeColors()
{
    const QPalette p = QApplication::palette();
    ThemeHighlightColor = brushColor(-5).value_or(rgb(p.color(QPalette::Highlight)));
    ThemeSecondaryHighlightColor = brushColor(-4).value_or(rgb(p.color(QPalette::Disabled, QPalette::WindowText)));
}

uint32_t ThemeBrushColor(int brush, uint32_t defaultColor) { return brushColor(brush).value_or(defaultColor); }

} // namespace qv::SharedGlobals
