// The sending half of the send-progress window: Send All, the batches, the
// SMTP client's events, the timer, cancelling and completing a mailing.

#include "document/MailingDocument.h"
#include "filters/gui/cLSTFilteredEmails.h"
#include "framework/Date.h"
#include "framework/Exceptions.h"
#include "framework/MessageBox.h"
#include "framework/net/SMTPSecureSocket.h"
#include "model/XMLData.h"
#include "send/gui/SendProgressOwner.h"
#include "send/gui/wndSendProgress.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "util/ValueHelpers.h"

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace qv
{

namespace
{
// Message building per slice between events (the building thread's budget).
// Before the batch's connection starts, or when few messages wait for it,
// slices are longer; while the connection sends, a slice is about one
// message (at least one is built), so that it fits in the time the server
// takes to answer and the server's replies are never kept waiting.
constexpr std::chrono::microseconds kBuildSlice { 2000 };
constexpr std::chrono::microseconds kSendingSlice { 100 };
// Messages built ahead of the connection: at most this many, and no more
// bytes than this (a message with a large attachment is large, and each one
// queued holds its data as it goes after DATA).
constexpr int kBuildAhead = 500;
constexpr qint64 kBuildAheadBytes = 48LL * 1024 * 1024;
// A server's reply line is kept to this length in a contact's status.
constexpr int kMaxReplyInStatus = 300;

const QString kPreparing = QStringLiteral("Preparing Next Batch of Messages...");

// Servers (address, port and user) the user allowed a password over an
// unencrypted connection, for this run.
QSet<QString>& plainAuthConfirmed()
{
    static QSet<QString> servers;
    return servers;
}

QString firstLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const qsizetype end = line.indexOf(QLatin1Char('\n'));
    if (end >= 0)
        line.truncate(end);
    line.remove(QChar(0));
    if (line.size() > kMaxReplyInStatus)
        line.truncate(kMaxReplyInStatus);
    return line;
}

int percent(double part, double whole)
{
    if (whole <= 0)
        return 0;
    return std::clamp(static_cast<int>(std::lround(part / whole * 100.0)), 0, 100);
}
} // namespace

QString wndSendProgress::SocketErrorStatus(int code)
{
    switch (code) {
    case 22:
        return QStringLiteral("Connection Error: Refused on Port");
    case SocketError::kOpenDriverError:
        return QStringLiteral("Protocol Error: Driver Init Failed");
    case SocketError::kNameResolutionError:
        return QStringLiteral("Connection Error: DNS Resolution Failed");
    case SocketError::kAddressInUseError:
        return QStringLiteral("Protocol Error: Address in Use");
    case SocketError::kInvalidStateError:
        return QStringLiteral("Protocol Error: Invalid Socket State");
    case SocketError::kInvalidPortError:
        return QStringLiteral("Protocol Error: Port Out of Range");
    case SocketError::kOutOfMemoryError:
        return QStringLiteral("Protocol Error: Out of Memory");
    // The client's own failures: no reply in time, an encrypted session
    // that could not be made.
    case SocketError::kTimeoutError:
        return QStringLiteral("Timeout: No Reply From the Server");
    case SocketError::kTlsError:
        return QStringLiteral("Connection Error: Secure Connection Failed");
    case SocketError::kStartTlsUnavailable:
        return QStringLiteral("Connection Error: STARTTLS Not Available");
    case SocketError::kSessionRefused:
        return QStringLiteral("Connection Error: Refused by the Server");
    default:
        return QStringLiteral("Protocol Error: ") + QString::number(code);
    }
}

// The status lines, bars, transcript and recipient rows change for every
// message; they are shown at most every kDisplayMs while a mailing runs (each
// repaint of the window costs far more than sending a message), and at once
// whenever the mailing changes state.
void wndSendProgress::AddTranscript(const QString& row)
{
    display_.rows << row;
    ScheduleDisplay();
}

