/*
 * Builds the send-mail panel: three tab pages (account and security, recipient filters and limits,
 * advanced options) and a footer with a notice, the last-sent date and the send button. The pages'
 * controls sit directly on the panel, and switching tabs shows only the current page's controls.
 * LoadFromDocument fills the controls from a MailingDocument and SaveToDocument copies them back.
 * Edits mark the document modified through wParent, except while the host is assigning values.
 * Edits to the server, port or username also notify the AccountPassword, which looks up the
 * password under the key built by accountKey from the current text.
 */
#include "compose/ccSendMail.h"

#include "compose/PanelHost.h"
#include "document/MailingDocument.h"
#include "document/PrepareList.h"
#include "filters/gui/EnhancedPopup.h"
#include "framework/PortNumber.h"
#include "ui/controls/AccountPassword.h"
#include "ui/controls/AlertCanvas.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "util/gui/EdgeLocks.h"
#include "util/gui/LayoutHelpers.h"
#include "util/gui/PortValidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QValidator>

namespace qv
{

namespace
{

// Short names for the edge locks, so the many place and makeInfo calls stay readable.
constexpr int L = EdgeLocks::Left;
constexpr int T = EdgeLocks::Top;
constexpr int R = EdgeLocks::Right;

// Digits only, at most maxDigits of them.
class DigitsValidator : public QValidator
{
public:
    // maxDigits caps the length that validate accepts.
    DigitsValidator(int maxDigits, QObject* parent)
        : QValidator(parent)
        , maxDigits_(maxDigits)
    {
    }
    // The length is checked first, then each character. With 9 digits: "12a" is Invalid, a tenth
    // digit is Invalid, "" is Intermediate, and "123" is Acceptable.
    State validate(QString& input, int&) const override
    {
        if (input.size() > maxDigits_)
            return Invalid;
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        return input.isEmpty() ? Intermediate : Acceptable;
    }

private:
    int maxDigits_;
};

} // namespace

// Fixes the design size before the EdgeLocks are created. CreateControls must come after the
// EdgeLocks, because every place call registers its control with locks_.
ccSendMail::ccSendMail(QWidget* parent)
    : ContainerVRX(parent)
{
    setObjectName(QStringLiteral("ccSendMail"));
    setFocusPolicy(Qt::NoFocus);
    resize(kDesignWidth, kDesignHeight);
    locks_ = new EdgeLocks(this, QSize(kDesignWidth, kDesignHeight));
    CreateControls();
}

// Closing the panel calls stopCount through Event_Close.
ccSendMail::~ccSendMail() { Event_Close(); }

// ---------------------------------------------------------------- layout

void ccSendMail::place(QWidget* control, int page, int left, int top, int width, int height, int locks)
{
    // Positions are in panel coordinates, including controls shown on a tab page.
    control->setGeometry(left, top, width, height);
    locks_->Add(control, locks);
    // A page of -1 (or any value outside 0 to 2) keeps the control out of pages_, so showPage
    // never hides it. The tab widget and the footer use this.
    if (page >= 0 && page <= 2)
        pages_[page].push_back(control);
}

// Creates a plain-text label, records it in set under index, and stores the index as the "index"
// property. Labels that belong to no set are built through a throwaway map, and their property is
// cleared afterwards.
QLabel* ccSendMail::makeInfo(std::map<int, QLabel*>& set, const char* name, int index, const QString& text, int page,
    int left, int top, int width, int height, int locks, Qt::Alignment alignment, bool small, const char* colour,
    bool wrap)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty("index", index);
    label->setTextFormat(Qt::PlainText);
    label->setFont(small ? layout::SmallSystemFont() : layout::SystemFont());
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(wrap);
    if (colour != nullptr)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colour)));
    // A one-line caption grows to its text, keeping its right edge when it
    // is right-aligned.
    const int needed = label->sizeHint().width() + 4;
    // Example: width 82 and a text needing 100 gives width 100. If the label is right-aligned,
    // left also moves from 32 to 14, so the right edge stays at 114.
    if (!wrap && needed > width) {
        if ((alignment & Qt::AlignRight) != 0)
            left -= needed - width;
        width = needed;
    }
    // A one-line label is at least as tall as its size hint. A wrapping label keeps the height it
    // was given.
    place(label, page, left, top, width, std::max(height, wrap ? height : label->sizeHint().height()), locks);
    // A repeated index replaces the earlier label in the set.
    set[index] = label;
    return label;
}

