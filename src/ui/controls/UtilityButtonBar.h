#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

namespace qv
{

// The flat strip along the bottom of a list, beside its add and remove
// buttons: a tiled background with optional border lines and a caption.
// It serves as a plain strip or status line, as a flat push button
// (IsButton: emits Action when clicked or pushed), and as a popup-style
// button that also shows a popup arrow at its right end (IsPopupButton).
// Its caption turns to the disabled text colour while its window is
// inactive or it is disabled; the background does not change.
class UtilityButtonBar : public QWidget
{
    Q_OBJECT
public:
    explicit UtilityButtonBar(QWidget* parent = nullptr);

    // Font of the caption: a family name, or "System" / "SmallSystem" (also
    // an empty name) for the platform's fonts; size 0 is the font's
    // standard size.
    QString TextFont;
    int TextSize = 0;
    bool IsButton = false;
    bool HasLeftBorder = false;
    bool HasBottomBorder = false;
    bool HasRightBorder = false;
    // A line along the top edge; background and arrow are drawn one pixel
    // lower.
    bool HasTopBorder = false;
    bool IsPopupButton = false;
    // 1: caption left-aligned, inset by 12 pixels; anything else: centred.
    int CaptionAlignment = 0;

    QString Caption() const { return mCaption; }
    // Stores the caption and redraws the bar later.
    void SetCaption(const QString& caption);

    // A programmatic click: emits Action(0, 0) on a button bar; does
    // nothing else and does not redraw.
    void Push();

    // Draws the bar as it looks now into g, whose device is size large.
    void PaintTo(QPainter& g, const QSize& size);

    QSize sizeHint() const override { return { 100, 23 }; }

signals:
    void Action(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool inside(const QPoint& p) const;
    QFont captionFont() const;

    QString mCaption;
    bool MousePressed = false;
    bool MouseIn = false;
};

} // namespace qv
