// The editor's properties and its shared gutter pictures.
#include "EditorWidgetTestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/LineManager.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPalette>
#include <QPrinterInfo>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace
{

class PropertiesTest : public EditorWidgetTest
{
protected:
    void SetUp() override
    {
        // One grab in SetUp paints the editor, so redraw counts and the pending full refresh start
        // from a painted state.
        EditorWidgetTest::SetUp();
        editor->grab();
    }
};

TEST_F(PropertiesTest, SettersRepaintAsMuchAsTheyChange)
{
    // kRepaint expects one redraw request with a full refresh pending, kRedraw one request without
    // it, and kNothing no request.
    enum Effect { kRepaint, kRedraw, kNothing };
    struct Case {
        const char* name;
        std::function<void(TestEditField&)> set;
        Effect effect;
    };
    const Case cases[] = {
        { "BackColor", [](TestEditField& e) { e.setBackColor(0x112233); }, kRepaint },
        { "TextColor", [](TestEditField& e) { e.setTextColor(0x112233); }, kRepaint },
        { "LeftMarginOffset", [](TestEditField& e) { e.setLeftMarginOffset(3); }, kRepaint },
        { "Border", [](TestEditField& e) { e.setBorder(true); }, kRepaint },
        { "LineNumbersColor", [](TestEditField& e) { e.setLineNumbersColor(1); }, kRepaint },
        { "GutterBackgroundColor", [](TestEditField& e) { e.setGutterBackgroundColor(1); }, kRepaint },
        { "GutterSeparationLineColor", [](TestEditField& e) { e.setGutterSeparationLineColor(1); }, kRepaint },
        { "DisplayLineNumbers", [](TestEditField& e) { e.setDisplayLineNumbers(true); }, kRepaint },
        { "DisplayInvisibleCharacters", [](TestEditField& e) { e.setDisplayInvisibleCharacters(true); }, kRepaint },
        { "TabWidth", [](TestEditField& e) { e.setTabWidth(8); }, kRepaint },
        { "LineNumbersTextFont", [](TestEditField& e) { e.setLineNumbersTextFont("Serif"); }, kRepaint },
        { "LineNumbersTextSize", [](TestEditField& e) { e.setLineNumbersTextSize(12); }, kRepaint },
        { "BorderColor", [](TestEditField& e) { e.setBorderColor(0xFF0000); }, kRedraw },
        { "CaretColor", [](TestEditField& e) { e.setCaretColor(0xFF0000); }, kRedraw },
        { "RightMarginAtPixel", [](TestEditField& e) { e.setRightMarginAtPixel(240); }, kRedraw },
        { "DisplayRightMarginMarker", [](TestEditField& e) { e.setDisplayRightMarginMarker(true); }, kRedraw },
        { "ThickInsertionPoint", [](TestEditField& e) { e.setThickInsertionPoint(false); }, kNothing },
        { "TextSelectionColor", [](TestEditField& e) { e.setTextSelectionColor(0x00FF00); }, kNothing },
    };
    for (const Case& c : cases) {
        // Painting before each case clears any full refresh left by the previous case, so each
        // setter is measured on its own.
        editor->grab();
        const int before = editor->redrawRequests();
        c.set(*editor);
        EXPECT_EQ(editor->redrawRequests() - before, c.effect == kNothing ? 0 : 1) << c.name;
        EXPECT_EQ(editor->fullRefreshPending(), c.effect == kRepaint) << c.name;
    }
    const int before = editor->redrawRequests();
    // Switching repaints off and on again requests no redraw by itself.
    editor->setIgnoreRepaint(true);
    editor->setIgnoreRepaint(false);
    EXPECT_EQ(editor->redrawRequests(), before);
}

TEST_F(PropertiesTest, TabWidthIsAtLeastOneHereAndInTheLineTable)
{
    for (int32_t width : { 0, -4 }) {
        // Zero and negative widths are raised to 1, and the same value reaches the line table.
        editor->setTabWidth(width);
        EXPECT_EQ(editor->TabWidth(), 1);
        EXPECT_EQ(editor->lines().TabWidth(), 1);
    }
    editor->setTabWidth(3);
    EXPECT_EQ(editor->lines().TabWidth(), 3);
}

TEST_F(PropertiesTest, SelectionColourIsNeverBlack)
{
    // The Colour is 24-bit RGB; masking with 0xFFFFFF drops the palette's alpha byte. Setting
    // black makes the getter return this system colour instead.
    const Colour system = CustomEditField::SystemHighlightColor();
    EXPECT_NE(system, 0u);
    EXPECT_EQ(system, QGuiApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF);
    editor->setTextSelectionColor(0x000000);
    EXPECT_EQ(editor->TextSelectionColor(), system);
    editor->setTextSelectionColor(0x123456);
    EXPECT_EQ(editor->TextSelectionColor(), 0x123456u);
}

TEST_F(PropertiesTest, RightMarginDefaultsToThePageWidth)
{
    const int32_t page = editor->RightMarginAtPixel();
    EXPECT_GT(page, 500); // A4 or Letter in points
    EXPECT_LT(page, 700);
    editor->setRightMarginAtPixel(240);
    EXPECT_EQ(editor->RightMarginAtPixel(), 240);
    // Setting zero goes back to the width derived from the page.
    editor->setRightMarginAtPixel(0);
    EXPECT_EQ(editor->RightMarginAtPixel(), page);
}

TEST_F(PropertiesTest, LineNumberSizeOnAnOrdinaryScreen)
{
    EXPECT_EQ(editor->LineNumbersTextSize(), 9);
    // On an ordinary screen a size set to 0 reads back as 0; on a scaled screen the same setting
    // reads as 11 points.
    editor->setLineNumbersTextSize(0);
    EXPECT_EQ(editor->LineNumbersTextSize(), 0);
}

TEST_F(PropertiesTest, StatsOfANewEditor)
{
    TestEditField fresh;
    // A fresh, never shown editor reports zeros everywhere, on exactly two lines.
    const QString stats = fresh.Stats();
    EXPECT_TRUE(stats.contains(QStringLiteral("Last keydown (ms): 0, last redraw (ms): 0 Sel start: 0, "
                                              "Sel length: 0, CaretPos:0")))
        << stats.toStdString();
    EXPECT_EQ(stats.count(QLatin1Char('\n')), 1);
}

TEST_F(PropertiesTest, GutterPicturesAreSharedAndSplitFromTheirMasks)
{
    TestEditField other;
    const Picture pictures[]
        = { editor->BlockStartImage(), editor->BlockEndImage(), editor->BlockFoldedImage(), editor->BookmarkImage() };
    const Picture again[]
        = { other.BlockStartImage(), other.BlockEndImage(), other.BlockFoldedImage(), other.BookmarkImage() };
    const Picture sources[] = { ResourcePictures::blockStartMarker(), ResourcePictures::blockEndMarker(),
        ResourcePictures::blockFoldedMarker(), ResourcePictures::bookmarksimg() };
    // Two editors get the same picture objects. Each marker is half its resource's width with the
    // same height and carries an alpha channel.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(pictures[i], nullptr) << i;
        EXPECT_EQ(pictures[i], again[i]) << i;
        EXPECT_EQ(pictures[i]->width(), sources[i]->width() / 2) << i;
        EXPECT_EQ(pictures[i]->height(), sources[i]->height()) << i;
        EXPECT_TRUE(pictures[i]->hasAlphaChannel());
    }
    // The margin line image is shared as well: one pixel of full red at alpha 0x55.
    const Picture margin = editor->RightMarginLineImage();
    ASSERT_EQ(margin, other.RightMarginLineImage());
    EXPECT_EQ(margin->size(), QSize(1, 1));
    EXPECT_EQ(qRed(margin->pixel(0, 0)), 0xFF);
    EXPECT_EQ(qAlpha(margin->pixel(0, 0)), 0x55);
}

} // namespace