void wndSendProgress::ShowStatus(const QString& text)
{
    display_.status = text;
    ScheduleDisplay();
}

void wndSendProgress::ShowSubStatus(const QString& text)
{
    display_.subStatus = text;
    ScheduleDisplay();
}

void wndSendProgress::ShowMainProgress(int value)
{
    display_.main = value;
    ScheduleDisplay();
}

void wndSendProgress::ShowSendProgress(int value)
{
    display_.send = value;
    ScheduleDisplay();
}

void wndSendProgress::ScheduleDisplay()
{
    if (!displayTimer_->isActive())
        displayTimer_->start();
}

void wndSendProgress::RefreshDisplay()
{
    displayTimer_->stop();
    if (lblStatus_->text() != display_.status)
        lblStatus_->setText(display_.status);
    if (lblSubStatus_->text() != display_.subStatus)
        lblSubStatus_->setText(display_.subStatus);
    progMain_->setValue(display_.main);
    progSendProgress_->setValue(display_.send);
    for (const QString& row : std::as_const(display_.rows))
        lstTranscript_->AddRow(row);
    display_.rows.clear();
    for (int position : display_.changedRecipients) {
        const QVBContactRef& contact = mToList->MyContacts()[iRecipListValidArrayPos[static_cast<size_t>(position)]];
        LSTFilteredEmails_->SetContactStatus(*contact, contact->Status());
    }
    display_.changedRecipients.clear();
}

void wndSendProgress::ArmDelay(int ms)
{
    TMRDelay_->stop();
    TMRDelay_->setSingleShot(true);
    TMRDelay_->setInterval(ms);
    TMRDelay_->start();
}

void wndSendProgress::SetStatus(int position, const QString& status, Outcome outcome)
{
    const QVBContactRef& contact = mToList->MyContacts()[iRecipListValidArrayPos[static_cast<size_t>(position)]];
    contact->SetStatus(status);
    outcome_[static_cast<size_t>(position)] = outcome;
    display_.changedRecipients.push_back(position);
    ScheduleDisplay();
}

void wndSendProgress::MarkPending(int from, int to, const QString& status)
{
    for (int p = std::max(from, 0); p <= to && p < static_cast<int>(outcome_.size()); ++p)
        if (outcome_[static_cast<size_t>(p)] == Outcome::Pending)
            SetStatus(p, status, Outcome::Closed);
}

int wndSendProgress::PositionOf(const EmailMessage& message) const
{
    bool ok = false;
    const int contact = message.Headers().Value(QStringLiteral("recipientArrayPos")).trimmed().toInt(&ok);
    if (!ok || contact < 0 || contact >= static_cast<int>(mailingPosOfContact_.size()))
        return -1;
    return mailingPosOfContact_[static_cast<size_t>(contact)];
}

void wndSendProgress::UpdateOverallProgress()
{
    const int processed = iMailingValidRecipPos - sktSecureSMTP_->MessageCount();
    ShowMainProgress(percent(processed, static_cast<double>(iRecipListValidArrayPos.size())));
}

void wndSendProgress::KeepStatusesSafe()
{
    const auto& globals = modGlobals::GlobalContactLists;
    if (std::find(globals.begin(), globals.end(), mToList) != globals.end()) {
        // A crash after a long mailing must not make the user mail everyone
        // again: the global lists are written at once.
        modGlobals::SaveProgramSettingsInBackground();
    } else if (wParent) {
        wParent->SetDocumentModified();
    }
}

