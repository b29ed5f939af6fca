#pragma once

#include "framework/CooperativeThread.h"
#include "mailbox/MessageCandidate.h"
#include "model/ContactList.h"
#include "model/QVBContact.h"
#include "model/RecordArray.h"
#include "ui/base/WindowVRX.h"
#include "ui/controls/ListCellGraphics.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qv
{

class AccountPassword;
class ContactList;
class ListBoxStriped;
class POP3SecureSocket;
class EdgeLocks;
class ProgressWheel;
class ReceivedMessage;
class TextAreaUndo;
class TextFieldUndo;
class UtilityButton;
class UtilityButtonBar;
class ListEditorHost;

// The mailbox checker: a sheet over one contact list editor (wParent). Its
// "POP3 Settings" page edits the program's mailbox account and options
// (written through at once), its "Matching" page a working copy of the bounce
// and unsubscribe rules (written back by Done), and Check reads every message
// of the POP3 mailbox, classifies it by the rules, lists it on the "Mailbox
// Viewer" page, flags the matching contacts of the editor's working list
// "Bounced" or "Unsubscribe" and, as the options ask, deletes the messages.
//
// A check that read messages ends with a summary of what it found and
// marked (and deleted), whether it ran to its end or stopped on an error.
//
// The password belongs to the account's server, port and user
// (AccountPassword): changing any of them takes the password shown away and
// shows that account's stored one, or none.
//
// Flags set by a check are also kept in the stored list at the end of the
// check, however it ends: the editor writes them there
// (ListEditorHost::KeepStatusesInStoredList), as the sender keeps its
// statuses. So neither they nor Done mark the editor modified: closing it
// afterwards has nothing of the check to save.
//
// The window deletes itself when it closes; the editor closes it when it
// closes itself.
class wndMailboxViewer : public WindowVRX
{
    Q_OBJECT
public:
    explicit wndMailboxViewer(QWidget* parent = nullptr);
    ~wndMailboxViewer() override;

    // The window of the editor whose working list is searched and flagged,
    // and that editor (nullptr once the window is gone).
    QPointer<WindowVRX> wParent;
    ListEditorHost* Editor() const { return wParent ? editor_ : nullptr; }

    // Opens a checker over editor for the list it edits: titled "Mailbox
    // Checker for " and the list's name, filled from the settings, shown as
    // a sheet of the editor. Returns the new window.
    static wndMailboxViewer* OpenFor(ListEditorHost* editor);

    // Asked once per run for each server, user and port before a password
    // goes over an unencrypted connection; true sends it. Tests answer it;
    // empty, the user is asked in a message box.
    static std::function<bool(const QString& server)>& ConfirmPlainTextLogin();
    // Forgets the servers confirmed in this run (for tests).
    static void ResetPlainTextConfirmations();

    // ---- controls ----
    POP3SecureSocket* sktPOP3() const { return sktPOP3_; }
    QTabWidget* tabMailboxViewer() const { return tabMailboxViewer_; }
    QLabel* lblInfo(int index) const { return lblInfo_.at(static_cast<size_t>(index)); }
    TextFieldUndo* txtUsername() const { return txtUsername_; }
    TextFieldUndo* txtPassword() const { return txtPassword_; }
    TextFieldUndo* txtServer() const { return txtServer_; }
    TextFieldUndo* txtPort() const { return txtPort_; }
    QCheckBox* chkRemoveBounceMsgs() const { return chkRemoveBounceMsgs_; }
    QCheckBox* chkRemoveBounceOnlyIfExist() const { return chkRemoveBounceOnlyIfExist_; }
    ListBoxStriped* lstMessages() const { return lstMessages_; }
    QFrame* Separator1() const { return Separator1_; }
    TextAreaUndo* txtRawMessage() const { return txtRawMessage_; }
    QLabel* lblSmallInfo(int index) const { return lblSmallInfo_.at(static_cast<size_t>(index)); }
    QCheckBox* chkFlagBouncedRecipsInList() const { return chkFlagBouncedRecipsInList_; }
    QCheckBox* chkRemoveUnsubMsgs() const { return chkRemoveUnsubMsgs_; }
    QCheckBox* chkRemoveUnsubsOnlyIfExist() const { return chkRemoveUnsubsOnlyIfExist_; }
    QCheckBox* chkFlagUnsubRecipientsInList() const { return chkFlagUnsubRecipientsInList_; }
    QComboBox* popSSLMode() const { return popSSLMode_; }
    ListBoxStriped* lstMatchBounce() const { return lstMatchBounce_; }
    UtilityButtonBar* cvsBounceMatchBar() const { return cvsBounceMatchBar_; }
    UtilityButton* cvsBounceMatchDelete() const { return cvsBounceMatchDelete_; }
    UtilityButton* cvsBounceMatchAdd() const { return cvsBounceMatchAdd_; }
    UtilityButton* cvsUnsubMatchAdd() const { return cvsUnsubMatchAdd_; }
    UtilityButton* cvsUnsubMatchDelete() const { return cvsUnsubMatchDelete_; }
    UtilityButtonBar* cvsUnsubMatchBar() const { return cvsUnsubMatchBar_; }
    ListBoxStriped* lstMatchUnsubscribe() const { return lstMatchUnsubscribe_; }
    ProgressWheel* arwBusy() const { return arwBusy_; }
    QLabel* lblStatus() const { return lblStatus_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnCheck() const { return btnCheck_; }

    // ---- the check ----
    void sktPOP3_ConnectionEstablished();
    void sktPOP3_Disconnected();
    void sktPOP3_LoginSuccessful();
    void sktPOP3_ListReceived(const QString& data);
    void sktPOP3_MessageReceived(int32_t id, const std::shared_ptr<const ReceivedMessage>& message);
    void sktPOP3_ServerError(int32_t code, const QString& message, int32_t detail);
    void sktPOP3_MessageDeleted(int32_t id);
    void lstMessages_Change();
    void btnCancel_Action();
    void btnCheck_Action();
    // The candidate of a results row (null for a row without one).
    const MessageCandidate* Candidate(int row) const;

    // ---- settings and rules ----
    void txtUsername_TextChange();
    void txtPassword_TextChange();
    void txtServer_TextChange();
    void txtPort_TextChange();
    void chkRemoveBounceMsgs_Action();
    void chkRemoveBounceOnlyIfExist_Action();
    void chkFlagBouncedRecipsInList_Action();
    void chkRemoveUnsubMsgs_Action();
    void chkRemoveUnsubsOnlyIfExist_Action();
    void chkFlagUnsubRecipientsInList_Action();
    void popSSLMode_Change();
    void setupControls();
    // The keyring key of the mailbox account the settings name (empty for
    // none).
    static QString AccountKey();
    void unsubMatchDelete();
    void bounceMatchDelete();
    void SaveRules();

    // The rows of popSSLMode.
    static const std::array<QString, 5>& SecurityRows();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void Event_Close() override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void Place(QWidget* control, int left, int top, int width, int height, const char* locks);
    QLabel* MakeLabel(QWidget* page, int left, int top, int width, int height, const char* locks, const QString& text,
        const QFont& font, Qt::Alignment alignment, bool wrap);
    QCheckBox* MakeCheckBox(QWidget* page, const char* name, int top, int left, const QString& text);
    ListBoxStriped* MakeRuleList(QWidget* page, const char* name, int top, const QString& heading, bool search);

    // The twin rule lists share their handlers.
    struct RuleList {
        ListBoxStriped* list = nullptr;
        UtilityButton* add = nullptr;
        UtilityButton* remove = nullptr;
    };
    void ConnectRuleList(const RuleList& rules);
    void RuleCellBackgroundPaint(ListBoxStriped* list, ListCellGraphics& g, int row, int column);
    bool RuleCellClick(ListBoxStriped* list, int row, int column, const QPoint& globalCellTopLeft);
    void RuleListChange(const RuleList& rules);
    void RuleAdd(const RuleList& rules);
    void RuleDelete(ListBoxStriped* list);
    void FillRules(ListBoxStriped* list, const std::vector<MailboxMatch>& rules);
    static std::vector<MailboxMatch> RulesOf(const ListBoxStriped* list);

    // Check steps.
    void SetBusy(bool busy);
    bool PlainTextLoginAllowed();
    // The positions of every contact with that address in the editor's
    // working list, in list order (none for an empty address).
    std::vector<int> ContactPositions(const QString& address);
    // Gets ready for a check while it connects, in slices between events:
    // the list of later matches, the editor's row lookup, the memory the
    // settings file's write at the end of the check takes.
    void PrepareCheck();
    // Indexes the working list's later matches (every contact whose address
    // an earlier contact has), for about budgetMs at most (all of it for a
    // negative budget, one block of contacts for 0); true once it is done
    // for the list as it stands.
    bool IndexLaterMatches(double budgetMs);
    void FlagContacts(const std::vector<int>& positions, const QString& status);
    // What the check did: the messages it read of those listed, what they
    // were, the contacts it marked and the messages it deleted.
    QString CheckSummary() const;
    // Shows the summary once a check that logged in has ended.
    void ShowSummaryIfDue();
    // Writes the statuses flagged so far into the stored list.
    void KeepFlagsSafe();
    // The editor's working list, or nullptr.
    ContactListRef WorkingList() const;
    ListEditorHost* editor_ = nullptr;
    void ShowCheckMessage(const QString& text);

    // Check state. Every RETR is asked for at once after the list, every
    // DELE at once after the last message (the socket sends them ahead of
    // the replies to a server that takes that); messageIDs holds the numbers
    // whose message has not arrived yet, remMessageIDs those queued for
    // deletion and not yet deleted.
    std::deque<int32_t> messageIDs;
    std::vector<int32_t> remMessageIDs;
    int32_t totalDeleted = 0;
    // Set once the check asked to log out after an error: messages still
    // arriving for commands sent ahead are not taken in.
    bool loggingOut_ = false;
    bool assigningValues = false;
    // The list's own address index gives the first contact with an address
    // and tells whether later ones have it too. Those later ones are indexed
    // here, as (hash of the address, position) sorted, for the list as it
    // stood at laterVersion_ (no copy of any address). Made in slices while
    // the check connects; laterNext_ is the position the next slice starts
    // from.
    std::vector<std::pair<uint64_t, int>> laterMatches_;
    std::weak_ptr<const ContactList> laterList_;
    RecordArray<QVBContact>::EMailVersion laterVersion_ {};
    int laterNext_ = 0;
    bool laterDone_ = false;
    // Runs the steps of PrepareCheck, a few milliseconds a slice.
    CooperativeThread* prepare_ = nullptr;
    bool rowsPrepared_ = false;
    // The editor was asked to get the flags' save ready (PrepareStatusesKept)
    // and has not been told since whether it comes.
    bool savePrepared_ = false;
    // Contacts flagged in this check and not yet kept: UniqueID -> their
    // position in the working list (where the stored list has them too,
    // unless the editor added or removed some) and status.
    struct PendingFlag {
        int position;
        QString status;
    };
    QHash<int32_t, PendingFlag> pendingFlags_;
    std::vector<std::shared_ptr<MessageCandidate>> candidates_;
    // For the summary that ends a check: the messages listed, and the
    // contacts marked in it (UniqueID -> the status they were given last).
    int listedCount_ = 0;
    QHash<int32_t, QString> marked_;
    // Set once the check has logged in; the summary is shown when it ends.
    bool summaryDue_ = false;

    // Controls.
    POP3SecureSocket* sktPOP3_ = nullptr;
    QTabWidget* tabMailboxViewer_ = nullptr;
    std::array<QLabel*, 5> lblInfo_ {};
    std::array<QLabel*, 2> lblSmallInfo_ {};
    TextFieldUndo* txtUsername_ = nullptr;
    TextFieldUndo* txtPassword_ = nullptr;
    AccountPassword* password_ = nullptr;
    TextFieldUndo* txtServer_ = nullptr;
    TextFieldUndo* txtPort_ = nullptr;
    QCheckBox* chkRemoveBounceMsgs_ = nullptr;
    QCheckBox* chkRemoveBounceOnlyIfExist_ = nullptr;
    ListBoxStriped* lstMessages_ = nullptr;
    QFrame* Separator1_ = nullptr;
    TextAreaUndo* txtRawMessage_ = nullptr;
    QCheckBox* chkFlagBouncedRecipsInList_ = nullptr;
    QCheckBox* chkRemoveUnsubMsgs_ = nullptr;
    QCheckBox* chkRemoveUnsubsOnlyIfExist_ = nullptr;
    QCheckBox* chkFlagUnsubRecipientsInList_ = nullptr;
    QComboBox* popSSLMode_ = nullptr;
    ListBoxStriped* lstMatchBounce_ = nullptr;
    UtilityButtonBar* cvsBounceMatchBar_ = nullptr;
    UtilityButton* cvsBounceMatchDelete_ = nullptr;
    UtilityButton* cvsBounceMatchAdd_ = nullptr;
    UtilityButton* cvsUnsubMatchAdd_ = nullptr;
    UtilityButton* cvsUnsubMatchDelete_ = nullptr;
    UtilityButtonBar* cvsUnsubMatchBar_ = nullptr;
    ListBoxStriped* lstMatchUnsubscribe_ = nullptr;
    ProgressWheel* arwBusy_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnCheck_ = nullptr;

    EdgeLocks* locks_ = nullptr;
    std::vector<QWidget*> pages_;
};

} // namespace qv
