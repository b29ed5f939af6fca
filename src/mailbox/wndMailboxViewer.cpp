// The mailbox check: Check and Done, the POP3 socket's events, the results
// list, and the flags the check sets in the editor's working list.
#include "mailbox/wndMailboxViewer.h"

#include "framework/PortNumber.h"
#include "framework/TextCompare.h"
#include "framework/net/POP3SecureSocket.h"
#include "framework/net/SocketErrorText.h"
#include "framework/net/TlsConfiguration.h"
#include "model/FirstMatchIndex.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/base/ListEditorHost.h"
#include "ui/controls/AccountPassword.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "util/ShowMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <algorithm>
#include <climits>

namespace qv
{

namespace
{
const QString kBounced = QStringLiteral("Bounced");
const QString kUnsubscribe = QStringLiteral("Unsubscribe");

QSet<QString>& PlainTextConfirmed()
{
    static QSet<QString> confirmed;
    return confirmed;
}
} // namespace

wndMailboxViewer::wndMailboxViewer(QWidget* parent)
    : WindowVRX(parent)
{
    IncludeInWindowMenu = false;
    Layout();
    CreateControls();
    for (int i = 0; i < 5; ++i) {
        lblInfo_[static_cast<size_t>(i)]->setObjectName(QStringLiteral("lblInfo"));
        lblInfo_[static_cast<size_t>(i)]->setProperty("index", i);
    }
    for (int i = 0; i < 2; ++i) {
        lblSmallInfo_[static_cast<size_t>(i)]->setObjectName(QStringLiteral("lblSmallInfo"));
        lblSmallInfo_[static_cast<size_t>(i)]->setProperty("index", i);
    }
    AddMenuHandlers();
}

wndMailboxViewer::~wndMailboxViewer()
{
    // Deleted without closing: the socket says nothing more. (The editor
    // may be half destroyed by now; it is not touched.)
    if (sktPOP3_) {
        sktPOP3_->disconnect(this);
        sktPOP3_->Close();
    }
}

std::function<bool(const QString& server)>& wndMailboxViewer::ConfirmPlainTextLogin()
{
    static std::function<bool(const QString& server)> confirm;
    return confirm;
}

void wndMailboxViewer::ResetPlainTextConfirmations() { PlainTextConfirmed().clear(); }

wndMailboxViewer* wndMailboxViewer::OpenFor(ListEditorHost* editor)
{
    // The check connects over TLS: its library loads while the user fills
    // in the window.
    PrepareTlsInBackground();
    auto* w = new wndMailboxViewer;
    const ContactListRef list = editor ? editor->WorkingContactList() : nullptr;
    w->setWindowTitle(QStringLiteral("Mailbox Checker for ") + (list ? list->Name : QString()));
    w->wParent = editor ? editor->EditorWindow() : nullptr;
    w->editor_ = editor;
    // The editor closes the checker when it closes itself, before it asks
    // about unsaved changes.
    if (editor)
        editor->AddOwnedWindow(w);
    w->setupControls();
    w->ResetUndo();
    w->ShowWithinVRX(w->wParent, false);
    return w;
}

void wndMailboxViewer::keyPressEvent(QKeyEvent* event)
{
    // Escape presses Done (Return presses Check, the default button).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancel_->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btnCheck_->isEnabled()) {
        btnCheck_->click();
        return;
    }
    WindowVRX::keyPressEvent(event);
}

void wndMailboxViewer::Event_Close()
{
    // Kept with the account it belongs to.
    password_->Settle();
    if (prepare_)
        prepare_->Kill();
    if (sktPOP3_) {
        sktPOP3_->disconnect(this);
        sktPOP3_->Close();
    }
    KeepFlagsSafe();
}

void wndMailboxViewer::ShowCheckMessage(const QString& text) { ShowMessage(text, false); }

void wndMailboxViewer::SetBusy(bool busy)
{
    lblStatus_->setVisible(busy);
    arwBusy_->setVisible(busy);
    btnCheck_->setEnabled(!busy);
    tabMailboxViewer_->setEnabled(!busy);
}

// ---- Check

