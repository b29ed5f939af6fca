// The publisher's window and controls: places, sizes, fonts, tab order and
// the wiring of every control to its handler.
#include "subscribe/gui/wndCreateSubscribePage.h"

#include "framework/net/HTTPSocketVRX.h"
#include "subscribe/SubscribeService.h"
#include "ui/controls/LinkText.h"
#include "ui/controls/MegaListbox.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/cAppIcon.h"
#include "util/gui/EdgeLocks.h"
#include "util/gui/LayoutHelpers.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

namespace qv
{

namespace
{
// Width and height of the content area below any menu bar. The width never changes; kHeight is
// only the least height, since ShowStatusText can grow the window downward for a long status text.
constexpr int kWidth = 673;
constexpr int kHeight = 478;

// The default text put into the welcome message area when the controls are created, so a new list
// starts with a welcome mail that the user can edit or clear.
const QString kWelcomeMessage
    = QStringLiteral("Thank you for subscribing to our newsletter. You will now receive periodic mailings from us.");

// The eye of the password field's show toggle, drawn here so it needs no
// picture file: open when the password shows, struck through when hidden.
QIcon EyeIcon()
{
    QIcon icon;
    // Two 32-pixel pictures are drawn, the struck one first. Only the final stroke differs, so the
    // outline and pupil code is shared.
    for (const bool struck : { true, false }) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2.5));
        QPainterPath eye;
        eye.moveTo(3, 16);
        // Two quadratic curves run from the left corner at (3,16) to the right corner at (29,16)
        // and back, bowing toward control points at y 3 and y 29, which makes the eye's almond
        // outline.
        eye.quadTo(16, 3, 29, 16);
        eye.quadTo(16, 29, 3, 16);
        p.drawPath(eye);
        // The brush is set only after the outline is drawn, so the almond stays unfilled while the
        // pupil is solid.
        p.setBrush(QColor(0x55, 0x55, 0x55));
        p.drawEllipse(QPointF(16, 16), 4.5, 4.5);
        if (struck)
            p.drawLine(QPointF(6, 27), QPointF(26, 5));
        // The painter is ended before the pixmap goes into the icon, so the drawing on it is
        // finished.
        p.end();
        // The struck eye is the Off state and the open eye the On state. A checkable action
        // therefore shows the open eye while checked, which is when the password field echoes
        // clear text.
        icon.addPixmap(pm, QIcon::Normal, struck ? QIcon::Off : QIcon::On);
    }
    return icon;
}
} // namespace

void wndCreateSubscribePage::Layout()
{
    // A movable modal window with a minimise button and no close, zoom or
    // full-screen button; it cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    // Application modal: while this window is shown, input to every other window of the
    // application is blocked.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Create Subscribe Page"));
    setCentralWidget(new QWidget(this));
    // The window cannot be resized because both the content area and the window (plus the menu
    // height) are fixed.
    centralWidget()->setFixedSize(kWidth, kHeight);
    // Place adds every control to locks_, so Layout must run before CreateControls; until then
    // locks_ is null.
    locks_ = new EdgeLocks(centralWidget(), QSize(kWidth, kHeight));
    // With a menu bar, the window is taller by the menu's hinted height, so the content area keeps
    // its full 478 pixels.
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    setFixedSize(kWidth, kHeight + menuHeight);
}

void wndCreateSubscribePage::ShowStatusText(const QString& text)
{
    // The whole text, wrapped: a long error grows the line downwards and the
    // window with it.
    constexpr int kStatusLeft = 134, kStatusTop = 438, kStatusWidth = 287;
    txtStatus_->setWordWrap(true);
    txtStatus_->setText(text);
    // The wrapped height at the status line's width, at least 20. The window height is then
    // max(478, 438 + height + 8), so it stays 478 until the text needs more than 32 pixels; a
    // 60-pixel text makes it 506.
    const int height = std::max(20, txtStatus_->heightForWidth(kStatusWidth));
    // Only a change in the label's height resizes anything. A shorter text after a long one
    // shrinks the window back, but never below kHeight.
    if (height != txtStatus_->height()) {
        const int windowHeight = std::max(kHeight, kStatusTop + height + 8);
        centralWidget()->setFixedSize(kWidth, windowHeight);
        const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
        setFixedSize(kWidth, windowHeight + menuHeight);
        // The label is added to locks_ again at the same origin with its new height, then the
        // locks are applied again.
        locks_->Add(txtStatus_, QRect(kStatusLeft, kStatusTop, kStatusWidth, height), EdgeLocks::None);
        locks_->Apply();
    }
}

