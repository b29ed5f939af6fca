#pragma once

#include <QWidget>

namespace qv
{

// A small canvas that shows the alert sign (the interface picture
// picTypeAlert) at its top-left corner, at the picture's own size. Windows
// place it as a 16 by 16 control beside a warning text. Takes no focus and
// lets clicks through to what lies below.
class AlertCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit AlertCanvas(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 16, 16 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv
