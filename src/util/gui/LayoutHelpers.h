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

// A label of the given object name and font, aligned top left, wrapping its
// text unless wrap is false.
QLabel* NamedLabel(const char* name, const QString& text, const QFont& font, bool wrap = true);
// A push button of the given object name in the system font that is never a
// default button on its own.
QPushButton* NamedButton(const char* name, const QString& text);

} // namespace qv::layout
