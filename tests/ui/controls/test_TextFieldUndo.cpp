// The single-line undo fields: line ends and control characters, Action and
// the event order, focus, the contextual menu and its enabling, speech,
// replacement, the idle snapshot channel, the older field's working undo,
// the focus field, the placeholder field, and the popup and menu helpers.
#include "ControlsFixture.h"

#include "support/UserInput.h"
#include "ui/controls/FocusField.h"
#include "ui/controls/InstructionalSingleLineEditField.h"
#include "ui/controls/PopupHelpers.h"
#include "ui/controls/TMRUndoTimer.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/SharedState.h"

#include <QComboBox>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

namespace qv::test
{
namespace
{

// Records the owner's events of a field.
template <class Field> QStringList* Watch(Field* f)
{
    // The log lives on the heap and is deleted when the field is destroyed. The two recording
    // connections use the field as their context, so they end with it.
    auto* log = new QStringList;
    // Each change is logged with the text the field held when it was raised.
    QObject::connect(f, &Field::TextChange, f, [f, log] { *log << "TextChange:" + f->text(); });
    QObject::connect(f, &Field::Action, f, [log] { *log << "Action"; });
    QObject::connect(f, &QObject::destroyed, [log] { delete log; });
    return log;
}

TEST_F(ControlsTest, PastedLineEndIsRemovedAndCountsAsReturn)
{
    struct Case {
        const char* pasted;
        const char* result;
        QStringList events;
    } cases[] = {
        { "abc\r\n", "abc", { "TextChange:abc", "Action", "TextChange:abc" } },
        { "abc\n\r", "abc", { "TextChange:abc", "Action", "TextChange:abc", "Action", "TextChange:abc" } },
        { "a\r\nb", "a  b", { "TextChange:a  b" } },
        { "to\tme\x01", "to me ", { "TextChange:to me " } },
        { "plain", "plain", { "TextChange:plain" } },
    };
    for (const Case& c : cases) {
        TextFieldUndo f;
        QStringList* log = Watch(&f);
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        f.paste();
        EXPECT_EQ(f.text(), QString::fromUtf8(c.result)) << c.pasted;
        EXPECT_EQ(*log, c.events) << c.pasted;
        // When the pasted text ends in a newline, the caret ends at the end of the text.
        if (QString::fromUtf8(c.pasted).endsWith('\n')) {
            EXPECT_EQ(f.cursorPosition(), f.text().size()) << c.pasted;
        }
    }
    // Text set by code is cleaned too.
    TextFieldUndo f;
    // Text set by code is cleaned the same way: the newline becomes a space.
    f.setText(QStringLiteral("x\ny"));
    EXPECT_EQ(f.text(), QStringLiteral("x y"));
}

TEST_F(ControlsTest, ReturnAndEnterRaiseActionAndGoOn)
{
    TextFieldUndo f;
    QStringList* log = Watch(&f);
    QStringList keys;
    // The handler receives each typed key as a string. Returning true takes the key, so "x" is
    // never inserted.
    f.OnKeyDown = [&](const QString& k) {
        keys << k;
        return k == "x"; // the owner takes x
    };
    f.show();
    f.setFocus();
    QTest::keyClick(&f, Qt::Key_Return);
    QTest::keyClick(&f, Qt::Key_Enter);
    QTest::keyClicks(&f, QStringLiteral("axb"));
    EXPECT_EQ(log->count("Action"), 2);
    EXPECT_EQ(f.text(), QStringLiteral("ab"));
    // Return and Enter never reach the key handler; only the three letters do.
    EXPECT_EQ(keys, (QStringList { "a", "x", "b" }));
}

TEST_F(ControlsTest, LeavingTheFieldDropsTheSelection)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* f = new TextFieldUndo;
    auto* other = new QLineEdit;
    layout->addWidget(f);
    layout->addWidget(other);
    QStringList focus;
    QObject::connect(f, &TextFieldUndo::GotFocus, [&] { focus << "got"; });
    QObject::connect(f, &TextFieldUndo::LostFocus, [&] { focus << "lost"; });
    w.show();
    QApplication::setActiveWindow(&w);
    f->setText(QStringLiteral("abcd"));
    f->setFocus();
    ASSERT_TRUE(RunUntil([&] { return f->HasFocus; }));
    f->setSelection(1, 2);
    other->setFocus();
    ASSERT_TRUE(RunUntil([&] { return !f->HasFocus; }));
    EXPECT_FALSE(f->hasSelectedText());
    // Leaving the field drops the selection of "bc" and leaves the caret at 1, the selection's
    // start.
    EXPECT_EQ(f->cursorPosition(), 1);
    // Exactly one focus gain and one focus loss are reported.
    EXPECT_EQ(focus, (QStringList { "got", "lost" }));

