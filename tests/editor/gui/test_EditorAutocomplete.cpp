// Autocomplete of the editor control, driven by keys: the inline suggestion
// at the end of a line, the suggestion window opened by the owner's trigger
// key, choosing, cancelling and undoing a completion.

#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/gui/AutocompleteOptions.h"
#include "editor/gui/CustomEditField.h"
#include "editor/gui/CustomEditFieldEvents.h"
#include "editor/gui/SuggestionWindow.h"

#include "../../support/TestSupport.h"
#include "../../support/WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

// The horizontal ellipsis character. The inline suggestion ends with it while more than one option
// remains.
const QString kEllipsis = QString(QChar(0x2026));

// An owner with a fixed vocabulary: the options are the words that begin
// with the typed component (case ignored), in vocabulary order. Tab starts
// completion while there are options.
class CompletingOwner : public CustomEditFieldEvents
{
public:
    // Records each prefix asked for, then matches only the part after the last dot. With no dot it
    // matches the whole prefix, because lastIndexOf gives -1 and mid then starts at 0. Returns
    // null when no word matches, which the editor takes as no options.
    std::shared_ptr<AutocompleteOptions> AutocompleteOptionsForPrefix(const QString& prefix) override
    {
        asked << prefix;
        const QString component = prefix.mid(prefix.lastIndexOf(QLatin1Char('.')) + 1);
        auto options = std::make_shared<AutocompleteOptions>();
        for (const QString& word : vocabulary)
            if (word.startsWith(component, Qt::CaseInsensitive))
                options->Options << word;
        if (options->Options.isEmpty())
            return nullptr;
        // The common prefix is found case-sensitively by cutting the first option until every
        // option begins with it. For "ge", the options getValue, getValues and generic leave "ge";
        // for "get", the first two leave "getValue".
        QString common = options->Options.front();
        for (const QString& o : options->Options)
            while (!o.startsWith(common))
                common.chop(1);
        options->LongestCommonPrefix = common;
        return options;
    }
    bool ShouldTriggerAutocomplete(const QString& key, bool hasOptions) override
    {
        // Tab starts completion only when there are options. With none, it is typed like any other
        // key.
        return key == QStringLiteral("\t") && hasOptions;
    }
    bool ShouldDisplaySuggestionWindowAtPos(int32_t& x, int32_t& y) override
    {
        // Keeps the position the editor proposed, then shifts it. The editor uses the shifted
        // position only when this returns true.
        proposed = QPoint(x, y);
        x += moveBy.x();
        y += moveBy.y();
        return acceptMove;
    }

    // The order here is the order of the options and of the list rows.
    QStringList vocabulary;
    // Every prefix the editor asked for, in order.
    QStringList asked;
    QPoint proposed;
    QPoint moveBy;
    bool acceptMove = false;
};

// Makes protected members of the editor reachable from the tests.
class CompletingField : public CustomEditField
{
public:
    using CustomEditField::AutocompleteOptionSelected;
    using CustomEditField::CurrentAutocompleteOptions;
    using CustomEditField::fetchAutocompleteOptions;
    using CustomEditField::trailingSuggestion;

    // The QPointer reads null once the suggestion window is destroyed.
    SuggestionWindow* window() const { return currentSuggestionWindow.data(); }
    // Where the inline suggestion is drawn. The tests compare it with the caret's x.
    int32_t insertionX() const { return AutocompleteSuggestionInsertionX; }
};

