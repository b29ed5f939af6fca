/*
 * Builds the update-available window on a 500 by 425 design grid. Every control is registered with
 * EdgeLocks together with the edges it is locked to. The window fills in its own texts and wires
 * the check boxes and buttons to handlers that write the global update settings or open the
 * download page. assigningValues stops the check-box handlers from acting while code sets their
 * values. An event filter on the content widget paints the frame around the release notes.
 */
#include "update/wndUpdateAvailable.h"

#include "settings/modGlobals.h"
#include "ui/base/WindowList.h"
#include "ui/controls/ApplicationIconCanvas.h"
#include "ui/shell/MenuCommands.h"
#include "update/SoftwareUpdatePane.h"
#include "update/UpdateServices.h"
#include "update/UpdateSettings.h"
#include "util/gui/DesktopOpener.h"
#include "util/gui/EdgeLocks.h"
#include "util/gui/LayoutHelpers.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

namespace qv
{

namespace
{
constexpr int kWidth = 500;
constexpr int kHeight = 425;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font, bool multiLine)
{
    return layout::NamedLabel(name, text, font, multiLine, Qt::AlignLeft, parent);
}
} // namespace

wndUpdateAvailable::wndUpdateAvailable()
{
    // Layout must run first because it makes the central widget and locks_, which control creation
    // places everything into. The menu handlers then need the release-notes viewer that
    // CreateControls made.
    Layout();
    CreateControls();
    AddMenuHandlers();
    // The window's open handlers run as it is made.
    chkUpdates_Open();
    OpenTexts();
}