    // A focus field keeps its focus events to itself.
    auto* ff = new FocusField;
    layout->addWidget(ff);
    QStringList ffEvents;
    QObject::connect(ff, &TextFieldUndo::GotFocus, [&] { ffEvents << "got"; });
    ff->show();
    ff->setFocus();
    ASSERT_TRUE(RunUntil([&] { return ff->HasFocus; }));
    // Read through the base class, the focus flag is set as well.
    EXPECT_TRUE(static_cast<TextFieldUndo*>(ff)->HasFocus);
    other->setFocus();
    ASSERT_TRUE(RunUntil([&] { return !ff->HasFocus; }));
    // The focus field raised no GotFocus through the base class's signal.
    EXPECT_TRUE(ffEvents.isEmpty());
}

// A window with the program's menu bar and, in it, a new field, an older
// field and a plain line edit to move the focus to.
struct FieldsWindow {
    QMainWindow window;
    // The three controls are created with new and added to the layout in the constructor, after
    // which the window owns them.
    TextFieldUndo* field = new TextFieldUndo;
    TextFieldUndo_OLD* older = new TextFieldUndo_OLD;
    QLineEdit* other = new QLineEdit;
    FieldsWindow()
    {
        window.setMenuBar(menuMain::Instance()->CreateMenuBar(&window));
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(field);
        layout->addWidget(older);
        layout->addWidget(other);
        window.setCentralWidget(central);
        window.resize(400, 200);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Focuses f (by a click, as the user does) and selects "spring" in it.
    void selectWord(TextFieldUndo* f)
    {
        f->setText(QStringLiteral("a spring day"));
        // Clicking near the left edge at mid-height gives the field focus the way a user would.
        ClickThroughWindow(f, QPoint(5, f->height() / 2));
        ASSERT_TRUE(RunUntil([&] { return f->HasFocus; }));
        // Start 2, length 6 selects "spring".
        f->setSelection(2, 6);
    }
};

TEST_F(ControlsTest, MenusOpenedOverAFieldActOnItsSelection)
{
    for (const bool older : { false, true }) {
        QStringList focus; // outlives the window, which reports its last focus change
        FieldsWindow w;
        // The older field is used through a TextFieldUndo pointer, so both kinds go through the
        // same checks.
        TextFieldUndo* f = older ? w.older : w.field;
        QObject::connect(f, &TextFieldUndo::GotFocus, [&] { focus << "got"; });
        QObject::connect(f, &TextFieldUndo::LostFocus, [&] { focus << "lost"; });
        w.selectWord(f);
        focus.clear();

        // The contextual menu: while it is open the field keeps its
        // selection and its focus flag, and Copy copies the selection.
        bool whileOpen = false;
        QStringList focusWhileOpen;
        ASSERT_TRUE(ChooseFromContextMenu(f, QPoint(20, f->height() / 2), { QStringLiteral("Copy") }, [&] {
            whileOpen = f->HasFocus && f->selectedText() == QStringLiteral("spring");
            focusWhileOpen = focus;
        })) << older;
        EXPECT_TRUE(whileOpen) << older;
        EXPECT_TRUE(focusWhileOpen.isEmpty()) << older << ": " << focusWhileOpen.join(',').toStdString();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("spring")) << older;

        // Edit > Cut from the menu bar, chosen with the mouse.
        f->setSelection(2, 6);
        QApplication::clipboard()->clear();
        whileOpen = false;
        ASSERT_TRUE(ChooseFromMenuBar(&w.window, QStringLiteral("Edit"), { QStringLiteral("Cut") }, [&] {
            whileOpen = f->HasFocus && f->selectedText() == QStringLiteral("spring");
        })) << older;
        EXPECT_TRUE(whileOpen) << older;
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("spring")) << older;
        EXPECT_EQ(f->text(), QStringLiteral("a  day")) << older;
    }
}