// An editor in a shown, active window whose Ctrl+Z is the Edit menu's Undo.
class EditorAutocomplete : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = new QMainWindow;
        editor = new CompletingField;
        host->setCentralWidget(editor);
        host->resize(500, 300);
        auto* undo = new QAction(QStringLiteral("Undo"), host);
        undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
        host->addAction(undo);
        // Ctrl+Z reaches undo through the window's shortcut, as it would from a menu, and not
        // through the editor's own keys.
        QObject::connect(undo, &QAction::triggered, editor, [this] { editor->_EditUndo_Action(); });
        // Three words start with "ge", two with "get", and one each with "fo" and "na".
        owner.vocabulary = { QStringLiteral("getValue"), QStringLiteral("getValues"), QStringLiteral("generic"),
            QStringLiteral("FooBar"), QStringLiteral("name") };
        editor->setEventHandler(&owner);
        editor->EnableAutocomplete = true;
        // The window must be shown and active before focus and key clicks behave as they would for
        // a user; the assert stops the test early otherwise.
        host->show();
        QApplication::setActiveWindow(host);
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    }
    void TearDown() override { test::CloseAllWindows(); }

    // Key clicks go to the editor even while the suggestion list has the focus. press, below,
    // follows the focus instead.
    void type(const QString& keys) { QTest::keyClicks(editor, keys); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(editor, k, mods); }
    // Tab in the editor, which the owner takes as the request to complete.
    SuggestionWindow* openWindow()
    {
        key(Qt::Key_Tab);
        SuggestionWindow* w = editor->window();
        // The window manager activates the new window in its own time.
        if (w) {
            // A failed wait is reported, but the window is still returned so callers can check it.
            EXPECT_TRUE(test::RunUntil([w] { return QApplication::focusWidget() == w->optionList(); }));
        }
        return w;
    }
    // The keyboard as the user has it: whatever holds the focus.
    void press(Qt::Key k)
    {
        // After the list opens, keys reach the list, not the editor.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k);
    }
    QStringList rows(SuggestionWindow* w)
    {
        QStringList out;
        for (int i = 0; i < w->optionList()->count(); ++i)
            out << w->optionList()->item(i)->text();
        return out;
    }
    // Runs events until the window is destroyed, so a deletion that comes after the closing key is
    // still seen.
    static bool gone(const QPointer<SuggestionWindow>& w) { return test::RunUntil([&] { return w.isNull(); }); }

    CompletingOwner owner;
    QMainWindow* host = nullptr;
    CompletingField* editor = nullptr;
};

TEST_F(EditorAutocomplete, InlineSuggestionAtTheEndOfALine)
{
    // Each case starts from empty text with its own vocabulary. The suggestion is the part of the
    // common prefix not yet typed, plus the ellipsis when more than one option fits.
    const QStringList words = owner.vocabulary;
    const struct {
        const char* typed;
        QStringList vocabulary;
        QString suggestion;
    } cases[] = {
        { "get", words, QStringLiteral("Value") + kEllipsis }, // two options share "getValue"
        { "ge", words, kEllipsis }, // nothing more in common
        { "getValues", words, QString() }, // one option, already typed whole
        { "GETVALUES", words, QString() }, // the same, case ignored
        { "fo", words, QStringLiteral("oBar") },
        { "obj.", { QStringLiteral("FooBar") }, QStringLiteral("FooBar") }, // nothing typed after the dot
        { "obj.na", words, QStringLiteral("me") },
        { "xyz", words, QString() }, // no options
    };
    for (const auto& c : cases) {
        editor->setText(QString());
        owner.vocabulary = c.vocabulary;
        owner.asked.clear();
        // Typed one key at a time, so the owner is asked after each key; only the last question is
        // checked.
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(editor->trailingSuggestion, c.suggestion) << c.typed;
        // The prefix holds everything typed, including the part before the dot. The owner picks
        // out the component itself.
        EXPECT_EQ(owner.asked.last(), QString::fromLatin1(c.typed)) << "the whole word is asked for";
    }
    // The suggestion stands where the caret is, and goes as soon as the
    // caret leaves the end of the line.
    editor->setText(QString());
    owner.vocabulary = words;
    type(QStringLiteral("fo"));
    int32_t x = 0;
    int32_t y = 0;
    // The caret after "fo" is at offset 2.
    ASSERT_TRUE(editor->XYAtCharPos(2, x, y));
    EXPECT_EQ(editor->insertionX(), x);
    // The caret leaves the end of the line, so the suggestion is dropped.
    key(Qt::Key_Left);
    EXPECT_TRUE(editor->trailingSuggestion.isEmpty());
}

