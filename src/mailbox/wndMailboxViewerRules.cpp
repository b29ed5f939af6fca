// The mailbox checker's settings page (written through to the program's
// mailbox settings) and its two rule lists (written back by Done).
#include "mailbox/wndMailboxViewer.h"

#include "framework/PortNumber.h"
#include "framework/TextCompare.h"
#include "settings/SecretStore.h"
#include "settings/modGlobals.h"
#include "ui/controls/AccountPassword.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/PopupHelpers.h"
#include "ui/controls/SharedImages.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/UtilityButton.h"
#include "ui/shell/MenuItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

namespace qv
{

namespace
{
// Links the settings page to the shared mailbox settings in modGlobals and manages the two
// match-rule lists. setupControls fills every control with assigningValues raised, so the change
// handlers, which otherwise store each edit at once, do not write back the values being loaded.
// The rule lists are edited in place and copied into modGlobals only by SaveRules. ConnectRuleList
// gives each list its drawing, mouse and key hooks and links it to its add and delete buttons.
const QString kMessage = QStringLiteral("Message");

// The location a rule's cell shows: its text, "Message" when empty.
QString ShownLocation(const QString& text) { return text.isEmpty() ? kMessage : text; }

// Finishes an open cell editor of list, keeping its text.
void CommitEditing(ListBoxStriped* list)
{
    if (!list->IsEditing())
        return;
    // Editors are found as visible direct children of the viewport. commitData and closeEditor are
    // invoked by name because they are protected slots of the view, and calling them puts the
    // typed text into the cell before the caller reads or removes rows.
    for (QWidget* editor : list->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible()) {
            QMetaObject::invokeMethod(list, "commitData", Q_ARG(QWidget*, editor));
            QMetaObject::invokeMethod(list, "closeEditor", Q_ARG(QWidget*, editor),
                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
}
} // namespace

// ---- settings, written through

void wndMailboxViewer::setupControls()
{
    // The old flag is restored rather than cleared, so a caller that had already raised it keeps
    // it raised.
    const bool saved = assigningValues;
    assigningValues = true;
    txtUsername_->setText(modGlobals::MailBoxUsername);
    txtUsername_->setCursorPosition(static_cast<int>(txtUsername_->text().size()));
    txtPassword_->setText(modGlobals::MailBoxPassword);
    txtServer_->setText(modGlobals::MailBoxServer);
    txtPort_->setText(QString::number(modGlobals::MailBoxPort));
    // The row is chosen by the stored text, which is what popSSLMode_Change stores.
    SharedGlobals::SelectPopupRow(popSSLMode_, modGlobals::MailBoxEncryption, false, 0, false);
    chkRemoveBounceMsgs_->setChecked(modGlobals::MailBoxRemoveBounceMsgs);
    chkRemoveBounceOnlyIfExist_->setChecked(modGlobals::MailBoxRemoveBounceOnlyIfExist);
    chkRemoveUnsubMsgs_->setChecked(modGlobals::MailBoxRemoveUnsubMsgs);
    chkRemoveUnsubsOnlyIfExist_->setChecked(modGlobals::MailBoxRemoveUnsubMsgsOnlyIfExist);
    chkFlagBouncedRecipsInList_->setChecked(modGlobals::MailBoxFlagBouncedRecips);
    chkFlagUnsubRecipientsInList_->setChecked(modGlobals::MailBoxFlagUnsubRecips);
    // These are set directly because toggled fires only on a change: if a box already matched its
    // stored state, its handler never ran.
    chkRemoveBounceOnlyIfExist_->setEnabled(chkRemoveBounceMsgs_->isChecked());
    chkRemoveUnsubsOnlyIfExist_->setEnabled(chkRemoveUnsubMsgs_->isChecked());
    FillRules(lstMatchBounce_, modGlobals::MailboxBounceMatches);
    FillRules(lstMatchUnsubscribe_, modGlobals::MailboxUnsubMatches);
    // The password shown is the stored account's.
    password_->Reset();
    assigningValues = saved;
}

QString wndMailboxViewer::AccountKey()
{
    // With no server and no username there is no account, so the key is empty. Otherwise the key
    // is built from the server, port and username, so editing any of them changes it.
    if (modGlobals::MailBoxServer.isEmpty() && modGlobals::MailBoxUsername.isEmpty())
        return QString();
    return SecretStore::MailboxKey(modGlobals::MailBoxServer, modGlobals::MailBoxPort, modGlobals::MailBoxUsername);
}

void wndMailboxViewer::txtUsername_TextChange()
{
    if (assigningValues)
        return;
    // The setting is written before AccountEdited, so AccountKey, which reads modGlobals, already
    // sees the new username.
    modGlobals::MailBoxUsername = txtUsername_->text();
    password_->AccountEdited();
}

void wndMailboxViewer::txtPassword_TextChange()
{
    // The password is not part of AccountKey, so this handler makes no AccountEdited call.
    if (!assigningValues)
        modGlobals::MailBoxPassword = txtPassword_->text();
}

void wndMailboxViewer::txtServer_TextChange()
{
    if (assigningValues)
        return;
    modGlobals::MailBoxServer = txtServer_->text();
    password_->AccountEdited();
}

void wndMailboxViewer::txtPort_TextChange()
{
    if (assigningValues)
        return;
    // Only a real port is stored (1 to 65535); a field being emptied or
    // holding a number out of range leaves the stored port as it was.
    if (const int port = PortNumber::FromText(txtPort_->text())) {
        modGlobals::MailBoxPort = port;
        password_->AccountEdited();
    }
}

void wndMailboxViewer::chkRemoveBounceMsgs_Action()
{
    if (!assigningValues)
        modGlobals::MailBoxRemoveBounceMsgs = chkRemoveBounceMsgs_->isChecked();
    // The dependent box follows the check state even while values are being assigned.
    chkRemoveBounceOnlyIfExist_->setEnabled(chkRemoveBounceMsgs_->isChecked());
}

void wndMailboxViewer::chkRemoveBounceOnlyIfExist_Action()
{
    if (!assigningValues)
        modGlobals::MailBoxRemoveBounceOnlyIfExist = chkRemoveBounceOnlyIfExist_->isChecked();
}

void wndMailboxViewer::chkFlagBouncedRecipsInList_Action()
{
    if (!assigningValues)
        modGlobals::MailBoxFlagBouncedRecips = chkFlagBouncedRecipsInList_->isChecked();
}

void wndMailboxViewer::chkRemoveUnsubMsgs_Action()
{
    if (!assigningValues)
        modGlobals::MailBoxRemoveUnsubMsgs = chkRemoveUnsubMsgs_->isChecked();
    chkRemoveUnsubsOnlyIfExist_->setEnabled(chkRemoveUnsubMsgs_->isChecked());
}

void wndMailboxViewer::chkRemoveUnsubsOnlyIfExist_Action()
{
    if (!assigningValues)
        modGlobals::MailBoxRemoveUnsubMsgsOnlyIfExist = chkRemoveUnsubsOnlyIfExist_->isChecked();
}

void wndMailboxViewer::chkFlagUnsubRecipientsInList_Action()
{
    if (!assigningValues)
        modGlobals::MailBoxFlagUnsubRecips = chkFlagUnsubRecipientsInList_->isChecked();
}

void wndMailboxViewer::popSSLMode_Change()
{
    if (!assigningValues)
        modGlobals::MailBoxEncryption = popSSLMode_->currentText();
}

// ---- rule lists

void wndMailboxViewer::FillRules(ListBoxStriped* list, const std::vector<MailboxMatch>& rules)
{
    list->SetColumnType(0, 3);
    // Rows are appended after any already in the list; column 0 gets MatchString and column 1 gets
    // MatchLocation of the row just added.
    for (const MailboxMatch& rule : rules) {
        list->AddRow(rule.MatchString);
        list->SetCell(list->LastIndex(), 1, rule.MatchLocation);
    }
}

std::vector<MailboxMatch> wndMailboxViewer::RulesOf(const ListBoxStriped* list)
{
    std::vector<MailboxMatch> rules;
    // Reads the rows in list order. An empty list gives an empty vector, and an empty location
    // cell is copied as it stands.
    rules.reserve(static_cast<size_t>(list->RowCount()));
    for (int row = 0; row < list->RowCount(); ++row)
        rules.push_back({ list->Cell(row, 0), list->Cell(row, 1) });
    return rules;
}

void wndMailboxViewer::SaveRules()
{
    // Open editors are committed first, so a rule that is still being typed is saved too.
    CommitEditing(lstMatchBounce_);
    CommitEditing(lstMatchUnsubscribe_);
    // The arrays stay the same objects; only their contents change.
    modGlobals::MailboxBounceMatches = RulesOf(lstMatchBounce_);
    modGlobals::MailboxUnsubMatches = RulesOf(lstMatchUnsubscribe_);
}

void wndMailboxViewer::ConnectRuleList(const RuleList& rules)
{
    ListBoxStriped* list = rules.list;
    list->CellBackgroundPaint
        = [this, list](ListCellGraphics& g, int row, int column) { RuleCellBackgroundPaint(list, g, row, column); };
    // The location column is drawn as a pop-up button; the list draws no
    // text there.
    list->CellTextPaint = [](ListCellGraphics&, int, int column, int, int) { return column == 1; };
    // A press on a rule's Location cell opens the location menu. Any other press returns false, so
    // the list handles it as usual.
    list->MouseDown = [this, list](int x, int y) {
        const int row = list->RowFromXY(x, y);
        const int column = list->ColumnFromXY_VRX(x, y);
        if (row < 0 || row >= list->RowCount() || column != 1)
            return false;
        const QPoint cell(list->columnViewportPosition(column), list->rowViewportPosition(row));
        return RuleCellClick(list, row, column, list->viewport()->mapToGlobal(cell));
    };
    list->KeyDown = [this, list](const QString& key) {
        // Characters 8 and 127 are Backspace and Delete; either one removes the selected rows and
        // is reported as handled.
        if (key == QString(QChar(8)) || key == QString(QChar(127))) {
            RuleDelete(list);
            return true;
        }
        return false;
    };
    // rules is captured by value, so the lambdas keep the list and button pointers after this call
    // returns.
    connect(list, &ListBoxStriped::Change, this, [this, rules] { RuleListChange(rules); });
    connect(rules.add, &UtilityButton::Action, this, [this, rules](int, int) { RuleAdd(rules); });
    connect(rules.remove, &UtilityButton::Action, this, [this, list](int, int) { RuleDelete(list); });
}

void wndMailboxViewer::RuleCellBackgroundPaint(ListBoxStriped* list, ListCellGraphics& g, int row, int column)
{
    if (row >= list->RowCount() || column != 1)
        return;
    const QImage picture
        = SharedGlobals::RenderFlatPopupPicture(ShownLocation(list->Cell(row, 1)), QImage(), -1, g.Width, 0);
    if (picture.isNull())
        return;
    // The height is divided by the device pixel ratio to get logical pixels: a 36 px picture at
    // ratio 2 is 18 high, and in a 20 px row it is drawn at y 1.
    const int height = qRound(picture.height() / picture.devicePixelRatio());
    g.Painter->drawImage(QPoint(4, (g.Height - height) / 2), picture);
}

bool wndMailboxViewer::RuleCellClick(ListBoxStriped* list, int row, int column, const QPoint& globalCellTopLeft)
{
    // An empty cell counts as Message, so Message is the item marked as current in the menu.
    const QString current = ShownLocation(list->Cell(row, column));
    MenuItem base(QStringLiteral("LocationMenu"), QString());
    for (const QString& text : { kMessage, QStringLiteral("Sender"), QStringLiteral("Subject") })
        SharedGlobals::AddMenuItemTo(&base, text, QVariant(), true, QIcon(), TextEquals(text, current));
    // exec blocks until the menu closes; the 4 px offset matches the x at which the cell's picture
    // is drawn.
    QAction* chosen = base.SubMenu() ? base.SubMenu()->exec(globalCellTopLeft + QPoint(4, 0)) : nullptr;
    if (auto* item = qobject_cast<MenuItem*>(chosen)) {
        list->SetCell(row, column, item->Text());
        list->viewport()->update();
    }
    // Returns true even when nothing was chosen, so the press is always treated as handled.
    return true;
}

void wndMailboxViewer::RuleListChange(const RuleList& rules) { rules.remove->SetEnabled(rules.list->SelCount() > 0); }

void wndMailboxViewer::RuleAdd(const RuleList& rules)
{
    ListBoxStriped* list = rules.list;
    // A new rule starts with empty text and the Message location. It is then selected and its
    // column 0 editor opened, so the user types the match text at once.
    list->AddRow(QString());
    list->SetCell(list->LastIndex(), 1, kMessage);
    list->SetColumnType(0, 3);
    list->SetListIndex(list->LastIndex());
    list->EditCell(list->LastIndex(), 0);
}

void wndMailboxViewer::RuleDelete(ListBoxStriped* list)
{
    if (list->SelCount() <= 0)
        return;
    CommitEditing(list);
    // Rows go from last to first so that removing one does not shift the rows still to be checked.
    // With rows 1 and 3 selected, row 3 goes first, and row 1 is still row 1.
    for (int row = list->RowCount() - 1; row >= 0; --row)
        if (list->Selected(row))
            list->RemoveRow(row);
}

void wndMailboxViewer::bounceMatchDelete() { RuleDelete(lstMatchBounce_); }

void wndMailboxViewer::unsubMatchDelete() { RuleDelete(lstMatchUnsubscribe_); }

} // namespace qv