wndUpdateAvailable::~wndUpdateAvailable()
{
    // The menu handlers are removed and every child's connections to this window are cut, so a
    // signal a child sends while the window is being torn down runs none of its handlers.
    RemoveMenuHandlers(htmlReleaseNotes_);
    RemoveMenuHandlers(this);
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void wndUpdateAvailable::Layout()
{
    setObjectName(QStringLiteral("wndUpdateAvailable"));
    setWindowTitle(QStringLiteral("Update Available"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowMaximizeButtonHint);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    // The content never shrinks below 500 by 368. The window's first height is the 425-pixel
    // design plus the menu bar's height.
    content->setMinimumSize(500, 368);
    setCentralWidget(content);
    // Every rectangle later passed to place is measured in this design size.
    locks_ = new EdgeLocks(content, QSize(kWidth, kHeight));
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight + GetWindowMenuBarHeightVRX());
}

void wndUpdateAvailable::CreateControls() { _CreateControls0(); }

void wndUpdateAvailable::_CreateControls0()
{
    QWidget* c = centralWidget();
    const QFont system = layout::SystemFont();
    const QFont small = layout::SmallSystemFont();
    // place registers a control with its design rectangle and its locked edges. placeLabel first
    // swaps in the rectangle that layout::GrownToText returns for the label's text.
    const auto place = [this](QWidget* w, int left, int top, int width, int height, int locks) {
        locks_->Add(w, QRect(left, top, width, height), locks);
    };
    using L = EdgeLocks;
    const auto placeLabel = [&place](QLabel* l, int left, int top, int width, int height, int locks) {
        const QRect r = layout::GrownToText(l, QRect(left, top, width, height));
        place(l, r.x(), r.y(), r.width(), r.height(), locks);
    };

    cvsAppIcon_ = new ApplicationIconCanvas(c);
    cvsAppIcon_->setObjectName(QStringLiteral("cvsAppIcon"));
    place(cvsAppIcon_, 20, 15, 64, 64, L::Left | L::Top);

    lblMessage_
        = makeLabel(c, "lblMessage", QStringLiteral("There is an update for ^1 available and ready for download!"),
            layout::SystemFont(0, true), true);
    placeLabel(lblMessage_, 104, 15, 376, 32, L::Left | L::Top | L::Right);
    lblThixVersionName_ = makeLabel(c, "lblThixVersionName", QStringLiteral("Installed Version: ^0"), small, true);
    placeLabel(lblThixVersionName_, 104, 108, 376, 13, L::Left | L::Top | L::Right);
    lblCurrentVersion_ = makeLabel(
        c, "lblCurrentVersion", QStringLiteral("What's new in ^1 ^0:"), layout::SystemFont(12, true), false);
    placeLabel(lblCurrentVersion_, 104, 137, 376, 16, L::Left | L::Top | L::Right);

    chkUpdates_ = new QCheckBox(QStringLiteral("Check for updates on launch"), c);
    chkUpdates_->setObjectName(QStringLiteral("chkUpdates"));
    chkUpdates_->setFont(small);
    place(chkUpdates_, 104, 333, 376, 18, L::Left | L::Bottom);
    chkDoNotRemind_ = new QCheckBox(QStringLiteral("Do not automatically remind me again for this version"), c);
    chkDoNotRemind_->setObjectName(QStringLiteral("chkDoNotRemind"));
    chkDoNotRemind_->setFont(small);
    place(chkDoNotRemind_, 104, 355, 376, 18, L::Left | L::Bottom);

    btnIgnore_ = new QPushButton(QStringLiteral("Ignore"), c);
    btnIgnore_->setObjectName(QStringLiteral("btnIgnore"));
    btnIgnore_->setFont(system);
    btnIgnore_->setAutoDefault(false);
    // The button is at least 75 pixels wide, and wider when its text needs it.
    place(btnIgnore_, 104, 385, std::max(75, btnIgnore_->sizeHint().width()), 20, L::Left | L::Bottom);
    btnClose_ = new QPushButton(QStringLiteral("Download"), c);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setFont(system);
    btnClose_->setAutoDefault(false);
    {
        // The button is right-aligned to x 480, 20 pixels in from the design width. A size hint of
        // 90 gives width 104 and left 376; a hint of 130 gives left 350.
        const int width = std::max(104, btnClose_->sizeHint().width());
        place(btnClose_, 480 - width, 385, width, 20, L::Right | L::Bottom);
    }

    htmlReleaseNotes_ = new HTMLViewerVRX(c);
    htmlReleaseNotes_->setObjectName(QStringLiteral("htmlReleaseNotes"));
    // The window draws the viewer's frame itself.
    htmlReleaseNotes_->setFrameShape(QFrame::NoFrame);
    place(htmlReleaseNotes_, 104, 157, 376, 163, L::Left | L::Top | L::Right | L::Bottom);
    // The filter lets the window paint the release notes' frame onto the content widget.
    c->installEventFilter(this);

    // Tab moves from the check boxes through Ignore and Download to the release notes.
    setTabOrder(chkUpdates_, chkDoNotRemind_);
    setTabOrder(chkDoNotRemind_, btnIgnore_);
    setTabOrder(btnIgnore_, btnClose_);
    setTabOrder(btnClose_, htmlReleaseNotes_);

    // The handlers take no arguments and read the controls' state themselves.
    connect(chkUpdates_, &QCheckBox::toggled, this, [this] { chkUpdates_Action(); });
    connect(chkDoNotRemind_, &QCheckBox::toggled, this, [this] { chkDoNotRemind_Action(); });
    connect(btnIgnore_, &QPushButton::clicked, this, [this] { btnIgnore_Action(); });
    connect(btnClose_, &QPushButton::clicked, this, [this] { btnClose_Action(); });
}

void wndUpdateAvailable::AddMenuHandlers()
{
    // The Edit menu acts on the release notes while they have the focus.
    HTMLViewerVRX* viewer = htmlReleaseNotes_;
    AddMenuHandler(viewer, QStringLiteral("EditCopy"), [viewer](int) {
        viewer->copy();
        return true;
    });
    AddMenuHandler(viewer, QStringLiteral("EditSelectAll"), [viewer](int) {
        viewer->selectAll();
        return true;
    });
}

void wndUpdateAvailable::OpenTexts()
{
    // The initial "Installed Version: ^0" text is replaced outright. In the other two labels only
    // ^1 becomes the product name, so lblCurrentVersion keeps its ^0 for the offered version.
    lblThixVersionName_->setText(QStringLiteral("This Version: ") + updateServices().LongVersion());
    const QString product = QStringLiteral("Quillvane");
    lblMessage_->setText(lblMessage_->text().replace(QStringLiteral("^1"), product));
    lblCurrentVersion_->setText(lblCurrentVersion_->text().replace(QStringLiteral("^1"), product));
}

void wndUpdateAvailable::chkUpdates_Open()
{
    // The previous flag is saved and put back rather than cleared, so a call made while values are
    // already being assigned leaves that state in force. The toggled signal that setChecked sends
    // then finds the flag set and changes no setting.
    const bool was = assigningValues;
    assigningValues = true;
    chkUpdates_->setChecked(modGlobals::CheckUpdatesAtStartup);
    assigningValues = was;
}

void wndUpdateAvailable::chkUpdates_Action()
{
    if (assigningValues)
        return;
    // The loop updates only the first SoftwareUpdatePane found among the open windows; the global
    // setting is written whether or not one is found.
    const bool on = chkUpdates_->isChecked();
    // The first preferences window shows it too (and stores it itself).
    for (QWidget* w : WindowList::AllWindows())
        if (auto* pane = dynamic_cast<SoftwareUpdatePane*>(w)) {
            pane->chkSUCheckAtStartup()->setChecked(on);
            break;
        }
    modGlobals::CheckUpdatesAtStartup = on;
}

void wndUpdateAvailable::chkDoNotRemind_Action()
{
    if (assigningValues)
        return;
    // Checked stores the offered version as the one not to be reminded of. Unchecked clears the
    // stored version, whichever version it was.
    modGlobals::softwareUpdateIgnoreVersion = chkDoNotRemind_->isChecked() ? foundVersion : QString();
}

void wndUpdateAvailable::btnIgnore_Action() { close(); }

void wndUpdateAvailable::btnClose_Action()
{
    // An empty address falls back to the default product page.
    const QString address = downloadURL.isEmpty() ? UpdateSettings::DefaultProductPageURL() : downloadURL;
    // Only web addresses are opened (the services refuse any other).
    DesktopOpener::Open(QUrl(address));
    close();
}

void wndUpdateAvailable::keyPressEvent(QKeyEvent* event)
{
    // Escape is Ignore, Return the default button, Download.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnIgnore_->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        btnClose_->click();
        return;
    }
    WindowVRX::keyPressEvent(event);
}

bool wndUpdateAvailable::eventFilter(QObject* watched, QEvent* event)
{
    // The frame is drawn while the content widget's paint event is being handled, which is when
    // painting on that widget is allowed. The event still continues to the base filter.
    if (watched == centralWidget() && event->type() == QEvent::Paint)
        Event_Paint();
    return WindowVRX::eventFilter(watched, event);
}

void wndUpdateAvailable::Event_Paint()
{
    QPainter g(centralWidget());
    g.setPen(palette().color(QPalette::Dark));
    const QRect r = htmlReleaseNotes_->geometry();
    // A 1-pixel outline spans width+1 pixels, so starting one pixel up and left with the size
    // grown by one puts the frame just outside the viewer. For the design geometry 104,157 and 376
    // by 163, the lines run at x 103 and 480 and at y 156 and 320.
    g.drawRect(r.left() - 1, r.top() - 1, r.width() + 1, r.height() + 1);
}

} // namespace qv