TEST_F(EditorAutocomplete, NoWordBeforeTheCaretAsksNothing)
{
    // After a lone ".", and at the start of a word, nothing is asked and the
    // trigger key is typed as usual.
    for (const CharPos caret : { 7, 8 }) {
        // Offset 7 is just after the lone ".", and offset 8 is the start of "beta".
        editor->setText(QStringLiteral("alpha . beta"));
        editor->setSelStart(caret);
        owner.asked.clear();
        key(Qt::Key_Tab);
        EXPECT_TRUE(owner.asked.isEmpty()) << caret;
        EXPECT_EQ(editor->window(), nullptr);
        // The tab lands at the caret.
        EXPECT_EQ(editor->GetLine(0).mid(caret, 1), QStringLiteral("\t")) << caret;
    }
}

TEST_F(EditorAutocomplete, TriggerAcceptsTheCommonPartThenOpensTheWindow)
{
    type(QStringLiteral("get"));
    EXPECT_EQ(editor->trailingSuggestion, QStringLiteral("Value") + kEllipsis);
    // The first Tab accepts the common part "Value" instead of opening the list.
    key(Qt::Key_Tab);
    EXPECT_EQ(editor->Text(), QStringLiteral("getValue"));
    EXPECT_EQ(editor->window(), nullptr);
    // Both getValue and getValues still begin with the text, so only the ellipsis remains.
    EXPECT_EQ(editor->trailingSuggestion, kEllipsis) << "both options still fit";

    // The second Tab finds nothing more in common and opens the list.
    SuggestionWindow* w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(rows(w), (QStringList { QStringLiteral("getValue"), QStringLiteral("getValues") }));
    EXPECT_EQ(editor->Text(), QStringLiteral("getValue")) << "the trigger key is not typed";

    // Asked again from the editor while the list is open: one list only.
    QPointer<SuggestionWindow> first = w;
    // This key goes to the editor, not to the list that has the focus. A new window replaces the
    // first, which is destroyed.
    key(Qt::Key_Tab);
    QPointer<SuggestionWindow> second = editor->window();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(gone(first));
    EXPECT_TRUE(test::RunUntil([&] { return QApplication::focusWidget() == second->optionList(); }));
    // Down moves to the second row, getValues, and Return inserts it.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(editor->Text(), QStringLiteral("getValues"));
    EXPECT_TRUE(gone(second));
}

TEST_F(EditorAutocomplete, ArrowsMoveReturnInsertsAndOneUndoTakesItBack)
{
    type(QStringLiteral("ge"));
    QPointer<SuggestionWindow> w = openWindow();
    ASSERT_TRUE(w);
    // Rows come in vocabulary order, and the first row is current.
    EXPECT_EQ(rows(w), (QStringList { QStringLiteral("getValue"), QStringLiteral("getValues"), QStringLiteral("generic") }));
    EXPECT_EQ(QApplication::focusWidget(), w->optionList());
    EXPECT_EQ(w->optionList()->currentRow(), 0);
    // Two downs and one up leave row 1 current.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(w->optionList()->currentRow(), 1);
    press(Qt::Key_Return);
    EXPECT_EQ(editor->Text(), QStringLiteral("getValues"));
    // The caret is at 9, the end of the inserted word.
    EXPECT_EQ(editor->CaretPos(), 9);
    EXPECT_EQ(editor->window(), nullptr);
    EXPECT_TRUE(gone(w));
    // Focus returns to the editor once the window has gone.
    EXPECT_TRUE(test::RunUntil([&] { return editor->hasFocus(); }));

    // The first undo takes back the completion alone. The next removes the typed "ge" in one step.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->Text(), QStringLiteral("ge")) << "the completion is one undo step";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->Text(), QString());
}

