#pragma once

#include <QFont>
#include <QWidget>

class QLabel;
class QPushButton;

namespace qv::layout
{

// Places a control at its designed rectangle, grown downwards when its text
// needs more height under the current fonts; every control placed below a
// grown one moves down by the same amount. Returns the extra height so far.
class Column
{
public:
    explicit Column(QWidget* parent)
        : parent_(parent)
    {
    }
    // top/height are the designed values.
    void Place(QWidget* w, int left, int top, int width, int height);
    int Extra() const { return extra_; }

private:
    QWidget* parent_;
    int extra_ = 0;
    int lastTop_ = -1;
    int growthAtLastTop_ = 0;
};

// The platform's standard ("System") and small ("SmallSystem") fonts.
QFont SystemFont(int pointSize = 0, bool bold = false);
QFont SmallSystemFont(int pointSize = 0);

// Labels. Every window makes its caption labels with NamedLabel and sizes
// them with GrownToText, so that all of them follow one rule: a label has
// the rectangle its window's design gives it, and grows only where the
// desktop's fonts need more room than that, so that no caption is clipped.
// A wrapping label grows downwards to the height its text needs at the
// designed width. A one-line label grows to its text's height (its top
// stays) and to its text's width, away from the edge it is aligned to: a
// left-aligned label to the right, a right-aligned one to the left, a
// centred one both ways. The window's own placement (EdgeLocks, Column, its
// layout) then puts it there.

// A label of the given object name, font and alignment, wrapping its text
// unless wrap is false; text in it is not selectable. Without a vertical
// alignment in alignment it is aligned to the top. Parented to parent when
// one is given.
QLabel* NamedLabel(const char* name, const QString& text, const QFont& font, bool wrap = true,
    Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);
// The rectangle label needs, designed being the rectangle the design gives
// it (see above).
QRect GrownToText(const QLabel* label, const QRect& designed);
// A push button of the given object name in the system font that is never a
// default button on its own.
QPushButton* NamedButton(const char* name, const QString& text);

} // namespace qv::layout
