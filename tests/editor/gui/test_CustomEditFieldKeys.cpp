/*
 * Checks how an EditingField handles key presses sent through the fixture's type and key helpers
 * and through QTest on real windows: typing, line breaks from Return and Enter, deletion around
 * mixed line breaks, how keys group into undo runs, which keys it leaves to menus and the owner,
 * bracket closing, and shortcuts from a menu bar. Tests that need window-level shortcuts build a
 * QMainWindow, show it and wait for it to be active before sending keys. The menu-bar test
 * installs the shared menuMain instance and releases it afterwards.
 */
#include "EditingTestSupport.h"

#include "ui/shell/menuMain.h"

#include <QAction>
#include <QClipboard>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

using EditorKeys = EditFieldTest;

TEST_F(EditorKeys, TypingInsertsAtTheCaretAndReplacesTheSelection)
{
    // After "hello", selecting "ell" and typing "E" replaces it and leaves the caret at 2; Tab
    // then inserts a tab character there.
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
    // Auto-indent is off, so nothing is added after each break. In an empty text, Return and
    // keypad Enter both insert a lone CR.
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

TEST_F(EditorKeys, ReturnBreaksTheLineInTheDocumentsOwnKindWhateverItsNeighbours)
{
    // Return at the end of a line, in the middle, and with a selection, in
    // texts of each line-end kind and in mixed ones: a new line always
    // appears, the caret starts it and typed text lands on it.
    const struct {
        // Each row holds the text, the caret position and the selection length before Return, and
        // the text after Return and a typed "x".
        const char* text;
        CharPos caret;
        CharPos selected;
        const char* result;
    } cases[] = {
        { "ab\ncd\n", 2, 0, "ab\nx\ncd\n" },
        { "ab\ncd\n", 1, 0, "a\nxb\ncd\n" },
        { "ab\r\ncd", 2, 0, "ab\r\nx\r\ncd" },
        { "ab\rcd", 2, 0, "ab\rx\rcd" },
        { "abc", 3, 0, "abc\rx" },
        // A document of CRs with pasted LF text: the break does not join the LF.
        { "z\rab\ncd", 4, 0, "z\rab\nx\ncd" },
        // A document of LFs, the caret after a lone CR.
        { "z\nab\rcd", 5, 0, "z\nab\r\rxcd" },
        // Between a lone CR and an LF (after a selection goes): CR LF.
        { "z\rab\ncd", 2, 2, "z\r\r\nx\ncd" },
        { "ab\ncd", 1, 2, "a\nxcd" },
    };
    editor->AutoIndentNewLines = false;
    for (const auto& c : cases) {
        const QString start = QString::fromLatin1(c.text);
        editor->setText(start);
        select(c.caret, c.selected);
        const LineIndex lines = editor->LineCount();
        // The caret's line before Return; the new line must come right after it.
        const LineIndex line = editor->LineNumAtCharPos(c.caret);
        key(Qt::Key_Return);
        EXPECT_EQ(editor->CaretLine(), line + 1) << c.text;
        type(QStringLiteral("x"));
        EXPECT_EQ(editor->Text(), QString::fromLatin1(c.result)) << c.text;
        // A selection that held LFs takes those lines with it, so the expected count is one more
        // than before minus the LFs removed. For "ab\ncd" with "b\n" selected, the count stays at
        // 2.
        const LineIndex removed = start.mid(c.caret, c.selected).count(QLatin1Char('\n'));
        EXPECT_EQ(editor->LineCount(), lines + 1 - removed) << c.text;
        editor->check();
    }

    // With auto-indent the new line takes the indentation, and the line below
    // keeps its own.
    editor->AutoIndentNewLines = true;
    editor->setText(QStringLiteral("  ab\n  cd\n"));
    // Caret 4 is the end of "  ab". The new line starts with the same two spaces, and "x" lands
    // after them.
    editor->setCaretPos(4);
    key(Qt::Key_Return);
    type(QStringLiteral("x"));
    EXPECT_EQ(editor->Text(), QStringLiteral("  ab\n  x\n  cd\n"));
    editor->check();
}

TEST_F(EditorKeys, DeletingNeverJoinsTwoLineBreaksIntoOne)
{
    // Deleting the last character of a line that sits between a lone CR and
    // an LF: the (now empty) line stays, with the caret at its start.
    const struct {
        CharPos caret;
        Qt::Key key;
    } cases[] = { { 2, Qt::Key_Delete }, { 3, Qt::Key_Backspace } };
    // Delete at 2 and Backspace at 3 both remove "b", the only character between the lone CR and
    // the LF.
    for (const auto& c : cases) {
        editor->setText(QStringLiteral("a\rb\nc"));
        editor->setCaretPos(c.caret);
        key(c.key);
        EXPECT_EQ(editor->LineCount(), 3) << c.key;
        EXPECT_EQ(editor->CaretPos(), 2) << c.key;
        EXPECT_EQ(editor->CaretLine(), 1) << c.key;
        // The middle line remains, empty apart from break characters, and typing fills it.
        EXPECT_EQ(editor->GetLine(1).trimmed(), QString()) << c.key;
        type(QStringLiteral("x"));
        // Only the visible characters are compared; which break characters surround "x" is not
        // checked here.
        EXPECT_EQ(editor->Text().remove(QLatin1Char('\r')).remove(QLatin1Char('\n')), QStringLiteral("axc")) << c.key;
        EXPECT_EQ(editor->LineCount(), 3) << c.key;
        EXPECT_EQ(editor->LineNumAtCharPos(editor->CaretPos()), 1) << c.key;
        editor->check();
        // Undoing everything must give back the original breaks exactly.
        while (editor->CanUndo())
            editor->Undo();
        EXPECT_EQ(editor->Text(), QStringLiteral("a\rb\nc")) << c.key;
        editor->check();
    }
    // Deleting a selection between them (Delete, then Cut by typing over).
    editor->setText(QStringLiteral("a\rbcd\ne"));
    // Deleting "bcd" between the lone CR and the LF also keeps three lines.
    select(2, 3);
    key(Qt::Key_Delete);
    EXPECT_EQ(editor->LineCount(), 3);
    EXPECT_EQ(editor->CaretLine(), 1);
    // A CR LF break still goes whole, and deleting the lone CR joins its lines.
    editor->setText(QStringLiteral("a\r\nb\rc"));
    // At 1, Delete takes the CR LF whole; at 2 it takes the lone CR, which joins "ab" and "c".
    editor->setCaretPos(1);
    key(Qt::Key_Delete);
    EXPECT_EQ(editor->Text(), QStringLiteral("ab\rc"));
    editor->setCaretPos(2);
    key(Qt::Key_Delete);
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    editor->check();
}

TEST_F(EditorKeys, AfterUndoTheCaretLineIsTheCaretsLine)
{
    // The caret ends where it was, but on another line than before the Undo.
    editor->setText(QStringLiteral("a\rb"));
    editor->setCaretPos(2);
    key(Qt::Key_Backspace);
    ASSERT_EQ(editor->Text(), QStringLiteral("ab"));
    key(Qt::Key_Right);
    ASSERT_EQ(editor->CaretPos(), 2);
    editor->Undo();
    EXPECT_EQ(editor->Text(), QStringLiteral("a\rb"));
    EXPECT_EQ(editor->CaretLine(), editor->LineNumAtCharPos(editor->CaretPos()));

    EXPECT_LT(editor->CaretLine(), editor->LineCount());
}

TEST_F(EditorKeys, UndoRunsLastAtMostThreeSecondsFromTheirFirstKey)
{
    // The fixture's ticks counter advances between keys: "ab" starts a run, "c" comes 180 ticks
    // later and "d" one tick after that. Two steps show that the run was split rather than going
    // on without limit.
    type(QStringLiteral("ab"));
    ticks += 180;
    type(QStringLiteral("c"));
    ticks += 1;
    type(QStringLiteral("d"));
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(EditorKeys, DeletingAfterTypingIsAStepOfItsOwn)
{
    // Typing "abcd" is one step, and the three Backspaces, close together, are another; two undos
    // empty the text.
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
    // Home, End, PageUp and PageDown between two typed characters keep them in one run.
    type(QStringLiteral("a"));
    key(Qt::Key_Home);
    key(Qt::Key_End);
    key(Qt::Key_PageUp);
    key(Qt::Key_PageDown);
    type(QStringLiteral("b"));
    EXPECT_EQ(undoSteps(), 1);

    type(QStringLiteral("a"));
    // Left and Right end the run, so "a" and "b" undo separately.
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    type(QStringLiteral("b"));
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(EditorKeys, CommandControlEscapeAndFunctionKeysAreLeftAlone)
{
    type(QStringLiteral("abc"));
    select(1, 1);
    // The id of the current run, kept to show that the ignored keys below do not end it.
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
        // Ctrl+D carries its control character as text, to show that this text is not inserted
        // either. Each key must come back unaccepted, with the text, selection and run unchanged.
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
    // A window action bound to Ctrl+Z shows whether the editor lets menu shortcuts through to the
    // window.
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
    // The action fired once, and the editor did not undo by itself.
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(field->Text(), QStringLiteral("ab"));
    // Ctrl+Left is still handled by the editor and moves the caret from 2 to 0.
    QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(field->CaretPos(), 0) << "editing keys stay the editor's with any modifier";
}

TEST_F(EditorKeys, ClosingBracketsWhenAsked)
{
    // Each opening bracket gets its closing one, and the caret sits between them.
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
    // Typing "}" before the auto-inserted "}" adds another one instead of stepping over it.
    EXPECT_EQ(editor->Text(), QStringLiteral("{}}"));
    // With a selection the bracket replaces it alone.
    editor->setText(QStringLiteral("xyz"));
    select(0, 3);
    // With "xyz" selected, "(" replaces the selection and no closing bracket is added.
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
    // With takeKeys set, the owner's handler takes every key: the editor inserts, moves and
    // deletes nothing, and the owner sees "x", character 29 for Right and character 8 for
    // Backspace.
    events.takeKeys = true;
    type(QStringLiteral("x"));
    key(Qt::Key_Right);
    key(Qt::Key_Backspace);
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(editor->CaretPos(), 1);
    EXPECT_EQ(events.keys, (QStringList { QStringLiteral("x"), QString(QChar(29)), QString(QChar(8)) }));

    // Keys handed on by the suggestion window do not pass the owner.
    events.keys.clear();
    // HandleKeyDown, called directly, inserts at the caret (1) without passing through the owner.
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

        // Through the menu bar's shortcuts, Ctrl+A selects all five characters and Ctrl+C copies
        // them. Right drops the selection at the end, Ctrl+V pastes and Ctrl+Z undoes the paste.
        // Ctrl+A and then Ctrl+X cut everything.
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