bool wndSendProgress::PlainTextAuthAllowed()
{
    SMTPSecureSocket& s = *sktSecureSMTP_;
    if (s.Secure || s.Username.isEmpty())
        return true;
    const QString key
        = s.Address.toLower() + QLatin1Char(':') + QString::number(s.Port) + QLatin1Char(':') + s.Username;
    if (!plainAuthConfirmed().contains(key)) {
        bool yes = false;
        if (ConfirmPlainTextAuth) {
            yes = ConfirmPlainTextAuth(s.Address);
        } else {
            QMessageBox box(QMessageBox::Warning, windowTitle(),
                QStringLiteral("The connection to %1 is not encrypted. Send your user name and password to it "
                               "without encryption?")
                    .arg(s.Address),
                QMessageBox::Yes | QMessageBox::No, this);
            box.setInformativeText(
                QStringLiteral("Anyone on the network between you and the server could read them. Choose an encrypted "
                               "connection in the send settings if your server offers one."));
            box.setDefaultButton(QMessageBox::No);
            yes = box.exec() == QMessageBox::Yes;
        }
        if (!yes)
            return false;
        plainAuthConfirmed().insert(key);
    }
    s.AllowPlainTextAuth = true;
    return true;
}

// ---- Send All and Cancel

void wndSendProgress::btnSendAll_Action()
{
    // A mailing is never started twice at once.
    if (!setUp_ || building_ || mailingRunning_ || iRecipListValidArrayPos.empty())
        return;
    if (!PlainTextAuthAllowed()) {
        ShowStatus(QStringLiteral("Not sent: the password would go over an unencrypted connection."));
        RefreshDisplay();
        return;
    }
    const Date now = Date::FromDateTime(Now());
    wParent->SetLastSent(now.AbbreviatedDate() + QStringLiteral(" at ") + now.ShortTime());
    wParent->SetDocumentModified();
    lstTranscript_->DeleteAllRows();
    display_.rows.clear();
    tabMailing_->setCurrentIndex(1);

    // Every mailable recipient becomes "OK" and the counters start again.
    std::fill(outcome_.begin(), outcome_.end(), Outcome::Pending);
    if (sktSecureSMTP_->IsConnected()) {
        // The end of an earlier session is still under way: it is not
        // this mailing's, and nothing of it is kept.
        sktSecureSMTP_->DeleteAllMessages();
        sktSecureSMTP_->DisconnectFromServer();
    }
    AddTranscript(QStringLiteral("Initializing..."));
    StopMailing(QStringLiteral("Initializing..."), QStringLiteral("OK"));
    std::fill(outcome_.begin(), outcome_.end(), Outcome::Pending);

    mailingRunning_ = true;
    btnCancel_->setText(QStringLiteral("Stop"));
    PrepareThenSendNextBatch();
}

void wndSendProgress::btnCancel_Action()
{
    if (sktSecureSMTP_->IsConnected())
        CancelMailing(QStringLiteral("Cancelling Mailing..."), QStringLiteral("Cancelled"));
    else
        close();
}

void wndSendProgress::CancelMailing(const QString& statusText, const QString& recipientStatus)
{
    AddTranscript(statusText);
    // A stopped mailing never goes on by itself.
    TMRDelay_->stop();
    if (sktSecureSMTP_->IsConnected()) {
        // Nothing more of the batch is built; its unsent recipients are
        // marked when the connection has closed.
        StopBuilding();
        AddTranscript(QStringLiteral("Disconnecting..."));
        RefreshDisplay();
        AskedToDisconnectFromCancel = true;
        sktSecureSMTP_->DisconnectFromServer();
        return;
    }
    StopMailing(statusText, recipientStatus);
}

void wndSendProgress::StopMailing(const QString& statusText, const QString& recipientStatus)
{
    AskedToDisconnectFromCancel = false;
    TMRDelay_->stop();
    StopBuilding();
    sktSecureSMTP_->DeleteAllMessages();
    // Only recipients the mailing did not get to: accepted and refused ones
    // keep the status the server gave them. (Completion marks nobody.)
    if (!recipientStatus.isNull())
        MarkPending(0, static_cast<int>(iRecipListValidArrayPos.size()) - 1, recipientStatus);
    ShowMainProgress(0);
    ShowSendProgress(0);
    ShowSubStatus(QString());
    ShowStatus(statusText);
    btnSendAll_->setEnabled(true);
    builder_.ResetPositions();
    iMailingValidRecipPos = 0;
    iTotalBytes = 0;
    xMsgsThisBatchCount = 0;
    xMsgsThisBatchSent = 0;
    btnCancel_->setText(QStringLiteral("Cancel"));
    btnCancel_->setEnabled(true);
    RefreshDisplay();
    if (mailingRunning_) {
        mailingRunning_ = false;
        KeepStatusesSafe();
    }
}

