// The one rule every window's caption labels are sized by.
#include "util/gui/LayoutHelpers.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace qv;

TEST(LayoutHelpers, ALabelGrowsOnlyWhereItsTextNeedsRoomAwayFromItsAlignedEdge)
{
    const QString longText = QStringLiteral("A caption far longer than the room the design gives it");
    const struct {
        const char* what;
        QString text;
        Qt::Alignment alignment;
        bool wrap;
    } cases[] = {
        { "fits", QStringLiteral("OK"), Qt::AlignLeft, false },
        { "left", longText, Qt::AlignLeft, false },
        { "right", longText, Qt::AlignRight, false },
        { "centred", longText, Qt::AlignHCenter, false },
        { "wrapping", longText + longText, Qt::AlignLeft, true },
    };
    const QRect designed(100, 40, 60, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        QLabel* l = layout::NamedLabel("lbl", c.text, layout::SystemFont(), c.wrap, c.alignment, &window);
        EXPECT_EQ(l->parent(), &window);
        EXPECT_EQ(l->textInteractionFlags(), Qt::NoTextInteraction);
        EXPECT_TRUE(l->alignment() & Qt::AlignTop);
        const QRect r = layout::GrownToText(l, designed);
        EXPECT_EQ(r.top(), designed.top());
        if (c.wrap) {
            EXPECT_EQ(r.left(), designed.left());
            EXPECT_EQ(r.width(), designed.width());
            EXPECT_GE(r.height(), l->heightForWidth(designed.width()));
            EXPECT_GT(r.height(), l->sizeHint().height());
            continue;
        }
        EXPECT_EQ(r.height(), std::max(designed.height(), l->sizeHint().height()));
        EXPECT_EQ(r.width(), std::max(designed.width(), l->sizeHint().width()));
        if (c.alignment & Qt::AlignRight)
            EXPECT_EQ(r.right(), designed.right());
        else if (c.alignment & Qt::AlignHCenter)
            EXPECT_LE(std::abs(r.center().x() - designed.center().x()), 1);
        else
            EXPECT_EQ(r.left(), designed.left());
    }
}
