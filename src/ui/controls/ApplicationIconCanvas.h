#pragma once

#include <QWidget>

namespace qv
{

// Shows the application icon (the start-up picture picAppIcon) at its
// top-left corner at the picture's own size, then emits Paint so that the
// owner may draw over it. Windows place it as a 64 by 64 control. Takes no
// focus and lets clicks through.
class ApplicationIconCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit ApplicationIconCanvas(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 64, 64 }; }

    // The picture drawn: the one start-up loaded; before start-up has loaded
    // it (a window shown on its own), the same file read once and kept.
    static QImage Picture();

signals:
    // Emitted after the icon is drawn, with the painter of the canvas.
    void Paint(QPainter& g);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv
