#pragma once

#include "ui/base/ContainerVRX.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace qv
{

class wndImport;

// An import page whose source this version cannot read: it says so plainly,
// and its Cancel (Escape) stops a running import or closes the window.
class NotAvailablePanel : public ContainerVRX
{
    Q_OBJECT
public:
    QPointer<wndImport> wParentImport;

    QLabel* lblInfo() const { return lblInfo_; }
    QPushButton* btnCancel() const { return btnCancel_; }

protected:
    NotAvailablePanel(
        QWidget* parent, const QSize& size, const QString& text, const QRect& textRect, const QRect& cancelRect);
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* lblInfo_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace qv