void wndCreateSubscribePage::Place(QWidget* control, int left, int top, int width, int height)
{
    // Positions are the window's, also for the controls on the tab pages.
    locks_->Add(control, QRect(left, top, width, height), EdgeLocks::None);
}

QLabel* wndCreateSubscribePage::MakeLabel(QWidget* page, const char* name, int left, int top, int width, int height,
    const QString& text, bool small, Qt::Alignment alignment, bool wrap, bool grey)
{
    // Wrapped labels align to the top of their box and single lines to the vertical centre; the
    // horizontal alignment comes from the caller.
    QLabel* l = layout::NamedLabel(name, text, small ? layout::SmallSystemFont() : layout::SystemFont(), wrap,
        alignment | (wrap ? Qt::AlignTop : Qt::AlignVCenter), page);
    QPalette p = l->palette();
    // Grey is used for the small explanatory notes under the fields; every other label gets black
    // text.
    p.setColor(QPalette::WindowText, grey ? QColor(0x7F, 0x7F, 0x7F) : QColor(Qt::black));
    l->setPalette(p);
    // What gets placed is the rectangle returned by layout::GrownToText for this label, not the
    // one passed in.
    const QRect r = layout::GrownToText(l, QRect(left, top, width, height));
    Place(l, r.x(), r.y(), r.width(), r.height());
    return l;
}

TextFieldUndo* wndCreateSubscribePage::MakeField(
    QWidget* page, const char* name, int left, int top, int width, int maxLength)
{
    auto* f = new TextFieldUndo(page);
    f->setObjectName(QString::fromLatin1(name));
    f->setFont(layout::SystemFont());
    // maxLength caps how many characters can be typed, e.g. 50 for the list password and 150 for
    // the short name.
    f->setMaxLength(maxLength);
    // Fields are at least 22 pixels tall, taller only when the field's size hint asks for more.
    Place(f, left, top, width, std::max(22, f->sizeHint().height()));
    return f;
}

TextAreaUndo* wndCreateSubscribePage::MakeArea(
    QWidget* page, const char* name, int left, int top, int width, int height)
{
    auto* a = new TextAreaUndo(page);
    a->setObjectName(QString::fromLatin1(name));
    a->setFont(layout::SystemFont());
    // Plain text only, so pasted formatting is dropped. Tab moves focus to the next control
    // instead of inserting a tab character, which the keyboard order set in _CreateControls1
    // relies on.
    a->setAcceptRichText(false);
    a->setTabChangesFocus(true);
    a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical scroll bar always shows and the horizontal one never does, so the text relies
    // on QTextEdit's default wrapping at the widget width.
    a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    a->SetAutomaticallyCheckSpelling(true);
    Place(a, left, top, width, height);
    return a;
}

QPushButton* wndCreateSubscribePage::MakeBevelButton(
    QWidget* page, const char* name, int left, int top, int width, const QString& caption)
{
    QPushButton* b = layout::NamedButton(name, caption);
    b->setParent(page);
    b->setFont(layout::SmallSystemFont());
    // Bevel buttons take no keyboard focus, so Tab passes over them.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    // The designed width, grown only when the caption needs more.
    const int need = b->fontMetrics().horizontalAdvance(caption) + 12;
    Place(b, left, top, std::max(width, need), std::max(22, b->sizeHint().height()));
    return b;
}

void wndCreateSubscribePage::CreateControls()
{
    // _CreateControls1 finds its pages through TabPanel1_->widget(0) and widget(4), so it must
    // follow _CreateControls0. OpenList runs last, after the table's On.Open handler has been set.
    _CreateControls0();
    _CreateControls1();
    LSTCustomFields_->OpenList();
}

