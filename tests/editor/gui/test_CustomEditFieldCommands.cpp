/*
 * Drives an EditingField through the EditFieldTest fixture to check its command layer: literal
 * search with wrap-around, saving to disk in several encodings, the clipboard actions, the Edit
 * menu's enabled states and dispatch, the contextual menu and character reversal. Each test sets
 * the text, moves the caret or selection through the fixture's helpers, then reads back text,
 * selection, beep count and the events the fixture's recorder collects. The Edit-menu test
 * installs the shared menuMain instance as the application menu bar and releases it at the end, so
 * later tests start without it.
 */
#include "../../support/TestSupport.h"
#include "EditingTestSupport.h"

#include "ui/shell/MenuItem.h"
#include "ui/shell/menuMain.h"

#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

using EditCommands = EditFieldTest;

TEST_F(EditCommands, FindSelectsTheNextOccurrenceAndWrapsWithABeep)
{
    editor->setText(QStringLiteral("abc abc"));
    editor->setCaretPos(0);
    // With -1 as the last argument each call continues after the current selection: the first
    // match at 0 is selected, the next call finds 4, and a third call without wrapping returns -1
    // and does not beep.
    EXPECT_EQ(editor->Find(QStringLiteral("abc"), false, false, true, -1), 0);
    EXPECT_EQ(editor->SelStart(), 0);
    EXPECT_EQ(editor->SelLength(), 3);
    EXPECT_EQ(editor->Find(QStringLiteral("abc"), false, false, true, -1), 4);
    EXPECT_EQ(editor->Find(QStringLiteral("abc"), false, false, true, -1), -1);
    EXPECT_EQ(editor->beepCount(), 0);
    // Setting the third argument wraps the search back to the start, and a wrapped match beeps
    // once.
    EXPECT_EQ(editor->Find(QStringLiteral("abc"), false, true, true, -1), 0);
    EXPECT_EQ(editor->beepCount(), 1);
    EXPECT_EQ(editor->Find(QStringLiteral("zzz"), false, true, true, -1), -1);
    EXPECT_EQ(editor->beepCount(), 2) << "one beep for a wrapped search that finds nothing";
}

TEST_F(EditCommands, FindIsLiteralAndOptionallyIgnoresCase)
{
    // Each row gives the text, the search string, the case flag and the expected start, searching
    // from 0 without wrapping. The rows with regex characters and a backslash show that the search
    // string is matched literally. The accented row checks case folding beyond ASCII, and an empty
    // text or an empty search finds nothing.
    const struct {
        const char* text;
        const char* search;
        bool ignoreCase;
        CharPos found;
    } cases[] = {
        { "abc a.c", "a.c", false, 4 },
        { "abc", "a.c", false, -1 },
        { "x(y)[z]*+?", "(y)[z]*+?", false, 1 },
        { "a\\b", "\\b", false, 1 },
        { "xx abc", "ABC", true, 3 },
        { "xx abc", "ABC", false, -1 },
        { "xx \u00c9t\u00e9", "\u00e9T\u00c9", true, 3 },
        { "", "a", false, -1 },
        { "abc", "", false, -1 },
    };
    for (const auto& c : cases) {
        editor->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(editor->Find(QString::fromUtf8(c.search), c.ignoreCase, false, false, 0), c.found)
            << c.text << " / " << c.search;
    }
}

TEST_F(EditCommands, FindCountsCharactersNotUtf16Units)
{
    // Each emoji is one character although it takes two UTF-16 units. The first "smile" is at 3
    // (two emoji, then a space), and starting at 4 skips it to find the second at 3 + 5 + 1 = 9.
    editor->setText(QStringLiteral("\U0001F600\U0001F600 smile smile"));
    EXPECT_EQ(editor->Find(QStringLiteral("smile"), false, false, false, 0), 3);
    EXPECT_EQ(editor->SelText(), QStringLiteral("smile"));
    EXPECT_EQ(editor->Find(QStringLiteral("smile"), false, false, false, 4), 9);
}

