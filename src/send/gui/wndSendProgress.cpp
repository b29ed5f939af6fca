/*
 * Builds the modal "Preview and Send" window and drives its recipient preview. Controls are placed
 * by designed rectangles with edge locks, and ApplyLocks re-places them on every resize.
 * SetupControls must run once wParent, mToList and the sender fields are set. It reads the send
 * limit and server settings from the owner's MailingDocument, lists the mailable recipients, hands
 * them and the message content to the builder and RecipientPreview, and shows the first recipient.
 * Preview events go through RecipientPreview and then ShowShown, and are ignored while building_
 * is set. Event_Close stops the build thread, the timer and the connection.
 */
#include "send/gui/wndSendProgress.h"

#include "document/MailingDocument.h"
#include "filters/gui/cLSTFilteredEmails.h"
#include "framework/MessageBox.h"
#include "framework/TextCompare.h"
#include "framework/net/SMTPSecureSocket.h"
#include "model/XMLData.h"
#include "send/gui/SendProgressOwner.h"
#include "settings/Preferences.h"
#include "settings/modGlobals.h"
#include "ui/controls/AlertCanvas.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/TextAreaUndo.h"
#include "util/ValueHelpers.h"
#include "util/gui/DesktopOpener.h"
#include "util/gui/LayoutHelpers.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace qv
{

namespace
{
// These are the designed content size and minimum size. ApplyLocks measures how far the window has
// grown from kWidth and kHeight.
constexpr int kWidth = 599;
constexpr int kHeight = 492;
constexpr int kMinWidth = 599;
constexpr int kMinHeight = 375;
// The longest the display lags behind the mailing.
constexpr int kDisplayMs = 250;

const QString kSmallInfo = QStringLiteral(
    "E-mail messages are parsed on the fly while mailing. Previews closely resemble the final message. Dynamic "
    "inserts from Variable Lists and multiple Sender e-mail addresses are not correctly previewed. The first "
    "available variable and sender e-mail address will be used instead.");
} // namespace

wndSendProgress::wndSendProgress(QWidget* parent)
    : WindowVRX(parent)
{
    // The window is left out of the window menu.
    IncludeInWindowMenu = false;
    // Movable modal: the user cannot work in other windows but can move and
    // resize this one; no close, minimise or zoom button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Preview and Send"));
    setCentralWidget(new QWidget(this));
    centralWidget()->setMinimumSize(kMinWidth, kMinHeight);
    // RecipientPreview keeps a reference to builder_, which SetupControls fills in before the
    // first ShowRecord.
    preview_ = std::make_unique<RecipientPreview>(builder_);
    CreateControls();
    // The menu bar's height is added so the content area itself gets the designed kHeight.
    resize(kWidth, kHeight + (menuBar() ? menuBar()->sizeHint().height() : 0));
    // A resize or move of the content area runs ApplyLocks through eventFilter.
    centralWidget()->installEventFilter(this);
}

wndSendProgress::~wndSendProgress()
{
    // A window deleted without closing (its parent went first) still stops
    // its mailing: nothing may act on it afterwards.
    if (buildThread_)
        buildThread_->Kill();
    // The timers are stopped so no timeout reaches a window being destroyed.
    if (displayTimer_)
        displayTimer_->stop();
    if (TMRDelay_)
        TMRDelay_->stop();
    // The socket is a child of this window and is deleted only after this destructor body runs.
    // Disconnecting keeps its signals away from members that are going away.
    if (sktSecureSMTP_)
        sktSecureSMTP_->disconnect(this);
}

// This needs wParent to be set before any call; unlike Event_Close, it does not test wParent.
MailingDocument& wndSendProgress::Document() const { return wParent->SendingDocument(); }

// The locks string holds letters L, T, R and B. "LRB" stretches with the width and follows the
// bottom edge; "RB" moves with the right and bottom edges.
void wndSendProgress::Place(QWidget* control, int left, int top, int width, int height, const char* locks)
{
    const QString l = QString::fromLatin1(locks);
    placed_.push_back({ control, QRect(left, top, width, height), l.contains(QLatin1Char('L')),
        l.contains(QLatin1Char('T')), l.contains(QLatin1Char('R')), l.contains(QLatin1Char('B')) });
}

void wndSendProgress::CreateControls()
{
    QWidget* content = centralWidget();
    const QFont small = layout::SmallSystemFont();
    auto label = [&](const char* name, const QString& text, bool wrap, QWidget* parent) {
        QLabel* l = layout::NamedLabel(name, text, small, wrap);
        l->setParent(parent);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
        return l;
    };

    txtMessage_ = new TextAreaUndo(content);
    txtMessage_->setObjectName(QStringLiteral("txtMessage"));
    txtMessage_->setVisible(false);
    txtMessage_->setEnabled(false);
    // A negative top places the hidden control above the content area.
    Place(txtMessage_, 35, -67, 564, 32, "");

    auto bar = [&](const char* name) {
        auto* b = new QProgressBar(content);
        b->setObjectName(QString::fromLatin1(name));
        b->setRange(0, 100);
        b->setValue(0);
        b->setTextVisible(false);
        return b;
    };
    progMain_ = bar("progMain");
    Place(progMain_, 12, 412, 384, 20, "LRB");

    // The status labels show a dash until there is a status.
    lblStatus_ = label("lblStatus", QStringLiteral("\u2014"), false, content);
    Place(lblStatus_, 12, 459, 576, 13, "B");

    btnCancel_ = layout::NamedButton("btnCancel", QStringLiteral("Cancel"));
    btnCancel_->setParent(content);
    Place(btnCancel_, 406, 412, 80, 20, "RB");

    btnSendAll_ = layout::NamedButton("btnSendAll", QStringLiteral("Send All"));
    btnSendAll_->setParent(content);
    // Return and Enter also click this button through keyPressEvent while it is enabled.
    btnSendAll_->setDefault(true);
    Place(btnSendAll_, 498, 412, 90, 20, "RB");

    progSendProgress_ = bar("progSendProgress");
    Place(progSendProgress_, 12, 440, 384, 16, "LRB");

    lblSubStatus_ = label("lblSubStatus", QStringLiteral("\u2014"), false, content);
    Place(lblSubStatus_, 406, 440, 182, 13, "RB");

    sktSecureSMTP_ = new SMTPSecureSocket(this);
    sktSecureSMTP_->setObjectName(QStringLiteral("sktSecureSMTP"));

    tabMailing_ = new QTabWidget(content);
    tabMailing_->setObjectName(QStringLiteral("tabMailing"));
    auto* page0 = new QWidget;
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    tabMailing_->addTab(page0, QStringLiteral("Message Viewer"));
    tabMailing_->addTab(page1, QStringLiteral("Transcript"));
    tabMailing_->addTab(page2, QStringLiteral("Recipients"));
    tabMailing_->setCurrentIndex(0);
    // Locked to all four edges, the tabs grow with the window in both directions.
    Place(tabMailing_, 12, 4, 576, 396, "LTRB");

    // The To and From lines share one line of the page (LayOutAddressLine):
    // neither is clipped.
    auto addressLine = [&](const char* name, const QString& text) {
        // ElidedLabel reports TextWidth, which LayOutAddressLine uses to split the shared line.
        auto* l = new ElidedLabel(page0);
        l->setObjectName(QString::fromLatin1(name));
        l->setText(text);
        l->setFont(small);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
        return l;
    };
    lblTo_ = addressLine("lblTo", QStringLiteral("To:"));
    Place(lblTo_, 24, 46, 280, 13, "LR");

    cvsAlert_ = new AlertCanvas(page0);
    cvsAlert_->setObjectName(QStringLiteral("cvsAlert"));
    Place(cvsAlert_, 24, 316, 16, 16, "B");

    // This label uses the regular system font, not the small one the other labels use.
    lblInfoBig_ = layout::NamedLabel("lblInfoBig", QStringLiteral("View:"), layout::SystemFont(), false);
    lblInfoBig_->setParent(page0);
    lblInfoBig_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(lblInfoBig_, 27, 370, 35, 16, "B");

    popViewContent_ = new QComboBox(page0);
    popViewContent_->setObjectName(QStringLiteral("popViewContent"));
    Place(popViewContent_, 74, 368, 107, 20, "B");

    btnPreview_ = layout::NamedButton("btnPreview", QStringLiteral("Preview in Web Browser"));
    btnPreview_->setParent(page0);
    btnPreview_->setEnabled(false);
    Place(btnPreview_, 193, 368, 184, 20, "B");

    btnPrevious_ = layout::NamedButton("btnPrevious", QStringLiteral("Previous"));
    btnPrevious_->setParent(page0);
    btnPrevious_->setEnabled(false);
    Place(btnPrevious_, 408, 368, 80, 20, "RB");

    lblSubject_ = label("lblSubject", QStringLiteral("Subject:"), true, page0);
    Place(lblSubject_, 24, 65, 552, 30, "LR");

    lblOrg_ = label("lblOrg", QStringLiteral("Organization:"), false, page0);
    Place(lblOrg_, 24, 98, 552, 19, "LR");

    txtMsgPreview_ = new TextAreaUndo(page0);
    txtMsgPreview_->setObjectName(QStringLiteral("txtMsgPreview"));
    txtMsgPreview_->setAcceptRichText(false);
    txtMsgPreview_->setReadOnly(true);
    txtMsgPreview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMsgPreview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A fixed-width font keeps the plain-text body's columns in line.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(10);
    txtMsgPreview_->setFont(mono);
    Place(txtMsgPreview_, 24, 123, 552, 185, "LTRB");

    lblSmallInfo_ = label("lblSmallInfo", kSmallInfo, true, page0);
    Place(lblSmallInfo_, 48, 316, 528, 48, "LRB");

    btnNext_ = layout::NamedButton("btnNext", QStringLiteral("Next"));
    btnNext_->setParent(page0);
    btnNext_->setEnabled(false);
    Place(btnNext_, 496, 368, 80, 20, "RB");

    lblFrom_ = addressLine("lblFrom", QStringLiteral("From:"));
    // From is locked only to the right edge, so it keeps its width and moves. To stretches, and
    // LayOutAddressLine then re-splits the span between the two.
    Place(lblFrom_, 320, 46, 256, 13, "R");

    lstTranscript_ = new ListBoxStriped(page1);
    lstTranscript_->setObjectName(QStringLiteral("lstTranscript"));
    lstTranscript_->SetColumnCount(1);
    lstTranscript_->SetHasHeading(false);
    lstTranscript_->SetMultipleSelection(true);
    lstTranscript_->setFont(small);
    lstTranscript_->DoNotUseGradient = true;
    lstTranscript_->KeydownSearch = false;
    Place(lstTranscript_, 24, 46, 552, 342, "LTRB");
    // The transcript follows its newest line, as a log does, until the user
    // scrolls up to read; scrolled back to the end, it follows again. The
    // scroll range grows when the view lays out the new rows, which it does
    // lazily (and only once the page shows): the end is kept there.
    QScrollBar* transcriptBar = lstTranscript_->verticalScrollBar();
    // followTranscript_ is true only while the bar sits at its maximum, so scrolling up stops the
    // following.
    connect(transcriptBar, &QScrollBar::valueChanged, this,
        [this, transcriptBar](int value) { followTranscript_ = value >= transcriptBar->maximum(); });
    connect(transcriptBar, &QScrollBar::rangeChanged, this, [this, transcriptBar](int, int maximum) {
        if (followTranscript_)
            transcriptBar->setValue(maximum);
    });

    LSTFilteredEmails_ = new cLSTFilteredEmails(page2);
    LSTFilteredEmails_->setObjectName(QStringLiteral("LSTFilteredEmails"));
    // The list's own set-up locks it to all four edges.
    Place(LSTFilteredEmails_, 24, 46, 552, 342, "LTRB");

    // The timer fires once, 5000 ms after each start.
    TMRDelay_ = new QTimer(this);
    TMRDelay_->setObjectName(QStringLiteral("TMRDelay"));
    TMRDelay_->setInterval(5000);
    TMRDelay_->setSingleShot(true);

    lblBCC_ = label("lblBCC", QStringLiteral("BCC:"), false, content);
    lblBCC_->setVisible(false);
    // CC and BCC receive their text in ShowShown but stay hidden above the content area.
    Place(lblBCC_, 370, -40, 256, 13, "R");

    lblCC_ = label("lblCC", QStringLiteral("CC:"), false, content);
    lblCC_->setVisible(false);
    Place(lblCC_, 74, -40, 280, 13, "LR");

    displayTimer_ = new QTimer(this);
    displayTimer_->setSingleShot(true);
    // The display timer is single-shot, so RefreshDisplay runs once, kDisplayMs after the timer is
    // started.
    displayTimer_->setInterval(kDisplayMs);
    connect(displayTimer_, &QTimer::timeout, this, [this] { RefreshDisplay(); });

    buildThread_ = new CooperativeThread(this);
    // The thread runs BuildNextMessage. Both the end of a slice and the end of the run go to
    // BuildSliceEnded.
    buildThread_->SetBody([this] { return BuildNextMessage(); });
    connect(buildThread_, &CooperativeThread::SliceEnded, this, [this] { BuildSliceEnded(); });
    connect(buildThread_, &CooperativeThread::Finished, this, [this] { BuildSliceEnded(); });

    // Events are bound once every control has its settings.
    connect(btnCancel_, &QPushButton::clicked, this, [this] { btnCancel_Action(); });
    connect(btnSendAll_, &QPushButton::clicked, this, [this] { btnSendAll_Action(); });
    connect(sktSecureSMTP_, &SMTPSecureSocket::ConnectionEstablished, this,
        [this](const QString& greeting) { sktSecureSMTP_ConnectionEstablished(greeting); });
    connect(sktSecureSMTP_, &SMTPSecureSocket::Error, this, [this] { sktSecureSMTP_Error(); });
    connect(sktSecureSMTP_, &SMTPSecureSocket::MailSent, this, [this] { sktSecureSMTP_MailSent(); });
    connect(sktSecureSMTP_, &SMTPSecureSocket::MessageSent, this,
        [this](std::shared_ptr<EmailMessage> m) { sktSecureSMTP_MessageSent(m); });
    connect(sktSecureSMTP_, &SMTPSecureSocket::ServerError, this,
        [this](int code, const QString& text, std::shared_ptr<EmailMessage> m) {
            sktSecureSMTP_ServerError(code, text, m);
        });
    connect(sktSecureSMTP_, &SMTPSecureSocket::SendProgress, this,
        [this](qint64 sent, qint64 left) { sktSecureSMTP_SendProgress(sent, left); });
    connect(popViewContent_, &QComboBox::currentIndexChanged, this, [this] { popViewContent_Change(); });
    connect(btnPreview_, &QPushButton::clicked, this, [this] { btnPreview_Action(); });
    connect(btnPrevious_, &QPushButton::clicked, this, [this] { btnPrevious_Action(); });
    connect(btnNext_, &QPushButton::clicked, this, [this] { btnNext_Action(); });
    connect(TMRDelay_, &QTimer::timeout, this, [this] { TMRDelay_Action(); });

    // Pages are watched as well: they change size when the tab widget does, and ApplyLocks places
    // their controls in window coordinates.
    for (QWidget* page : { page0, page1, page2 })
        page->installEventFilter(this);
    ApplyLocks();
}

void wndSendProgress::ApplyLocks()
{
    // The setGeometry calls below fire Resize and Move events on the pages and the content. Those
    // events call back in through eventFilter, and this flag stops that re-entry.
    if (laying_)
        return;
    laying_ = true;
    QWidget* content = centralWidget();
    // If the content area is 699 wide, dw is 100. progMain ("LRB") widens from 384 to 484, and
    // btnCancel ("RB") moves from 406 to 506.
    const int dw = content->width() - kWidth;
    const int dh = content->height() - kHeight;
    for (const Placed& p : placed_) {
        QRect r = p.designed;
        if (p.left && p.right)
            r.setWidth(r.width() + dw);
        else if (p.right)
            r.moveLeft(r.left() + dw);
        if (p.top && p.bottom)
            r.setHeight(r.height() + dh);
        else if (p.bottom)
            r.moveTop(r.top() + dh);
        // Controls on a tab page are placed in the window's coordinates.
        QWidget* parent = p.control->parentWidget();
        // If a page sits at (13, 30) in the content area, lblTo's designed x of 24 becomes 11 in
        // page coordinates.
        if (parent && parent != content)
            r.translate(-parent->mapTo(content, QPoint(0, 0)));
        p.control->setGeometry(r);
    }
    // The address line is split after the locks, because it reads the positions the locks have
    // just set.
    LayOutAddressLine();
    laying_ = false;
}

void wndSendProgress::LayOutAddressLine()
{
    // Both lines whole where the room allows, From at its designed place if
    // it can be; a line that needs more takes it from the other's spare
    // room. Where the two cannot both be whole, the shorter keeps its whole
    // text if it needs no more than half, and what does not fit is elided
    // (the whole text in the tooltip); a wider window shows more.
    if (!lblTo_ || !lblFrom_)
        return;
    const int left = lblTo_->x();
    const int right = lblFrom_->x() + lblFrom_->width();
    const int gap = 16;
    // At the designed size, left is 24 and right is 576, so room is 536 and From's width starts at
    // 256.
    const int room = std::max(0, right - left - gap);
    const int needTo = lblTo_->TextWidth();
    const int needFrom = lblFrom_->TextWidth();
    int fromWidth = lblFrom_->width();
    // With room 536: To 200 and From 150 fit, so From keeps 256. To 300 and From 150 also fit, but
    // 300 is over 280, so From shrinks to 236.
    if (needTo + needFrom <= room) {
        if (needFrom > fromWidth)
            fromWidth = needFrom;
        else if (needTo > room - fromWidth)
            fromWidth = room - needTo;
    } else if (needTo <= room / 2) {
        fromWidth = room - needTo;
    } else {
        // To 400 and From 300 do not fit. From gets min(300, 268), so each gets 268; an odd pixel
        // of room goes to From.
        fromWidth = std::min(needFrom, room / 2 + room % 2);
    }
    fromWidth = std::clamp(fromWidth, 0, room);
    // To ends at left + room − fromWidth and From starts at right − fromWidth, which leaves
    // exactly the gap between them.
    lblTo_->setGeometry(left, lblTo_->y(), room - fromWidth, lblTo_->height());
    lblFrom_->setGeometry(right - fromWidth, lblFrom_->y(), fromWidth, lblFrom_->height());
}

bool wndSendProgress::eventFilter(QObject* watched, QEvent* event)
{
    // The content area or a tab page changed size or place.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        ApplyLocks();
    return WindowVRX::eventFilter(watched, event);
}

void wndSendProgress::keyPressEvent(QKeyEvent* event)
{
    // Escape and Return only click their buttons while those are enabled. Neither key is passed on
    // to WindowVRX.
    switch (event->key()) {
    case Qt::Key_Escape:
        if (btnCancel_->isEnabled())
            btnCancel_->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (btnSendAll_->isEnabled())
            btnSendAll_->click();
        return;
    default:
        WindowVRX::keyPressEvent(event);
    }
}

void wndSendProgress::Event_Open()
{
    // Centred on the screen of the document window, then the stored size
    // and place, each applied as stored.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    QRect g = geometry();
    if (screen)
        g.moveCenter(screen->availableGeometry().center());
    // The centred rectangle goes to Preferences::SendMailGeometry, and the window takes whatever
    // that returns.
    setGeometry(Preferences::SendMailGeometry(g));
    ApplyLocks();
}

void wndSendProgress::Event_Close()
{
    // The geometry is stored before anything is stopped.
    Preferences::SetSendMailGeometry(QRect(LeftVRX(), TopVRX(), WidthVRX(), HeightVRX()));

    // Nothing may act for a closed window: the timer, the batch being built
    // and the connection stop here, and a mailing cut short leaves every
    // recipient it did not get to "Cancelled".
    buildThread_->Kill();
    building_ = false;
    TMRDelay_->stop();
    // Queued messages are dropped before disconnecting.
    sktSecureSMTP_->DeleteAllMessages();
    sktSecureSMTP_->DisconnectFromServer();
    if (mailingRunning_) {
        mailingRunning_ = false;
        // This marks positions 0 to the last mailable recipient.
        MarkPending(0, static_cast<int>(iRecipListValidArrayPos.size()) - 1, QStringLiteral("Cancelled"));
        KeepStatusesSafe();
    }
    mailing_.Reset();
    // wParent is tested before the owner is told the window closed.
    if (wParent)
        wParent->SenderClosed(this);
}

// ---- set-up

void wndSendProgress::SetupControls()
{
    MailingDocument& doc = Document();
    const int32_t limit = TruncateToInt32(LeadingNumber(doc.txtSendLimit));
    // A limit of 0 means no limit and is replaced by 999999999.
    iSendLimit = limit == 0 ? 999999999 : limit;

    SetupSocketDetails();

    // assigningValues keeps popViewContent_Change quiet while the rows are refilled.
    assigningValues = true;
    popViewContent_->clear();
    popViewContent_->addItems(RecipientPreview::ViewRows(doc.popFormat));
    // No row is chosen, so the first ShowRecord picks the last row.
    popViewContent_->setCurrentIndex(-1);
    assigningValues = false;

    mailing_ = ListsBeingMailed::Entry(mToList, this);
    iRecipListValidArrayPos.clear();
    const auto& contacts = mToList->MyContacts();
    // This is the inverse of iRecipListValidArrayPos. For contacts A, B (ignored) and C, the
    // positions are {0, 2} and this map is {0, −1, 1}.
    mailingPosOfContact_.assign(static_cast<size_t>(contacts.Count()), -1);
    for (int i = 0; i < contacts.Count(); ++i)
        if (!contacts[i]->IgnoreDuringMail()) {
            mailingPosOfContact_[static_cast<size_t>(i)] = static_cast<int>(iRecipListValidArrayPos.size());
            iRecipListValidArrayPos.push_back(i);
        }
    // Each mailable recipient gets one outcome, starting as Closed.
    outcome_.assign(iRecipListValidArrayPos.size(), Outcome::Closed);

    LSTFilteredEmails_->ShowFilterContacts(*mToList);

    // The content is read once here. Preview and building use this copy, not the document's live
    // fields.
    content_ = MessageContent::FromMailingDocument(doc);
    builder_.mToList = mToList;
    builder_.mFromEmail = mFromEmail;
    builder_.mFromName = mFromName;
    builder_.SetVariableLists(&modGlobals::GlobalVariableLists, &doc.xVariableLists);
    preview_->iRecipListValidArrayPos = iRecipListValidArrayPos;
    preview_->iBrowseRecordIndex = 0;
    // Until setUp_ is set, popViewContent_Change does nothing.
    setUp_ = true;

    // The document's check opens no sender for a mailing without
    // recipients; a window opened anyway shows nothing and sends nothing.
    if (iRecipListValidArrayPos.empty()) {
        btnSendAll_->setEnabled(false);
        return;
    }
    RecipientPreview::Shown shown;
    if (preview_->ShowRecord(content_, 0, QString(), &shown))
        ShowShown(shown);
}

void wndSendProgress::SetupSocketDetails()
{
    MailingDocument& doc = Document();
    SMTPSecureSocket& s = *sktSecureSMTP_;
    s.Address = doc.cmbSMTPServer.trimmed();
    s.Username = doc.txtSMTPUsername;
    s.Password = doc.txtSMTPPassword;
    s.Port = TruncateToInt32(LeadingNumber(doc.txtSMTPPort));
    const QStringList& rows = MailingDocument::SSLModeRows();
    // The last row that matches wins. If none matches, Secure and ConnectionType keep the socket's
    // existing values.
    int row = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (TextEquals(rows[i], doc.popSSLMode))
            row = i;
    if (row == 0) {
        s.Secure = false;
    } else if (row > 0) {
        // The old SSL rows keep their texts; every one means TLS 1.2 or later
        // (rows 1 to 3 from the start, row 4 by a mandatory STARTTLS).
        s.Secure = true;
        // Row 1 gives ConnectionType 0 and row 4 gives 3.
        s.ConnectionType = row - 1;
    }
}

// ---- preview

void wndSendProgress::ShowShown(const RecipientPreview::Shown& shown)
{
    shown_ = shown;
    lblSubject_->setText(shown.lblSubject);
    lblTo_->setText(shown.lblTo);
    lblFrom_->setText(shown.lblFrom);
    // The locks run again because the To and From texts changed, and LayOutAddressLine splits the
    // line by their new widths.
    ApplyLocks();
    lblCC_->setText(shown.lblCC);
    lblBCC_->setText(shown.lblBCC);
    lblOrg_->setText(shown.lblOrg);
    txtMsgPreview_->setPlainText(shown.txtMsgPreview);
    assigningValues = true;
    // The guard keeps this selection from re-running ShowRecord. A view not in the list gives
    // findText −1 and clears the selection.
    popViewContent_->setCurrentIndex(popViewContent_->findText(shown.view));
    assigningValues = false;
    SetPagingEnabled(!building_);
}

void wndSendProgress::SetPagingEnabled(bool enabled)
{
    // Each button needs both the paging switch and the flag from the last ShowRecord.
    btnPreview_->setEnabled(enabled && shown_.btnPreviewEnabled);
    btnNext_->setEnabled(enabled && shown_.btnNextEnabled);
    btnPrevious_->setEnabled(enabled && shown_.btnPreviousEnabled);
    popViewContent_->setEnabled(enabled);
}

void wndSendProgress::popViewContent_Change()
{
    // Changes are ignored while rows are being filled, before set-up and during a batch build.
    if (assigningValues || !setUp_ || building_)
        return;
    RecipientPreview::Shown shown;
    if (preview_->ShowRecord(content_, preview_->iBrowseRecordIndex, popViewContent_->currentText(), &shown))
        ShowShown(shown);
}

void wndSendProgress::btnPrevious_Action()
{
    RecipientPreview::Shown shown;
    // The window's own building_ flag is checked here, separately from the preview's
    // BatchBeingBuilt.
    if (!building_ && preview_->btnPrevious_Action(content_, popViewContent_->currentText(), &shown))
        ShowShown(shown);
}

void wndSendProgress::btnNext_Action()
{
    RecipientPreview::Shown shown;
    if (!building_ && preview_->btnNext_Action(content_, popViewContent_->currentText(), &shown))
        ShowShown(shown);
}

void wndSendProgress::btnPreview_Action()
{
    // Only the HTML view is written, because txtMsgPreview then holds the HTML body.
    if (building_ || shown_.view != QLatin1String("HTML"))
        return;
    QString error;
    const auto open = [](const QString& path) { DesktopOpener::OpenFile(path); };
    // A failed write shows the reason from RecipientPreview in a caution box.
    if (!preview_->btnPreview_Action(shown_.txtMsgPreview, open, &error))
        ShowMessageBox(QStringLiteral("The preview could not be written."), error, MessageKind::Caution);
}

} // namespace qv
