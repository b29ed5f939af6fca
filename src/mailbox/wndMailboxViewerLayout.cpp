// The mailbox checker's window and controls: places, sizes, edge locks,
// fonts, tab order and the wiring of every control to its handler.
#include "mailbox/wndMailboxViewer.h"

#include "framework/PortNumber.h"
#include "framework/net/POP3SecureSocket.h"
#include "ui/controls/AccountPassword.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/UtilityButton.h"
#include "ui/controls/UtilityButtonBar.h"
#include "util/gui/EdgeLocks.h"
#include "util/gui/LayoutHelpers.h"
#include "util/gui/PortValidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

namespace qv
{

namespace
{
// Builds the mailbox checker's window: a three-page tab widget (POP3 settings, matching rules,
// message viewer) above a busy wheel, a status line and the Done and Check buttons, plus the POP3
// socket that drives a check. Layout must run first, since it creates the EdgeLocks that every
// Place call registers with. CreateControls then runs its two halves in order, and the second half
// relies on the pages and widgets the first one made. Each control gets a rectangle in the
// window's 520 by 481 design coordinates and a string of edge letters for EdgeLocks. Signals are
// connected last, after every starting value is set.
constexpr int kWidth = 520;
constexpr int kHeight = 481;
constexpr int kMinWidth = 415;
constexpr int kMinHeight = 400;

const QString kRulesInfo = QStringLiteral(
    "The following rules determine when to label a message as a bounce or unsubscribe if the text is found within "
    "the location specified.");
} // namespace

// Rows of the Security pop-up, built once on the first call, in the order the pop-up shows them.
// The setting stores a row's text, not its index (see popSSLMode_Change), so editing these strings
// changes what is saved and what setupControls must find again.
const std::array<QString, 5>& wndMailboxViewer::SecurityRows()
{
    static const std::array<QString, 5> rows { QStringLiteral("No encryption"),
        QStringLiteral("Security Socket Layer (v2)"), QStringLiteral("SSLv3 with SSLv2 compatibility"),
        QStringLiteral("Security Socket Layer (v3)"), QStringLiteral("Transport Layer Security (v1)") };
    return rows;
}

// Must run before any Place call, because it creates locks_. The central widget cannot shrink
// below 415 by 400, and EdgeLocks is given 520 by 481 as the size the design coordinates refer to.
// The resize adds the menu bar's height, when there is one, so the content area starts at the
// design size.
void wndMailboxViewer::Layout()
{
    // A sheet without a close button of its own: Done closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Bounce Check"));
    setCentralWidget(new QWidget(this));
    centralWidget()->setMinimumSize(kMinWidth, kMinHeight);
    locks_ = new EdgeLocks(centralWidget(), QSize(kWidth, kHeight));
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight + (menuBar() ? menuBar()->sizeHint().height() : 0));
}

// Turns each letter of locks into its EdgeLocks flag (L, T, R or B) and ORs the flags together.
// Any other character adds nothing, and an empty string gives EdgeLocks::None.
void wndMailboxViewer::Place(QWidget* control, int left, int top, int width, int height, const char* locks)
{
    int flags = EdgeLocks::None;
    for (const char* c = locks; *c; ++c)
        flags |= *c == 'L' ? EdgeLocks::Left
            : *c == 'T'    ? EdgeLocks::Top
            : *c == 'R'    ? EdgeLocks::Right
            : *c == 'B'    ? EdgeLocks::Bottom
                           : EdgeLocks::None;
    // Positions are the window's, also for the controls on the tab pages.
    locks_->Add(control, QRect(left, top, width, height), flags);
}

// The given alignment is combined with vertical centring. The rectangle that layout::GrownToText
// returns is the one placed, not the one passed in.
QLabel* wndMailboxViewer::MakeLabel(QWidget* page, int left, int top, int width, int height, const char* locks,
    const QString& text, const QFont& font, Qt::Alignment alignment, bool wrap)
{
    QLabel* l = layout::NamedLabel("", text, font, wrap, alignment | Qt::AlignVCenter, page);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    const QRect r = layout::GrownToText(l, QRect(left, top, width, height));
    Place(l, r.x(), r.y(), r.width(), r.height(), locks);
    return l;
}

