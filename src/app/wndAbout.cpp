/*
 * Builds the fixed-size About window from centred labels and the application icon, then fills in
 * the real version when the window opens. The constructor places each control through a
 * layout::Column and gives it an object name. The accessors find controls again by those names, so
 * renaming a control makes its accessor return null. The version label starts with placeholder
 * text that Event_Open overwrites.
 */
#include "app/wndAbout.h"

#include "app/App.h"
#include "ui/controls/ApplicationIconCanvas.h"
#include "util/gui/LayoutHelpers.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>

namespace qv
{

namespace
{
constexpr int kWidth = 284;
constexpr int kHeight = 259;

QLabel* makeLabel(const char* name, const QString& text, const QFont& font, bool wrap)
{
    return layout::NamedLabel(name, text, font, wrap, Qt::AlignHCenter);
}
} // namespace

wndAbout::wndAbout()
{
    setWindowTitle(QString());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* content = new QWidget(this);
    layout::Column col(content);

    auto* icon = new ApplicationIconCanvas;
    icon->setObjectName(QStringLiteral("cvsAppIcon"));
    col.Place(icon, 110, 8, 64, 64);
    col.Place(
        makeLabel("lblAppName", QStringLiteral("Quillvane"), layout::SystemFont(14, true), false), 24, 84, 236, 19);
    col.Place(
        makeLabel("lblAppVersion", QStringLiteral("Version ^0"), layout::SmallSystemFont(10), false), 24, 112, 236, 12);
    col.Place(makeLabel("lblAppInfo",
                  QStringLiteral("Make sending out customized birthday cards, wedding invitations and "
                                 "newsletters a breeze!"),
                  layout::SmallSystemFont(), true),
        24, 133, 236, 39);
    col.Place(
        makeLabel("lblCopyright", QStringLiteral("Copyright \u00A9 2008-2026 Orvinta Software.\nAll rights reserved."),
            layout::SmallSystemFont(10), true),
        24, 180, 236, 26);
    // The height is the designed height plus however much the placed rows grew (col.Extra()), so
    // wrapped labels at a larger system font are not clipped. setFixedSize(sizeHint()) then locks
    // the window to that content.
    content->setFixedSize(kWidth, kHeight + col.Extra());
    setCentralWidget(content);
    setFixedSize(sizeHint());
}

ApplicationIconCanvas* wndAbout::cvsAppIcon() const { return findChild<ApplicationIconCanvas*>(QStringLiteral("cvsAppIcon")); }
QLabel* wndAbout::lblAppName() const { return findChild<QLabel*>(QStringLiteral("lblAppName")); }
QLabel* wndAbout::lblAppVersion() const { return findChild<QLabel*>(QStringLiteral("lblAppVersion")); }
QLabel* wndAbout::lblAppInfo() const { return findChild<QLabel*>(QStringLiteral("lblAppInfo")); }
QLabel* wndAbout::lblCopyright() const { return findChild<QLabel*>(QStringLiteral("lblCopyright")); }

void wndAbout::Event_Open()
{
    IncludeInWindowMenu = false;
    const App* app = App::InstanceOrNull();
    // Falls back to the version set on QCoreApplication when no App instance exists, so the label
    // never keeps its placeholder.
    const QString version = app ? app->ShortVersion() : QCoreApplication::applicationVersion();
    lblAppVersion()->setText(QStringLiteral("Version ") + version);
}

} // namespace qv