bool wndMailboxViewer::PlainTextLoginAllowed()
{
    POP3SecureSocket& s = *sktPOP3_;
    if (s.Secure)
        return true;
    const QString key
        = s.Address.trimmed().toLower() + QLatin1Char(':') + QString::number(s.Port) + QLatin1Char(':') + s.username;
    if (!PlainTextConfirmed().contains(key)) {
        bool yes = false;
        if (ConfirmPlainTextLogin()) {
            yes = ConfirmPlainTextLogin()(s.Address.trimmed());
        } else {
            QMessageBox box(QMessageBox::Warning, windowTitle(),
                QStringLiteral("The connection to %1 is not encrypted. Send your user name and password to it "
                               "without encryption?")
                    .arg(s.Address.trimmed()),
                QMessageBox::Yes | QMessageBox::No, this);
            box.setInformativeText(QStringLiteral(
                "Anyone on the network between you and the server could read them. Choose a secure connection "
                "under Security if your server offers one (usually port 995)."));
            box.setDefaultButton(QMessageBox::No);
            yes = box.exec() == QMessageBox::Yes;
        }
        if (!yes)
            return false;
        PlainTextConfirmed().insert(key);
    }
    s.AllowPlainTextLogin = true;
    return true;
}

void wndMailboxViewer::btnCheck_Action()
{
    POP3SecureSocket& s = *sktPOP3_;
    // The password goes to its own account's server only.
    password_->Settle();
    // A port outside 1-65535 is no port: the check does not start.
    const int port = PortNumber::FromText(txtPort_->text());
    s.Port = port;
    s.Address = txtServer_->text();
    s.username = txtUsername_->text();
    s.password = txtPassword_->text();
    // Every secure row means TLS 1.2 or later from the first byte, with the
    // server's certificate verified.
    const int row = popSSLMode_->currentIndex();
    s.Secure = row >= 1;
    if (row >= 1)
        s.ConnectionType = row - 1;
    s.AllowPlainTextLogin = false;
    summaryDue_ = false;

    if (txtServer_->text().isEmpty() || txtPort_->text().isEmpty()) {
        QApplication::beep();
        return;
    }
    if (!PortNumber::IsPort(port)) {
        QApplication::beep();
        ShowCheckMessage(QStringLiteral("The port must be a number from 1 to 65535."));
        return;
    }
    if (!PlainTextLoginAllowed()) {
        lblStatus_->setText(QStringLiteral("Not checked: the password would be sent unencrypted."));
        return;
    }
    SetBusy(true);
    lblStatus_->setText(QStringLiteral("Connecting..."));
    s.Connect();
    PrepareCheck();
}

void wndMailboxViewer::sktPOP3_ConnectionEstablished()
{
    if (bClosedForSure)
        return;
    lblStatus_->setText(QStringLiteral("Connected. Authenicating..."));
}

void wndMailboxViewer::sktPOP3_LoginSuccessful()
{
    if (bClosedForSure)
        return;
    lblStatus_->setText(QStringLiteral("Login Suceeded."));
    lstMessages_->DeleteAllRows();
    candidates_.clear();
    txtRawMessage_->clear();
    txtRawMessage_->setEnabled(false);
    remMessageIDs.clear();
    messageIDs.clear();
    totalDeleted = 0;
    loggingOut_ = false;
    listedCount_ = 0;
    marked_.clear();
    summaryDue_ = true;
    lblStatus_->setText(QStringLiteral("Retrieving Messages."));
    sktPOP3_->ListMessages();
}