TEST_F(ControlsTest, OlderFieldsUndoKeyStepsThroughItsOwnHistory)
{
    FieldsWindow w;
    TextFieldUndo_OLD* f = w.older;
    ClickThroughWindow(f, QPoint(5, f->height() / 2));
    ASSERT_TRUE(RunUntil([&] { return f->HasFocus; }));
    // After four typed letters, each Ctrl+Z below removes one.
    QTest::keyClicks(f, QStringLiteral("abcd"));
    ASSERT_EQ(f->text(), QStringLiteral("abcd"));
    // Ctrl+Z steps back one snapshot at a time, the way Edit > Undo does.
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f->text(), QStringLiteral("abc"));
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f->text(), QStringLiteral("ab"));
    // The menu goes on from there, and never brings an undone text back.
    ASSERT_TRUE(ChooseFromMenuBar(&w.window, QStringLiteral("Edit"), { QStringLiteral("Undo") }));
    EXPECT_EQ(f->text(), QStringLiteral("a"));
    ASSERT_TRUE(ChooseFromMenuBar(&w.window, QStringLiteral("Edit"), { QStringLiteral("Undo") }));
    EXPECT_EQ(f->text(), QString());
    // With the history used up, Ctrl+Z changes nothing.
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f->text(), QString());
    // Redo keys bring nothing back either: the field has no redo.
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(f, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f->text(), QString());
}

