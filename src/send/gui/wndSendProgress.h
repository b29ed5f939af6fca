#pragma once

#include "framework/CooperativeThread.h"
#include "model/ContactList.h"
#include "model/ListsBeingMailed.h"
#include "send/MessageBuilder.h"
#include "send/MessageContent.h"
#include "send/RecipientPreview.h"
#include "ui/base/WindowVRX.h"

#include <QDateTime>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace qv
{

class AlertCanvas;
class ElidedLabel;
class EmailMessage;
class ListBoxStriped;
class SMTPSecureSocket;
class SendProgressOwner;
class TextAreaUndo;
class cLSTFilteredEmails;

// The window in which one mailing is previewed and sent ("Preview and Send").
//
// Opening (the document window's send check does this once its checks pass):
//   auto* w = new wndSendProgress(documentWindow);
//   w->wParent = owner; w->mToList = list;            // the stored list itself
//   w->mFromEmail = ...; w->mFromName = ...;
//   w->SetupControls();
//   w->show();                                         // not waiting for it
// The window is application-modal and deletes itself when it closes; the
// document window closes the senders whose wParent it is before it closes.
//
// Pages: "Message Viewer" (a per-recipient preview with paging and a choice
// of body), "Transcript" (one row per step of the mailing), "Recipients"
// (the mailable contacts with their status). Send All sends the mailing in
// batches of the document's queue size over the window's SMTP client, one
// connection per batch, the next batch started only by the window's timer
// (1 s after a batch, or 61 minutes once the hourly limit is reached). A
// batch's messages are built in slices between events, at most a few hundred
// ahead of the connection, so a batch of any size holds bounded memory and
// the window stays responsive; the status lines, bars, transcript and
// recipient rows are refreshed at most four times a second while it sends.
//
// Every recipient position is tracked as pending, accepted or refused; a
// contact's Status is written when its message is accepted ("Sent
// Successfully") or refused (a text made of the server's reply), when it
// could not be built ("Send Error: ..."), when the connection broke before
// the server confirmed it ("Connection Error: Lost Connection"), and when
// the mailing stops before it was sent ("Cancelled" or the error's text).
// Statuses are never written over a real one at the end of a mailing. When a
// mailing ends or stops, a global list is written to the program-settings
// file at once and a local list marks its document modified.
class wndSendProgress : public WindowVRX
{
    Q_OBJECT
public:
    explicit wndSendProgress(QWidget* parent = nullptr);
    ~wndSendProgress() override;

    // ---- set by the opener before SetupControls
    SendProgressOwner* wParent = nullptr;
    ContactListRef mToList;
    QString mFromEmail;
    QString mFromName;

    // ---- the mailing's state
    std::vector<int> iRecipListValidArrayPos; // mailable contacts' positions in mToList
    int iMailingValidRecipPos = 0; // next mailing position to queue
    int iTotalBytes = 0;
    int xMsgsThisBatchCount = 0;
    int xMsgsThisBatchSent = 0;
    int iSendLimit = 0;
    int xMsgThisSendLimitCount = 0;
    bool AskedToDisconnectFromCancel = false;
    bool assigningValues = false;

    // Timing, replaceable by tests: the pause after a batch, the hourly
    // wait, and the clock the hourly wait's resume time is read from.
    int BatchPauseMs = 1000;
    int HourlyPauseMs = 3660 * 1000;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Asked before a password goes to a server over an unencrypted
    // connection (once per server, user and port for the run); true to go
    // on. The default asks the user in a dialog.
    std::function<bool(const QString& server)> ConfirmPlainTextAuth;

    // ---- set-up
    // Reads the hourly limit, sets up the SMTP client, offers the preview
    // views, collects the mailable recipients, fills the Recipients page and
    // shows the first recipient. Expects wParent and mToList.
    void SetupControls();
    // Copies the server, port, account and security of the document into
    // the SMTP client.
    void SetupSocketDetails();

    // ---- sending
    void PrepareThenSendNextBatch();
    void CancelMailing(const QString& statusText, const QString& recipientStatus);
    // True from Send All until the mailing completes or stops.
    bool MailingRunning() const { return mailingRunning_; }
    // True while a batch is being built.
    bool BuildingBatch() const { return building_; }

    // ---- handlers
    void btnCancel_Action();
    void btnSendAll_Action();
    void sktSecureSMTP_ConnectionEstablished(const QString& greeting);
    void sktSecureSMTP_Error();
    void sktSecureSMTP_MailSent();
    void sktSecureSMTP_MessageSent(const std::shared_ptr<EmailMessage>& message);
    void sktSecureSMTP_ServerError(int code, const QString& text, const std::shared_ptr<EmailMessage>& message);
    bool sktSecureSMTP_SendProgress(qint64 bytesSent, qint64 bytesLeft);
    void popViewContent_Change();
    void btnPreview_Action();
    void btnPrevious_Action();
    void btnNext_Action();
    void TMRDelay_Action();

    // ---- the texts of the error tables
    // The mailing-stopping texts of a socket failure code.
    static QString SocketErrorStatus(int code);

    // ---- controls
    TextAreaUndo* txtMessage() const { return txtMessage_; }
    QProgressBar* progMain() const { return progMain_; }
    QLabel* lblStatus() const { return lblStatus_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnSendAll() const { return btnSendAll_; }
    QProgressBar* progSendProgress() const { return progSendProgress_; }
    QLabel* lblSubStatus() const { return lblSubStatus_; }
    SMTPSecureSocket* sktSecureSMTP() const { return sktSecureSMTP_; }
    QTabWidget* tabMailing() const { return tabMailing_; }
    ElidedLabel* lblTo() const { return lblTo_; }
    AlertCanvas* cvsAlert() const { return cvsAlert_; }
    QLabel* lblInfoBig() const { return lblInfoBig_; }
    QComboBox* popViewContent() const { return popViewContent_; }
    QPushButton* btnPreview() const { return btnPreview_; }
    QPushButton* btnPrevious() const { return btnPrevious_; }
    QLabel* lblSubject() const { return lblSubject_; }
    QLabel* lblOrg() const { return lblOrg_; }
    TextAreaUndo* txtMsgPreview() const { return txtMsgPreview_; }
    QLabel* lblSmallInfo() const { return lblSmallInfo_; }
    QPushButton* btnNext() const { return btnNext_; }
    ElidedLabel* lblFrom() const { return lblFrom_; }
    ListBoxStriped* lstTranscript() const { return lstTranscript_; }
    cLSTFilteredEmails* LSTFilteredEmails() const { return LSTFilteredEmails_; }
    QTimer* TMRDelay() const { return TMRDelay_; }
    QLabel* lblBCC() const { return lblBCC_; }
    QLabel* lblCC() const { return lblCC_; }

    // The preview's state (recipient shown, the builder it shares with the
    // mailing).
    RecipientPreview& Preview() { return *preview_; }

protected:
    void Event_Open() override;
    void Event_Close() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Outcome : unsigned char { Pending, Accepted, Refused, Closed };
    // mToList entered as being mailed, from set-up until the window closes.
    ListsBeingMailed::Entry mailing_;
    struct Placed {
        QWidget* control;
        QRect designed; // in the content area's coordinates at the designed size
        bool left, top, right, bottom;
    };

    // Layout (wndSendProgress.cpp).
    void CreateControls();
    void Place(QWidget* control, int left, int top, int width, int height, const char* locks);
    void ApplyLocks();
    void LayOutAddressLine();
    void ShowShown(const RecipientPreview::Shown& shown);
    void SetPagingEnabled(bool enabled);
    MailingDocument& Document() const;

    // Sending (wndSendProgressSending.cpp).
    // One step of the building thread: the next message of the batch.
    CooperativeThread::StepResult BuildNextMessage();
    // After each slice of building (and its last).
    void BuildSliceEnded();
    void SetBuildBudget();
    void BuildMoreIfNeeded();
    // The messages built ahead reach their count or byte limit.
    bool QueueFull() const;
    void StopBuilding();
    void StartSending();
    void CompleteMailing();
    void StopMailing(const QString& statusText, const QString& recipientStatus);
    void MarkPending(int from, int to, const QString& status);
    void SetStatus(int position, const QString& status, Outcome outcome);
    int PositionOf(const EmailMessage& message) const;
    void UpdateOverallProgress();
    void AddTranscript(const QString& row);
    void ShowStatus(const QString& text);
    void ShowSubStatus(const QString& text);
    void ShowMainProgress(int value);
    void ShowSendProgress(int value);
    void ScheduleDisplay();
    void RefreshDisplay();
    void KeepStatusesSafe();
    bool PlainTextAuthAllowed();
    void ArmDelay(int ms);

    TextAreaUndo* txtMessage_ = nullptr;
    QProgressBar* progMain_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnSendAll_ = nullptr;
    QProgressBar* progSendProgress_ = nullptr;
    QLabel* lblSubStatus_ = nullptr;
    SMTPSecureSocket* sktSecureSMTP_ = nullptr;
    QTabWidget* tabMailing_ = nullptr;
    ElidedLabel* lblTo_ = nullptr;
    AlertCanvas* cvsAlert_ = nullptr;
    QLabel* lblInfoBig_ = nullptr;
    QComboBox* popViewContent_ = nullptr;
    QPushButton* btnPreview_ = nullptr;
    QPushButton* btnPrevious_ = nullptr;
    QLabel* lblSubject_ = nullptr;
    QLabel* lblOrg_ = nullptr;
    TextAreaUndo* txtMsgPreview_ = nullptr;
    QLabel* lblSmallInfo_ = nullptr;
    QPushButton* btnNext_ = nullptr;
    ElidedLabel* lblFrom_ = nullptr;
    ListBoxStriped* lstTranscript_ = nullptr;
    bool followTranscript_ = true; // the transcript shows its newest line
    cLSTFilteredEmails* LSTFilteredEmails_ = nullptr;
    QTimer* TMRDelay_ = nullptr;
    QLabel* lblBCC_ = nullptr;
    QLabel* lblCC_ = nullptr;

    // What the status lines, bars, transcript and recipient rows are to show
    // at the next refresh of the display.
    struct Display {
        QString status = QStringLiteral("\u2014");
        QString subStatus = QStringLiteral("\u2014");
        int main = 0;
        int send = 0;
        QStringList rows;
        std::vector<int> changedRecipients;
    };
    Display display_;
    QTimer* displayTimer_ = nullptr;
    std::vector<Placed> placed_;
    bool laying_ = false;
    MessageBuilder builder_;
    std::unique_ptr<RecipientPreview> preview_;
    MessageContent content_;
    RecipientPreview::Shown shown_;
    bool setUp_ = false;

    // The batch being built, one slice at a time.
    CooperativeThread* buildThread_ = nullptr;
    bool building_ = false;
    bool sliceAppended_ = false; // the current slice queued a message
    bool batchSending_ = false; // SendMail was called for this batch
    bool sessionEnded_ = false; // the batch's session ended before it was all built
    int batchLast_ = -1;
    bool mailingRunning_ = false;
    std::vector<Outcome> outcome_; // per mailing position
    // Contact position -> mailing position, for the messages' reports.
    std::vector<int> mailingPosOfContact_;
};

} // namespace qv
