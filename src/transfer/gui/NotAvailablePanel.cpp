/*
 * A fixed-size panel with a wrapped message anchored top-left and a Cancel button that asks the
 * import window to cancel or close. Escape clicks Cancel; other keys go to the container.
 */
#include "transfer/gui/NotAvailablePanel.h"

#include "transfer/gui/wndImport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace qv
{

NotAvailablePanel::NotAvailablePanel(
    QWidget* parent, const QSize& size, const QString& text, const QRect& textRect, const QRect& cancelRect)
    : ContainerVRX(parent)
{
    resize(size);
    setFocusPolicy(Qt::NoFocus);
    lblInfo_ = new QLabel(text, this);
    lblInfo_->setGeometry(textRect);
    lblInfo_->setWordWrap(true);
    lblInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setGeometry(cancelRect);
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
        // Cancel does nothing once wParentImport is null.
        if (wParentImport)
            wParentImport->CancelOrClose();
    });
}

void NotAvailablePanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        btnCancel_->click();
    else
        ContainerVRX::keyPressEvent(event);
}

} // namespace qv
