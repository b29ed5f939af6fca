/*
 * Fills the contact list editor's toolbar with ten push buttons in a fixed order. That order is
 * both how the bar shows them and how Item(index) numbers them, from TBNew at 0 to TBSubscribePage
 * at 9. Each button is kept in its own member for the editor, and clicks reach the editor through
 * the base class's Action signal. Each button has a small toolbar picture and a larger one; a file
 * name missing from the resources leaves the button without that picture, and no error is raised.
 */
#include "ui/base/TBContactList.h"

namespace qv
{

TBContactList::TBContactList(QWidget* parent)
    : NativeToolbar(QStringLiteral("TBContactList"), parent)
{
    TBNew = AddButton(QStringLiteral("TBNew"), ToolButton::PushButton, QStringLiteral("New"), QStringLiteral("picToolbarUserAdd.png"), QStringLiteral("newUser64.png"));
    TBEdit = AddButton(QStringLiteral("TBEdit"), ToolButton::PushButton, QStringLiteral("Edit"), QStringLiteral("picToolbarEdit.png"), QStringLiteral("edit64.png"));
    // Delete and Delete All use the same picture files, so only their names and captions tell them
    // apart.
    TbDelete = AddButton(QStringLiteral("TbDelete"), ToolButton::PushButton, QStringLiteral("Delete"), QStringLiteral("picToolbarDelete.png"), QStringLiteral("trash64.png"));
    TbFlagSelected = AddButton(QStringLiteral("TbFlagSelected"), ToolButton::PushButton, QStringLiteral("Flag Selected"), QStringLiteral("picToolbarFlag.png"), QStringLiteral("flagred64.png"));
    TBDeleteAll = AddButton(QStringLiteral("TBDeleteAll"), ToolButton::PushButton, QStringLiteral("Delete All"), QStringLiteral("picToolbarDelete.png"), QStringLiteral("trash64.png"));
    TBImport = AddButton(QStringLiteral("TBImport"), ToolButton::PushButton, QStringLiteral("Import"), QStringLiteral("picToolbarImport.png"), QStringLiteral("import64.png"));
    TBExport = AddButton(QStringLiteral("TBExport"), ToolButton::PushButton, QStringLiteral("Export"), QStringLiteral("picToolbarExport.png"), QStringLiteral("export64.png"));
    TBFieldNames = AddButton(QStringLiteral("TBFieldNames"), ToolButton::PushButton, QStringLiteral("Field Names"), QStringLiteral("picToolbarFields.png"), QStringLiteral("fields64.png"));
    TBAdvanced = AddButton(QStringLiteral("TBAdvanced"), ToolButton::PushButton, QStringLiteral("Advanced"), QStringLiteral("picToolbarAdvanced.png"), QStringLiteral("advanced64.png"));
    // Added last, so Count() is 10 once the constructor ends.
    TBSubscribePage = AddButton(QStringLiteral("TBSubscribePage"), ToolButton::PushButton, QStringLiteral("Subscribe Page"), QStringLiteral("picToolbarSubscribePage.png"), QStringLiteral("globe64.png"));
}

} // namespace qv
