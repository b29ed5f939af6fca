/*
 * Drives a suggestion window through its message exchange with an editor and checks what it shows
 * and sends. EditorSide stands in for the editor: it records each message's kind and first datum,
 * answers kind 2 with the options it holds, and passes the text of kind 3 to a hook. A test sets
 * the options, calls show, then uses keys, clicks or focus events, and checks the recorded kinds,
 * the list contents and the window's size and place. Kind 4 carries the chosen text and kind 1 a
 * cancel whose flag says whether the editor takes the focus back.
 */
#include "editor/Message.h"
#include "editor/MessageRouter.h"
#include "editor/gui/SuggestionWindow.h"
#include "editor/iMessageReceiver.h"

#include "../../support/TestSupport.h"
#include "../../support/WindowTestSupport.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

// Plays the editor's side of the window's conversation and records it.
class EditorSide : public iMessageReceiver
{
public:
    // One recorded message: its kind and its kData1 value.
    struct Got {
        int kind;
        QVariant data;
    };
    void receiveMessage(Message& m) override
    {
        // Every message is logged before it is answered, so a kind 2 shows up in got even when no
        // options are set.
        got.push_back({ m.Kind(), m.Info(Message::kData1) });
        // The options go back in kData2 of the same message; with options null the request stays
        // unanswered, and the window then shows nothing or cancels.
        if (m.Kind() == 2 && options)
            m.addInfo(Message::kData2, QVariant::fromValue(options));
        // Lets a test change the options between a typed key and the window's next request.
        if (m.Kind() == 3 && onKey)
            onKey(m.Info(Message::kData1).toString());
    }
    std::vector<int> kinds() const
    {
        std::vector<int> k;
        for (const Got& g : got)
            k.push_back(g.kind);
        return k;
    }
    // Returned for each kind 2 request; reset or emptied to make the window cancel.
    AutocompleteOptionsPtr options;
    std::function<void(const QString&)> onKey;
    std::vector<Got> got;
};

AutocompleteOptionsPtr optionsOf(const QStringList& list)
{
    auto o = std::make_shared<AutocompleteOptions>();
    o->Options = list;
    return o;
}

class SuggestionWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new SuggestionWindow;
        MessageRouter::Subscribe(&editor, window.data());
    }
    void TearDown() override
    {
        // Drops the routes to editor, which the fixture owns, before the windows close.
        MessageRouter::UnsubscribeAll(&editor);
        test::CloseAllWindows();
    }
    int screenHeight() const { return QGuiApplication::primaryScreen()->geometry().height(); }

    EditorSide editor;
    QPointer<SuggestionWindow> window;
};

TEST_F(SuggestionWindowTest, ShowsTheEditorsOptionsWithTheFirstSelected)
{
    editor.options = optionsOf({ QStringLiteral("getValue"), QStringLiteral("getValues") });
    window->show(40, 50);
    EXPECT_EQ(editor.kinds(), std::vector<int> { 2 });
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(40, 50));
    QListWidget* list = window->optionList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 0);
    // Height is two rows plus 4 but never below 64: with a 20-pixel row, 2 * 20 + 4 = 44, so 64 is
    // expected. Width stays at 120 while every option fits.
    EXPECT_EQ(window->height(), 2 * window->DefaultRowHeight() + 4 < 64 ? 64 : 2 * window->DefaultRowHeight() + 4);
    EXPECT_EQ(window->width(), 120);
}

TEST_F(SuggestionWindowTest, WithoutOptionsNothingIsShown)
{
    window->show(0, 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SuggestionWindowTest, MovedUpOnlyAtTheBottomOfTheScreen)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("option%1").arg(i);
    editor.options = optionsOf(many);
    // Placed 10 pixels above the screen's bottom, far too little room for 40 rows.
    window->show(5, screenHeight() - 10);
    // Height is capped at half the screen and the window is lifted to end at the bottom: on a
    // 1080-pixel screen with 20-pixel rows, min(804, 540) = 540 and y = 540, while x stays as
    // given.
    const int expected = std::min(40 * window->DefaultRowHeight() + 4, screenHeight() / 2);
    EXPECT_EQ(window->height(), expected);
    EXPECT_EQ(window->y(), screenHeight() - expected);
    EXPECT_EQ(window->x(), 5);
}

TEST_F(SuggestionWindowTest, WidthGrowsToTheWidestOption)
{
    const QFontMetrics metrics = window->fontMetrics();
    QString wide = QStringLiteral("w");
    // Builds the shortest run of w's wider than 120 pixels, so the window must grow to that text's
    // width plus 10.
    while (metrics.horizontalAdvance(wide) <= 120)
        wide += QLatin1Char('w');
    editor.options = optionsOf({ QStringLiteral("a"), wide });
    window->show(0, 0);
    EXPECT_EQ(window->width(), metrics.horizontalAdvance(wide) + 10);
    EXPECT_EQ(window->optionList()->width(), window->width());
}

struct KeyCase {
    Qt::Key key;
    int kind; // what the window sends
};