void ccSendMail::CreateControls()
{
    // The three tabs hold empty pages; their contents are the panel's own controls, added by the
    // create functions.
    tabSendMail_ = new QTabWidget(this);
    tabSendMail_->setObjectName(QStringLiteral("tabSendMail"));
    tabSendMail_->setFont(layout::SystemFont());
    for (const QString& caption :
        { QStringLiteral("Authentication"), QStringLiteral("Filters && Limits"), QStringLiteral("Advanced") })
        tabSendMail_->addTab(new QWidget(), caption);
    place(tabSendMail_, -1, 20, 14, 460, 333, L | T | R);

    // The pages are built before connectHandlers and showPage, which use the controls these calls
    // create.
    createAuthentication();
    createFiltersAndLimits();
    createAdvancedAndFooter();

    // The timer is created with a 500 ms interval but not started here; connectHandlers routes its
    // timeout to TMRFilterCount_Action.
    TMRFilterCount_ = new QTimer(this);
    TMRFilterCount_->setObjectName(QStringLiteral("TMRFilterCount"));
    TMRFilterCount_->setInterval(500);

    // The controls of the pages lie on the panel in its own coordinates; the
    // tab panel only shows which page's controls are visible.
    showPage(0);
    // The status combo box belongs to the second page.
    cmbRequiredStatus_->setVisible(false);
    // The send button is centred now and again on every resize.
    centreSendButton();
    connectHandlers();
}

