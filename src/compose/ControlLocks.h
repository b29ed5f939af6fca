#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

namespace qv
{

// Keeps controls placed at fixed positions in step with their parent when
// the parent is resized: a control locked to an edge keeps its distance to
// that edge. Locked left and right it widens with the parent, locked only
// right it moves with the right edge (the same for top and bottom).
//
// The locks of a control can change at any time (a relayout may lock or
// unlock an edge); each resize of the parent moves the controls by the
// change of the parent's size since the last resize, so controls that code
// places at run time follow the parent from wherever they were put.
class ControlLocks : public QObject
{
    Q_OBJECT
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    // Watches parent's resizes. The object belongs to parent.
    explicit ControlLocks(QWidget* parent);

    // Sets the locks of control (a child of the watched parent) to edges, an
    // OR of Edge values; 0 for a control that stays where it is.
    void SetLocks(QWidget* control, int edges);
    // Sets or clears single edges and keeps the others.
    void Lock(QWidget* control, int edges, bool on);
    int Locks(QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* parent_;
    QSize last_;
    QHash<QWidget*, int> locks_;
    QList<QPointer<QWidget>> order_;
};

} // namespace qv
