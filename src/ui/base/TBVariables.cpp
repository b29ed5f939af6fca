/*
 * Builds the variable list editor's toolbar: five push buttons, New, Edit, Delete, Import and
 * Export, in that order.
 */
#include "ui/base/TBVariables.h"

namespace qv
{

TBVariables::TBVariables(QWidget* parent)
    : NativeToolbar(QStringLiteral("TBVariables"), parent)
{
    // All five are PushButton style, so none is checkable and none keeps a pushed state between
    // clicks.
    TBNew = AddButton(QStringLiteral("TBNew"), ToolButton::PushButton, QStringLiteral("New"), QStringLiteral("picToolbarUserAdd.png"), QStringLiteral("newUser64.png"));
    TBEdit = AddButton(QStringLiteral("TBEdit"), ToolButton::PushButton, QStringLiteral("Edit"), QStringLiteral("picToolbarEdit.png"), QStringLiteral("edit64.png"));
    TBDelete = AddButton(QStringLiteral("TBDelete"), ToolButton::PushButton, QStringLiteral("Delete"), QStringLiteral("picToolbarDelete.png"), QStringLiteral("trash64.png"));
    TBImport = AddButton(QStringLiteral("TBImport"), ToolButton::PushButton, QStringLiteral("Import"), QStringLiteral("picToolbarImport.png"), QStringLiteral("import64.png"));
    TBExport = AddButton(QStringLiteral("TBExport"), ToolButton::PushButton, QStringLiteral("Export"), QStringLiteral("picToolbarExport.png"), QStringLiteral("export64.png"));
}

} // namespace qv