// ---- batches

void wndSendProgress::TMRDelay_Action()
{
    if (bClosedForSure || !mailingRunning_)
        return;
    PrepareThenSendNextBatch();
}

void wndSendProgress::PrepareThenSendNextBatch()
{
    if (bClosedForSure || !mailingRunning_ || building_)
        return;
    const int last = static_cast<int>(iRecipListValidArrayPos.size()) - 1;
    if (iMailingValidRecipPos > last) {
        CompleteMailing();
        return;
    }
    if (iSendLimit >= 1 && xMsgThisSendLimitCount >= iSendLimit) {
        const QDateTime resume = Now().addMSecs(HourlyPauseMs);
        ShowStatus(QStringLiteral("Send limit reached. Waiting until ") + Date::FromDateTime(resume).ShortTime()
            + QStringLiteral(" to send next batch."));
        ArmDelay(HourlyPauseMs);
        xMsgThisSendLimitCount = 0;
        RefreshDisplay();
        return;
    }

    ShowStatus(kPreparing);
    AddTranscript(kPreparing);
    const int32_t size = TruncateToInt32(LeadingNumber(Document().txtQueueSize));
    const int batchSize = size <= 0 ? last + 1 : size;
    const int first = iMailingValidRecipPos;
    batchLast_ = static_cast<int>(std::min<qint64>(static_cast<qint64>(first) + batchSize - 1, last));
    xMsgsThisBatchCount = batchLast_ - first + 1;
    xMsgsThisBatchSent = 0;

    // The preview shares the merge positions: no paging while building.
    // Sending starts once kBuildAhead messages (or the whole batch) are
    // built; the rest is built while the connection works, so memory holds
    // a bounded number of messages whatever the batch size.
    building_ = true;
    batchSending_ = false;
    sessionEnded_ = false;
    preview_->BatchBeingBuilt = true;
    SetPagingEnabled(false);
    btnSendAll_->setEnabled(false);
    sliceAppended_ = false;
    SetBuildBudget();
    buildThread_->Run();
}

CooperativeThread::StepResult wndSendProgress::BuildNextMessage()
{
    if (iMailingValidRecipPos <= batchLast_ && !QueueFull()) {
        const int position = iMailingValidRecipPos;
        const int first = batchLast_ - xMsgsThisBatchCount + 1;
        ShowSubStatus(QStringLiteral("Parsing Message ") + QString::number(position + 1));
        if (!batchSending_)
            ShowSendProgress(percent(position - first + 1, xMsgsThisBatchCount));
        try {
            std::unique_ptr<VelmorMessage> message = builder_.ParseMessageForRecipient(
                content_, iRecipListValidArrayPos[static_cast<size_t>(position)], true);
            builder_.AddAttachmentToMsg(*message, content_);
            // Its data is made now, between the server's replies, not when
            // its turn comes while the server waits.
            sktSecureSMTP_->AppendMessage(std::shared_ptr<EmailMessage>(std::move(message)), true);
            sliceAppended_ = true;
        } catch (const RuntimeException& e) {
            // This recipient gets no message; the mailing goes on.
            SetStatus(position, QStringLiteral("Send Error: ") + firstLine(e.Message()), Outcome::Refused);
            AddTranscript(QStringLiteral("Not sent to ")
                + mToList->MyContacts()[iRecipListValidArrayPos[static_cast<size_t>(position)]]->EMailAddress()
                + QStringLiteral(": ") + firstLine(e.Message()));
        } catch (const std::exception& e) {
            SetStatus(position, QStringLiteral("Send Error: ") + firstLine(QString::fromLocal8Bit(e.what())),
                Outcome::Refused);
        }
        ++iMailingValidRecipPos;
    }
    if (iMailingValidRecipPos > batchLast_)
        return CooperativeThread::StepResult::Done;
    // Enough waits in the queue: building goes on as messages leave it.
    if (QueueFull())
        buildThread_->Suspend();
    return CooperativeThread::StepResult::Continue;
}