TEST_F(EditCommands, FindRevealsAFoldedLine)
{
    editor->setText(QStringLiteral("<div>\r  hidden\r</div>\rafter"));
    LineManager& table = editor->lines();
    table.getLine(0)->isBlockStart = true;
    table.getLine(2)->isBlockEnd = true;
    ASSERT_EQ(table.toggleLineFolding(0), 0);
    ASSERT_FALSE(table.getLine(1)->visible);
    // "hidden" starts at 8: "<div>" takes 0 to 4, the CR takes 5 and the two spaces take 6 and 7.
    // Finding it unfolds the block and selects the match.
    EXPECT_EQ(editor->Find(QStringLiteral("hidden"), false, false, true, 0), 8);
    EXPECT_TRUE(table.getLine(1)->visible);
    EXPECT_FALSE(table.getLine(0)->folded);
    EXPECT_EQ(editor->SelText(), QStringLiteral("hidden"));
}

TEST_F(EditCommands, SaveReplacesTheFileWithTheTextAsItStands)
{
    TempHome home;
    const QString path = home.File(QStringLiteral("out.html"));
    // The old file is 200 bytes, longer than the new text, so the check below also shows that the
    // file is cut to the new length. Its mode is set to 0640 so the save can be seen to keep it.
    WriteAll(path, QByteArray(200, 'z'));
    ::chmod(QFile::encodeName(path).constData(), 0640);
    editor->setText(QStringLiteral("<p>\r\n\u00e9</p>\rend\n"));
    // setText leaves the caret at 0, so the typed "x" goes first and marks the editor dirty.
    type(QStringLiteral("x"));
    ASSERT_TRUE(editor->IsDirty());

    EXPECT_TRUE(editor->Save(FolderItem(path)));
    // The mixed CR LF, CR and LF breaks are written unchanged, and é is written as UTF-8.
    EXPECT_EQ(ReadAll(path), QByteArray("x<p>\r\n\xc3\xa9</p>\rend\n"));
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old file's mode stays";
    EXPECT_FALSE(editor->IsDirty());
    // Undoing past the saved state makes the editor dirty again.
    editor->Undo();
    EXPECT_TRUE(editor->IsDirty());

    // Other encodings, without a byte-order mark.
    editor->setText(QStringLiteral("\u00e9a"));
    EXPECT_TRUE(editor->Save(FolderItem(path), QStringLiteral("ISO-8859-1")));
    EXPECT_EQ(ReadAll(path),
        QByteArray("\xe9"
                   "a"));
    // UTF-16 is written big-endian with no byte-order mark: 00 E9 00 61.
    EXPECT_TRUE(editor->Save(FolderItem(path), QStringLiteral("UTF-16")));
    EXPECT_EQ(ReadAll(path),
        QByteArray("\x00\xe9\x00"
                   "a",
            4));

    // A new file is made.
    const QString fresh = home.File(QStringLiteral("new.txt"));
    // With "Text" and an empty third argument, the new file is written as UTF-8.
    EXPECT_TRUE(editor->Save(FolderItem(fresh), QStringLiteral("Text"), QString()));
    EXPECT_EQ(ReadAll(fresh),
        QByteArray("\xc3\xa9"
                   "a"));
}

