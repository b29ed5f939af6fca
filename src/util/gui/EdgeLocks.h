#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace qv
{

// Keeps controls at their distance from the edges of their container they
// are locked to, as the container is resized. Controls are registered with
// the rectangle they have at the container's design size: locked left and
// right a control stretches with the width, locked right alone it moves with
// the right edge; top and bottom likewise; with no lock (or left or top
// alone) it stays where it is. The container owns this object.
class EdgeLocks : public QObject
{
public:
    enum Lock { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8 };

    EdgeLocks(QWidget* container, const QSize& designSize);

    // control's current geometry is its place at the design size.
    void Add(QWidget* control, int locks);
    // control's place at the design size is design, in the container's
    // coordinates, also for a control inside a child of the container (a tab
    // page): such a control is placed relative to its parent, and placed
    // again whenever that parent moves or is resized.
    void Add(QWidget* control, const QRect& design, int locks);
    // Moves every registered control for the container's current size.
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* control;
        QRect design;
        int locks;
    };
    QWidget* container_;
    QSize designSize_;
    std::vector<Entry> entries_;
    std::vector<QWidget*> nested_;
    bool applying_ = false;
};

} // namespace qv