void wndSendProgress::BuildSliceEnded()
{
    if (bClosedForSure || buildThread_->WasKilled())
        return;
    const bool appended = sliceAppended_;
    sliceAppended_ = false;
    const bool built = iMailingValidRecipPos > batchLast_;
    if (built) {
        building_ = false;
        preview_->BatchBeingBuilt = false;
        SetPagingEnabled(true);
    }
    if (!batchSending_) {
        if (built || QueueFull())
            StartSending();
    } else if (sessionEnded_ && appended) {
        // The connection had sent everything before the rest was built.
        sessionEnded_ = false;
        sktSecureSMTP_->SendMail();
    } else if (sessionEnded_ && built && sktSecureSMTP_->MessageCount() == 0) {
        // The rest of the batch could not be built: the batch is over.
        sessionEnded_ = false;
        AddTranscript(QStringLiteral("Mail Batch Sent"));
        ArmDelay(BatchPauseMs);
    }
    SetBuildBudget();
}

void wndSendProgress::SetBuildBudget()
{
    buildThread_->SetSliceBudget(batchSending_
                && (sktSecureSMTP_->MessageCount() >= kBuildAhead / 4
                    || sktSecureSMTP_->QueuedBytes() >= kBuildAheadBytes / 4)
            ? kSendingSlice
            : kBuildSlice);
}

bool wndSendProgress::QueueFull() const
{
    // One message always fits, however large.
    return sktSecureSMTP_->MessageCount() >= kBuildAhead
        || (sktSecureSMTP_->MessageCount() > 0 && sktSecureSMTP_->QueuedBytes() >= kBuildAheadBytes);
}

void wndSendProgress::BuildMoreIfNeeded()
{
    SetBuildBudget();
    if (building_ && buildThread_->GetState() == CooperativeThread::State::Suspended
        && sktSecureSMTP_->MessageCount() < kBuildAhead / 2 && sktSecureSMTP_->QueuedBytes() < kBuildAheadBytes / 2)
        buildThread_->Resume();
}

void wndSendProgress::StopBuilding()
{
    buildThread_->Kill();
    building_ = false;
    preview_->BatchBeingBuilt = false;
    SetPagingEnabled(true);
}

void wndSendProgress::StartSending()
{
    batchSending_ = true;
    ShowSendProgress(0);
    iTotalBytes = 0;
    btnSendAll_->setEnabled(false);
    UpdateOverallProgress();
    if (sktSecureSMTP_->MessageCount() == 0) {
        // Not one message of the batch could be built: nothing to send, the
        // timer moves on.
        ShowSubStatus(QString());
        RefreshDisplay();
        ArmDelay(BatchPauseMs);
        return;
    }
    ShowStatus(QStringLiteral("Connecting..."));
    RefreshDisplay();
    sktSecureSMTP_->SendMail();
}

void wndSendProgress::CompleteMailing()
{
    int sent = 0;
    int refused = 0;
    for (Outcome o : outcome_) {
        if (o == Outcome::Accepted)
            ++sent;
        else if (o == Outcome::Refused)
            ++refused;
    }
    const int unsent = static_cast<int>(outcome_.size()) - sent - refused;
    AddTranscript(QStringLiteral("Mailing Complete"));
    TMRDelay_->stop();
    // Completion writes no status: every recipient already has the real one.
    StopMailing(QStringLiteral("Mailing Complete"), QString());
    btnSendAll_->setEnabled(false);

    const QString counts
        = QStringLiteral("Sent: %1. Refused by the server: %2. Not sent: %3.").arg(sent).arg(refused).arg(unsent);
    if (refused == 0 && unsent == 0)
        ShowMessageBox(QStringLiteral("Your mailing has been sent to your list."),
            QStringLiteral("Your mailing was successfully sent to your subscribers.\n\n") + counts);
    else
        ShowMessageBox(QStringLiteral("Your mailing has ended, but not every message was sent."),
            counts + QStringLiteral("\n\nThe Status column of the list says why for each recipient."),
            MessageKind::Caution);
    close();
}

