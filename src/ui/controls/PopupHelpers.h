#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <cstdint>

class QComboBox;

namespace qv
{
class MenuItem;
}

namespace qv::SharedGlobals
{

// Helpers for pop-up menus, menus built item by item, and the theme's
// colours. User-interface thread only.

// Selects the first row whose text equals value (letter case ignored), or,
// with byTag, whose tag equals value. When none does: with fallbackIsTag the
// first row tagged fallback (else the selection stays); otherwise fallback as
// a row index, where -2 keeps the selection and -1 clears it.
void SelectPopupRow(QComboBox* popup, const QVariant& value, bool byTag, const QVariant& fallback, bool fallbackIsTag);

// Appends a row with text and sets its tag.
void AddPopupRowWithTag(QComboBox* popup, const QString& text, const QVariant& tag);

// Appends a new item to menu (which owns it) and returns it. enabled is set
// with automatic enabling off; autoEnable is set last.
MenuItem* AddMenuItemTo(MenuItem* menu, const QString& text, const QVariant& tag, bool enabled,
    const QIcon& icon = QIcon(), bool checked = false, const QString& name = QString(), bool autoEnable = true);
// Appends a separator, which cannot be chosen.
MenuItem* AddMenuSeparator(MenuItem* menu);

// The colour of three 16-bit components (each divided by 256), opaque.
uint32_t ThemeColorFromComponents(uint16_t red, uint16_t green, uint16_t blue);

// The secondary (inactive) highlight colour as &hRRGGBB; set with
// ThemeHighlightColor by InitThemeColors.
extern uint32_t ThemeSecondaryHighlightColor;
// Sets ThemeHighlightColor and ThemeSecondaryHighlightColor from the desktop's
// palette, once at start-up.
void InitThemeColors();

// The colour of a theme brush as &hRRGGBB, or defaultColor where the desktop
// has none: -5 highlight, -4 inactive highlight, 56 a list's row background,
// 57 a list's alternate row background.
uint32_t ThemeBrushColor(int brush, uint32_t defaultColor);

} // namespace qv::SharedGlobals