void wndMailboxViewer::sktPOP3_ListReceived(const QString& data)
{
    if (bClosedForSure)
        return;
    lblStatus_->setText(QStringLiteral("Received List."));
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = data.split(lineEnd);
    messageIDs.clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (i == 0) {
            if (!line.startsWith(QStringLiteral("+OK"), Qt::CaseInsensitive)) {
                // One message and one log-out for a refused listing.
                ShowCheckMessage(QStringLiteral("An error occured when trying to get the list of messages."));
                if (bClosedForSure)
                    return;
                lblStatus_->setText(QStringLiteral("LIST Error."));
                loggingOut_ = true;
                sktPOP3_->DisconnectFromServer();
                return;
            }
            continue;
        }
        if (line.startsWith(QLatin1Char('.')))
            break;
        if (line.isEmpty())
            continue;
        // The number before the first blank, read from its start.
        const QString first = line.section(QLatin1Char(' '), 0, 0);
        qsizetype digits = 0;
        while (digits < first.size() && digits < 9 && first[digits].isDigit() && first[digits].unicode() < 128)
            ++digits;
        messageIDs.push_back(digits > 0 ? first.left(digits).toInt() : 0);
    }
    if (messageIDs.empty()) {
        ShowCheckMessage(QStringLiteral("No messages in inbox."));
        if (bClosedForSure)
            return;
        lblStatus_->setText(QStringLiteral("No messages."));
        sktPOP3_->DisconnectFromServer();
        return;
    }
    listedCount_ = static_cast<int>(messageIDs.size());
    lblStatus_->setText(QStringLiteral("Requesting Message."));
    // All at once: a server that takes commands pipelined gets several
    // ahead of their replies; the replies come in this order.
    for (const int32_t id : messageIDs)
        sktPOP3_->RetrieveMessage(id);
}

std::vector<int> wndMailboxViewer::ContactPositions(const QString& address)
{
    // No address, no contact: an empty text would find contacts without an
    // address.
    const ContactListRef list = WorkingList();
    if (address.isEmpty() || !list)
        return {};
    const RecordArray<QVBContact>& contacts = list->MyContacts();
    // The list's own index answers at once for an address nobody or one
    // contact has, as most are.
    bool more = false;
    const int first = contacts.IndexOfEMail(address, more);
    if (first < 0)
        return {};
    if (!more)
        return { first };
    // Several contacts have it: the later ones from the index of later
    // matches, made now for what is not yet.
    IndexLaterMatches(-1);
    std::vector<int> positions { first };
    const uint64_t hash = TextKeyHash(address);
    // In list order, as the index is sorted by position within a hash.
    for (auto it = std::lower_bound(laterMatches_.cbegin(), laterMatches_.cend(), std::make_pair(hash, INT_MIN));
         it != laterMatches_.cend() && it->first == hash; ++it)
        if (TextEquals(contacts[it->second]->EMailAddressView(), address))
            positions.push_back(it->second);
    return positions;
}

bool wndMailboxViewer::IndexLaterMatches(double budgetMs)
{
    const ContactListRef list = WorkingList();
    if (!list)
        return false;
    const RecordArray<QVBContact>& contacts = list->MyContacts();
    if (laterList_.lock() != list || !(laterVersion_ == contacts.EMailsVersion())) {
        // Another list, or the list changed since: from its start again.
        laterMatches_.clear();
        laterList_ = list;
        laterVersion_ = contacts.EMailsVersion();
        laterNext_ = 0;
        laterDone_ = false;
    }
    if (laterDone_)
        return true;
    QElapsedTimer clock;
    clock.start();
    const int count = contacts.Count();
    while (laterNext_ < count) {
        // A contact is a later match when the first with its address is
        // another.
        const int end = std::min(count, laterNext_ + 1024);
        contacts.ForEachRepeatedEMail(laterNext_, end, [&](int i) {
            const QStringView mail = contacts[i]->EMailAddressView();
            if (!mail.isEmpty())
                laterMatches_.emplace_back(TextKeyHash(mail), i);
        });
        laterNext_ = end;
        if (budgetMs >= 0 && laterNext_ < count && clock.nsecsElapsed() / 1e6 >= budgetMs)
            return false;
    }
    std::sort(laterMatches_.begin(), laterMatches_.end());
    laterDone_ = true;
    return true;
}