// ---- the SMTP client's events

void wndSendProgress::sktSecureSMTP_ConnectionEstablished(const QString& greeting)
{
    if (bClosedForSure)
        return;
    ShowStatus(QStringLiteral("Connected! ") + greeting);
    AddTranscript(display_.status);
    ShowSubStatus(QString());
    iTotalBytes = 0;
}

bool wndSendProgress::sktSecureSMTP_SendProgress(qint64 bytesSent, qint64 bytesLeft)
{
    (void)bytesSent;
    if (bClosedForSure)
        return false;
    if (iTotalBytes == 0)
        iTotalBytes = static_cast<int>(std::min<qint64>(bytesLeft, std::numeric_limits<int>::max()));
    const qint64 done = std::max<qint64>(0, iTotalBytes - bytesLeft);
    ShowSendProgress(percent(static_cast<double>(done), iTotalBytes));
    ShowSubStatus(QString::number(done) + QStringLiteral("/ ") + QString::number(iTotalBytes));
    return false;
}

void wndSendProgress::sktSecureSMTP_MessageSent(const std::shared_ptr<EmailMessage>& message)
{
    if (bClosedForSure || !message)
        return;
    iTotalBytes = 0;
    ShowSendProgress(100);
    const int position = PositionOf(*message);
    if (position >= 0)
        SetStatus(position, QStringLiteral("Sent Successfully"), Outcome::Accepted);
    ShowStatus(QStringLiteral("Message sent to: ") + message->ToAddress());
    AddTranscript(display_.status);
    xMsgsThisBatchSent += 1;
    UpdateOverallProgress();
    xMsgThisSendLimitCount += 1;
    BuildMoreIfNeeded();
}

void wndSendProgress::sktSecureSMTP_ServerError(
    int code, const QString& text, const std::shared_ptr<EmailMessage>& message)
{
    if (bClosedForSure)
        return;
    const QString line = firstLine(text);
    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    if (message)
        ShowStatus(QStringLiteral("Server error on message to: ") + message->ToAddress() + QStringLiteral(" [") + line
            + codeText + QLatin1Char(']'));
    else
        ShowStatus(QStringLiteral("Server error: ") + line + codeText);
    AddTranscript(display_.status);
    iTotalBytes = 0;
    ShowSendProgress(0);

    switch (code) {
    case 421:
        CancelMailing(QStringLiteral("Service Unavailable"), QStringLiteral("Service Unavailable"));
        return;
    case 435:
        CancelMailing(QStringLiteral("Authentication Error"),
            QStringLiteral("Your username or password was not correct for this SMTP server."));
        return;
    case 535:
        CancelMailing(QStringLiteral("SMTP Auth Failed"), QStringLiteral("SMTP Auth Failed"));
        return;
    default:
        break;
    }
    // Codes below 200 are the client's own: the connection broke or timed
    // out before the server confirmed the message. It stays unconfirmed; the
    // end of the connection, reported next, decides its status.
    const int position = message && code >= 200 ? PositionOf(*message) : -1;
    if (position >= 0 && outcome_[static_cast<size_t>(position)] == Outcome::Pending) {
        QString status;
        switch (code) {
        case 450:
        case 451:
        case 452:
            status = QStringLiteral("Send Error: Temporary Failure: ") + line + codeText;
            break;
        case 500:
            status = QStringLiteral("Protocol Error: ") + line + codeText;
            break;
        case 530:
            status = QStringLiteral("Send/Relay Denied: ") + line + codeText;
            break;
        case 550:
            status = QStringLiteral("Send Error: Mailbox Unavailable");
            break;
        case 551:
            status = QStringLiteral("Send Error: User Not Local");
            break;
        case 552:
            status = QStringLiteral("Send Error: Mailbox Quota Exceeded");
            break;
        case 553:
            status = QStringLiteral("Malformed Address");
            break;
        default:
            status = QStringLiteral("Send Error: ") + line + codeText;
            break;
        }
        SetStatus(position, status, Outcome::Refused);
    }
    UpdateOverallProgress();
    BuildMoreIfNeeded();
}