void wndCreateSubscribePage::_CreateControls0()
{
    QWidget* content = centralWidget();
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;

    TabPanel1_ = new QTabWidget(content);
    TabPanel1_->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1_->setFont(layout::SystemFont());
    std::vector<QWidget*> pages;
    // The pages are made without a parent; addTab reparents each into the tab widget, and pages
    // keeps them in caption order for the indexes below.
    for (const char* caption : { "List Details", "Owner Details", "Messages", "Custom Fields", "Links" }) {
        auto* page = new QWidget;
        TabPanel1_->addTab(page, QString::fromLatin1(caption));
        pages.push_back(page);
    }
    TabPanel1_->setCurrentIndex(0);
    // The tab panel fills the area right of the app icon and below the intro text, ending above
    // the Publish and Close buttons.
    Place(TabPanel1_, 106, 82, 547, 335);
    QWidget* details = pages[0];
    QWidget* owner = pages[1];
    QWidget* messages = pages[2];
    QWidget* fields = pages[3];
    QWidget* links = pages[4];

    // Page 1, "List Details".
    txtListName_ = MakeField(details, "txtListName", 273, 134, 361, 200);
    MakeLabel(details, "StaticText2", 128, 133, 133, 20, QStringLiteral("List Name:"), false, right, false);
    // The short name field is narrower than the name field, leaving room for the Check button
    // placed beside it at 574.
    txtListShortName_ = MakeField(details, "txtListShortName", 273, 180, 289, 150);
    MakeLabel(details, "StaticText3", 128, 180, 133, 20, QStringLiteral("List Short Name:"), false, right, false);
    MakeLabel(details, "StaticText4", 273, 160, 361, 18,
        QStringLiteral("Provide a descriptive name for your mailing list."), true, left, true, true);
    MakeLabel(details, "StaticText5", 273, 206, 360, 47,
        QStringLiteral("Used to uniquely identify your mailing list and will be included in your newsletter signup "
                       "URL. Only use letters, numbers and dashes. This cannot be changed once assigned."),
        true, left, true, true);
    BBCheckAvailability_ = MakeBevelButton(details, "BBCheckAvailability", 574, 180, 60, QStringLiteral("Check"));
    MakeLabel(details, "StaticText15", 128, 321, 133, 20, QStringLiteral("List Description:"), false, right, false);
    txtListDescription_ = MakeArea(details, "txtListDescription", 273, 321, 361, 81);
    // The labels beside the fields name them for screen readers.
    txtListName_->setAccessibleName(QStringLiteral("List Name"));
    txtListShortName_->setAccessibleName(QStringLiteral("List Short Name"));
    txtListDescription_->setAccessibleName(QStringLiteral("List Description"));

    // Page 2, "Owner Details".
    MakeLabel(owner, "StaticText6", 128, 133, 133, 20, QStringLiteral("Owner Name:"), false, right, false);
    txtListOwner_ = MakeField(owner, "txtListOwner", 273, 132, 342, 150);
    MakeLabel(owner, "StaticText7", 273, 160, 342, 30,
        QStringLiteral("Enter your company name or your own name if creating a personal list."), true, left, true,
        true);
    MakeLabel(owner, "StaticText8", 273, 224, 342, 20,
        QStringLiteral("Emails will be sent to the user from this address."), true, left, true, true);
    txtListEmail_ = MakeField(owner, "txtListEmail", 273, 197, 342, 200);
    MakeLabel(owner, "StaticText9", 128, 195, 133, 20, QStringLiteral("Owner Email:"), false, right, false);
    txtSiteName_ = MakeField(owner, "txtSiteName", 273, 269, 342, 200);
    MakeLabel(owner, "StaticText11", 128, 269, 133, 20, QStringLiteral("Website Name:"), false, right, false);
    MakeLabel(owner, "StaticText12", 128, 306, 133, 20, QStringLiteral("Website URL:"), false, right, false);
    txtSiteURL_ = MakeField(owner, "txtSiteURL", 273, 306, 342, 200);
    txtListOwner_->setAccessibleName(QStringLiteral("Owner Name"));
    txtListEmail_->setAccessibleName(QStringLiteral("Owner Email"));
    txtSiteName_->setAccessibleName(QStringLiteral("Website Name"));
    txtSiteURL_->setAccessibleName(QStringLiteral("Website URL"));

    // Page 3, "Messages".
    txtWelcomeMessage_ = MakeArea(messages, "txtWelcomeMessage", 273, 177, 361, 225);
    txtWelcomeMessage_->setPlainText(kWelcomeMessage);
    MakeLabel(messages, "StaticText13", 128, 177, 133, 18, QStringLiteral("Welcome Message:"), false, right, false);
    MakeLabel(messages, "StaticText14", 144, 127, 490, 40,
        QStringLiteral("After a user has confirmed their subscription, this welcome message will be sent to them. "
                       "Do not include a signature. Leave this field blank if you do not want them to receive a "
                       "welcome message."),
        true, left, true);

    // Page 4, "Custom Fields".
    LSTCustomFields_ = new MegaListbox(fields);
    LSTCustomFields_->setObjectName(QStringLiteral("LSTCustomFields"));
    MegaListbox* l = LSTCustomFields_;
    l->setFont(layout::SmallSystemFont());
    l->SetColumnCount(5);
    l->SetHasHeading(true);
    const char* const headings[] = { " ", "Field Name", "Type", "Default Value", "Required" };
    for (int c = 0; c < 5; ++c)
        l->SetHeading(c, QString::fromLatin1(headings[c]));
    // Shares of 4, 30, 19, 35 and 14 (of 102) of the list's inner width, the
    // last column taking what is left, so no heading is cut off.
    {
        // Example with the inner width of 503: integer division gives 503*4/102 = 19, then 147, 93
        // and 172. The widths string is "19,147,93,172,*", and the Required column gets the 72
        // pixels left.
        const int inner = 505 - 2;
        QStringList widths;
        for (const int share : { 4, 30, 19, 35 })
            widths << QString::number(inner * share / 102);
        widths << QStringLiteral("*");
        l->SetColumnWidths(widths.join(QLatin1Char(',')));
    }
    // Fixed header sections keep those widths; the user cannot drag a column wider.
    l->header()->setSectionResizeMode(QHeaderView::Fixed);
    l->SetDefaultRowHeight(20);
    l->SetSelectionType(0);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    l->UseAlternateRows = true;
    l->EvenColor = 0xEDF3FE;
    l->OddColor = 0xFFFFFF;
    l->SelectionGradientStart = 0x50ABE9;
    l->SelectionGradientEnd = 0x0276D7;
    l->SelectionGradientTop = 0x0F91E0;
    l->drawRowBorders = true;
    l->disableHeaders = true;
    l->OnlyAllowMenuFromArrows = false;
    l->ButtonColumn = 0;
    l->TypeSelectColumn = 0;
    Place(l, 126, 131, 505, 269);

    // The availability label sits on the List Details page directly under the short name label,
    // and it starts hidden.
    txtListIDAvailable_ = MakeLabel(
        details, "txtListIDAvailable", 163, 200, 98, 20, QStringLiteral("unchecked"), true, Qt::AlignHCenter, false);
    txtListIDAvailable_->hide();

    // Page 5, "Links".
    MakeLabel(links, "StaticText16", 128, 168, 133, 20, QStringLiteral("Subscribe Link:"), false, left, false);
    MakeLabel(links, "StaticText17", 128, 213, 133, 20, QStringLiteral("Unsubscribe Link:"), false, left, false);
    // Both link labels share the font, the left edge at 128 and a height of at least 20; only
    // name, top and width differ.
    auto link = [&](const char* name, int top, int width) {
        auto* t = new LinkText(links);
        t->setObjectName(QString::fromLatin1(name));
        t->setFont(layout::SmallSystemFont());
        t->setText(QStringLiteral("http://"));
        Place(t, 128, top, width, std::max(20, t->sizeHint().height()));
        return t;
    };
    txtSubscribeLink_ = link("txtSubscribeLink", 190, 503);
    txtUnsubscribeLink_ = link("txtUnsubscribeLink", 239, 506);
    MakeLabel(links, "StaticText18", 128, 127, 506, 30,
        QStringLiteral("Use the following links to allow your website visitors to subscribe or unsubscribe from "
                       "your mailing list."),
        true, left, true);

    // The table's columns are set up when it opens; its events go to the window.
    l->On.Open = [this] { LSTCustomFields_Open(); };
    // Cell option changes pass the row, column, chosen value and its index straight to the
    // window's handler.
    l->On.CellOptionChange = [this](int row, int column, const QString& value, int index) {
        LSTCustomFields_CellOptionChange(row, column, value, index);
    };
    // The lost-focus handlers of the name and short name fields are connected here; the password
    // field's is connected in _CreateControls1, once that field exists.
    connect(txtListName_, &TextFieldUndo::LostFocus, this, &wndCreateSubscribePage::txtListName_LostFocus);
    connect(txtListShortName_, &TextFieldUndo::LostFocus, this, &wndCreateSubscribePage::txtListShortName_LostFocus);
    connect(BBCheckAvailability_, &QPushButton::clicked, this, &wndCreateSubscribePage::BBCheckAvailability_Action);
}

