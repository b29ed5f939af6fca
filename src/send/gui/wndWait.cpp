#include "send/gui/wndWait.h"

#include "util/gui/LayoutHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace qv
{

namespace
{
constexpr int kWidth = 418;
constexpr int kHeight = 70;
} // namespace

wndWait::wndWait(QWidget* parent)
    : WindowVRX(parent)
{
    IncludeInWindowMenu = false;
    // A movable modal dialog without close, minimise or maximise buttons,
    // not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Please Wait"));
    setCentralWidget(new QWidget(this));
    CreateControls();
}

void wndWait::CreateControls()
{
    QWidget* content = centralWidget();
    progStatus_ = new QProgressBar(content);
    progStatus_->setObjectName(QStringLiteral("progStatus"));
    progStatus_->setGeometry(20, 14, 292, 20);
    // Maximum 0: an indeterminate, animated bar.
    progStatus_->setRange(0, 0);
    progStatus_->setValue(0);
    progStatus_->setTextVisible(false);

    lblInfo_ = layout::NamedLabel("lblInfo", QString(), layout::SmallSystemFont(), false);
    lblInfo_->setParent(content);
    lblInfo_->setGeometry(20, 42, 384, 19);
    lblInfo_->setTextInteractionFlags(Qt::NoTextInteraction);

    btnCancel_ = layout::NamedButton("btnCancel", QStringLiteral("Cancel"));
    btnCancel_->setParent(content);
    btnCancel_->setGeometry(324, 14, 80, 20);
    btnCancel_->setEnabled(false);
    btnCancel_->setAutoDefault(false);
    btnCancel_->setDefault(false);
    connect(btnCancel_, &QPushButton::clicked, this, [this] { btnCancel_Action(); });

    // The status line is one line: grow the window where the font needs it.
    const int lineHeight = std::max(19, lblInfo_->sizeHint().height());
    lblInfo_->resize(384, lineHeight);
    centralWidget()->setFixedSize(kWidth, std::max(kHeight, 42 + lineHeight + 9));
    setFixedSize(sizeHint());
}

void wndWait::SetInfo(const QString& text)
{
    lblInfo_->setText(text);
    lblInfo_->repaint();
}

void wndWait::btnCancel_Action() { bCancelPressed = true; }

void wndWait::Event_Deactivate()
{
    // Look once the activation has settled: the window that took it is the
    // active one only after this event.
    QTimer::singleShot(0, this, [this] { BringBack(); });
}

void wndWait::BringBack()
{
    if (!isVisible() || bClosedForSure)
        return;
    QWidget* front = QApplication::activeWindow();
    if (front == this || qobject_cast<wndWait*>(front))
        return;
    show();
    raise();
    activateWindow();
}

} // namespace qv
