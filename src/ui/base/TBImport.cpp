/*
 * Builds the import window's toolbar: four toggle buttons (CSV, Text, Address Book, Web), added in
 * that order. Each has a toolbar picture and a 64-pixel picture. Only the first passes a final
 * true to AddButton.
 */
#include "ui/base/TBImport.h"

namespace qv
{

TBImport::TBImport(QWidget* parent)
    : NativeToolbar(QStringLiteral("TBImport"), parent)
{
    TBCSV = AddButton(QStringLiteral("TBCSV"), ToolButton::ToggleButton, QStringLiteral("CSV"), QStringLiteral("picToolbarImportCSV.png"), QStringLiteral("csvimport64.png"), true);
    TBText = AddButton(QStringLiteral("TBText"), ToolButton::ToggleButton, QStringLiteral("Text"), QStringLiteral("picToolbarImportText.png"), QStringLiteral("textimport64.png"));
    TBAddressBook = AddButton(QStringLiteral("TBAddressBook"), ToolButton::ToggleButton, QStringLiteral("Address Book"), QStringLiteral("picToolbarAddressBook.png"), QStringLiteral("mailingLists64.png"));
    TBweb = AddButton(QStringLiteral("TBweb"), ToolButton::ToggleButton, QStringLiteral("Web"), QStringLiteral("picToolbarImportWeb.png"), QStringLiteral("globe download64.png"));
}

} // namespace qv
