/*
 * Places and styles controls so their designed geometry survives larger desktop fonts: Column
 * shifts each designed row down by the growth of the rows above it, labels grow through
 * GrownToText and other controls to their size hint, and the font and factory helpers give labels
 * and buttons the system look.
 */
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
    // Example: a row at top 10, height 20, whose label needs 30 raises extra_ to 10; a second
    // control at top 10 still gets the row's starting shift 0, and the next row at top 40 lands at
    // 50.
    if (top == lastTop_)
        shift = growthAtLastTop_;
    QRect r(left, top + shift, width, height);
    if (auto* label = qobject_cast<QLabel*>(w))
        r = GrownToText(label, r);
    else
        r.setHeight(std::max(height, w->sizeHint().height()));
    const int needed = r.height();
    w->setParent(parent_);
    w->setGeometry(r);
    // lastTop_ starts at -1, so the first control placed always opens a new row.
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
    // A non-positive size (a pixel-sized font) or one larger than the normal font falls back to
    // the normal font.
    if (f.pointSizeF() <= 0 || f.pointSizeF() > base.pointSizeF())
        f = base;
    if (pointSize > 0)
        f.setPointSize(pointSize);
    else if (f.pointSizeF() >= base.pointSizeF() && base.pointSizeF() > 2)
        f.setPointSizeF(base.pointSizeF() - 1);
    return f;
}

QLabel* NamedLabel(
    const char* name, const QString& text, const QFont& font, bool wrap, Qt::Alignment alignment, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setFont(font);
    l->setWordWrap(wrap);
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignTop;
    l->setAlignment(alignment);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QRect GrownToText(const QLabel* label, const QRect& designed)
{
    QRect r = designed;
    if (label->wordWrap()) {
        r.setHeight(std::max(designed.height(), label->heightForWidth(designed.width())));
        return r;
    }
    const QSize need = label->sizeHint();
    r.setHeight(std::max(designed.height(), need.height()));
    const int extra = need.width() - designed.width();
    // Example: designed left 100, width 80, text 100 wide: a right-aligned label keeps its right
    // edge and starts at 80, a centred one starts at 90, a left-aligned one keeps 100.
    if (extra > 0) {
        const Qt::Alignment h = label->alignment() & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignRight)
            r.setLeft(designed.left() - extra);
        else if (h & Qt::AlignHCenter)
            r.setLeft(designed.left() - extra / 2);
        r.setWidth(need.width());
    }
    return r;
}

QPushButton* NamedButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromUtf8(name));
    b->setFont(SystemFont());
    // Not auto-default, so a focused button does not take the dialog's Enter key.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace qv::layout
