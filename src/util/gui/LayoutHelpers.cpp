#include "util/gui/LayoutHelpers.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace qv::layout
{

void Column::Place(QWidget* w, int left, int top, int width, int height)
{
    // Controls on the same designed row move together.
    int shift = extra_;
    if (top == lastTop_)
        shift = growthAtLastTop_;
    int needed = height;
    if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
        needed = std::max(height, label->heightForWidth(width));
    else
        needed = std::max(height, w->sizeHint().height());
    w->setParent(parent_);
    w->setGeometry(left, top + shift, width, needed);
    if (top != lastTop_) {
        lastTop_ = top;
        growthAtLastTop_ = shift;
    }
    extra_ = std::max(extra_, shift + needed - height);
}

QFont SystemFont(int pointSize, bool bold)
{
    QFont f = QApplication::font();
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

QFont SmallSystemFont(int pointSize)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    const QFont base = QApplication::font();
    if (f.pointSizeF() <= 0 || f.pointSizeF() > base.pointSizeF())
        f = base;
    if (pointSize > 0)
        f.setPointSize(pointSize);
    else if (f.pointSizeF() >= base.pointSizeF() && base.pointSizeF() > 2)
        f.setPointSizeF(base.pointSizeF() - 1);
    return f;
}

QLabel* NamedLabel(const char* name, const QString& text, const QFont& font, bool wrap)
{
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromUtf8(name));
    l->setFont(font);
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QPushButton* NamedButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromUtf8(name));
    b->setFont(SystemFont());
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace qv::layout