TEST_F(ControlsTest, ContextMenuItemsFollowTheField)
{
    TextFieldUndo f;
    f.setText(QStringLiteral("abcd"));
    auto menu = f.BuildPopup();
    // With no selection, Cut, Copy and Delete are listed with "(off)", and Paste is off here as
    // well. Select All is on and the Speech submenu is present.
    EXPECT_EQ(Items(menu.get()),
        (QStringList { "Cut (off)", "Copy (off)", "Paste (off)", "Delete (off)", "- (off)", "Select &All", "- (off)",
            "Speech: [Start Speaking, Stop Speaking]" }));

    // Selects "bc" (start 1, length 2) and puts "XY" on the clipboard.
    f.setSelection(1, 2);
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    menu = f.BuildPopup();
    EXPECT_EQ(Items(menu.get()).mid(0, 4), (QStringList { "Cut", "Copy", "Paste", "Delete" }));
    // Cut leaves "ad" and puts "bc" on the clipboard.
    f.HandlePopupChoice(Item(menu.get(), QStringLiteral("Cut")));
    EXPECT_EQ(f.text(), QStringLiteral("ad"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bc"));
    // Pasting "bc" at caret 1 gives "abcd" again.
    f.HandlePopupChoice(Item(menu.get(), QStringLiteral("Paste")));
    EXPECT_EQ(f.text(), QStringLiteral("abcd"));
    f.HandlePopupChoice(Item(menu.get(), QStringLiteral("Select &All")));
    EXPECT_EQ(f.selectedText(), QStringLiteral("abcd"));
    menu = f.BuildPopup();
    // With everything selected, Select All is listed with "(off)".
    EXPECT_EQ(Items(menu.get())[5], QStringLiteral("Select &All (off)"));

    // A password is never cut, copied or spoken.
    f.setEchoMode(QLineEdit::Password);
    menu = f.BuildPopup();
    EXPECT_EQ(Items(menu.get()).mid(0, 2), (QStringList { "Cut (off)", "Copy (off)" }));
    EXPECT_EQ(Items(menu.get()).last(), QStringLiteral("Speech: [Start Speaking (off), Stop Speaking]"));
    // Choosing Copy on a password leaves the clipboard at "bc", and speaking is handled but says
    // nothing.
    f.HandlePopupChoice(Item(menu.get(), QStringLiteral("Copy")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bc"));
    EXPECT_TRUE(f._SpeechStartSpeaking_Action());
    EXPECT_TRUE(spoken.isEmpty());

    // Read-only: no Cut, Paste or Delete.
    f.setEchoMode(QLineEdit::Normal);
    f.setReadOnly(true);
    f.setSelection(0, 1);
    menu = f.BuildPopup();
    // Read-only with a selection (0, 1): only Copy is on.
    EXPECT_EQ(Items(menu.get()).mid(0, 4), (QStringList { "Cut (off)", "Copy", "Paste (off)", "Delete (off)" }));

    // An empty field: nothing to select or speak.
    TextFieldUndo empty;
    menu = empty.BuildPopup();
    // An empty field offers neither Select All nor Start Speaking.
    EXPECT_EQ(Items(menu.get()).mid(5),
        (QStringList { "Select &All (off)", "- (off)", "Speech: [Start Speaking (off), Stop Speaking]" }));
}

TEST_F(ControlsTest, SpeechSpeaksTheSelectionElseTheText)
{
    TextFieldUndo f;
    f.setText(QStringLiteral("hello world"));
    EXPECT_TRUE(f._SpeechStartSpeaking_Action());
    f.setSelection(6, 5);
    EXPECT_TRUE(f._SpeechStartSpeaking_Action());
    EXPECT_TRUE(f._SpeechStopSpeaking_Action());
    // Speech takes the whole text without a selection and "world" with one; stopping is recorded
    // as "<stop>".
    EXPECT_EQ(spoken, (QStringList { "hello world", "world", "<stop>" }));
    // Edit > Undo is left to the field's own undo.
    EXPECT_FALSE(f._EditUndo_Action());
    EXPECT_TRUE(f._EditSelectAll_Action());
    EXPECT_EQ(f.selectedText(), f.text());
}

TEST_F(ControlsTest, ReplacementIgnoresCaseAndNeverRescans)
{
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        bool all;
        const char* result;
    } cases[] = {
        { "abcabc", "b", "X", false, "aXcabc" },
        { "abcabc", "b", "X", true, "aXcaXc" },
        { "aa", "a", "aa", true, "aaaa" },
        { "abc", "B", "x", false, "axc" },
        { "ab-AB", "ab", "xaby", true, "xaby-xaby" },
        { "abc", "", "x", true, "abc" },
    };
    for (const Case& c : cases) {
        TextFieldUndo f;
        f.setText(QString::fromUtf8(c.text));
        if (c.all)
            f.StyleReplaceAll(QString::fromUtf8(c.find), QString::fromUtf8(c.replacement));
        else
            f.StyleReplace(QString::fromUtf8(c.find), QString::fromUtf8(c.replacement));
        EXPECT_EQ(f.text(), QString::fromUtf8(c.result)) << c.text << " " << c.find;
    }
    TextFieldUndo readOnly;
    readOnly.setText(QStringLiteral("abc"));
    readOnly.setReadOnly(true);
    // A read-only field is not changed.
    readOnly.StyleReplaceAll(QStringLiteral("b"), QStringLiteral("x"));
    EXPECT_EQ(readOnly.text(), QStringLiteral("abc"));
}

TEST_F(ControlsTest, SnapshotChannelIsIdleButWorks)
{
    auto* f = new TextFieldUndo;
    // The timer starts idle, with a 500 ms interval.
    EXPECT_FALSE(f->UndoTimer()->isActive());
    EXPECT_EQ(f->UndoTimer()->interval(), 500);
    f->setText(QStringLiteral("abc"));
    // Each sendMessage call here returns false. Afterwards the snapshot list holds "abc" and
    // "ABC", so a text that differs only by case counts as new.
    EXPECT_FALSE(f->sendMessage(QStringLiteral("UNDOACTION"), QVariant()));
    EXPECT_FALSE(f->sendMessage(QStringLiteral("undoAction"), QVariant())); // same text: nothing
    f->setText(QStringLiteral("ABC"));
    EXPECT_FALSE(f->sendMessage(QStringLiteral("undoAction"), QVariant())); // case counts
    EXPECT_FALSE(f->sendMessage(QStringLiteral("other"), QVariant()));
    EXPECT_EQ(f->UndoSnapshots(), (QStringList { "abc", "ABC" }));
    // AddUndoAction adds a snapshot even though the text is still "ABC".
    f->AddUndoAction();
    EXPECT_EQ(f->UndoSnapshots().size(), 3);
    // A tick sends the message; a timer without its control stops itself.
    f->UndoTimer()->Event_Action();
    // A timer with no control stops itself on its first tick.
    TMRUndoTimer orphan(nullptr);
    orphan.start(500);
    orphan.Event_Action();
    EXPECT_FALSE(orphan.isActive());
    delete f;
}

TEST_F(ControlsTest, OlderFieldUndoesStepByStep)
{
    TextFieldUndo_OLD f;
    f.setText(QStringLiteral("ab"));
    f.show(); // opens: the history is the text it holds
    f.setFocus();
    // Typing "c" and "d" at the end gives "abcd".
    f.setCursorPosition(2);
    QTest::keyClick(&f, Qt::Key_C);
    QTest::keyClick(&f, Qt::Key_D);
    EXPECT_EQ(f.text(), QStringLiteral("abcd"));

    // Undo is switched off first, so that its being on after EnableMenuItems proves the call
    // turned it on.
    menuMain::EditUndo()->setEnabled(false);
    f.EnableMenuItems();
    EXPECT_TRUE(menuMain::EditUndo()->isEnabled());
    EXPECT_TRUE(f._EditUndo_Action());
    EXPECT_EQ(f.text(), QStringLiteral("abc"));
    // The caret sits at the end of the restored text, position 3.
    EXPECT_EQ(f.cursorPosition(), 3);
    // The Undo item of its own menu does the same.
    auto menu = f.BuildPopup();
    EXPECT_EQ(Items(menu.get()).first(), QStringLiteral("Undo"));
    f.HandlePopupChoice(Item(menu.get(), QStringLiteral("Undo")));
    EXPECT_EQ(f.text(), QStringLiteral("ab"));
    // With nothing left to undo, the call still returns true and the text stays "ab".
    EXPECT_TRUE(f._EditUndo_Action()); // nothing left: still handled
    EXPECT_EQ(f.text(), QStringLiteral("ab"));
    menuMain::EditUndo()->setEnabled(false);
    f.EnableMenuItems();
    EXPECT_FALSE(menuMain::EditUndo()->isEnabled());
    menu = f.BuildPopup();
    EXPECT_EQ(Items(menu.get()).first(), QStringLiteral("Undo (off)"));
    // Select All is the eighth item, index 7.
    EXPECT_EQ(Items(menu.get())[7], QStringLiteral("Select All"));

    // A case-only change is a step of its own.
    f.setText(QStringLiteral("AB"));
    f._EditUndo_Action();
    EXPECT_EQ(f.text(), QStringLiteral("ab"));

    // Read-only: nothing, but handled.
    f.setText(QStringLiteral("abx"));
    f.setReadOnly(true);
    // Read-only: undo is handled (returns true) but changes nothing.
    EXPECT_TRUE(f._EditUndo_Action());
    EXPECT_EQ(f.text(), QStringLiteral("abx"));
}

TEST_F(ControlsTest, PlaceholderNeverGivesItsInstruction)
{
    InstructionalSingleLineEditField f;
    EXPECT_EQ(f.placeholderText(), QStringLiteral("Enter Data Here..."));
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = { { "enter data here...", "" }, { "Enter Data Here... ", "Enter Data Here... " }, { "", "" },
        { "mine", "mine" } };
    for (const Case& c : cases) {
        f.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(f.GetText(), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST_F(ControlsTest, PopupRowsAndMenuHelpers)
{
    using namespace SharedGlobals;
    QComboBox popup;
    // Each row's tag is stored as its item data.
    AddPopupRowWithTag(&popup, QStringLiteral("UTF-8"), 1);
    AddPopupRowWithTag(&popup, QStringLiteral("Latin-1"), 2);
    AddPopupRowWithTag(&popup, QStringLiteral("latin-1"), 3);
    EXPECT_EQ(popup.itemData(0).toInt(), 1);
    // Matching by text ignores case and picks the first matching row, index 1.
    SelectPopupRow(&popup, QStringLiteral("LATIN-1"), false, 0, false);
    EXPECT_EQ(popup.currentIndex(), 1); // the first of two equal rows
    // When no row matches, the fourth argument decides: -2 keeps the current row, 0 selects row 0,
    // and -1 clears the selection.
    SelectPopupRow(&popup, QStringLiteral("none"), false, -2, false);
    EXPECT_EQ(popup.currentIndex(), 1);
    SelectPopupRow(&popup, QStringLiteral("none"), false, 0, false);
    EXPECT_EQ(popup.currentIndex(), 0);
    // With the third argument true, the row is matched by tag: tag 3 is row 2.
    SelectPopupRow(&popup, 3, true, 0, false);
    EXPECT_EQ(popup.currentIndex(), 2);
    // Tag 9 matches no row; with these arguments the popup ends on row 1.
    SelectPopupRow(&popup, 9, true, 2, true);
    EXPECT_EQ(popup.currentIndex(), 1);
    SelectPopupRow(&popup, QStringLiteral("none"), false, -1, false);
    EXPECT_EQ(popup.currentIndex(), -1);

    MenuItem menu { QString(), QString() };
    // The item is created disabled, keeps AutoEnable on and stores "t" as its tag.
    MenuItem* off = AddMenuItemTo(&menu, QStringLiteral("Off"), QStringLiteral("t"), false);
    EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(off->AutoEnable());
    EXPECT_EQ(off->Tag().toString(), QStringLiteral("t"));
    // A separator is added disabled.
    MenuItem* sep = AddMenuSeparator(&menu);
    EXPECT_TRUE(sep->isSeparator());
    EXPECT_FALSE(sep->isEnabled());

    // Each 16-bit component keeps its top byte: 65535 gives FF, 32768 (0x8000) gives 80 and 0
    // gives 00, so the result is 0xFF8000.
    EXPECT_EQ(ThemeColorFromComponents(65535, 32768, 0), 0xFF8000u);
    // For 12345 the given fallback 0xEDF3FE is returned.
    EXPECT_EQ(ThemeBrushColor(12345, 0xEDF3FE), 0xEDF3FEu);
    InitThemeColors();
    // The highlight colour equals the palette's Highlight with the alpha byte masked off, keeping
    // only the low 24 bits.
    EXPECT_EQ(ThemeHighlightColor, QApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFFu);
}

} // namespace
} // namespace qv::test
