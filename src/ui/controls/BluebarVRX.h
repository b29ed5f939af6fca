#pragma once

#include <QImage>
#include <QWidget>

namespace qv
{

// One piece of the 31-pixel search bar at the top of the list editors: a
// vertical blue gradient (grey-blue under the graphite appearance) with,
// by BlueType, the label "Search" (0), the rounded left end of the search
// box (1; with the menu arrow when HasSearchMenu), the box's middle rows 0-6
// (2) or rows 23-30 (3), or its rounded right end (4; the clear button while
// SearchActive). Five pieces side by side, with a borderless text field
// over rows 7-22 of the middle, make the bar.
//
// The left end with a search menu emits ShowSearchMenu on a click; the right
// end with an active search shows the clear button pressed while it is held
// inside, and a release inside turns SearchActive off and emits StopSearch.
class BluebarVRX : public QWidget
{
    Q_OBJECT
public:
    explicit BluebarVRX(QWidget* parent = nullptr);

    int BlueType = 0;
    bool HasSearchMenu = false;
    // The owner sets it while a search runs and redraws the piece.
    bool SearchActive = false;

    // Draws the piece into g, whose device is size large (the bar picture is
    // always 31 rows high, whatever the piece's height), then emits Paint.
    void PaintTo(QPainter& g, const QSize& size);

    QSize sizeHint() const override { return { 100, 31 }; }

signals:
    void Paint(QPainter& g);
    void ShowSearchMenu(int x, int y);
    void StopSearch();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetColors();
    bool inside(const QPoint& p) const;
    const QImage& bar(int width);

    uint32_t BottomColor = 0;
    uint32_t EndColor = 0;
    uint32_t TopColor = 0;
    uint32_t StartColor = 0;
    bool MouseInBounds = false;
    bool MouseIsDown = false;
    bool pressTaken_ = false;
    // The gradient of the last paint, made again when width or colours change.
    QImage barCache_;
    uint32_t barCacheStart_ = 0;
};

} // namespace qv
