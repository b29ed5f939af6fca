/*
 * Builds the crash report form and sends its contents to the crash-report server through
 * sktReport_->Get. The constructor lays out a header, a two-tab panel and the Dismiss and Submit
 * buttons. The tabs hold the details entry and the read-only crash log, and their controls are
 * designed in window coordinates and shifted into the tab pages. Submitting shows the busy wheel
 * and disables Submit until sktReport_PageReceived or sktReport_Error restores them. Handlers that
 * show a modal message guard the window with a QPointer first, because the window is deleted when
 * it closes and a modal loop lets that happen.
 */
#include "app/wndCrashReporter.h"

#include "ui/controls/AlertCanvas.h"
#include "app/AppServices.h"
#include "ui/controls/ApplicationIconCanvas.h"
#include "app/CrashReport.h"
#include "util/gui/LayoutHelpers.h"
#include "ui/controls/ProgressWheel.h"
#include "framework/net/HTTPSocketVRX.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/shell/MenuCommands.h"
#include "util/ShowMessage.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace qv
{

namespace
{

// A single-line entry in the standard system font, named so that its accessor can find it.
TextFieldUndo* textField(const char* name)
{
    auto* t = new TextFieldUndo;
    t->setObjectName(QString::fromUtf8(name));
    t->setFont(layout::SystemFont());
    return t;
}

TextAreaUndo* textArea(const char* name, const QFont& font)
{
    auto* t = new TextAreaUndo;
    t->setObjectName(QString::fromUtf8(name));
    t->setFont(font);
    // Accepts plain text only, so pasted rich text arrives as its text; both text areas are read
    // back with toPlainText.
    t->setAcceptRichText(false);
    return t;
}
} // namespace

wndCrashReporter::lblSmallBoldInfoLabel::lblSmallBoldInfoLabel(int index, const QString& text)
    : QLabel(text)
    , index_(index)
{
    // Object names run lblSmallBoldInfo0, 1 and 2, but lblSmallBoldInfo(index) matches on index_,
    // not on the name.
    setObjectName(QStringLiteral("lblSmallBoldInfo%1").arg(index));
    QFont f = layout::SmallSystemFont();
    f.setBold(true);
    setFont(f);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

wndCrashReporter::wndCrashReporter()
{
    setObjectName(QStringLiteral("wndCrashReporter"));
    setWindowTitle(QStringLiteral("Crash Reporter"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    IncludeInWindowMenu = false;

    auto* content = new QWidget(this);
    layout::Column col(content);

    auto* icon = new ApplicationIconCanvas;
    icon->setObjectName(QStringLiteral("cvsAppIcon"));
    col.Place(icon, 20, 14, 64, 64);

    sktReport_ = new HTTPSocketVRX(this);
    sktReport_->setObjectName(QStringLiteral("sktReport"));
    // A server that takes the connection and never answers must not leave the
    // form sending for ever.
    sktReport_->ConnectTimeoutMs = CrashReport::kTimeoutMs;
    sktReport_->ReadTimeoutMs = CrashReport::kTimeoutMs;
    connect(sktReport_, &HTTPSocketVRX::PageReceived, this, &wndCrashReporter::sktReport_PageReceived);
    connect(sktReport_, &HTTPSocketVRX::Error, this, &wndCrashReporter::sktReport_Error);

    col.Place(layout::NamedLabel("lblBigBoldInfo",
                  QStringLiteral("This application has encountered an error in its programming. Please submit a "
                                 "report."),
                  layout::SystemFont(0, true)),
        96, 14, 342, 32);
    col.Place(layout::NamedLabel("lblSmallInfo",
                  QStringLiteral("Submitting crash reports helps us locate and fix bugs more effectively than "
                                 "submitting a support request on our web site."),
                  layout::SmallSystemFont()),
        96, 54, 342, 35);

    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabCrashReporter"));
    tabs->setFont(layout::SystemFont());
    auto* details = new QWidget;
    auto* report = new QWidget;
    tabs->addTab(details, QStringLiteral("Your Details"));
    tabs->addTab(report, QStringLiteral("Crash Report"));
    tabs->setCurrentIndex(0);

    // The pages' controls are designed in window coordinates; the page's
    // content starts below the tab bar inside the panel's frame.
    const int frame = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    const int ox = 96 + frame;
    // This offset turns window coordinates into page coordinates. With a 24-pixel tab bar and a
    // 2-pixel frame, oy is 92+24+2 = 118, so the Name label lands at y 15 in the page. A taller
    // bar is capped at 129, so the first label never sits above y 4 inside the page.
    const int oy = std::min(92 + tabs->tabBar()->sizeHint().height() + frame, 129);

    layout::Column page1(details);
    page1.Place(new lblSmallBoldInfoLabel(0, QStringLiteral("Name")), 108 - ox, 133 - oy, 318, 13);
    TextFieldUndo* name = textField("txtName");
    page1.Place(name, 108 - ox, 150 - oy, 318, 22);
    page1.Place(new lblSmallBoldInfoLabel(1, QStringLiteral("E-Mail Address")), 108 - ox, 176 - oy, 318, 13);
    TextFieldUndo* email = textField("txtEMail");
    page1.Place(email, 108 - ox, 193 - oy, 318, 22);
    page1.Place(new lblSmallBoldInfoLabel(2, QStringLiteral("What were you doing when this error occurred?")), 108 - ox,
        219 - oy, 318, 13);
    TextAreaUndo* activity = textArea("txtActivity", layout::SystemFont());
    activity->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    activity->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    activity->setTabChangesFocus(true);
    // A text area scrolls; it keeps its designed height (only rows above it
    // that grew move it down).
    activity->setParent(details);
    activity->setGeometry(108 - ox, 236 - oy + page1.Extra(), 318, 70);
    auto* alert = new AlertCanvas;
    alert->setObjectName(QStringLiteral("cvsAlert"));
    page1.Place(alert, 108 - ox, 315 - oy, 16, 16);
    QLabel* hint = layout::NamedLabel("lblSmallBlueInfo1",
        QStringLiteral("Without your name, e-mail address, and steps to reproduce this error we may "
                       "not be able to resolve it and contact you when it is fixed."),
        layout::SmallSystemFont());
    // The hint is drawn in red through its palette's WindowText role, the role a QLabel paints its
    // text with.
    QPalette red = hint->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    hint->setPalette(red);
    page1.Place(hint, 132 - ox, 314 - oy, 294, 49);

    layout::Column page2(report);
    TextAreaUndo* log = textArea("txtCrashReport", layout::SmallSystemFont());
    log->setReadOnly(true);
    log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    log->setLineWrapMode(QTextEdit::NoWrap);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    log->setTabChangesFocus(true);
    log->setParent(report);
    // Set directly, like txtActivity, so it keeps its 220-pixel height. It starts 133-oy from the
    // page top, level with the Name label on the first tab.
    log->setGeometry(108 - ox, 133 - oy + page2.Extra(), 318, 220);

    // Grown controls on a page make the panel and everything below it grow.
    const int pageExtra = std::max(page1.Extra(), page2.Extra());
    const int top = col.Extra();
    tabs->setParent(content);
    // top moves the panel down by any growth of the header labels above it.
    tabs->setGeometry(96, 92 + top, 342, 282 + pageExtra);

    QPushButton* quit = layout::NamedButton("btnQuit", QStringLiteral("Dismiss"));
    auto* busy = new ProgressWheel;
    busy->setObjectName(QStringLiteral("arwBusy"));
    QPushButton* submit = layout::NamedButton("btnSubmitReport", QStringLiteral("Submit Report"));
    // Everything below the panel moves down by both the header growth and the page growth.
    const int below = top + pageExtra;
    const int quitWidth = std::max(84, quit->sizeHint().width());
    const int submitWidth = std::max(123, submit->sizeHint().width());
    // Both buttons share the tallest height, at least 20; any height above 20 is also added to the
    // content height below.
    const int buttonHeight = std::max({ 20, quit->sizeHint().height(), submit->sizeHint().height() });
    quit->setParent(content);
    quit->setGeometry(96, 386 + below, quitWidth, buttonHeight);
    busy->setParent(content);
    // The wheel sits 24 pixels left of Submit's left edge and is centred on the button. With
    // buttonHeight 24 its top is 391, inside the button's 386 to 410 span.
    busy->setGeometry(438 - submitWidth - 24, 389 + below + (buttonHeight - 20) / 2, 16, 16);
    // The wheel stays hidden until a submission is under way.
    busy->setVisible(false);
    submit->setParent(content);
    submit->setGeometry(438 - submitWidth, 386 + below, submitWidth, buttonHeight);

    // Sets an explicit tab order across both tabs: the crash log on the second tab follows the
    // activity area, and the order ends with Dismiss, then Submit Report.
    setTabOrder(tabs, name);
    setTabOrder(name, email);
    setTabOrder(email, activity);
    setTabOrder(activity, log);
    setTabOrder(log, quit);
    setTabOrder(quit, submit);

    connect(quit, &QPushButton::clicked, this, &wndCrashReporter::btnQuit_Action);
    connect(submit, &QPushButton::clicked, this, &wndCrashReporter::btnSubmitReport_Action);

    // 426 is the designed height with 20-pixel buttons; taller buttons add their difference.
    content->setFixedSize(458, 426 + below + (buttonHeight - 20));
    setCentralWidget(content);
    setFixedSize(sizeHint());
}

ApplicationIconCanvas* wndCrashReporter::cvsAppIcon() const
{
    return findChild<ApplicationIconCanvas*>(QStringLiteral("cvsAppIcon"));
}
QLabel* wndCrashReporter::lblBigBoldInfo() const { return findChild<QLabel*>(QStringLiteral("lblBigBoldInfo")); }
QLabel* wndCrashReporter::lblSmallInfo() const { return findChild<QLabel*>(QStringLiteral("lblSmallInfo")); }
QTabWidget* wndCrashReporter::tabCrashReporter() const
{
    return findChild<QTabWidget*>(QStringLiteral("tabCrashReporter"));
}
wndCrashReporter::lblSmallBoldInfoLabel* wndCrashReporter::lblSmallBoldInfo(int index) const
{
    // Scans every QLabel child and keeps only array members whose index matches. It returns null
    // for any index that was not created; only 0 to 2 exist.
    for (QLabel* l : findChildren<QLabel*>())
        if (auto* member = dynamic_cast<lblSmallBoldInfoLabel*>(l); member && member->Index() == index)
            return member;
    return nullptr;
}
TextFieldUndo* wndCrashReporter::txtName() const { return findChild<TextFieldUndo*>(QStringLiteral("txtName")); }
TextFieldUndo* wndCrashReporter::txtEMail() const { return findChild<TextFieldUndo*>(QStringLiteral("txtEMail")); }
TextAreaUndo* wndCrashReporter::txtActivity() const { return findChild<TextAreaUndo*>(QStringLiteral("txtActivity")); }
TextAreaUndo* wndCrashReporter::txtCrashReport() const
{
    return findChild<TextAreaUndo*>(QStringLiteral("txtCrashReport"));
}
AlertCanvas* wndCrashReporter::cvsAlert() const { return findChild<AlertCanvas*>(QStringLiteral("cvsAlert")); }
QLabel* wndCrashReporter::lblSmallBlueInfo1() const { return findChild<QLabel*>(QStringLiteral("lblSmallBlueInfo1")); }
QPushButton* wndCrashReporter::btnQuit() const { return findChild<QPushButton*>(QStringLiteral("btnQuit")); }
ProgressWheel* wndCrashReporter::arwBusy() const { return findChild<ProgressWheel*>(QStringLiteral("arwBusy")); }
QPushButton* wndCrashReporter::btnSubmitReport() const
{
    return findChild<QPushButton*>(QStringLiteral("btnSubmitReport"));
}

void wndCrashReporter::btnQuit_Action() { close(); }

void wndCrashReporter::btnSubmitReport_Action()
{
    // An empty address asks for confirmation first. The send stops on a No, on an unset
    // AskYesNoStop service, or if the window was deleted while the question was open.
    if (txtEMail()->text().isEmpty()) {
        QPointer<wndCrashReporter> self(this);
        const auto& ask = Services().AskYesNoStop;
        const bool yes = ask && ask(CrashReport::NoAddressQuestion());
        if (!self || !yes)
            return;
    }
    // The busy wheel stays on and Submit stays off until a reply or an error arrives, so one
    // report is not sent twice.
    arwBusy()->setVisible(true);
    btnSubmitReport()->setEnabled(false);

    CrashReport::Fields fields;
    fields.appVersion = QCoreApplication::applicationVersion();
    fields.sysVersion = CrashReport::SystemVersionText();
    fields.name = txtName()->text();
    fields.email = txtEMail()->text();
    fields.message = txtActivity()->toPlainText();
    fields.crashLog = txtCrashReport()->toPlainText();
    // All fields go into the request URL that CrashReport builds; the reply arrives in
    // sktReport_PageReceived or sktReport_Error.
    sktReport_->Get(CrashReport::RequestURL(CrashReport::Server(), fields));
}

void wndCrashReporter::sktReport_PageReceived(
    const QString&, int status, const InternetHeaders&, const QByteArray& content)
{
    // Controls are restored before any message is shown, so the form is usable again if the server
    // refused the report.
    arwBusy()->setVisible(false);
    btnSubmitReport()->setEnabled(true);
    if (CrashReport::IsAccepted(status, content)) {
        QPointer<wndCrashReporter> self(this);
        ShowMessage(CrashReport::SuccessMessage(), false);
        // Closes only if the window survived the modal message; a refusal instead leaves it open
        // for another try.
        if (self)
            close();
        return;
    }
    ShowMessage(CrashReport::RefusedMessage(status, content), false);
}

void wndCrashReporter::sktReport_Error(int code)
{
    // The message runs modally and the window may be closed and deleted meanwhile, so the controls
    // are touched only if it still exists.
    QPointer<wndCrashReporter> self(this);
    ShowMessage(CrashReport::SocketErrorMessage(code, sktReport_->LastErrorMessage()), false);
    if (!self)
        return;
    arwBusy()->setVisible(false);
    btnSubmitReport()->setEnabled(true);
}

// Closes the socket, so a report still under way is abandoned along with the form.
void wndCrashReporter::Event_Close() { sktReport_->CloseVRX(); }

void wndCrashReporter::keyPressEvent(QKeyEvent* event)
{
    // Escape and Ctrl+. press "Dismiss"; Return presses nothing.
    if (event->key() == Qt::Key_Escape
        || (event->key() == Qt::Key_Period && event->modifiers().testFlag(Qt::ControlModifier))) {
        // click() goes through the clicked signal, so btnQuit_Action runs as if the button had
        // been pressed.
        btnQuit()->click();
        return;
    }
    WindowVRX::keyPressEvent(event);
}

} // namespace qv
