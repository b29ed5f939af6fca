// The editor control's life: opening, text in and out, painting, focus and
// closing.
#include "EditorWidgetTestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/LineManager.h"
#include "editor/MessageRouter.h"
#include "editor/ModifiedLineRange.h"
#include "editor/UndoManager.h"

#include <QFocusEvent>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace
{

// Closes every window after each test; openEditor attaches the fixture's owner before showing.
class CustomEditFieldTest : public ::testing::Test
{
protected:
    void TearDown() override { CloseAllWindows(); }

    // An opened editor of 400 x 300 points with the owner attached.
    std::unique_ptr<TestEditField> openEditor()
    {
        auto opened = std::make_unique<TestEditField>();
        opened->setEventHandler(&owner);
        opened->resize(400, 300);
        opened->show();
        return opened;
    }

    RecordingEditorOwner owner;
};

TEST_F(CustomEditFieldTest, OpensWithItsDefaultsAfterTheOwnersOpenHook)
{
    // Records during its Open hook whether repaints are off, and sets a font there.
    struct FontOwner : RecordingEditorOwner {
        CustomEditField* editor = nullptr;
        void Open() override
        {
            ++opened;
            // Repaint requests stay off while the owner opens.
            ignoring = editor->IgnoreRepaint();
            editor->setTextFont(QStringLiteral("Monospace"));
        }
        bool ignoring = false;
    };
    FontOwner fontOwner;
    TestEditField editor;
    // Before it is shown the control ignores repaint requests.
    EXPECT_TRUE(editor.IgnoreRepaint());
    fontOwner.editor = &editor;
    editor.setEventHandler(&fontOwner);
    // Showing opens the control once, calling the owner's Open hook exactly one time.
    editor.show();
    EXPECT_EQ(fontOwner.opened, 1);
    EXPECT_TRUE(fontOwner.ignoring);
    EXPECT_FALSE(editor.IgnoreRepaint());
    EXPECT_EQ(editor.TextFont(), QStringLiteral("Monospace"));
    // The selection colour is set to something non-zero by opening.
    EXPECT_NE(editor.TextSelectionColor(), 0u);

    // Without an owner's font the control takes the small system font.
    TestEditField plain;
    plain.show();
    EXPECT_EQ(plain.TextFont(), QStringLiteral("SmallSystem"));
    // Shown again, it does not open again.
    plain.hide();
    plain.show();
    EXPECT_TRUE(plain.isOpen());
}

TEST_F(CustomEditFieldTest, TextGoesInAndComesOutUnchanged)
{
    auto editor = openEditor();
    // Empty text, one line, mixed "\r\n", "\r" and "\n" endings with a trailing "\n", and a
    // character outside the basic plane next to a tab.
    const QString texts[] = {
        QString(),
        QStringLiteral("one line"),
        QStringLiteral("a\r\nb\rc\nd\n"),
        QStringLiteral("wide \U0001F600 chars\tand tabs"),
    };
    for (const QString& text : texts) {
        owner.textChanged = 0;
        editor->setText(text);
        EXPECT_EQ(editor->Text(), text);
        EXPECT_EQ(editor->CaretPos(), 0);
        // Each setText reports exactly one change, leaves the caret at 0 and leaves no undo
        // history.
        EXPECT_EQ(owner.textChanged, 1);
        EXPECT_FALSE(editor->UndoMgr().CanUndo());
        editor->lines().checkInvariants();
    }
    editor->setText(QStringLiteral("a\r\nb\rc\nd\n"));
    // Splits into "a\r\n", "b\r", "c\n", "d\n" and an empty last line; the length is 9 because
    // "\r\n" counts as two. Asking past the end gives an empty string.
    EXPECT_EQ(editor->LineCount(), 5);
    EXPECT_EQ(editor->GetLine(0), QStringLiteral("a\r\n"));
    EXPECT_EQ(editor->GetLine(4), QString());
    EXPECT_EQ(editor->GetLine(5), QString());
    EXPECT_EQ(editor->TextLength(), 9);
}

TEST_F(CustomEditFieldTest, PaintsItsLinesAndForgetsTheMarks)
{
    auto editor = openEditor();
    editor->setText(QStringLiteral("first\nsecond\nthird"));
    editor->InvalidateLine(1);
    // Grabbing paints the control, which clears line marks and the full-refresh flag; all three
    // lines fit on screen.
    const QImage shot = editor->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(editor->invalidLines().isEmpty());
    EXPECT_FALSE(editor->fullRefreshPending());
    EXPECT_EQ(editor->shownLines(), 3);
    EXPECT_EQ(editor->VisibleLineRange().offset(), 0);
    EXPECT_EQ(editor->VisibleLineRange().length(), 3);
}

TEST_F(CustomEditFieldTest, InvalidatingOneLineIsNotAFullRefresh)
{
    auto editor = openEditor();
    editor->grab();
    // One line mark leaves the full refresh off. InvalidateAllLines turns it on, and later single
    // marks keep it on until the next paint.
    editor->InvalidateLine(5);
    EXPECT_FALSE(editor->fullRefreshPending());
    EXPECT_TRUE(editor->invalidLines().contains(5));
    editor->InvalidateAllLines();
    EXPECT_TRUE(editor->fullRefreshPending());
    editor->InvalidateLine(2);
    EXPECT_TRUE(editor->fullRefreshPending());
    editor->grab();
    EXPECT_FALSE(editor->fullRefreshPending());
}

TEST_F(CustomEditFieldTest, ModelObjectsComeOnFirstUseAndTheStoreBringsTheBlinker)
{
    TestEditField editor;
    EXPECT_FALSE(editor.hasBlinker());
    // Touching the text storage also creates the blinker, which blinks before the control is
    // shown; showing without focus stops it.
    editor.TextStorage();
    EXPECT_TRUE(editor.hasBlinker());
    // It runs even without the focus until the control opens.
    EXPECT_TRUE(editor.blinking());
    editor.show();
    EXPECT_FALSE(editor.blinking());
    // The line table is made once; two calls return the same object.
    EXPECT_EQ(&editor.lines(), &editor.lines());
}

TEST_F(CustomEditFieldTest, FocusIsRememberedUntilTheEditorCloses)
{
    auto first = std::make_unique<TestEditField>();
    auto second = std::make_unique<TestEditField>();
    first->show();
    second->show();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(first.get(), &in);
    // The focused field stays recorded after focus-out and after another editor is destroyed, and
    // is cleared only when that field is destroyed.
    EXPECT_EQ(CustomEditField::CurrentFocusedField(), first.get());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(first.get(), &out);
    EXPECT_EQ(CustomEditField::CurrentFocusedField(), first.get());
    second.reset();
    EXPECT_EQ(CustomEditField::CurrentFocusedField(), first.get());
    first.reset();
    EXPECT_EQ(CustomEditField::CurrentFocusedField(), nullptr);
}

TEST_F(CustomEditFieldTest, ClosingTellsTheOwnerOnlyWhileItLives)
{
    {
        // An editor that goes out of scope with its owner alive calls Close once.
        auto editor = openEditor();
        editor->setText(QStringLiteral("x"));
        editor->highlighter();
    }
    EXPECT_EQ(owner.closed, 1);

    auto editor = std::make_unique<TestEditField>();
    {
        // The owner dies first; the editor then holds no handler, so destroying it calls no hook.
        RecordingEditorOwner shortLived;
        editor->setEventHandler(&shortLived);
        editor->show();
    }
    EXPECT_EQ(editor->eventHandler(), nullptr);
    editor.reset(); // no hook on the destroyed owner
}

} // namespace