void wndMailboxViewer::PrepareCheck()
{
    if (!prepare_) {
        prepare_ = new CooperativeThread(this);
        // 4 ms a slice, 1 ms apart: the check's own socket and timers keep
        // their turn while a large list is indexed.
        prepare_->SetPriority(4);
        prepare_->SetSliceGap(1);
        prepare_->SetBody([this] {
            if (bClosedForSure || !Editor())
                return CooperativeThread::StepResult::Done;
            // The editor's rows first (the first flag updates one), then the
            // later matches, a block of contacts a step.
            if (!rowsPrepared_) {
                Editor()->PrepareRowLookup();
                rowsPrepared_ = true;
                return CooperativeThread::StepResult::Continue;
            }
            return IndexLaterMatches(0) ? CooperativeThread::StepResult::Done : CooperativeThread::StepResult::Continue;
        });
    }
    if (!Editor())
        return;
    // The check ends by keeping its flags in the stored list.
    Editor()->PrepareStatusesKept();
    savePrepared_ = true;
    rowsPrepared_ = false;
    prepare_->Kill();
    prepare_->Run();
}

void wndMailboxViewer::FlagContacts(const std::vector<int>& positions, const QString& status)
{
    ListEditorHost* editor = Editor();
    const ContactListRef list = WorkingList();
    if (positions.empty() || !list)
        return;
    RecordArray<QVBContact>& contacts = list->MyContacts();
    for (const int p : positions) {
        QVBContact& c = *contacts[p];
        c.SetStatus(status);
        editor->UpdateRowStatusAt(p, c.UniqueID(), status);
        pendingFlags_.insert(c.UniqueID(), { p, status });
        marked_.insert(c.UniqueID(), status);
    }
    // (The editor is not marked modified: the flags are kept in the stored
    // list when the check ends, however it ends, the editor's close too.)
}

ContactListRef wndMailboxViewer::WorkingList() const
{
    ListEditorHost* editor = Editor();
    return editor ? editor->WorkingContactList() : nullptr;
}

void wndMailboxViewer::KeepFlagsSafe()
{
    ListEditorHost* editor = Editor();
    const bool prepared = std::exchange(savePrepared_, false);
    if (pendingFlags_.isEmpty()) {
        // The save made ready for the flags does not come.
        if (prepared && editor)
            editor->NoStatusesKept();
        return;
    }
    const QHash<int32_t, PendingFlag> flags = std::exchange(pendingFlags_, {});
    if (!editor)
        return;
    std::vector<ListEditorHost::KeptStatus> statuses;
    statuses.reserve(static_cast<size_t>(flags.size()));
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        statuses.push_back({ it.key(), it->position, it->status });
    editor->KeepStatusesInStoredList(statuses);
}

void wndMailboxViewer::sktPOP3_MessageReceived(int32_t id, const std::shared_ptr<const ReceivedMessage>& message)
{
    if (bClosedForSure || !message || loggingOut_)
        return;
    lblStatus_->setText(QStringLiteral("Message Received."));
    auto candidate = std::make_shared<MessageCandidate>();
    candidate->SourceEMail = message;
    candidate->CheckStatus();
    candidate->MatchEMail = MessageCandidate::MatchAddressFor(*message, candidate->Type);
    // A row keeps only what it shows (the source shares the retrieved
    // bytes): the decoded bodies of a large mailbox are not held until the
    // next check.
    auto kept = std::make_shared<ReceivedMessage>();
    kept->RawBytes = message->RawBytes;
    kept->Subject = message->Subject;
    kept->FromAddress = message->FromAddress;
    candidate->SourceEMail = std::move(kept);

    lstMessages_->AddRow(QString::number(id));
    const int row = lstMessages_->LastIndex();
    lstMessages_->SetCell(row, 2, message->Subject);
    lstMessages_->SetCell(row, 3, candidate->MatchEMail);
    if (candidate->Type == MessageCandidate::kUnknown) {
        lstMessages_->SetCell(row, 1, QStringLiteral("Unknown"));
    } else {
        const bool bounce = candidate->Type == MessageCandidate::kBounce;
        lstMessages_->SetCell(row, 1, bounce ? QStringLiteral("Bounce") : QStringLiteral("Unsubscribe"));
        const std::vector<int> positions = ContactPositions(candidate->MatchEMail);
        QCheckBox* flag = bounce ? chkFlagBouncedRecipsInList_ : chkFlagUnsubRecipientsInList_;
        QCheckBox* remove = bounce ? chkRemoveBounceMsgs_ : chkRemoveUnsubMsgs_;
        QCheckBox* onlyIf = bounce ? chkRemoveBounceOnlyIfExist_ : chkRemoveUnsubsOnlyIfExist_;
        if (flag->isChecked())
            FlagContacts(positions, bounce ? kBounced : kUnsubscribe);
        if (remove->isChecked() && (!onlyIf->isChecked() || !positions.empty()))
            remMessageIDs.push_back(id);
    }
    lstMessages_->SetCellTag(row, 0, QVariant::fromValue(static_cast<qlonglong>(candidates_.size())));
    candidates_.push_back(std::move(candidate));

    if (!messageIDs.empty())
        messageIDs.pop_front();
    if (messageIDs.empty()) {
        lblStatus_->setText(QStringLiteral("All Messages Received."));
        if (remMessageIDs.empty()) {
            sktPOP3_->DisconnectFromServer();
        } else {
            totalDeleted = 0;
            lblStatus_->setText(QStringLiteral("Deleting Messages..."));
            // The last queued first: the rows of the numbers still queued
            // keep their places.
            for (auto number = remMessageIDs.rbegin(); number != remMessageIDs.rend(); ++number)
                sktPOP3_->DeleteMessage(*number);
        }
    } else {
        lblStatus_->setText(QStringLiteral("Requesting Message."));
    }
}