// The argument order is top before left, the reverse of Place. The width runs from left to 32 px
// short of the design width, so every check box ends at x 488: at left 32 it is 456 wide, and at
// the indented left 52 it is 436. The height follows the size hint but is never under 18.
QCheckBox* wndMailboxViewer::MakeCheckBox(QWidget* page, const char* name, int top, int left, const QString& text)
{
    auto* box = new QCheckBox(text, page);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(layout::SystemFont());
    Place(box, left, top, kWidth - 32 - left, std::max(18, box->sizeHint().height()), "LTR");
    return box;
}

// Builds one of the Matching page's two rule lists, with a heading column and a Location column.
// The user cannot drag the column widths (Fixed), rows are 20 px, and there is no horizontal
// scroll bar. Each list is 456 by 135 at x 32 with no edge letters, so the caller places the
// button bar under it at top + 135.
ListBoxStriped* wndMailboxViewer::MakeRuleList(
    QWidget* page, const char* name, int top, const QString& heading, bool search)
{
    auto* list = new ListBoxStriped(page);
    list->setObjectName(QString::fromLatin1(name));
    list->setFont(layout::SmallSystemFont());
    list->SetColumnCount(2);
    list->SetHasHeading(true);
    list->SetHeading(0, heading);
    list->SetHeading(1, QStringLiteral("Location"));
    list->SetColumnWidths(QStringLiteral("*,*"));
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(20);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setShowGrid(false);
    list->setFocusPolicy(Qt::StrongFocus);
    list->KeydownSearch = search;
    list->DefaultSearchColumn = 0;
    list->DoNotUseGradient = true;
    list->HasHeaders = false;
    list->UseEnhancedSorting = false;
    list->BackgroundMode = 0;
    list->specialFontSize = 0;
    Place(list, 32, top, 456, 135, "");
    return list;
}

// Both halves must run in this order and after Layout: the second half reads pages_[1] and links
// widgets made by the first half into the tab order and the signal connections.
void wndMailboxViewer::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