void wndCreateSubscribePage::_CreateControls1()
{
    QWidget* content = centralWidget();
    QWidget* details = TabPanel1_->widget(0);
    QWidget* links = TabPanel1_->widget(4);
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;

    // The embed code box is read-only but selectable by mouse and keyboard, so the snippet can be
    // copied but not edited.
    txtHTMLSnippet_ = new QTextEdit(links);
    txtHTMLSnippet_->setObjectName(QStringLiteral("txtHTMLSnippet"));
    txtHTMLSnippet_->setFont(layout::SmallSystemFont());
    txtHTMLSnippet_->setAcceptRichText(false);
    txtHTMLSnippet_->setReadOnly(true);
    txtHTMLSnippet_->setTabChangesFocus(true);
    txtHTMLSnippet_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtHTMLSnippet_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtHTMLSnippet_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Place(txtHTMLSnippet_, 255, 271, 378, 77);
    MakeLabel(links, "StaticText19", 128, 271, 122, 20, QStringLiteral("Embed Code:"), false, left, false);
    MakeLabel(links, "StaticText20", 128, 292, 122, 52,
        QStringLiteral("You can place this code on your website to allow signups from your site."), true, left, true);

    // The list password: hidden as it is typed, with a toggle that shows it.
    txtListSecret_ = MakeField(details, "txtListSecret", 273, 258, 246, 50);
    // Password echo hides the typed characters until the toggle switches the echo mode.
    txtListSecret_->setEchoMode(QLineEdit::Password);
    // The action is owned by the password field, which draws it at its trailing edge.
    showSecret_ = new QAction(EyeIcon(), QStringLiteral("Show Password"), txtListSecret_);
    showSecret_->setObjectName(QStringLiteral("ShowSecretAction"));
    showSecret_->setCheckable(true);
    showSecret_->setToolTip(QStringLiteral("Show Password"));
    txtListSecret_->addAction(showSecret_, QLineEdit::TrailingPosition);
    // Echo mode, caption and tooltip change together. Checked shows the text and offers "Hide
    // Password"; unchecked hides it and offers "Show Password".
    connect(showSecret_, &QAction::toggled, this, [this](bool on) {
        txtListSecret_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        showSecret_->setText(on ? QStringLiteral("Hide Password") : QStringLiteral("Show Password"));
        showSecret_->setToolTip(showSecret_->text());
    });
    MakeLabel(details, "StaticText21", 128, 258, 133, 20, QStringLiteral("List Password:"), false, right, false);
    MakeLabel(details, "StaticText22", 273, 284, 361, 32,
        QStringLiteral("Used to retrieve lost lists and download subscribers. This cannot be changed once set and "
                       "will be needed if you lose your details."),
        true, left, true, true);
    BBRetrieveDetails_
        = MakeBevelButton(details, "BBRetrieveDetails", 531, 258, 103, QStringLiteral("Retrieve Details"));
    // Retrieve Details starts disabled; its tooltip tells the user it needs the short name and the
    // list password.
    BBRetrieveDetails_->setEnabled(false);
    BBRetrieveDetails_->setToolTip(QStringLiteral(
        "To retrieve the list details for an existing list, enter the List Short Name and the list password."));

    cAppIcon1_ = new cAppIcon(content);
    cAppIcon1_->setObjectName(QStringLiteral("cAppIcon1"));
    Place(cAppIcon1_, 20, 14, 64, 64);
    StaticText1_ = MakeLabel(content, "StaticText1", 106, 14, 527, 64,
        QStringLiteral("Create a subscribe page for your contact list. Enter your settings below and click publish. "
                       "You will get a unique URL that you can link to from your site or send to existing users."),
        true, left, true);

    PBPublish_ = layout::NamedButton("PBPublish", QStringLiteral("Publish"));
    PBPublish_->setParent(content);
    PBPublish_->setDefault(true);
    Place(PBPublish_, 544, 437, 89, std::max(21, PBPublish_->sizeHint().height()));
    // The cancel button is captioned "Close".
    PBCancel_ = layout::NamedButton("PBCancel", QStringLiteral("Close"));
    PBCancel_->setParent(content);
    Place(PBCancel_, 443, 437, 89, std::max(21, PBCancel_->sizeHint().height()));

    HSSendSocket_ = new HTTPSocketVRX(this);
    HSSendSocket_->setObjectName(QStringLiteral("HSSendSocket"));
    // The socket's MaximumPageSize is set to the service's maximum reply size.
    HSSendSocket_->MaximumPageSize = SubscribeService::kMaximumReplyBytes;

    PWStatus_ = new ProgressWheel(content);
    PWStatus_->setObjectName(QStringLiteral("PWStatus"));
    Place(PWStatus_, 106, 439, 16, 16);
    // The progress wheel and the status line both start hidden.
    PWStatus_->hide();
    // This rectangle must match kStatusLeft, kStatusTop and kStatusWidth in ShowStatusText, which
    // re-registers the label at that origin and width when its text changes height.
    txtStatus_ = MakeLabel(content, "txtStatus", 134, 438, 287, 20, QStringLiteral("Status"), true, left, false);
    txtStatus_->hide();

    // Keyboard order: the fields of each page from top to bottom, then the
    // buttons at the bottom.
    QWidget::setTabOrder(txtListName_, txtListShortName_);
    // Each page has its own chain. The Owner Details chain starts anew at txtListOwner_, and the
    // description area ends the List Details chain because it hands Tab on.
    QWidget::setTabOrder(txtListShortName_, txtListSecret_);
    QWidget::setTabOrder(txtListSecret_, txtListDescription_);
    QWidget::setTabOrder(txtListOwner_, txtListEmail_);
    QWidget::setTabOrder(txtListEmail_, txtSiteName_);
    QWidget::setTabOrder(txtSiteName_, txtSiteURL_);

    connect(txtListSecret_, &TextFieldUndo::LostFocus, this, &wndCreateSubscribePage::txtListSecret_LostFocus);
    connect(BBRetrieveDetails_, &QPushButton::clicked, this, &wndCreateSubscribePage::BBRetrieveDetails_Action);
    connect(PBPublish_, &QPushButton::clicked, this, &wndCreateSubscribePage::PBPublish_Action);
    connect(PBCancel_, &QPushButton::clicked, this, &wndCreateSubscribePage::PBCancel_Action);
    // Every reply and every socket error of HSSendSocket_ comes back to the window through these
    // two handlers.
    connect(HSSendSocket_, &HTTPSocketVRX::PageReceived, this, &wndCreateSubscribePage::HSSendSocket_PageReceived);
    connect(HSSendSocket_, &HTTPSocketVRX::Error, this, &wndCreateSubscribePage::HSSendSocket_Error);
}

} // namespace qv