void wndMailboxViewer::sktPOP3_MessageDeleted(int32_t number)
{
    const auto queued = std::find(remMessageIDs.rbegin(), remMessageIDs.rend(), number);
    if (bClosedForSure || queued == remMessageIDs.rend())
        return;
    lblStatus_->setText(QStringLiteral("Message Deleted."));
    // Messages arrived in list order, so message n is row n - 1 (a listing
    // with gaps is looked up by its number).
    int row = number - 1;
    if (row < 0 || row >= lstMessages_->RowCount() || lstMessages_->Cell(row, 0) != QString::number(number)) {
        row = -1;
        for (int r = 0; r < lstMessages_->RowCount(); ++r)
            if (lstMessages_->Cell(r, 0) == QString::number(number))
                row = r;
    }
    if (row >= 0)
        lstMessages_->RemoveRow(row);
    remMessageIDs.erase(std::next(queued).base());
    ++totalDeleted;
    // (After an error the deletions sent ahead of it are still counted and
    // their rows go: QUIT commits them.)
    if (loggingOut_)
        return;
    // (The summary at the end says how many went.)
    if (remMessageIDs.empty()) {
        sktPOP3_->DisconnectFromServer();
    } else {
        lblStatus_->setText(QStringLiteral("Deleting Message..."));
    }
}

void wndMailboxViewer::sktPOP3_Disconnected()
{
    if (bClosedForSure)
        return;
    KeepFlagsSafe();
    lblStatus_->setText(QStringLiteral("Idle. Disconnected."));
    SetBusy(false);
    ShowSummaryIfDue();
}

void wndMailboxViewer::ShowSummaryIfDue()
{
    if (std::exchange(summaryDue_, false) && !candidates_.empty())
        ShowCheckMessage(CheckSummary());
}