// The pages are pushed onto pages_ in tab order, so indices 0, 1 and 2 are the settings, matching
// and viewer pages, here and in the second half.
void wndMailboxViewer::_CreateControls0()
{
    QWidget* content = centralWidget();
    const QFont system = layout::SystemFont();
    const QFont small = layout::SmallSystemFont();

    sktPOP3_ = new POP3SecureSocket(this);
    sktPOP3_->setObjectName(QStringLiteral("sktPOP3"));
    sktPOP3_->Secure = false;
    sktPOP3_->ConnectionType = 0;

    tabMailboxViewer_ = new QTabWidget(content);
    tabMailboxViewer_->setObjectName(QStringLiteral("tabMailboxViewer"));
    tabMailboxViewer_->setFont(system);
    for (const char* caption : { "POP3 Settings", "Matching", "Mailbox Viewer" }) {
        auto* page = new QWidget;
        tabMailboxViewer_->addTab(page, QString::fromLatin1(caption));
        pages_.push_back(page);
    }
    tabMailboxViewer_->setCurrentIndex(0);
    // The right edge at 500 lines up with the right edge of Done and Check (420 + 80).
    Place(tabMailboxViewer_, 20, 14, 480, 415, "LTRB");
    QWidget* settings = pages_[0];
    QWidget* matching = pages_[1];
    QWidget* viewer = pages_[2];
    const Qt::Alignment right = Qt::AlignRight;

    // Settings rows sit 30 px apart (55, 85, 115, 145). Each 66 px label at x 32 ends 8 px before
    // its field at x 106, and its top is 3 px below the field's top.
    lblInfo_[1] = MakeLabel(settings, 32, 58, 66, 16, "LT", QStringLiteral("Username:"), system, right, false);
    // A 382 px field at x 106 ends at x 488, the right margin shared by the other controls on the
    // pages. The height follows the size hint, at least 22.
    auto field = [&](const char* name, int top, int width, const char* locks) {
        auto* f = new TextFieldUndo(settings);
        f->setObjectName(QString::fromLatin1(name));
        f->setFont(system);
        Place(f, 106, top, width, std::max(22, f->sizeHint().height()), locks);
        return f;
    };
    txtUsername_ = field("txtUsername", 55, 382, "LTR");
    lblInfo_[2] = MakeLabel(settings, 32, 88, 66, 16, "LT", QStringLiteral("Password:"), system, right, false);
    txtPassword_ = field("txtPassword", 85, 382, "LTR");
    txtPassword_->setEchoMode(QLineEdit::Password);
    // AccountPassword gets the field and AccountKey, which names the stored account from the
    // server, port and username. The text-change handlers call AccountEdited after changing any of
    // these.
    password_ = new AccountPassword(txtPassword_, &wndMailboxViewer::AccountKey, this);
    lblInfo_[3] = MakeLabel(settings, 32, 118, 66, 16, "LT", QStringLiteral("Server:"), system, right, false);
    txtServer_ = field("txtServer", 115, 382, "LTR");
    lblInfo_[4] = MakeLabel(settings, 32, 148, 66, 16, "LT", QStringLiteral("Port:"), system, right, false);
    // Only 50 px wide and given only the top letter, which leaves room on its row for the Security
    // label and pop-up.
    txtPort_ = field("txtPort", 145, 50, "T");
    // Set before any signal is connected, so this value does not reach the settings; setupControls
    // later replaces it with the stored port.
    txtPort_->setText(QStringLiteral("110"));
    txtPort_->setMaxLength(PortNumber::kMaxDigits);
    txtPort_->setValidator(new PortValidator(txtPort_));
    // The labels beside the fields name them for screen readers.
    txtUsername_->setAccessibleName(QStringLiteral("Username"));
    txtPassword_->setAccessibleName(QStringLiteral("Password"));
    txtServer_->setAccessibleName(QStringLiteral("Server"));
    txtPort_->setAccessibleName(QStringLiteral("Port"));

    chkRemoveBounceMsgs_ = MakeCheckBox(
        settings, "chkRemoveBounceMsgs", 195, 32, QStringLiteral("Remove bounce notifications from server on check"));
    chkRemoveBounceOnlyIfExist_ = MakeCheckBox(settings, "chkRemoveBounceOnlyIfExist", 217, 52,
        QStringLiteral("Only if the detected recipient is in my list"));
    // Stays disabled until the remove-bounce box is checked; chkRemoveBounceMsgs_Action and
    // setupControls keep the two in step.
    chkRemoveBounceOnlyIfExist_->setEnabled(false);

    lstMessages_ = new ListBoxStriped(viewer);
    lstMessages_->setObjectName(QStringLiteral("lstMessages"));
    lstMessages_->setFont(small);
    lstMessages_->SetColumnCount(4);
    lstMessages_->SetHasHeading(true);
    const char* const headings[] = { "ID", "Status", "Subject", "Matched E-Mail" };
    for (int c = 0; c < 4; ++c)
        lstMessages_->SetHeading(c, QString::fromLatin1(headings[c]));
    lstMessages_->SetColumnWidths(QStringLiteral("30,80,150,*"));
    // Unlike the rule lists, the user can drag these column widths.
    lstMessages_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    lstMessages_->verticalHeader()->setDefaultSectionSize(18);
    lstMessages_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstMessages_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstMessages_->setShowGrid(false);
    lstMessages_->SetSortedColumn(0);
    lstMessages_->KeydownSearch = true;
    lstMessages_->DefaultSearchColumn = 0;
    lstMessages_->DoNotUseGradient = true;
    // Spans y 55 to 247, which leaves 8 px before the Raw Message Data heading at 255.
    Place(lstMessages_, 32, 55, 456, 192, "LTR");

    // At y 179 it separates the connection rows (the last one at 145) from the check boxes, which
    // start at 195.
    Separator1_ = new QFrame(settings);
    Separator1_->setObjectName(QStringLiteral("Separator1"));
    Separator1_->setFrameShape(QFrame::HLine);
    Separator1_->setFrameShadow(QFrame::Sunken);
    Place(Separator1_, 32, 179, 456, 4, "LTR");

    txtRawMessage_ = new TextAreaUndo(viewer);
    txtRawMessage_->setObjectName(QStringLiteral("txtRawMessage"));
    txtRawMessage_->setFont(small);
    // The message is shown as plain text only: nothing in it is rendered
    // or fetched.
    txtRawMessage_->setAcceptRichText(false);
    // Read-only and disabled at first; with setTabChangesFocus the Tab key moves focus on instead
    // of inserting a tab.
    txtRawMessage_->setReadOnly(true);
    txtRawMessage_->setEnabled(false);
    txtRawMessage_->setTabChangesFocus(true);
    txtRawMessage_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtRawMessage_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // This is the only viewer-page control given the bottom letter; it spans y 272 to 417.
    Place(txtRawMessage_, 32, 272, 456, 145, "LTRB");

    QFont bold = small;
    bold.setBold(true);
    lblSmallInfo_[1]
        = MakeLabel(viewer, 32, 255, 116, 13, "LTR", QStringLiteral("Raw Message Data"), bold, Qt::AlignLeft, false);

    // The check boxes are made out of screen order (291 before 243), and the tab order set in
    // _CreateControls1 follows the screen. Boxes within a pair are 22 px apart (243, 265), and
    // each group starts 26 px below the last.
    chkFlagBouncedRecipsInList_ = MakeCheckBox(
        settings, "chkFlagBouncedRecipsInList", 291, 32, QStringLiteral("Flag bounced recipients in the list"));
    chkRemoveUnsubMsgs_ = MakeCheckBox(
        settings, "chkRemoveUnsubMsgs", 243, 32, QStringLiteral("Remove unsubscribe requests from server on check"));
    chkRemoveUnsubsOnlyIfExist_ = MakeCheckBox(settings, "chkRemoveUnsubsOnlyIfExist", 265, 52,
        QStringLiteral("Only if the detected recipient is in my list"));
    chkRemoveUnsubsOnlyIfExist_->setEnabled(false);
    chkFlagUnsubRecipientsInList_ = MakeCheckBox(
        settings, "chkFlagUnsubRecipientsInList", 313, 32, QStringLiteral("Flag unsubscribe request recipients"));

    // The Security label and pop-up share the port row and have no edge letters. The label runs
    // from 168 to 250, 8 px before the pop-up at 258, which ends at 488 like the fields.
    lblInfo_[0] = MakeLabel(settings, 168, 148, 82, 16, "", QStringLiteral("Security:"), system, right, false);
    popSSLMode_ = new QComboBox(settings);
    popSSLMode_->setObjectName(QStringLiteral("popSSLMode"));
    popSSLMode_->setFont(system);
    // Rows follow SecurityRows, and row 0 is selected before signals are connected, so
    // popSSLMode_Change does not run here.
    for (const QString& row : SecurityRows())
        popSSLMode_->addItem(row);
    popSSLMode_->setCurrentIndex(0);
    Place(popSSLMode_, 258, 146, 230, std::max(20, popSSLMode_->sizeHint().height()), "");

    lblSmallInfo_[0] = MakeLabel(matching, 32, 55, 456, 26, "", kRulesInfo, small, Qt::AlignLeft, true);
    lstMatchBounce_ = MakeRuleList(matching, "lstMatchBounce", 93, QStringLiteral("Match Bounce"), true);

    auto bar = [&](const char* name, int top) {
        auto* b = new UtilityButtonBar(matching);
        b->setObjectName(QString::fromLatin1(name));
        b->HasRightBorder = true;
        b->HasBottomBorder = true;
        b->TextFont = QStringLiteral("System");
        Place(b, 97, top, 391, 23, "");
        return b;
    };
    // The add and delete buttons take no keyboard focus, so Tab skips them; the list's Backspace
    // and Delete keys, wired in ConnectRuleList, reach the same delete.
    auto button = [&](const char* name, int type, int left, int width, int top) {
        auto* b = new UtilityButton(matching);
        b->setObjectName(QString::fromLatin1(name));
        b->Type = type;
        b->HasBorder = true;
        b->HasTopBorder = false;
        b->setFocusPolicy(Qt::NoFocus);
        Place(b, left, top, width, 23, "");
        return b;
    };
    // Under each list the add button spans 32 to 65, the delete button 65 to 97 and the bar 97 to
    // 488.
    cvsBounceMatchBar_ = bar("cvsBounceMatchBar", 228);
    cvsBounceMatchDelete_ = button("cvsBounceMatchDelete", 1, 65, 32, 228);
    cvsBounceMatchDelete_->SetEnabled(false);
    cvsBounceMatchAdd_ = button("cvsBounceMatchAdd", 0, 32, 33, 228);
    cvsUnsubMatchAdd_ = button("cvsUnsubMatchAdd", 0, 32, 33, 394);
    cvsUnsubMatchDelete_ = button("cvsUnsubMatchDelete", 1, 65, 32, 394);
    // The delete buttons start disabled; RuleListChange enables them while rows are selected.
    cvsUnsubMatchDelete_->SetEnabled(false);
    cvsUnsubMatchBar_ = bar("cvsUnsubMatchBar", 394);
}

