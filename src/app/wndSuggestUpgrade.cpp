/*
 * Builds the warning shown on an unsupported system and carries out its two answers. Quit calls a
 * replaceable exit function held in a function-local static, which by default ends the process at
 * once. Continue closes the window, and Event_CancelClose then copies the check box into
 * modGlobals::showUnsupportedWarning and lets the close go on. Quit never goes through a close, so
 * it stores nothing.
 */
#include "app/wndSuggestUpgrade.h"

#include "settings/modGlobals.h"
#include "ui/controls/ApplicationIconCanvas.h"
#include "util/gui/LayoutHelpers.h"
#include "app/SharedGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <cstdio>
#include <unistd.h>

namespace qv
{

namespace
{
std::function<void(int)>& exitFunction()
{
    static std::function<void(int)> f = [](int code) {
        // Flushes every open C output stream, then _exit ends the process without running static
        // destructors, atexit handlers or any Qt shutdown.
        std::fflush(nullptr);
        ::_exit(code);
    };
    return f;
}

} // namespace

wndSuggestUpgrade::wndSuggestUpgrade()
{
    setWindowTitle(QStringLiteral("Unsupported Operating System"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* content = new QWidget(this);
    layout::Column col(content);

    auto* icon = new ApplicationIconCanvas;
    icon->setObjectName(QStringLiteral("cvsAppIcon"));
    col.Place(icon, 20, 14, 64, 64);
    col.Place(layout::NamedLabel("lblBigBoldInfo",
                  QStringLiteral("This application is not supported on this version of your operating system."),
                  layout::SystemFont(0, true)),
        96, 14, 346, 32);
    col.Place(layout::NamedLabel("lblSmallInfo",
                  QStringLiteral("Please check the system requirements. Launch will continue; however, keep in "
                                 "mind, some features may simply not work or cause the program to become "
                                 "unstable."),
                  layout::SmallSystemFont()),
        96, 54, 346, 47);
    auto* chk = new QCheckBox(QStringLiteral("Continue to show this warning"));
    chk->setObjectName(QStringLiteral("chkTigerWarning"));
    chk->setFont(layout::SmallSystemFont());
    // Starts unchecked, so a close without ticking it stores false.
    chk->setChecked(false);
    col.Place(chk, 96, 105, 346, 18);
    QPushButton* quit = layout::NamedButton("btnQuit", QStringLiteral("Quit"));
    QPushButton* cont = layout::NamedButton("btnSubmitReport", QStringLiteral("Continue..."));
    col.Place(quit, 96, 143, std::max(69, quit->sizeHint().width()), 20);
    const int contWidth = std::max(105, cont->sizeHint().width());
    // The right edge is fixed at 438 (333+105), so a wider label grows the button leftwards; a
    // 120-pixel hint, for example, puts it at x 318.
    col.Place(cont, 333 + 105 - contWidth, 143, contWidth, 20);
    connect(quit, &QPushButton::clicked, this, &wndSuggestUpgrade::btnQuit_Action);
    connect(cont, &QPushButton::clicked, this, &wndSuggestUpgrade::btnSubmitReport_Action);

    // The height adds col.Extra(), so labels that grew still fit.
    content->setFixedSize(458, 183 + col.Extra());
    setCentralWidget(content);
    setFixedSize(sizeHint());
}

ApplicationIconCanvas* wndSuggestUpgrade::cvsAppIcon() const { return findChild<ApplicationIconCanvas*>(QStringLiteral("cvsAppIcon")); }
QLabel* wndSuggestUpgrade::lblBigBoldInfo() const { return findChild<QLabel*>(QStringLiteral("lblBigBoldInfo")); }
QLabel* wndSuggestUpgrade::lblSmallInfo() const { return findChild<QLabel*>(QStringLiteral("lblSmallInfo")); }
QCheckBox* wndSuggestUpgrade::chkTigerWarning() const
{
    return findChild<QCheckBox*>(QStringLiteral("chkTigerWarning"));
}
QPushButton* wndSuggestUpgrade::btnQuit() const { return findChild<QPushButton*>(QStringLiteral("btnQuit")); }
QPushButton* wndSuggestUpgrade::btnSubmitReport() const
{
    return findChild<QPushButton*>(QStringLiteral("btnSubmitReport"));
}

// Replaces the process-wide exit function; every later Quit uses it.
void wndSuggestUpgrade::SetExitFunction(std::function<void(int)> exitNow) { exitFunction() = std::move(exitNow); }

void wndSuggestUpgrade::btnQuit_Action() { exitFunction()(0); }

void wndSuggestUpgrade::btnSubmitReport_Action() { close(); }

bool wndSuggestUpgrade::Event_CancelClose(bool)
{
    // Runs on every close, including Continue, and always returns false, so the close is never
    // refused.
    modGlobals::showUnsupportedWarning = chkTigerWarning()->isChecked();
    return false;
}

} // namespace qv