QString wndMailboxViewer::CheckSummary() const
{
    auto counted = [](qsizetype n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    qsizetype bounces = 0;
    qsizetype requests = 0;
    qsizetype automatic = 0;
    for (const auto& candidate : candidates_) {
        bounces += candidate->Type == MessageCandidate::kBounce;
        requests += candidate->Type == MessageCandidate::kUnsubscribe;
        automatic += candidate->AutomaticNotUnsubscribe;
    }
    const qsizetype read = static_cast<qsizetype>(candidates_.size());
    QString text = QStringLiteral("Checked ")
        + (read < listedCount_
                ? QString::number(read) + QStringLiteral(" of ") + counted(listedCount_, "message", "messages")
                : counted(read, "message", "messages"))
        + QStringLiteral(": ") + counted(bounces, "bounce", "bounces") + QStringLiteral(", ")
        + counted(requests, "unsubscribe request", "unsubscribe requests") + QStringLiteral(" and ")
        + counted(read - bounces - requests, "other", "others") + QLatin1Char('.');

    qsizetype bounced = 0;
    qsizetype unsubscribed = 0;
    for (const QString& status : marked_) {
        bounced += status == kBounced;
        unsubscribed += status == kUnsubscribe;
    }
    QStringList marks;
    if (bounced > 0)
        marks << counted(bounced, "contact", "contacts") + QStringLiteral(" \"Bounced\"");
    if (unsubscribed > 0)
        marks << counted(unsubscribed, "contact", "contacts") + QStringLiteral(" \"Unsubscribe\"");
    text += QStringLiteral("\n\nMarked ")
        + (marks.isEmpty() ? QStringLiteral("no contacts") : marks.join(QStringLiteral(" and "))) + QLatin1Char('.');

    if (automatic > 0)
        text += QStringLiteral("\n\n") + counted(automatic, "message", "messages")
            + QLatin1String(automatic == 1 ? " was" : " were")
            + QStringLiteral(" sent automatically (such as an out-of-office reply) and not taken as an unsubscribe "
                             "request, though an unsubscribe rule matched.");
    if (totalDeleted > 0)
        text += QStringLiteral("\n\n") + QString::number(totalDeleted) + QStringLiteral(" message(s) deleted.");
    return text;
}

void wndMailboxViewer::sktPOP3_ServerError(int32_t code, const QString& message, int32_t)
{
    if (bClosedForSure)
        return;
    QString text;
    switch (code) {
    case POP3SecureSocket::kPassError:
        text = QStringLiteral("The password you entered was incorrect.");
        break;
    case POP3SecureSocket::kUserError:
        text = QStringLiteral("The Username you entered was incorrect.");
        break;
    case POP3SecureSocket::kDeleError:
        text = QStringLiteral("Could not delete message.");
        break;
    case POP3SecureSocket::kListError:
        text = QStringLiteral("Could not list messages.");
        break;
    case POP3SecureSocket::kTopError:
        text = QStringLiteral("Could not retrieve lines.");
        break;
    case POP3SecureSocket::kRetrError:
        text = QStringLiteral("Could not retrieve message.");
        break;
    default:
        text = SocketErrorText(code);
        // A socket failure also names its cause (the certificate problem,
        // the server that did not answer).
        if (!message.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + message;
        break;
    }
    KeepFlagsSafe();
    ShowCheckMessage(text + QStringLiteral("\n\nYou will now be disconnected."));
    if (bClosedForSure)
        return;
    if (sktPOP3_->IsConnected()) {
        lblStatus_->setText(QStringLiteral("Server Error."));
        loggingOut_ = true;
        sktPOP3_->DisconnectFromServer();
    } else {
        lblStatus_->setText(QStringLiteral("Idle. Disconnected."));
        SetBusy(false);
        ShowSummaryIfDue();
    }
}

const MessageCandidate* wndMailboxViewer::Candidate(int row) const
{
    if (row < 0 || row >= lstMessages_->RowCount())
        return nullptr;
    bool ok = false;
    const qlonglong index = lstMessages_->CellTag(row, 0).toLongLong(&ok);
    if (!ok || index < 0 || index >= static_cast<qlonglong>(candidates_.size()))
        return nullptr;
    return candidates_[static_cast<size_t>(index)].get();
}

void wndMailboxViewer::lstMessages_Change()
{
    const MessageCandidate* candidate = lstMessages_->ListIndex() < 0 ? nullptr : Candidate(lstMessages_->ListIndex());
    if (!candidate || !candidate->SourceEMail) {
        txtRawMessage_->clear();
        txtRawMessage_->setEnabled(false);
        return;
    }
    txtRawMessage_->setPlainText(candidate->SourceEMail->RawSource());
    txtRawMessage_->setEnabled(true);
}

void wndMailboxViewer::btnCancel_Action()
{
    if (sktPOP3_) {
        sktPOP3_->DisconnectFromServer();
        sktPOP3_->disconnect(this);
        sktPOP3_->Disconnect();
        sktPOP3_->Close();
    }
    KeepFlagsSafe();
    // (The rules go into the settings, not into the list: the editor has
    // nothing more to save.)
    SaveRules();
    close();
}

} // namespace qv