TEST_F(EditorAutocomplete, TabChoosesEscapeCancels)
{
    type(QStringLiteral("ge"));
    QPointer<SuggestionWindow> w = openWindow();
    ASSERT_TRUE(w);
    // Down twice reaches generic in row 2. Tab in the list chooses it, as Return would.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Tab);
    EXPECT_EQ(editor->Text(), QStringLiteral("generic"));
    EXPECT_TRUE(gone(w));

    // Typed in the editor, which has the focus again.
    type(QStringLiteral(" ge"));
    w = openWindow();
    ASSERT_TRUE(w);
    // Escape closes the list and leaves the text as typed.
    press(Qt::Key_Escape);
    EXPECT_EQ(editor->Text(), QStringLiteral("generic ge"));
    EXPECT_EQ(editor->window(), nullptr);
    EXPECT_TRUE(gone(w));
    EXPECT_TRUE(test::RunUntil([&] { return editor->hasFocus(); }));
    type(QStringLiteral("t"));
    EXPECT_EQ(editor->Text(), QStringLiteral("generic get")) << "typing goes on in the editor";
}

TEST_F(EditorAutocomplete, TypingInTheListNarrowsItAndLeavingTheWordClosesIt)
{
    // Inside a line, not at its end: the list follows the word all the same.
    editor->setText(QStringLiteral("ge();"));
    editor->setSelStart(2);
    QPointer<SuggestionWindow> w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(rows(w).size(), 3);
    // A letter pressed in the list goes into the editor, and the rows are asked for again with
    // "get", leaving two.
    press(Qt::Key_T);
    EXPECT_EQ(editor->Text(), QStringLiteral("get();"));
    EXPECT_EQ(rows(w), (QStringList { QStringLiteral("getValue"), QStringLiteral("getValues") }));
    // A minus ends the word, so the list closes and the focus goes back to the editor.
    press(Qt::Key_Minus);
    EXPECT_EQ(editor->Text(), QStringLiteral("get-();"));
    EXPECT_EQ(editor->window(), nullptr);
    EXPECT_TRUE(gone(w));
    EXPECT_TRUE(test::RunUntil([&] { return editor->hasFocus(); }));
}

TEST_F(EditorAutocomplete, MovingTheCaretAwayClosesTheWindow)
{
    type(QStringLiteral("one ge"));
    QPointer<SuggestionWindow> w = openWindow();
    ASSERT_TRUE(w);
    // The caret moves off the word, inside "one", and the window closes.
    editor->setSelStart(1);
    EXPECT_EQ(editor->window(), nullptr);
    EXPECT_TRUE(gone(w));

    // Only "o" is before the caret and no word begins with it, so Tab is typed and the text
    // becomes "o", a tab, then "ne ge". The next lines reset it.
    w = openWindow(); // caret inside "one": no options, Tab types
    EXPECT_FALSE(w);
    editor->setText(QStringLiteral("one ge"));
    editor->setSelStart(6);
    w = openWindow();
    ASSERT_TRUE(w);
    int32_t x = 0;
    int32_t bottom = 0;
    // The point given is the row's bottom edge, so the click goes three pixels up to fall inside
    // the row.
    ASSERT_TRUE(editor->XYAtCharPos(1, x, bottom)); // inside "one"; device pixels are points here
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(x, bottom - 3));
    // A click elsewhere in the editor closes the list without changing the text.
    EXPECT_TRUE(gone(w));
    EXPECT_EQ(editor->window(), nullptr);
    EXPECT_EQ(editor->Text(), QStringLiteral("one ge"));
}

TEST_F(EditorAutocomplete, TheWindowOpensBelowTheCaretOrWhereTheOwnerSays)
{
    type(QStringLiteral("ge"));
    QPointer<SuggestionWindow> w = openWindow();
    ASSERT_TRUE(w);
    const QPoint corner = editor->mapToGlobal(QPoint(0, 0));
    // Left alone, the window opens at the point the editor proposed: in screen coordinates, right
    // of the gutter and under the caret's line.
    EXPECT_EQ(w->pos(), owner.proposed);
    EXPECT_GT(owner.proposed.x(), corner.x()) << "at the caret, right of the gutter";
    EXPECT_GT(owner.proposed.y(), corner.y()) << "below the caret's line";
    press(Qt::Key_Escape);
    ASSERT_TRUE(gone(w));

    // The owner shifts the point by 40 but refuses the move, so the window stays at the proposed
    // point.
    owner.moveBy = QPoint(0, 40);
    w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->pos(), owner.proposed) << "a refusing owner's changes are dropped";
    press(Qt::Key_Escape);
    ASSERT_TRUE(gone(w));

    // Now the shift is accepted, and the window opens 40 pixels lower.
    owner.acceptMove = true;
    w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->pos(), owner.proposed + QPoint(0, 40));
}

