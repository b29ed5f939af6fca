#pragma once

#include <QWidget>

namespace qv
{

// Draws the alert picture (the style's warning icon) at its top-left corner,
// sized to the canvas. Takes no focus and handles no input.
class AlertCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit AlertCanvas(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv
