/*
 * Builds the main window's toolbar: three toggle buttons, a flexible space, a toggle button for
 * Advanced and a push button for Help, added left to right in that order.
 */
#include "ui/base/TBMain.h"

namespace qv
{

TBMain::TBMain(QWidget* parent)
    : NativeToolbar(QStringLiteral("TBMain"), parent)
{
    TBCompose = AddButton(QStringLiteral("TBCompose"), ToolButton::ToggleButton, QStringLiteral("Compose"), QStringLiteral("picToolbarCompose.png"), QStringLiteral("compose64.png"));
    TBListManager = AddButton(QStringLiteral("TBListManager"), ToolButton::ToggleButton, QStringLiteral("Mailing Lists"), QStringLiteral("picToolbarAddressBook.png"), QStringLiteral("mailingLists64.png"));
    TBSendMail = AddButton(QStringLiteral("TBSendMail"), ToolButton::ToggleButton, QStringLiteral("Send Mail"), QStringLiteral("picToolbarSendMail.png"), QStringLiteral("sendmail64.png"));
    // The flexible space gets empty picture names; its "Untitled" caption comes along only because
    // AddButton takes one.
    ToolItem8 = AddButton(QStringLiteral("ToolItem8"), ToolButton::FlexibleSpace, QStringLiteral("Untitled"), QString(), QString());
    TBAdvanced = AddButton(QStringLiteral("TBAdvanced"), ToolButton::ToggleButton, QStringLiteral("Advanced"), QStringLiteral("picToolbarAdvanced.png"), QStringLiteral("advanced64.png"));
    // Help is the only push button here, so ToolButton's constructor leaves it uncheckable and it
    // never stays pushed like the toggle buttons beside it.
    TBHelp = AddButton(QStringLiteral("TBHelp"), ToolButton::PushButton, QStringLiteral("Help"), QStringLiteral("help.png"), QStringLiteral("help64.png"));
}

} // namespace qv