void ccSendMail::createAuthentication()
{
    const Qt::Alignment right = Qt::AlignRight;
    makeInfo(lblBigInfo_, "lblBigInfo", 0, QStringLiteral("Server:"), 0, 32, 57, 82, 16, L | T, right, false, nullptr,
        false);
    makeInfo(
        lblBigInfo_, "lblBigInfo", 1, QStringLiteral("Port:"), 0, 386, 57, 30, 16, T | R, right, false, nullptr, false);

    // Each field is at least 22 pixels tall, or taller if its size hint asks for more.
    auto field = [&](TextFieldUndo*& f, const char* name, int page, int left, int top, int width, int locks) {
        f = new TextFieldUndo(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFont(layout::SystemFont());
        place(f, page, left, top, width, std::max(22, f->sizeHint().height()), locks);
    };
    // The port field is limited both by length and by the port validator.
    field(txtSMTPPort_, "txtSMTPPort", 0, 421, 54, 47, T | R);
    txtSMTPPort_->setMaxLength(PortNumber::kMaxDigits);
    txtSMTPPort_->setValidator(new PortValidator(txtSMTPPort_));
    makeInfo(lblBigInfo_, "lblBigInfo", 2, QStringLiteral("Username:"), 0, 32, 87, 82, 16, L | T, right, false, nullptr,
        false);
    field(txtSMTPUsername_, "txtSMTPUsername", 0, 122, 84, 252, L | T | R);
    makeInfo(lblBigInfo_, "lblBigInfo", 3, QStringLiteral("Password:"), 0, 32, 117, 82, 19, L | T, right, false,
        nullptr, false);
    field(txtSMTPPassword_, "txtSMTPPassword", 0, 122, 114, 252, L | T | R);
    txtSMTPPassword_->setEchoMode(QLineEdit::Password);
    // The key callback reads the fields each time it is called, so the password follows whatever
    // server, port and user are current.
    password_ = new AccountPassword(
        txtSMTPPassword_, [this] { return accountKey(); }, this);
    makeInfo(lblBigInfo_, "lblBigInfo", 4, QStringLiteral("Security:"), 0, 32, 147, 82, 18, L | T, right, false,
        nullptr, false);
    popSSLMode_ = new QComboBox(this);
    popSSLMode_->setObjectName(QStringLiteral("popSSLMode"));
    popSSLMode_->setFont(layout::SystemFont());
    popSSLMode_->addItems(MailingDocument::SSLModeRows());
    // No security row is chosen until a document is loaded.
    popSSLMode_->setCurrentIndex(-1);
    place(popSSLMode_, 0, 122, 145, 252, std::max(20, popSSLMode_->sizeHint().height()), L | T | R);
    makeInfo(lblSmallGreyInfo_, "lblSmallGreyInfo", 3,
        QStringLiteral("Security protocols that prevent eavesdropping, tampering, or message forgery with internet "
                       "transmissions."),
        0, 122, 175, 248, 43, L | T | R, Qt::AlignLeft, true, "#3F3F3F", true);

    // Shares its position with cmbRequiredStatus_ on page 1. tabSendMail_Change shows exactly one
    // of the two combo boxes.
    cmbSMTPServer_ = new ComboBoxUndo(this);
    cmbSMTPServer_->setObjectName(QStringLiteral("cmbSMTPServer"));
    cmbSMTPServer_->setFont(layout::SystemFont());
    cmbSMTPServer_->setCompleter(nullptr);
    place(cmbSMTPServer_, 0, 122, 54, 252, std::max(22, cmbSMTPServer_->sizeHint().height()), L | T | R);

    // Sets the keyboard tab order for page 0, from the server box through to the security popup.
    setTabOrder(cmbSMTPServer_, txtSMTPPort_);
    setTabOrder(txtSMTPPort_, txtSMTPUsername_);
    setTabOrder(txtSMTPUsername_, txtSMTPPassword_);
    setTabOrder(txtSMTPPassword_, popSSLMode_);
}

void ccSendMail::createFiltersAndLimits()
{
    const Qt::Alignment right = Qt::AlignRight;
    const char* grey = "#3F3F3F";
    makeInfo(lblBigInfo_, "lblBigInfo", 5, QStringLiteral("Status Filter:"), 1, 32, 57, 82, 16, L | T, right, false,
        nullptr, false);
    makeInfo(lblSmallGreyInfo_, "lblSmallGreyInfo", 0,
        QStringLiteral("Only send messages to recipients with this status"), 1, 122, 80, 346, 15, L | T | R,
        Qt::AlignLeft, true, grey, false);
    makeInfo(lblBigInfo_, "lblBigInfo", 6, QStringLiteral("Range:"), 1, 32, 108, 82, 19, L | T, right, false, nullptr,
        false);

    // The range, queue and limit fields accept at most 9 digits, through both the length limit and
    // DigitsValidator.
    auto digits = [&](TextFieldUndo*& f, const char* name, int left, int top) {
        f = new TextFieldUndo(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFont(layout::SystemFont());
        f->setMaxLength(9);
        f->setValidator(new DigitsValidator(9, f));
        place(f, 1, left, top, 83, std::max(22, f->sizeHint().height()), L | T);
    };
    digits(txtFirstRecipient_, "txtFirstRecipient", 122, 105);
    makeInfo(lblBigInfo_, "lblBigInfo", 9, QStringLiteral("to"), 1, 211, 108, 24, 16, L | T, Qt::AlignHCenter, false,
        nullptr, false);
    digits(txtFinalRecip_, "txtFinalRecip", 240, 105);
    // Starts disabled because "end of list" starts checked. chkEndOfList_Action and
    // LoadFromDocument keep the two in step.
    txtFinalRecip_->setEnabled(false);
    chkEndOfList_ = new QCheckBox(QStringLiteral("end of list"), this);
    chkEndOfList_->setObjectName(QStringLiteral("chkEndOfList"));
    chkEndOfList_->setFont(layout::SystemFont());
    chkEndOfList_->setChecked(true);
    place(chkEndOfList_, 1, 331, 107, std::max(90, chkEndOfList_->sizeHint().width()), 18, L | T);
    makeInfo(lblSmallGreyInfo_, "lblSmallGreyInfo", 1,
        QStringLiteral("Send e-mails to recipients between this range in the list"), 1, 122, 131, 346, 16, L | T | R,
        Qt::AlignLeft, true, grey, false);
    makeInfo(lblBigInfo_, "lblBigInfo", 7, QStringLiteral("Queue Size:"), 1, 32, 159, 82, 19, L | T, right, false,
        nullptr, false);
    digits(txtQueueSize_, "txtQueueSize", 122, 156);
    makeInfo(lblSmallGreyInfo_, "lblSmallGreyInfo", 2,
        QStringLiteral("Maximum number of messages to send to the mail server per connection. Leave this empty or at "
                       "zero for unlimited."),
        1, 122, 181, 346, 32, L | T | R, Qt::AlignLeft, true, grey, true);
    makeInfo(lblBigInfo_, "lblBigInfo", 10, QStringLiteral("Send Limit:"), 1, 32, 219, 82, 22, L | T, right, false,
        nullptr, false);
    digits(txtSendLimit_, "txtSendLimit", 122, 219);
    makeInfo(lblSmallGreyInfo_, "lblSmallGreyInfo", 4,
        QStringLiteral("Limit the number of emails that get sent out per hour to make sure you don't violate your "
                       "ISP's guidelines. You should set this to a multiple of the Queue Size for accuracy."),
        1, 122, 246, 346, 43, L | T | R, Qt::AlignLeft, true, grey, true);
    // A throwaway map, so single labels can use makeInfo without joining a numbered set.
    std::map<int, QLabel*> single;
    Label1_ = makeInfo(single, "Label1", 0, QStringLiteral("per hour"), 1, 211, 222, 100, 20, L | T, Qt::AlignLeft,
        false, nullptr, false);
    makeInfo(lblBigInfo_, "lblBigInfo", 11, QStringLiteral("Filters:"), 1, 32, 298, 82, 22, L | T, right, false,
        nullptr, false);

    popFilters_ = new EnhancedPopup(this);
    popFilters_->setObjectName(QStringLiteral("popFilters"));
    popFilters_->setFont(layout::SystemFont());
    place(popFilters_, 1, 122, 297, 197, std::max(20, popFilters_->sizeHint().height()), L | T);
    // Label1_ belongs to no numbered set, so its index property is cleared.
    Label1_->setProperty("index", QVariant());
    txtFilterCount_ = makeInfo(single, "txtFilterCount", 0, QStringLiteral("No Filter"), 1, 125, 324, 343, 16, L | T,
        Qt::AlignLeft, true, nullptr, false);
    txtFilterCount_->setProperty("index", QVariant());

    // Small buttons side by side, each as wide as its caption needs.
    int nextLeft = 329;
    auto bevel = [&](QPushButton*& b, const char* name, const QString& caption, int width) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(layout::SmallSystemFont());
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        // A button grows to its caption width plus 14 when that exceeds the minimum.
        width = std::max(width, b->fontMetrics().horizontalAdvance(caption) + 14);
        place(b, 1, nextLeft, 297, width, 22, L | T);
        nextLeft += width + 7;
    };
    bevel(BevelButton1_, "BevelButton1", QStringLiteral("New"), 36);
    bevel(BevelButton2_, "BevelButton2", QStringLiteral("Edit"), 36);
    bevel(BevelButton3_, "BevelButton3", QStringLiteral("Remove"), 52);

    // Starts with no row chosen and empty text, so an unloaded panel shows no status filter.
    cmbRequiredStatus_ = new ComboBoxUndo(this);
    cmbRequiredStatus_->setObjectName(QStringLiteral("cmbRequiredStatus"));
    cmbRequiredStatus_->setFont(layout::SystemFont());
    cmbRequiredStatus_->setCompleter(nullptr);
    cmbRequiredStatus_->addItems(RequiredStatusChoices());
    cmbRequiredStatus_->setCurrentIndex(-1);
    cmbRequiredStatus_->setEditText(QString());
    place(cmbRequiredStatus_, 1, 122, 54, 201, std::max(22, cmbRequiredStatus_->sizeHint().height()), L | T);

    // Sets the keyboard tab order for page 1, from the status box through to the filter popup.
    setTabOrder(cmbRequiredStatus_, txtFirstRecipient_);
    setTabOrder(txtFirstRecipient_, txtFinalRecip_);
    setTabOrder(txtFinalRecip_, chkEndOfList_);
    setTabOrder(chkEndOfList_, txtQueueSize_);
    setTabOrder(txtQueueSize_, txtSendLimit_);
    setTabOrder(txtSendLimit_, popFilters_);
}

void ccSendMail::createAdvancedAndFooter()
{
    // Page 2 holds the UTF-8 option with its alert icon and warning text.
    chkSupportUTF8_ = new QCheckBox(
        QStringLiteral("Add support for international characters (ie. \u00e5\u00e9\u00ee\u00f8\u00fc)"), this);
    chkSupportUTF8_->setObjectName(QStringLiteral("chkSupportUTF8"));
    chkSupportUTF8_->setFont(layout::SystemFont());
    place(chkSupportUTF8_, 2, 32, 54, 436, std::max(18, chkSupportUTF8_->sizeHint().height()), L | T | R);
    cvsAlertUTF8_ = new AlertCanvas(this);
    cvsAlertUTF8_->setObjectName(QStringLiteral("cvsAlertUTF8"));
    place(cvsAlertUTF8_, 2, 50, 76, 16, 16, L | T);
    makeInfo(lblSmallInfo_, "lblSmallInfo", 0,
        QStringLiteral("Some mail servers do not understand UTF-8 character support and will return errors while "
                       "mailing. If this occurs, disable this feature."),
        2, 74, 76, 394, 46, L | T | R, Qt::AlignLeft, true, "#000000", true);

    // Page -1: the notice and last-sent line stay visible on every tab.
    cvsAlert_ = new AlertCanvas(this);
    cvsAlert_->setObjectName(QStringLiteral("cvsAlert"));
    place(cvsAlert_, -1, 20, 359, 16, 16, L | T);
    makeInfo(lblSmallInfo_, "lblSmallInfo", 1,
        QStringLiteral("Many ISPs and web hosts have strict bulk e-mailing policies and daily sending limits. Ensure "
                       "you review these, and gain approval from your ISP or web host before bulk e-mailing."),
        -1, 44, 359, 436, 48, L | T | R, Qt::AlignLeft, true, "#000000", true);
    makeInfo(lblBigInfo_, "lblBigInfo", 8, QStringLiteral("Last Sent:"), -1, 20, 410, 63, 16, L | T, Qt::AlignLeft,
        false, nullptr, false);
    std::map<int, QLabel*> single;
    // "Never" is the text shown for an empty last-sent value; SaveToDocument turns it back into an
    // empty string.
    lblLastSent_ = makeInfo(single, "lblLastSent", 0, QStringLiteral("Never"), -1, 91, 410, 389, 16, L | T | R,
        Qt::AlignLeft, false, nullptr, false);
    lblLastSent_->setProperty("index", QVariant());

    // The send button is not passed through place. It has no edge locks and belongs to no page;
    // centreSendButton sets its horizontal position.
    btnSend_ = layout::NamedButton("btnSend", QStringLiteral("Preview && Send Mail"));
    btnSend_->setParent(this);
    btnSend_->setGeometry(172, 438, std::max(157, btnSend_->sizeHint().width()), 20);
}

void ccSendMail::connectHandlers()
{
    connect(tabSendMail_, &QTabWidget::currentChanged, this, [this] { tabSendMail_Change(); });
    connect(txtSMTPPort_, &TextFieldUndo::TextChange, this, [this] { txtSMTPPort_TextChange(); });
    connect(txtSMTPUsername_, &TextFieldUndo::TextChange, this, [this] { txtSMTPUsername_TextChange(); });
    // The password and the range, queue and limit fields only mark the document. The password's
    // account notice comes through AccountPassword itself.
    for (TextFieldUndo* f : { txtSMTPPassword_, txtFirstRecipient_, txtFinalRecip_, txtQueueSize_, txtSendLimit_ })
        connect(f, &TextFieldUndo::TextChange, this, [this] { fieldChanged(); });
    connect(popSSLMode_, &QComboBox::currentIndexChanged, this, [this] { fieldChanged(); });
    connect(chkEndOfList_, &QCheckBox::toggled, this, [this] { chkEndOfList_Action(); });
    connect(chkSupportUTF8_, &QCheckBox::toggled, this, [this] { fieldChanged(); });
    // activated passes the chosen account row. Typing in the box sends only TextChanged.
    connect(cmbSMTPServer_, &QComboBox::activated, this, [this](int row) { cmbSMTPServer_Change(row); });
    connect(cmbSMTPServer_, &ComboBoxBugFix::TextChanged, this, [this] { cmbSMTPServer_TextChanged(); });
    connect(cmbRequiredStatus_, &ComboBoxBugFix::TextChanged, this, [this] { fieldChanged(); });

    // The filter rows: none, a separator, then the document's filters.
    popFilters_->AddRow(MailingDocument::NoFilterSelected());
    popFilters_->insertSeparator(1);
    popFilters_->SetListIndex(0);
    connect(popFilters_, &EnhancedPopup::Change, this, [this] { popFilters_Change(); });
    connect(BevelButton1_, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(BevelButton2_, &QPushButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(BevelButton3_, &QPushButton::clicked, this, [this] { BevelButton3_Action(); });
    connect(btnSend_, &QPushButton::clicked, this, [this] { btnSend_Action(); });
    connect(TMRFilterCount_, &QTimer::timeout, this, [this] { TMRFilterCount_Action(); });
}

// ---------------------------------------------------------------- accessors

namespace
{
// Returns nullptr for an index the set does not hold.
QLabel* member(const std::map<int, QLabel*>& set, int index)
{
    const auto it = set.find(index);
    return it == set.end() ? nullptr : it->second;
}
} // namespace

QLabel* ccSendMail::lblBigInfo(int index) const { return member(lblBigInfo_, index); }
QLabel* ccSendMail::lblSmallGreyInfo(int index) const { return member(lblSmallGreyInfo_, index); }
QLabel* ccSendMail::lblSmallInfo(int index) const { return member(lblSmallInfo_, index); }

// ---------------------------------------------------------------- handlers

void ccSendMail::markModified()
{
    // Does nothing without a host, or while the host is filling the controls.
    if (wParent != nullptr && !wParent->IsAssigningValues())
        wParent->MarkDocumentModified();
}

void ccSendMail::fieldChanged() { markModified(); }

// The port, the username and the server text are all part of the password's key. Each of their
// edits therefore both marks the document and notifies the password.
void ccSendMail::txtSMTPPort_TextChange()
{
    markModified();
    accountEdited();
}

void ccSendMail::txtSMTPUsername_TextChange()
{
    markModified();
    accountEdited();
}

void ccSendMail::cmbSMTPServer_TextChanged()
{
    markModified();
    accountEdited();
}

// Unlike markModified, this still notifies the password when there is no host.
void ccSendMail::accountEdited()
{
    // A load fills the fields and then tells the password whose it is.
    if (wParent == nullptr || !wParent->IsAssigningValues())
        password_->AccountEdited();
}

// Returns an empty key only when both server and user are empty. The port text alone does not make
// a key.
QString ccSendMail::accountKey() const
{
    const QString server = cmbSMTPServer_->currentText();
    const QString user = txtSMTPUsername_->text();
    if (server.isEmpty() && user.isEmpty())
        return QString();
    // The key the document keeps the password under.
    return MailingDocument::SMTPSecretKey(server, txtSMTPPort_->text(), user);
}

void ccSendMail::showPage(int page)
{
    // Shows the listed page's controls and hides those of the other two.
    for (int p = 0; p < 3; ++p)
        for (QWidget* w : pages_[p])
            w->setVisible(p == page);
}

void ccSendMail::tabSendMail_Change()
{
    // A page index outside 0 to 2, such as -1, leaves the visible controls as they are.
    const int page = tabSendMail_->currentIndex();
    if (page < 0 || page > 2)
        return;
    showPage(page);
    // Exactly the combo box of the page shown is visible.
    cmbSMTPServer_->setVisible(page == 0);
    cmbRequiredStatus_->setVisible(page == 1);
    // Focus moves to the first control of the page shown.
    if (page == 0)
        cmbSMTPServer_->setFocus();
    else if (page == 1)
        cmbRequiredStatus_->setFocus();
    else
        chkSupportUTF8_->setFocus();
}

void ccSendMail::chkEndOfList_Action()
{
    markModified();
    // The final recipient can be typed only when "end of list" is off.
    txtFinalRecip_->setEnabled(!chkEndOfList_->isChecked());
}

void ccSendMail::cmbSMTPServer_Change(int row)
{
    // A row outside the account list is ignored.
    if (row < 0 || row >= static_cast<int>(accounts_.size()))
        return;
    const SystemMailAccount& account = accounts_[static_cast<size_t>(row)];
    // QString::number never returns an empty string, so only port 0 is replaced. An account with
    // port 0 gets "25"; port 587 stays "587".
    QString port = QString::number(account.port);
    if (port.isEmpty() || port == QStringLiteral("0"))
        port = QStringLiteral("25");
    txtSMTPPort_->setText(port);
    txtSMTPUsername_->setText(account.user);
    // The account comes with its own password, whatever was typed.
    password_->AccountChosen();
}

void ccSendMail::SetSystemAccounts(const std::vector<SystemMailAccount>& accounts)
{
    // The typed text is kept and put back after the rows are replaced. Blocking signals keeps the
    // rebuild from reaching the handlers or marking the document.
    const QString text = cmbSMTPServer_->currentText();
    const QSignalBlocker block(cmbSMTPServer_);
    cmbSMTPServer_->clear();
    accounts_ = accounts;
    for (const SystemMailAccount& a : accounts_)
        cmbSMTPServer_->addItem(a.host);
    cmbSMTPServer_->setCurrentIndex(-1);
    cmbSMTPServer_->setEditText(text);
}

void ccSendMail::btnSend_Action()
{
    // Sending is left to the host; without one the button does nothing.
    if (wParent != nullptr)
        wParent->SendMessages();
}

void ccSendMail::resizeEvent(QResizeEvent* event)
{
    // Example: a panel 500 wide and a button 157 wide gives x = (500 - 157) / 2 = 171.
    ContainerVRX::resizeEvent(event);
    centreSendButton();
}

void ccSendMail::centreSendButton()
{
    if (btnSend_ != nullptr)
        btnSend_->move((width() - btnSend_->width()) / 2, btnSend_->y());
}

// Stops the filter count.
void ccSendMail::Event_Close() { stopCount(); }

// ---------------------------------------------------------------- the document

void ccSendMail::LoadFromDocument(const MailingDocument& d)
{
    // An SSL mode the rows do not contain falls back to row 0.
    const int ssl = popSSLMode_->findText(d.popSSLMode, Qt::MatchExactly);
    popSSLMode_->setCurrentIndex(ssl >= 0 ? ssl : 0);
    // The index is cleared before the text is set, so no account row counts as chosen; the status
    // box is handled the same way.
    cmbSMTPServer_->setCurrentIndex(-1);
    cmbSMTPServer_->setEditText(d.cmbSMTPServer);
    txtSMTPPort_->setText(d.txtSMTPPort);
    txtSMTPUsername_->setText(d.txtSMTPUsername);
    txtSMTPPassword_->setText(d.txtSMTPPassword);
    cmbRequiredStatus_->setCurrentIndex(-1);
    cmbRequiredStatus_->setEditText(d.cmbRequiredStatus);
    chkEndOfList_->setChecked(d.chkEndOfList);
    // Set directly because toggled fires only when the check state actually changes.
    txtFinalRecip_->setEnabled(!d.chkEndOfList);
    txtFirstRecipient_->setText(d.txtFirstRecipient);
    txtFinalRecip_->setText(d.txtFinalRecip);
    txtQueueSize_->setText(d.txtQueueSize);
    txtSendLimit_->setText(d.txtSendLimit);
    // An empty last-sent value is shown as "Never".
    lblLastSent_->setText(d.lblLastSent.isEmpty() ? QStringLiteral("Never") : d.lblLastSent);
    chkSupportUTF8_->setChecked(d.chkSupportUTF8);
    fillFilterRows(d.filters, d.selectedFilter);
    // The document's password is its account's.
    password_->Reset();
    ResetUndo();
}

void ccSendMail::SaveToDocument(MailingDocument& d)
{
    // The password is settled before its field is read.
    password_->Settle();
    // With no SSL row chosen, the first row is saved.
    d.popSSLMode
        = popSSLMode_->currentIndex() >= 0 ? popSSLMode_->currentText() : MailingDocument::SSLModeRows().first();
    d.cmbSMTPServer = cmbSMTPServer_->currentText();
    d.txtSMTPPort = txtSMTPPort_->text();
    d.txtSMTPUsername = txtSMTPUsername_->text();
    d.txtSMTPPassword = txtSMTPPassword_->text();
    d.cmbRequiredStatus = cmbRequiredStatus_->currentText();
    d.chkEndOfList = chkEndOfList_->isChecked();
    d.txtFirstRecipient = txtFirstRecipient_->text();
    d.txtFinalRecip = txtFinalRecip_->text();
    d.txtQueueSize = txtQueueSize_->text();
    d.txtSendLimit = txtSendLimit_->text();
    // Mirrors the load: "Never" is saved as an empty string.
    d.lblLastSent = lblLastSent_->text() == QStringLiteral("Never") ? QString() : lblLastSent_->text();
    d.chkSupportUTF8 = chkSupportUTF8_->isChecked();
    d.filters = filters_;
    // Saves the current filter row's text, or an empty string when no row is chosen.
    d.selectedFilter = popFilters_->ListIndex() >= 0 ? popFilters_->List(popFilters_->ListIndex()) : QString();
}

} // namespace qv
