#pragma once

#include <QImage>
#include <QWidget>

namespace qv
{

// The small add, remove or action button at the left end of the strip under
// a list. Drawn from one of three sets of interface pictures (normal,
// pressed, and disabled, which is also shown while its window is inactive),
// with optional one-pixel border lines. Emits Action with the release point
// when a press that began on it is released inside it (the right and bottom
// edge lines count as inside).
class UtilityButton : public QWidget
{
    Q_OBJECT
public:
    explicit UtilityButton(QWidget* parent = nullptr);

    // Picture set: 0 add, 1 remove, 2 action. The pictures are chosen at the
    // first paint and kept; any other value makes that paint throw
    // UnsupportedFormatException.
    int Type = 0;
    // A line along the top edge; the picture is drawn one pixel lower.
    bool HasTopBorder = false;
    // A line along the bottom edge; with Type 0 also along the left edge, and
    // the picture one pixel to the right.
    bool HasBorder = false;

    // Enables or disables the button; it is redrawn later.
    void SetEnabled(bool value);

    // Draws the button as it looks now into g, whose device is size large.
    // Draws nothing for an empty size.
    void PaintTo(QPainter& g, const QSize& size);

    QSize sizeHint() const override { return { 33, 23 }; }

signals:
    void Action(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Initialize();
    bool inside(const QPoint& p) const;
    bool showsActive() const;

    const QImage* pDisabled = nullptr;
    const QImage* pNormal = nullptr;
    const QImage* pPressed = nullptr;
    bool MouseIn = false;
    bool MousePressed = false;
};

} // namespace qv
