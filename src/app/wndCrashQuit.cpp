/*
 * Asks, after a crash, whether to end the program or keep it running, and reports the answer
 * through the Closing signal. Each button stores its value in iChoice and then closes the window.
 * Event_Close emits Closing(iChoice), so closing the window any other way reports the default, 0.
 * Controls are placed on a layout::Column and found again by object name.
 */
#include "app/wndCrashQuit.h"

#include "ui/controls/ApplicationIconCanvas.h"
#include "util/gui/LayoutHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace qv
{

wndCrashQuit::wndCrashQuit()
{
    setObjectName(QStringLiteral("wndCrashQuit"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    IncludeInWindowMenu = false;

    auto* content = new QWidget(this);
    layout::Column col(content);
    auto* icon = new ApplicationIconCanvas;
    icon->setObjectName(QStringLiteral("cvsAppIcon"));
    col.Place(icon, 20, 14, 64, 64);
    col.Place(layout::NamedLabel("lblBigBoldInfo",
                  QStringLiteral("This program may have become unstable due to the recent malfunction. What would "
                                 "you like to do?"),
                  layout::SystemFont(0, true)),
        96, 14, 359, 32);
    col.Place(layout::NamedLabel("lblSmallInfo",
                  QStringLiteral("Choosing to leave the program running may result in data loss, or continued "
                                 "instability."),
                  layout::SmallSystemFont()),
        96, 54, 359, 26);
    // Force Quit is created before Keep Open: that is the tab order.
    QPushButton* forceQuit = layout::NamedButton("btnForceQuit", QStringLiteral("Force Quit"));
    QPushButton* keepOpen = layout::NamedButton("btnKeepOpen", QStringLiteral("Keep Open"));
    // Both buttons share one width: the widest size hint, but never under 101. With both hints
    // below 101, Force Quit sits at x 354 with its right edge at 455, and Keep Open sits at x 241,
    // 12 pixels to its left.
    const int w = std::max({ 101, forceQuit->sizeHint().width(), keepOpen->sizeHint().width() });
    col.Place(forceQuit, 455 - w, 100, w, 20);
    col.Place(keepOpen, 455 - w - 12 - w, 100, w, 20);
    setTabOrder(forceQuit, keepOpen);
    connect(forceQuit, &QPushButton::clicked, this, &wndCrashQuit::btnForceQuit_Action);
    connect(keepOpen, &QPushButton::clicked, this, &wndCrashQuit::btnKeepOpen_Action);

    // The height grows by col.Extra(), so rows that grew at a larger font still fit inside the
    // fixed window.
    content->setFixedSize(475, 140 + col.Extra());
    setCentralWidget(content);
    setFixedSize(sizeHint());
}

ApplicationIconCanvas* wndCrashQuit::cvsAppIcon() const
{
    return findChild<ApplicationIconCanvas*>(QStringLiteral("cvsAppIcon"));
}
QLabel* wndCrashQuit::lblBigBoldInfo() const { return findChild<QLabel*>(QStringLiteral("lblBigBoldInfo")); }
QLabel* wndCrashQuit::lblSmallInfo() const { return findChild<QLabel*>(QStringLiteral("lblSmallInfo")); }
QPushButton* wndCrashQuit::btnForceQuit() const { return findChild<QPushButton*>(QStringLiteral("btnForceQuit")); }
QPushButton* wndCrashQuit::btnKeepOpen() const { return findChild<QPushButton*>(QStringLiteral("btnKeepOpen")); }

void wndCrashQuit::btnForceQuit_Action()
{
    // Set before close() so that Event_Close, which runs as the window closes, emits this value
    // rather than the default.
    iChoice = 1;
    close();
}

void wndCrashQuit::btnKeepOpen_Action()
{
    iChoice = 0;
    close();
}

void wndCrashQuit::Event_Close() { emit Closing(iChoice); }

} // namespace qv