TEST_F(EditorAutocomplete, AcceptingReplacesTheTypedPartOrOnlyAddsTheRest)
{
    // With standard case off, the typed part keeps its letters and only the rest is added, so "fo"
    // with FooBar gives "fooBar". With it on, the typed part takes the option's letters.
    const struct {
        bool standardCase;
        const char* text;
        int caret, selLength; // a selection runs from 2
        const char* option;
        const char* result;
    } cases[] = {
        { true, "fo", 2, 0, "FooBar", "FooBar" },
        { false, "fo", 2, 0, "FooBar", "fooBar" },
        { true, "x fo y", 4, 0, "FooBar", "x FooBar y" },
        { true, "obj.", 4, 0, "name", "obj.name" },
        { true, "obj.na", 6, 0, "name", "obj.name" },
        { true, "a fo b", 4, 4, "FooBar", "a FooBar" }, // a selection is replaced whole
        { true, "fo|Ba", 2, 0, "FooBar", "FooBar|Ba" },
        { true, "fooB", 2, 0, "FooBar", "FooBar" }, // caret inside the word: the whole part goes
        { false, "vlu", 3, 0, "value", "value" }, // typed letters that do not begin the option go
        { true, "fo", 2, 0, "", "fo" }, // nothing chosen
    };
    // "vlu" is in the vocabulary so that the typed "vlu" has an option and the fetch succeeds.
    // Choosing "value", which does not begin with it, then replaces the typed letters.
    owner.vocabulary = { QStringLiteral("FooBar"), QStringLiteral("name"), QStringLiteral("value"),
        QStringLiteral("vlu") };
    for (const auto& c : cases) {
        editor->AutocompleteAppliesStandardCase = c.standardCase;
        editor->setText(QString::fromLatin1(c.text));
        editor->setSelStart(c.caret);
        // The options for the caret's word must be fetched before one is chosen.
        ASSERT_TRUE(editor->fetchAutocompleteOptions()) << c.text;
        // The selection from offset 2 is set after the fetch. In "a fo b", length 4 covers "fo b",
        // and all of it is replaced.
        if (c.selLength > 0) {
            editor->setSelStart(2);
            editor->setSelLength(c.selLength);
        }
        editor->AutocompleteOptionSelected(QString::fromLatin1(c.option));
        EXPECT_EQ(editor->Text(), QString::fromLatin1(c.result)) << c.text << " " << c.option;
        // An empty option changes nothing, so there is nothing to undo.
        if (*c.option) {
            editor->Undo();
            EXPECT_EQ(editor->Text(), QString::fromLatin1(c.text)) << "one undo step: " << c.text;
        }
    }
}

TEST_F(EditorAutocomplete, OffByDefaultAndWithoutAnOwner)
{
    editor->EnableAutocomplete = false;
    type(QStringLiteral("ge"));
    key(Qt::Key_Tab);
    // With autocomplete off, the tab is typed and the owner is never asked.
    EXPECT_EQ(editor->Text(), QStringLiteral("ge\t"));
    EXPECT_TRUE(owner.asked.isEmpty());
    EXPECT_EQ(editor->window(), nullptr);

    // A field never given an owner. Autocomplete starts off, and even when switched on the field
    // shows no suggestion.
    CompletingField plain;
    EXPECT_FALSE(plain.EnableAutocomplete);
    plain.EnableAutocomplete = true;
    plain.setText(QStringLiteral("ge"));
    plain.setSelStart(2);
    EXPECT_TRUE(plain.trailingSuggestion.isEmpty());
}

} // namespace