TEST_F(EditCommands, AFailedSaveKeepsTheOldFileAndTheDirtyMark)
{
    TempHome home;
    editor->setText(QStringLiteral("abc"));
    type(QStringLiteral("x"));
    // An empty FolderItem, a path in a folder that does not exist and an unknown encoding each
    // make Save return false without clearing the dirty mark.
    EXPECT_FALSE(editor->Save(FolderItem()));
    EXPECT_FALSE(editor->Save(FolderItem(home.File(QStringLiteral("missing/folder/file.txt")))));
    EXPECT_FALSE(editor->Save(FolderItem(home.File(QStringLiteral("f.txt"))), QStringLiteral("no-such-encoding")));
    EXPECT_TRUE(editor->IsDirty());

    // A folder that cannot be written: the old file stays whole.
    const QString folder = home.File(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/old.txt");
    WriteAll(path, QByteArray("old content"));
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    // A process that can still write into a 0500 folder cannot show the failure, so the test is
    // skipped.
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore folder modes";
    EXPECT_FALSE(editor->Save(FolderItem(path)));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // The folder is made writable again before these checks; the failed save left the old file's
    // content as it was.
    EXPECT_EQ(ReadAll(path), QByteArray("old content"));
    EXPECT_TRUE(editor->IsDirty());
}

TEST_F(EditCommands, ClipboardCommands)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    editor->setText(QStringLiteral("hello world"));
    clipboard->setText(QStringLiteral("before"));
    // With the caret at 2 and nothing selected, Copy and Cut change neither the clipboard nor the
    // text.
    editor->setCaretPos(2);
    editor->Copy();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before")) << "nothing selected, nothing copied";
    editor->_EditCut_Action();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    EXPECT_EQ(editor->Text(), QStringLiteral("hello world"));

    // Shift+Option+Right selects "world" from the space.
    editor->setCaretPos(5);
    // From 5, Shift+Option+Right selects to the end of the next word and takes the space with it:
    // six characters.
    key(Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(editor->SelText(), QStringLiteral(" world"));
    editor->_EditCut_Action();
    EXPECT_EQ(clipboard->text(), QStringLiteral(" world"));
    EXPECT_EQ(editor->Text(), QStringLiteral("hello"));
    editor->setCaretPos(0);
    // Pasting at 0 with no selection puts " world" before "hello", eleven characters in all.
    editor->_EditPaste_Action();
    EXPECT_EQ(editor->Text(), QStringLiteral(" worldhello"));
    editor->_EditSelectAll_Action();
    EXPECT_EQ(editor->SelLength(), 11);
    editor->_EditCopy_Action();
    EXPECT_EQ(clipboard->text(), QStringLiteral(" worldhello"));

    // Pasted line breaks stay as they are.
    clipboard->setText(QStringLiteral("a\r\nb\nc"));
    // Select All is still in force, so the paste replaces the whole text, and its three line
    // breaks give three lines.
    editor->_EditPaste_Action();
    EXPECT_EQ(editor->Text(), QStringLiteral("a\r\nb\nc"));
    EXPECT_EQ(editor->LineCount(), 3);
    editor->_EditUndo_Action();
    EXPECT_EQ(editor->Text(), QStringLiteral(" worldhello"));

    // An empty clipboard pastes nothing and leaves the text as it was.
    clipboard->clear();
    editor->_EditPaste_Action();
    EXPECT_EQ(editor->Text(), QStringLiteral(" worldhello"));
}

TEST_F(EditCommands, CutInAReadOnlyEditorCopiesAndBeeps)
{
    editor->setText(QStringLiteral("keep"));
    editor->setReadOnly(true);
    select(0, 4);
    // In a read-only editor Cut still copies the selection, but it removes nothing and beeps once.
    editor->_EditCut_Action();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
    EXPECT_EQ(editor->Text(), QStringLiteral("keep"));
    EXPECT_EQ(editor->beepCount(), 1);
}

TEST_F(EditCommands, TheEditMenuFollowsTheSelectionAndTheHistory)
{
    // EnableMenuItems updates the shared menuMain items, so the instance is installed as the
    // application menu bar first.
    menuMain::SetApplicationMenuBar(menuMain::Instance());
    editor->setText(QStringLiteral("abc"));
    QGuiApplication::clipboard()->clear();
    // With nothing selected, no history and an empty clipboard, every checked item is off, and the
    // owner's handler is called once.
    editor->EnableMenuItems();
    EXPECT_FALSE(menuMain::EditCopy()->isEnabled());
    EXPECT_FALSE(menuMain::EditCut()->isEnabled());
    EXPECT_FALSE(menuMain::EditClear()->isEnabled());
    EXPECT_FALSE(menuMain::EditUndo()->isEnabled());
    EXPECT_FALSE(menuMain::EditPaste()->isEnabled());
    EXPECT_EQ(events.enableMenuItems, 1);

    // After typing "x" (the text is now "xabc"), selecting "xa" and putting text on the clipboard,
    // every checked item is on.
    type(QStringLiteral("x"));
    select(0, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("t"));
    editor->EnableMenuItems();
    EXPECT_TRUE(menuMain::EditCopy()->isEnabled());
    EXPECT_TRUE(menuMain::EditCut()->isEnabled());
    EXPECT_TRUE(menuMain::EditClear()->isEnabled());
    EXPECT_TRUE(menuMain::EditUndo()->isEnabled());
    EXPECT_TRUE(menuMain::EditPaste()->isEnabled());

    // The menu bar's commands reach the focused editor.
    EXPECT_TRUE(DispatchMenuCommand(menuMain::EditClear()));
    EXPECT_EQ(editor->Text(), QStringLiteral("bc"));
    EXPECT_TRUE(DispatchMenuCommand(menuMain::EditUndo()));
    EXPECT_EQ(editor->Text(), QStringLiteral("xabc"));
    // Unhooks and releases the shared instance so later tests do not see it.
    menuMain::SetApplicationMenuBar(nullptr);
    menuMain::ReleaseInstance();
}

TEST_F(EditCommands, TheContextualMenu)
{
    // Lists each action by object name, with "-" for a separator, so that menus compare as plain
    // string lists.
    const auto names = [](const QMenu& m) {
        QStringList out;
        for (QAction* a : m.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return out;
    };
    const QStringList items { QStringLiteral("EditCut"), QStringLiteral("EditCopy"), QStringLiteral("EditPaste"),
        QStringLiteral("EditClear"), QStringLiteral("-"), QStringLiteral("EditSelectAll") };
    QMenu empty;
    // An empty menu gets the editor's six entries: four commands, a separator and Select All.
    EXPECT_TRUE(editor->Event_ConstructContextualMenu(empty, 3, 4));
    EXPECT_EQ(names(empty), items);
    EXPECT_EQ(events.menuAt.size(), 2u);

    QMenu withItems;
    withItems.addAction(QStringLiteral("Owner's"))->setObjectName(QStringLiteral("Owner"));
    // Items already in the menu stay first, and a separator parts them from the editor's entries.
    EXPECT_TRUE(editor->Event_ConstructContextualMenu(withItems, 0, 0));
    EXPECT_EQ(names(withItems), QStringList { QStringLiteral("Owner") } + QStringList { QStringLiteral("-") } + items);

    // Choosing an item does what the Edit menu does.
    editor->setText(QStringLiteral("abc"));
    // Triggers Select All in the menu built earlier; it acts on the editor's current text.
    for (QAction* a : empty.actions())
        if (a->objectName() == QLatin1String("EditSelectAll"))
            a->trigger();
    EXPECT_EQ(editor->SelLength(), 3);

    // When the owner builds the menu itself, the editor adds nothing but still returns true.
    events.buildsMenu = true;
    QMenu owned;
    EXPECT_TRUE(editor->Event_ConstructContextualMenu(owned, 0, 0));
    EXPECT_TRUE(owned.isEmpty());
}

TEST_F(EditCommands, ReverseTurnsTheCharactersAround)
{
    EXPECT_EQ(EditingField::Reverse(QStringLiteral("abc")), QStringLiteral("cba"));
    EXPECT_EQ(EditingField::Reverse(QStringLiteral("ab")), QStringLiteral("ba"));
    EXPECT_EQ(EditingField::Reverse(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(EditingField::Reverse(QString()), QString());
    // Reverse keeps a surrogate pair together, so the emoji stays whole in the middle.
    EXPECT_EQ(EditingField::Reverse(QStringLiteral("a\U0001F600b")), QStringLiteral("b\U0001F600a"));
}