TEST_F(SuggestionWindowTest, KeysChooseOrCancel)
{
    const KeyCase cases[] = { { Qt::Key_Space, 4 }, { Qt::Key_Tab, 4 }, { Qt::Key_Return, 4 }, { Qt::Key_Enter, 4 },
        { Qt::Key_Escape, 1 }, { Qt::Key_Backspace, 1 }, { Qt::Key_Delete, 1 } };
    for (const KeyCase& c : cases) {
        // A fresh window per case, since each one closes itself after the key.
        auto* w = new SuggestionWindow;
        MessageRouter::Subscribe(&editor, w);
        editor.options = optionsOf({ QStringLiteral("alpha"), QStringLiteral("beta") });
        // Leaves only this case's messages: the kind 2 from show and the one the key sends.
        editor.got.clear();
        w->show(0, 0);
        // Moves the current row from alpha to beta, so a choosing key must report beta.
        QTest::keyClick(w->optionList(), Qt::Key_Down);
        QTest::keyClick(w->optionList(), c.key);
        ASSERT_EQ(editor.got.size(), 2u) << c.key;
        EXPECT_EQ(editor.got[1].kind, c.kind) << c.key;
        if (c.kind == 4)
            EXPECT_EQ(editor.got[1].data.toString(), QStringLiteral("beta"));
        else
            EXPECT_TRUE(editor.got[1].data.toBool()); // the editor takes the focus back
        QPointer<SuggestionWindow> gone(w);
        // RunUntil keeps processing events until the guarded pointer is null, which Qt sets once
        // the window is destroyed.
        EXPECT_TRUE(test::RunUntil([&] { return gone.isNull(); })) << "closes itself";
    }
}

TEST_F(SuggestionWindowTest, TypedKeysGoToTheEditorAndRefillTheList)
{
    editor.options = optionsOf({ QStringLiteral("get"), QStringLiteral("getValue"), QStringLiteral("set") });
    // Typing V narrows the options to getValue; any other key leaves none.
    editor.onKey = [&](const QString& key) {
        if (key == QLatin1String("V"))
            editor.options = optionsOf({ QStringLiteral("getValue") });
        else
            editor.options.reset();
    };
    window->show(0, 0);
    QTest::keyClicks(window->optionList(), QStringLiteral("V"));
    // A typed key goes out as kind 3 and is followed by a fresh kind 2 request whose answer
    // refills the list.
    EXPECT_EQ(editor.kinds(), (std::vector<int> { 2, 3, 2 }));
    EXPECT_EQ(editor.got[1].data.toString(), QStringLiteral("V"));
    ASSERT_EQ(window->optionList()->count(), 1);
    EXPECT_EQ(window->optionList()->item(0)->text(), QStringLiteral("getValue"));

    // No options left: the list cancels and hands the focus back.
    QTest::keyClick(window->optionList(), Qt::Key_Q);
    // Q makes the hook reset the options, so the refill request gets no answer and the window
    // cancels with kind 1.
    EXPECT_EQ(editor.kinds(), (std::vector<int> { 2, 3, 2, 3, 2, 1 }));
    EXPECT_TRUE(editor.got.back().data.toBool());
    EXPECT_TRUE(test::RunUntil([&] { return window.isNull(); }));
}

TEST_F(SuggestionWindowTest, AnEmptyRefillCancels)
{
    editor.options = optionsOf({ QStringLiteral("x") });
    // An empty list, not only a null pointer, makes the refill cancel.
    editor.onKey = [&](const QString&) { editor.options = optionsOf({}); };
    window->show(0, 0);
    QTest::keyClick(window->optionList(), Qt::Key_A);
    EXPECT_EQ(editor.kinds(), (std::vector<int> { 2, 3, 2, 1 }));
}

TEST_F(SuggestionWindowTest, AClickChoosesTheRowAndLaterReportsAreDropped)
{
    editor.options = optionsOf({ QStringLiteral("one"), QStringLiteral("two") });
    window->show(0, 0);
    QListWidget* list = window->optionList();
    const QRect second = list->visualItemRect(list->item(1));
    // Clicks the middle of the second row's rectangle in the viewport, where the list takes mouse
    // input.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(editor.kinds(), (std::vector<int> { 2, 4 }));
    EXPECT_EQ(editor.got[1].data.toString(), QStringLiteral("two"));
    // The focus loss that follows a choice, or another key, sends nothing.
    QTest::keyClick(list, Qt::Key_Escape);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(list, &out);
    // Still only the show request and the choice: after a choice neither Escape nor a focus loss
    // adds a message.
    EXPECT_EQ(editor.kinds(), (std::vector<int> { 2, 4 }));
}

TEST_F(SuggestionWindowTest, LosingTheFocusCancelsWithoutTakingItBack)
{
    editor.options = optionsOf({ QStringLiteral("one") });
    window->show(0, 0);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(window->optionList(), &out);
    ASSERT_EQ(editor.kinds(), (std::vector<int> { 2, 1 }));
    // A focus loss cancels with a false flag, so the editor does not grab the focus back.
    EXPECT_FALSE(editor.got[1].data.toBool());
}

TEST_F(SuggestionWindowTest, SubmittingWithNoRowSelectedSendsEmptyText)
{
    editor.options = optionsOf({ QStringLiteral("one") });
    window->show(0, 0);
    window->optionList()->clearSelection();
    // With no current row, Return still submits, and the choice carries an empty QString.
    window->optionList()->setCurrentRow(-1);
    QTest::keyClick(window->optionList(), Qt::Key_Return);
    ASSERT_EQ(editor.kinds(), (std::vector<int> { 2, 4 }));
    EXPECT_EQ(editor.got[1].data.toString(), QString());
}

} // namespace
