/*
 * Builds the preferences window's toolbar: three toggle buttons, General, Field Names and Software
 * Update, in that order. Only General passes a final true to AddButton.
 */
#include "ui/base/TBPrefs.h"

namespace qv
{

TBPrefs::TBPrefs(QWidget* parent)
    : NativeToolbar(QStringLiteral("TBPrefs"), parent)
{
    TBGeneral = AddButton(QStringLiteral("TBGeneral"), ToolButton::ToggleButton, QStringLiteral("General"), QStringLiteral("picToolbarGeneral.png"), QStringLiteral("095.png"), true);
    TBFieldNames = AddButton(QStringLiteral("TBFieldNames"), ToolButton::ToggleButton, QStringLiteral("Field Names"), QStringLiteral("picToolbarFields.png"), QStringLiteral("fields64.png"));
    TBSoftwareUpdate = AddButton(QStringLiteral("TBSoftwareUpdate"), ToolButton::ToggleButton, QStringLiteral("Software Update"), QStringLiteral("picToolbarSoftwareUpdate.png"), QStringLiteral("softwareupdate64.png"));
}

} // namespace qv
