// Controls keep their distance to the edges they are locked to as their
// container grows, also controls on a tab page placed in the container's
// coordinates.
#include "support/TestSupport.h"
#include "util/gui/EdgeLocks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace qv
{
namespace
{

// EdgeLocks takes 400x300 as the design size, and each control's design rectangle is given in the
// window's coordinates. When the window grows by 100x50, every locked edge keeps its distance to
// the window's edge. For example, "right moves" ends 20 short of the right edge (300+80), so at
// width 500 its x becomes 400, and its bottom lock moves y from 270 to 320.
TEST(EdgeLocks, ControlsFollowTheirLockedEdges)
{
    QWidget window;
    window.resize(400, 300);
    EdgeLocks locks(&window, QSize(400, 300));
    auto* tabs = new QTabWidget(&window);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("Page"));
    // With all four edges locked, the tab widget grows with the window, which lets page controls
    // stretch by the same 100 and 50.
    locks.Add(tabs, QRect(10, 10, 380, 250), EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);

    struct Case {
        const char* name;
        bool onPage;
        QRect design;
        int locks;
        QRect grown; // in the window's coordinates, after +100 wide, +50 high
    };
    const Case cases[] = {
        { "no locks", false, { 20, 270, 50, 20 }, EdgeLocks::None, { 20, 270, 50, 20 } },
        { "left and right stretch", false, { 20, 270, 50, 20 }, EdgeLocks::Left | EdgeLocks::Right,
            { 20, 270, 150, 20 } },
        { "right moves", false, { 300, 270, 80, 20 }, EdgeLocks::Right | EdgeLocks::Bottom, { 400, 320, 80, 20 } },
        { "on a page, stretched", true, { 30, 60, 340, 22 }, EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right,
            { 30, 60, 440, 22 } },
        { "on a page, top and bottom", true, { 30, 100, 340, 100 },
            EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom, { 30, 100, 440, 150 } },
        { "on a page, no locks", true, { 40, 90, 60, 20 }, EdgeLocks::None, { 40, 90, 60, 20 } },
    };
    std::vector<QWidget*> controls;
    for (const Case& c : cases) {
        // Page controls get rectangles in window coordinates although their parent is the page, so
        // placed maps each position back to the window.
        auto* w = new QLineEdit(c.onPage ? page : &window);
        locks.Add(w, c.design, c.locks);
        controls.push_back(w);
    }
    window.show();
    auto placed = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
    // The page is laid out only after show, so once controls[3] on the page is in place, the
    // others are taken to be placed too.
    ASSERT_TRUE(test::RunUntil([&] { return placed(controls[3]) == cases[3].design; }));
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(placed(controls[i]), cases[i].design);
    }
    window.resize(500, 350);
    // The resize is applied through events, so the test waits again for the page control before
    // checking every control.
    ASSERT_TRUE(test::RunUntil([&] { return placed(controls[3]) == cases[3].grown; }));
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(placed(controls[i]), cases[i].grown);
    }
}

} // namespace
} // namespace qv
