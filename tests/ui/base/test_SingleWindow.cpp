// The one mechanism for windows of which one exists: the first window built
// is the one while it is open, a window that closed or went is not found,
// and Bring shows and raises the one or makes it.
#include "BaseFixture.h"

#include "support/TestSupport.h"
#include "ui/base/SingleWindow.h"
#include "ui/base/WindowVRX.h"

#include <QDialog>
#include <QPointer>

namespace qv::test
{
namespace
{

using SingleWindowTest = BaseWindowTest;

WindowVRX* makeWindow()
{
    auto* w = new WindowVRX();
    w->setCentralWidget(new QWidget(w));
    SingleWindow::Register(w);
    return w;
}

TEST_F(SingleWindowTest, TheFirstOpenWindowOfAClassIsTheOne)
{
    EXPECT_EQ(SingleWindow::Open<WindowVRX>(), nullptr);
    QPointer<WindowVRX> first = makeWindow();
    EXPECT_EQ(SingleWindow::Open<WindowVRX>(), first);
    // A second one built while the first is open does not replace it.
    QPointer<WindowVRX> second = makeWindow();
    EXPECT_EQ(SingleWindow::Open<WindowVRX>(), first);
    // Each class keeps its own.
    EXPECT_EQ(SingleWindow::Open<QDialog>(), nullptr);
    auto* dialog = new QDialog();
    SingleWindow::Register(dialog);
    EXPECT_EQ(SingleWindow::Open<QDialog>(), dialog);
    EXPECT_EQ(SingleWindow::Open<WindowVRX>(), first);
    delete dialog;
    EXPECT_EQ(SingleWindow::Open<QDialog>(), nullptr);
    delete second;
    delete first;
}

TEST_F(SingleWindowTest, AWindowThatClosedIsNotTheOneAndAFreshOneIsMade)
{
    QPointer<WindowVRX> first = makeWindow();
    first->show();
    ASSERT_TRUE(first->close());
    // Closed for sure (its deletion may still be pending): not found.
    EXPECT_EQ(SingleWindow::Open<WindowVRX>(), nullptr);
    int made = 0;
    WindowVRX* fresh = SingleWindow::OpenOrMake<WindowVRX>([&] {
        ++made;
        return makeWindow();
    });
    EXPECT_EQ(made, 1);
    EXPECT_NE(fresh, first.data());
    EXPECT_EQ(SingleWindow::Open<WindowVRX>(), fresh);
    EXPECT_EQ(SingleWindow::OpenOrMake<WindowVRX>([&] {
        ++made;
        return makeWindow();
    }),
        fresh);
    EXPECT_EQ(made, 1);
    delete fresh;
    EXPECT_EQ(SingleWindow::Open<WindowVRX>(), nullptr);
}

TEST_F(SingleWindowTest, BringShowsTheOneOrMakesIt)
{
    int made = 0;
    auto make = [&] {
        ++made;
        return makeWindow();
    };
    WindowVRX* w = SingleWindow::Bring<WindowVRX>(make);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    w->hide();
    EXPECT_EQ(SingleWindow::Bring<WindowVRX>(make), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(made, 1);
    delete w;
}

} // namespace
} // namespace qv::test
