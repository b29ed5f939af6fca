#pragma once

#include <QWidget>

namespace qv
{

// Draws the application icon at its top-left corner at the picture's own
// size. Takes no focus and handles no input.
class ApplicationIconCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit ApplicationIconCanvas(QWidget* parent = nullptr);
    // The picture drawn (read once, kept for the run; a failed read is tried
    // again next time). Falls back to the window icon.
    static QImage Picture();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv
