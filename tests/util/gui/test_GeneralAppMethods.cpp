#include "framework/Exceptions.h"
#include "util/gui/GeneralAppMethods.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <limits>

using namespace qv;

TEST(GeneralAppMethods, ScreenAnswers)
{
    EXPECT_EQ(PreferredScrollerStyle(), 0);
    const float main = ScalingFactor();
    EXPECT_GE(main, 1.0f); // the offscreen screen reports a plain ratio

    QWidget window;
    EXPECT_EQ(WindowScalingFactor(&window), main);
    EXPECT_THROW(WindowScalingFactor(nullptr), NilObjectException);
}

TEST(GeneralAppMethods, WindowScaleOutsideOneToFiveFallsBack)
{
    const float main = ScalingFactor();
    struct Case {
        double reported;
        float expected;
    };
    const Case cases[] = {
        { 0.0, main },
        { 0.99, main },
        { 1.0, 1.0f },
        { 2.0, 2.0f },
        { 1.5, 1.5f },
        { 5.0, 5.0f },
        { 5.01, main },
        { 6.0, main },
        { -2.0, main },
        { std::numeric_limits<double>::quiet_NaN(), main },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceptedWindowScale(c.reported), c.expected) << c.reported;
}