void wndMailboxViewer::_CreateControls1()
{
    QWidget* content = centralWidget();
    QWidget* matching = pages_[1];

    // At top 259 its bar falls at 394 (259 + 135). KeydownSearch is off here, unlike the bounce
    // list.
    lstMatchUnsubscribe_
        = MakeRuleList(matching, "lstMatchUnsubscribe", 259, QStringLiteral("Match Unsubscribe"), false);

    // The wheel and the status line start hidden and take the left and bottom letters, while the
    // buttons take the right and bottom ones.
    arwBusy_ = new ProgressWheel(content);
    arwBusy_->setObjectName(QStringLiteral("arwBusy"));
    arwBusy_->setVisible(false);
    Place(arwBusy_, 20, 444, 16, 16, "LB");

    // The status line takes the room up to the buttons, so no status is
    // cut short under larger fonts.
    lblStatus_ = MakeLabel(
        content, 44, 445, 328 - 8 - 44, 13, "LB", QString(), layout::SmallSystemFont(), Qt::AlignLeft, false);
    // The width is 328 - 8 - 44 = 276, so the label ends at x 320, 8 px short of Done. Its object
    // name is set here, because MakeLabel gives it an empty one.
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setVisible(false);

    // Done at 328 and Check at 420 are 12 px apart, and each is 80 px wide.
    btnCancel_ = layout::NamedButton("btnCancel", QStringLiteral("Done"));
    btnCancel_->setParent(content);
    Place(btnCancel_, 328, 441, 80, std::max(20, btnCancel_->sizeHint().height()), "RB");
    btnCheck_ = layout::NamedButton("btnCheck", QStringLiteral("Check"));
    btnCheck_->setParent(content);
    btnCheck_->setDefault(true);
    btnCheck_->setAutoDefault(true);
    Place(btnCheck_, 420, 441, 80, std::max(20, btnCheck_->sizeHint().height()), "RB");

    // Tab order within each page, then below the tabs.
    QWidget::setTabOrder(txtUsername_, txtPassword_);
    QWidget::setTabOrder(txtPassword_, txtServer_);
    QWidget::setTabOrder(txtServer_, txtPort_);
    QWidget::setTabOrder(txtPort_, popSSLMode_);
    QWidget::setTabOrder(popSSLMode_, chkRemoveBounceMsgs_);
    QWidget::setTabOrder(chkRemoveBounceMsgs_, chkRemoveBounceOnlyIfExist_);
    QWidget::setTabOrder(chkRemoveBounceOnlyIfExist_, chkRemoveUnsubMsgs_);
    QWidget::setTabOrder(chkRemoveUnsubMsgs_, chkRemoveUnsubsOnlyIfExist_);
    QWidget::setTabOrder(chkRemoveUnsubsOnlyIfExist_, chkFlagBouncedRecipsInList_);
    QWidget::setTabOrder(chkFlagBouncedRecipsInList_, chkFlagUnsubRecipientsInList_);
    QWidget::setTabOrder(lstMatchBounce_, lstMatchUnsubscribe_);
    QWidget::setTabOrder(lstMessages_, txtRawMessage_);
    // Done and Check follow the tab widget, so Tab leaves the pages before it reaches the buttons.
    QWidget::setTabOrder(tabMailboxViewer_, btnCancel_);
    QWidget::setTabOrder(btnCancel_, btnCheck_);

    // Events, connected once every initial value is set.
    connect(sktPOP3_, &POP3SecureSocket::ConnectionEstablished, this, [this] { sktPOP3_ConnectionEstablished(); });
    connect(sktPOP3_, &POP3SecureSocket::Disconnected, this, [this] { sktPOP3_Disconnected(); });
    connect(sktPOP3_, &POP3SecureSocket::LoginSuccessful, this, [this] { sktPOP3_LoginSuccessful(); });
    connect(sktPOP3_, &POP3SecureSocket::ListReceived, this, [this](const QString& d) { sktPOP3_ListReceived(d); });
    connect(sktPOP3_, &POP3SecureSocket::MessageReceived, this,
        [this](int id, std::shared_ptr<const ReceivedMessage> m) { sktPOP3_MessageReceived(id, m); });
    connect(sktPOP3_, &POP3SecureSocket::ServerError, this,
        [this](int code, const QString& text, int detail) { sktPOP3_ServerError(code, text, detail); });
    connect(sktPOP3_, &POP3SecureSocket::MessageDeleted, this, [this](int id) { sktPOP3_MessageDeleted(id); });
    // These handlers write to the settings unless assigningValues is set; setupControls raises it
    // while it fills the controls.
    connect(txtUsername_, &QLineEdit::textChanged, this, [this] { txtUsername_TextChange(); });
    connect(txtPassword_, &QLineEdit::textChanged, this, [this] { txtPassword_TextChange(); });
    connect(txtServer_, &QLineEdit::textChanged, this, [this] { txtServer_TextChange(); });
    connect(txtPort_, &QLineEdit::textChanged, this, [this] { txtPort_TextChange(); });
    connect(chkRemoveBounceMsgs_, &QCheckBox::toggled, this, [this] { chkRemoveBounceMsgs_Action(); });
    connect(chkRemoveBounceOnlyIfExist_, &QCheckBox::toggled, this, [this] { chkRemoveBounceOnlyIfExist_Action(); });
    connect(lstMessages_, &ListBoxStriped::Change, this, [this] { lstMessages_Change(); });
    connect(chkFlagBouncedRecipsInList_, &QCheckBox::toggled, this, [this] { chkFlagBouncedRecipsInList_Action(); });
    connect(chkRemoveUnsubMsgs_, &QCheckBox::toggled, this, [this] { chkRemoveUnsubMsgs_Action(); });
    connect(chkRemoveUnsubsOnlyIfExist_, &QCheckBox::toggled, this, [this] { chkRemoveUnsubsOnlyIfExist_Action(); });
    connect(
        chkFlagUnsubRecipientsInList_, &QCheckBox::toggled, this, [this] { chkFlagUnsubRecipientsInList_Action(); });
    connect(popSSLMode_, &QComboBox::currentIndexChanged, this, [this] { popSSLMode_Change(); });
    ConnectRuleList({ lstMatchBounce_, cvsBounceMatchAdd_, cvsBounceMatchDelete_ });
    ConnectRuleList({ lstMatchUnsubscribe_, cvsUnsubMatchAdd_, cvsUnsubMatchDelete_ });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { btnCancel_Action(); });
    connect(btnCheck_, &QPushButton::clicked, this, [this] { btnCheck_Action(); });
}

} // namespace qv
