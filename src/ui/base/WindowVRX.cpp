#include "ui/base/WindowVRX.h"

#include "ui/shell/menuMain.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>

namespace qv
{

namespace
{
qint64 gNextHandle = 1;
bool gQuitting = false;
} // namespace

WindowVRX::WindowVRX(QWidget* parent)
    : QMainWindow(parent)
    , handle_(gNextHandle++)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (menuMain* bar = menuMain::Instance())
        setMenuBar(bar->CreateMenuBar(this));
    AddMenuHandlers();
}

WindowVRX::~WindowVRX() = default;

void WindowVRX::AddMenuHandlers()
{
    AddMenuHandler(this, QStringLiteral("WindowMinimize"), [this](int) {
        MinimizeVRX();
        return true;
    });
    AddMenuHandler(this, QStringLiteral("WindowZoom"), [this](int) {
        if (IsMaximizedVRX())
            showNormal();
        else
            MaximizeVRX();
        return true;
    });
    AddMenuHandler(this, QStringLiteral("FileClose"), [this](int) {
        close();
        return true;
    });
}

void WindowVRX::SetWindowFileVRX(const FolderItem& file)
{
    file_ = file;
    setWindowFilePath(file.IsNil() ? QString() : file.NativePath());
}

void WindowVRX::SetWindowModifiedVRX(bool modified) { setWindowModified(modified); }

void WindowVRX::MinimizeVRX() { showMinimized(); }

void WindowVRX::MaximizeVRX() { showMaximized(); }

bool WindowVRX::IsMaximizedVRX() const { return isMaximized(); }

// A window with the default decorations has every button.
bool WindowVRX::HasMinimizeButton() const
{
    const Qt::WindowFlags f = windowFlags();
    return !f.testFlag(Qt::CustomizeWindowHint) || f.testFlag(Qt::WindowMinimizeButtonHint);
}

bool WindowVRX::HasMaximizeButton() const
{
    const Qt::WindowFlags f = windowFlags();
    return !f.testFlag(Qt::CustomizeWindowHint) || f.testFlag(Qt::WindowMaximizeButtonHint);
}

bool WindowVRX::HasCloseButton() const
{
    const Qt::WindowFlags f = windowFlags();
    return !f.testFlag(Qt::CustomizeWindowHint) || f.testFlag(Qt::WindowCloseButtonHint);
}

void WindowVRX::ShowModal()
{
    QPointer<WindowVRX> self(this);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    loop.exec();
}

void WindowVRX::EnableMenuItems()
{
    if (MenuItem* m = menuMain::WindowMinimize(); m && HasMinimizeButton())
        m->setEnabled(true);
    if (MenuItem* m = menuMain::WindowZoom(); m && HasMaximizeButton())
        m->setEnabled(true);
    if (MenuItem* m = menuMain::FileClose(); m && HasCloseButton())
        m->setEnabled(true);
    Event_EnableMenuItems();
}

void WindowVRX::SetApplicationQuitting(bool quitting) { gQuitting = quitting; }

bool WindowVRX::ApplicationQuitting() { return gQuitting; }

bool WindowVRX::Event_CancelClose(bool) { return false; }

void WindowVRX::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose(gQuitting)) {
        event->ignore();
        return;
    }
    bClosedForSure = true;
    event->accept();
    Event_Close();
}

void WindowVRX::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!opened_) {
        opened_ = true;
        Event_Open();
    }
}

} // namespace qv