void wndSendProgress::sktSecureSMTP_MailSent()
{
    if (bClosedForSure)
        return;
    iTotalBytes = 0;
    ShowSendProgress(0);
    if (building_) {
        // The connection caught up with the building: the next messages are
        // built at once, and the session goes on with them.
        BuildMoreIfNeeded();
        buildThread_->RunSliceNow();
        if (bClosedForSure || sktSecureSMTP_->MessageCount() > 0)
            return;
        if (building_) {
            // Not one of them could be built: the client ends this session,
            // and the rest of the batch goes over a new one.
            sessionEnded_ = true;
            BuildMoreIfNeeded();
            return;
        }
        // The rest of the batch could not be built: the batch is over.
    }
    AddTranscript(QStringLiteral("Mail Batch Sent"));
    sktSecureSMTP_->DisconnectFromServer();
    // Only this timer starts the next step.
    if (mailingRunning_)
        ArmDelay(BatchPauseMs);
}

void wndSendProgress::sktSecureSMTP_Error()
{
    if (bClosedForSure)
        return;
    const int code = sktSecureSMTP_->LastErrorCode();
    iTotalBytes = 0;
    ShowSendProgress(0);
    if (code == SocketError::kSessionRefused) {
        // The server refused the session itself (its reply is already in the
        // transcript): no recipient was tried, so none is marked for it.
        AddTranscript(QStringLiteral("Disconnected"));
        if (AskedToDisconnectFromCancel) {
            CancelMailing(QStringLiteral("Mailing Cancelled"), QStringLiteral("Cancelled"));
            return;
        }
        if (!mailingRunning_)
            return;
        CancelMailing(SocketErrorStatus(code), SocketErrorStatus(code));
        return;
    }
    if (code == SocketError::kLostConnection) {
        AddTranscript(QStringLiteral("Disconnected"));
        if (AskedToDisconnectFromCancel) {
            CancelMailing(QStringLiteral("Mailing Cancelled"), QStringLiteral("Cancelled"));
            return;
        }
        if (!mailingRunning_ || sktSecureSMTP_->DisconnectWasRequested())
            return;
        // What the batch had not built yet goes with the next batch.
        StopBuilding();
        // The server or the network ended the connection in the middle of a
        // batch: what the server did not confirm was not sent.
        int lost = 0;
        for (int p = 0; p < iMailingValidRecipPos; ++p)
            if (outcome_[static_cast<size_t>(p)] == Outcome::Pending) {
                SetStatus(p, QStringLiteral("Connection Error: Lost Connection"), Outcome::Closed);
                ++lost;
            }
        sktSecureSMTP_->DeleteAllMessages();
        ShowStatus(QStringLiteral("Connection lost; %1 message(s) not confirmed by the server.").arg(lost));
        AddTranscript(display_.status);
        UpdateOverallProgress();
        RefreshDisplay();
        ArmDelay(BatchPauseMs);
        return;
    }
    const QString text = SocketErrorStatus(code);
    if (!mailingRunning_) {
        // No mailing to stop (it ended or was stopped before): only say so.
        AddTranscript(text);
        RefreshDisplay();
        return;
    }
    CancelMailing(text, text);
}

} // namespace qv
