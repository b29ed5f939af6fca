// The editor on a screen of two device pixels per point (the test runs with
// QT_SCALE_FACTOR=2).
#include "EditorWidgetTestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/LineManager.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

TEST(ScaledEditorTest, SizesAndPositionsAreDevicePixels)
{
    TestEditField editor;
    editor.resize(300, 200);
    editor.show();
    ASSERT_EQ(editor.devicePixelRatioF(), 2.0);

    // A size left at 0 becomes 11 points: 22 device pixels.
    EXPECT_EQ(editor.TextSize(), 22);
    editor.setLineNumbersTextSize(0);
    EXPECT_EQ(editor.LineNumbersTextSize(), 22);
    EXPECT_EQ(editor.LineNumbersTextSize(), 22);
    editor.setLineNumbersTextSize(9);
    EXPECT_EQ(editor.LineNumbersTextSize(), 18);

    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    editor.setText(text);
    EXPECT_EQ(editor.MaxVisibleLines(), 400 / editor.TextHeight());

    // Round trip through device-pixel points.
    editor.setDisplayLineNumbers(true);
    for (CharPos p : { 0, 3, 15, 40 }) {
        int32_t x = 0, y = 0;
        ASSERT_TRUE(editor.XYAtCharPos(p, x, y));
        EXPECT_EQ(editor.CharPosAtXY(x, y - 1), p);
    }
    const QImage shot = editor.grab().toImage();
    EXPECT_EQ(shot.width(), 600);
}

} // namespace
