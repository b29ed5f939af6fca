#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace qv
{

// A draggable divider. Taller than wide it is vertical and moves left and
// right; otherwise it is horizontal and moves up and down. Dragging it moves
// or resizes the controls beside it (its siblings in the same parent): the
// ones on one side grow, the ones on the other shrink and shift, so the
// boundary follows the pointer. No control is made smaller than its
// minimum size: the divider stops first.
//
// Vertical: only siblings lying wholly within the divider's vertical extent
// follow; vertical scroll bars keep their width and move. Horizontal: only
// siblings wholly within its horizontal extent, and not refused by the
// owner's PreventMoving; progress wheels below it keep their height and move.
// Controls in AvoidControls never move.
class Splitter : public QWidget
{
    Q_OBJECT
public:
    explicit Splitter(QWidget* parent = nullptr);

    // Least distance from the parent's left (top) edge to the divider's left
    // (top) edge, and from its right (bottom) edge to the parent's.
    int Minimum = 0;
    int Maximum = 0;
    QList<QPointer<QWidget>> AvoidControls;
    // No edge lines (the handle dots still show).
    bool DrawTransparent = false;
    // True keeps that control where it is (horizontal dividers only).
    std::function<bool(QWidget* control)> PreventMoving;

    bool IsVertical() const { return width() < height(); }
    bool IsAvoidControl(const QWidget* control) const;

    // Moves the divider by distance as a drag would (limits and minimum
    // sizes applied), then emits Split.
    void DragBy(int distance);

signals:
    void Open();
    void Split();

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PickCursor();
    void VerticalSplit(int d);
    void HorizontalSplit(int d);
    bool DontAdjustWidthForVertical(const QWidget* control) const;
    QList<QWidget*> siblings() const;

    int mXAnchor = 0;
    int mYAnchor = 0;
    bool opened_ = false;
};

} // namespace qv
