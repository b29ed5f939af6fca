#include "EditingTestSupport.h"

#include "ui/shell/menuMain.h"

#include <QAction>
#include <QClipboard>
#include <QMenuBar>
#include <QMainWindow>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

using EditorKeys = EditFieldTest;

TEST_F(EditorKeys, TypingInsertsAtTheCaretAndReplacesTheSelection)
{
    type(QStringLiteral("hello"));
    EXPECT_EQ(editor->Text(), QStringLiteral("hello"));
    EXPECT_EQ(editor->CaretPos(), 5);
    select(1, 3);
    type(QStringLiteral("E"));
    EXPECT_EQ(editor->Text(), QStringLiteral("hEo"));
    EXPECT_EQ(editor->CaretPos(), 2);
    key(Qt::Key_Tab);
    EXPECT_EQ(editor->Text(), QStringLiteral("hE\to"));
    editor->check();
}

TEST_F(EditorKeys, ReturnAndEnterInsertTheLineEnding)
{
    editor->AutoIndentNewLines = false;
    type(QStringLiteral("ab"));
    key(Qt::Key_Return);
    type(QStringLiteral("cd"));
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(editor->Text(), QStringLiteral("ab\rcd\r"));
    EXPECT_EQ(editor->LineCount(), 3);
    EXPECT_EQ(editor->CaretLine(), 2);
    editor->check();
}

TEST_F(EditorKeys, UndoRunsLastAtMostThreeSecondsFromTheirFirstKey)
{
    type(QStringLiteral("ab"));
    ticks += 180;
    type(QStringLiteral("c"));
    ticks += 1;
    type(QStringLiteral("d"));
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(EditorKeys, DeletingAfterTypingIsAStepOfItsOwn)
{
    type(QStringLiteral("abcd"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_EQ(editor->Text(), QStringLiteral("a"));
    editor->Undo();
    EXPECT_EQ(editor->Text(), QStringLiteral("abcd")) << "the quick deletions go together";
    editor->Undo();
    EXPECT_EQ(editor->Text(), QString());
}

TEST_F(EditorKeys, ArrowsEndARunAndPagingKeysDoNot)
{
    type(QStringLiteral("a"));
    key(Qt::Key_Home);
    key(Qt::Key_End);
    key(Qt::Key_PageUp);
    key(Qt::Key_PageDown);
    type(QStringLiteral("b"));
    EXPECT_EQ(undoSteps(), 1);

    type(QStringLiteral("a"));
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    type(QStringLiteral("b"));
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(EditorKeys, CommandControlEscapeAndFunctionKeysAreLeftAlone)
{
    type(QStringLiteral("abc"));
    select(1, 1);
    const int32_t run = editor->CurrentEventID;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {
        { Qt::Key_D, Qt::ControlModifier },
        { Qt::Key_Z, Qt::ControlModifier },
        { Qt::Key_A, Qt::MetaModifier },
        { Qt::Key_Escape, Qt::NoModifier },
        { Qt::Key_F5, Qt::NoModifier },
    };
    for (const auto& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, k.key == Qt::Key_D ? QStringLiteral("\x04") : QString());
        QApplication::sendEvent(editor.get(), &press);
        EXPECT_FALSE(press.isAccepted()) << k.key;
    }
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(editor->SelStart(), 1);
    EXPECT_EQ(editor->SelLength(), 1);
    EXPECT_EQ(editor->CurrentEventID, run);
}

TEST_F(EditorKeys, MenuShortcutsReachTheMenus)
{
    QMainWindow window;
    auto* field = new EditingField;
    window.setCentralWidget(field);
    int undos = 0;
    QAction undo(QStringLiteral("Undo"), &window);
    undo.setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    window.addAction(&undo);
    QObject::connect(&undo, &QAction::triggered, [&] { ++undos; });
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(field->Text(), QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(field->CaretPos(), 0) << "editing keys stay the editor's with any modifier";
}

TEST_F(EditorKeys, ClosingBracketsWhenAsked)
{
    editor->AutoCloseBrackets = true;
    const struct {
        const char* key;
        const char* text;
    } cases[] = { { "(", "()" }, { "[", "[]" }, { "{", "{}" } };
    for (const auto& c : cases) {
        editor->setText(QString());
        type(QString::fromLatin1(c.key));
        EXPECT_EQ(editor->Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(editor->CaretPos(), 1);
    }
    // No overtyping of a closing bracket.
    type(QStringLiteral("}"));
    EXPECT_EQ(editor->Text(), QStringLiteral("{}}"));
    // With a selection the bracket replaces it alone.
    editor->setText(QStringLiteral("xyz"));
    select(0, 3);
    type(QStringLiteral("("));
    EXPECT_EQ(editor->Text(), QStringLiteral("("));

    editor->AutoCloseBrackets = false;
    editor->setText(QString());
    type(QStringLiteral("("));
    EXPECT_EQ(editor->Text(), QStringLiteral("("));
}

TEST_F(EditorKeys, AnOwnerThatTakesAKeyGetsItAlone)
{
    editor->setText(QStringLiteral("abc"));
    editor->setCaretPos(1);
    events.takeKeys = true;
    type(QStringLiteral("x"));
    key(Qt::Key_Right);
    key(Qt::Key_Backspace);
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(editor->CaretPos(), 1);
    EXPECT_EQ(events.keys, (QStringList { QStringLiteral("x"), QString(QChar(29)), QString(QChar(8)) }));

    // Keys handed on by the suggestion window do not pass the owner.
    events.keys.clear();
    EXPECT_TRUE(editor->HandleKeyDown(QStringLiteral("y")));
    EXPECT_EQ(editor->Text(), QStringLiteral("aybc"));
    EXPECT_TRUE(events.keys.isEmpty());
}

TEST_F(EditorKeys, TheMenuBarsShortcutsWorkOnTheFocusedEditor)
{
    menuMain* bar = menuMain::Instance();
    menuMain::SetApplicationMenuBar(bar);
    {
        QMainWindow window;
        window.setMenuBar(bar->CreateMenuBar(&window));
        auto* field = new EditingField;
        window.setCentralWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        QTest::keyClicks(field, QStringLiteral("hello"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(field->SelLength(), 5);
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
        QTest::keyClick(field, Qt::Key_Right);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->Text(), QStringLiteral("hellohello"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field->Text(), QStringLiteral("hello"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(field->Text(), QString());
    }
    menuMain::SetApplicationMenuBar(nullptr);
    menuMain::ReleaseInstance();
}
