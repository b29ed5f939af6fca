// Spell checking as the user types in the undo text field and text area:
// underlines, the word still being typed, suggestions first in the contextual
// menu, only the visible part of a long text checked, password fields, and
// no dictionary at all.
#include "ControlsFixture.h"

#include "framework/SpellChecker.h"
#include "ui/base/WindowControls.h"
#include "ui/controls/SpellingMenu.h"
#include "ui/controls/TextAreaSpelling.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldSpelling.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace qv::test
{
namespace
{

class SpellingTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // A blinking caret would make two pictures of the same text differ.
        QApplication::setCursorFlashTime(0);
        // An empty list is the setting the dictionary-less test restores when it ends, so every
        // test here starts from it.
        SpellChecker::SetSearchPaths({});
        // Asserting in SetUp stops each test at once when no English dictionary is found, with a
        // message naming the package.
        ASSERT_NE(SpellChecker::ForUser(), nullptr) << "hunspell-en-us is not installed";
    }
};

// Turns each underlined range (start, length) into its substring, in range order. For example,
// range {0, 4} in "Helo wrld" gives "Helo".
template <typename Spelling> QStringList Underlined(const Spelling& s, const QString& text)
{
    QStringList out;
    for (const SpellRange& r : s.Underlined())
        out << text.mid(r.start, r.length);
    return out;
}

// Gives the texts of at most count leading actions, with separators written as "-". A shorter menu
// gives fewer entries.
QStringList ActionTexts(const QMenu* menu, int count)
{
    QStringList out;
    for (const QAction* a : menu->actions()) {
        if (out.size() == count)
            break;
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return out;
}

// Returns the first action whose text matches exactly, or nullptr. The tests compare against
// nullptr to prove an item is absent.
QAction* ActionNamed(const QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Pixels that are clearly redder in marked than in plain (the underline).
int RedderPixels(const QImage& plain, const QImage& marked)
{
    // Returns -1 for pictures of different sizes, so any "greater than 5" check fails.
    if (plain.size() != marked.size())
        return -1;
    int count = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QColor p = plain.pixelColor(x, y);
            const QColor m = marked.pixelColor(x, y);
            // Redness is red minus the mean of green and blue, and the difference between the two
            // pictures is taken. A white pixel (0) that turns pure red (255) counts. Text pixels
            // drawn alike in both pictures cancel out.
            const int redness = (m.red() - (m.green() + m.blue()) / 2) - (p.red() - (p.green() + p.blue()) / 2);
            if (redness > 40)
                ++count;
        }
    return count;
}

TEST_F(SpellingTest, AreaUnderlinesMisspeltWordsWithoutTouchingTextOrUndo)
{
    TextAreaUndo a;
    // Checking is off by default.
    EXPECT_FALSE(a.AutomaticallyCheckSpelling());
    a.resize(400, 200);
    // Besides the three plain misspellings, the text holds "Frist" between brackets and dashes and
    // an e-mail address. The expected list has only three words, so neither of those is
    // underlined.
    a.setPlainText(QStringLiteral("Thiss is a tesst\nof speling, [--Frist--] for ann@exmple.com."));
    // Clearing the history first lets the undo check below show that underlining adds no undo
    // step.
    a.ResetHistory();
    a.SetAutomaticallyCheckSpelling(true);
    EXPECT_TRUE(a.AutomaticallyCheckSpelling());
    a.show();
    // Checking starts after the area is shown and finishes later, so the test polls for it.
    ASSERT_TRUE(RunUntil([&] { return a.Spelling()->Underlined().size() == 3; }));
    const QString text = a.toPlainText();
    EXPECT_EQ(Underlined(*a.Spelling(), text), (QStringList { "Thiss", "tesst", "speling" }));
    // The underlines are not edits: nothing becomes undoable and the document is not marked
    // modified.
    EXPECT_FALSE(a.document()->isUndoAvailable());
    EXPECT_FALSE(a.document()->isModified());

    // Others' extra selections stay.
    QTextEdit::ExtraSelection mine;
    // Another owner's yellow selection over the first two characters must survive the spelling
    // underlines.
    mine.cursor = QTextCursor(a.document());
    mine.cursor.setPosition(0);
    mine.cursor.setPosition(2, QTextCursor::KeepAnchor);
    mine.format.setBackground(Qt::yellow);
    a.setExtraSelections({ mine });
    a.setPlainText(QStringLiteral("Helo"));
    // Checking is turned off before the plain picture is grabbed, so that picture has the yellow
    // highlight but no underline.
    a.SetAutomaticallyCheckSpelling(false);
    QApplication::processEvents();
    const QImage plain = a.viewport()->grab().toImage();
    a.SetAutomaticallyCheckSpelling(true);
    // CheckNow checks at once instead of waiting.
    a.Spelling()->CheckNow();
    QList<QTextEdit::ExtraSelection> all = a.extraSelections();
    // The outside selection stays first and the spelling underline is added after it.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].format.background().color(), QColor(Qt::yellow));
    EXPECT_EQ(all[1].format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);

    // The underline is drawn.
    QApplication::processEvents();
    // More than five clearly redder pixels means the underline was actually painted.
    EXPECT_GT(RedderPixels(plain, a.viewport()->grab().toImage()), 5);
    a.SetAutomaticallyCheckSpelling(false);
    EXPECT_TRUE(a.Spelling()->Underlined().empty());
    ASSERT_EQ(a.extraSelections().size(), 1);
    QApplication::processEvents();
    // Turning checking off must restore the exact plain picture. The caret flash set off in SetUp
    // keeps the two grabs comparable.
    EXPECT_EQ(a.viewport()->grab().toImage(), plain);
}

TEST_F(SpellingTest, TheWordBeingTypedIsLeftAloneUntilItEnds)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* a = new TextAreaUndo;
    auto* f = new TextFieldUndo;
    layout->addWidget(a);
    layout->addWidget(f);
    a->SetAutomaticallyCheckSpelling(true);
    f->SetAutomaticallyCheckSpelling(true);
    w.show();
    QApplication::setActiveWindow(&w);
    a->setFocus();
    // HasFocus changes only when focus events are delivered through the event loop, hence the
    // polling.
    ASSERT_TRUE(RunUntil([&] { return a->HasFocus; }));
    QTest::keyClicks(a, QStringLiteral("Helo wrld"));
    // The caret still ends "wrld", so only "Helo" is underlined. processEvents lets any pending
    // check run, so the settled state is what gets compared.
    ASSERT_TRUE(RunUntil([&] { return !a->Spelling()->Underlined().empty(); }));
    QApplication::processEvents();
    EXPECT_EQ(Underlined(*a->Spelling(), a->toPlainText()), QStringList { "Helo" });
    // The space ends "wrld", and it gets underlined too.
    QTest::keyClick(a, Qt::Key_Space);
    ASSERT_TRUE(RunUntil([&] { return a->Spelling()->Underlined().size() == 2; }));
    EXPECT_EQ(Underlined(*a->Spelling(), a->toPlainText()), (QStringList { "Helo", "wrld" }));

    f->setFocus();
    ASSERT_TRUE(RunUntil([&] { return f->HasFocus; }));
    QTest::keyClicks(f, QStringLiteral("Teh subjct"));
    ASSERT_TRUE(RunUntil([&] { return !f->Spelling()->Underlined().empty(); }));
    QApplication::processEvents();
    EXPECT_EQ(Underlined(*f->Spelling(), f->text()), QStringList { "Teh" });
    // Leaving the field ends the word.
    a->setFocus();
    ASSERT_TRUE(RunUntil([&] { return f->Spelling()->Underlined().size() == 2; }));
    EXPECT_EQ(Underlined(*f->Spelling(), f->text()), (QStringList { "Teh", "subjct" }));
    EXPECT_EQ(f->text(), QStringLiteral("Teh subjct"));
}

TEST_F(SpellingTest, AreaMenuOffersSuggestionsFirstAndReplacesKeepingTheStyle)
{
    TextAreaUndo a;
    a.resize(400, 200);
    QTextCursor c(a.document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Some "));
    // "Some " takes positions 0 to 4, so the bold "speling" runs from 5 to 11.
    c.insertText(QStringLiteral("speling"), bold);
    c.insertText(QStringLiteral(" here"), QTextCharFormat());
    a.SetAutomaticallyCheckSpelling(true);
    a.show();
    a.Spelling()->CheckNow();
    ASSERT_EQ(a.Spelling()->Underlined().size(), 1u);

    // Inside the misspelt word.
    QTextCursor at(a.document());
    // Position 8 lies inside the bold misspelt word.
    at.setPosition(8);
    const QPoint p = a.cursorRect(at).center();
    // The caller owns the returned menu, and the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(a.CreateContextMenu(p));
    // Twelve items are enough to reach the suggestions, Ignore Spelling, the separator and the
    // first edit item.
    const QStringList head = ActionTexts(menu.get(), 12);
    ASSERT_FALSE(head.isEmpty());
    const qsizetype ignoreAt = head.indexOf(SpellingMenu_kIgnoreSpelling());
    // A position above 0 means at least one suggestion comes before Ignore Spelling.
    ASSERT_GT(ignoreAt, 0);
    EXPECT_TRUE(head.mid(0, ignoreAt).contains(QStringLiteral("spelling"))) << head.join("|").toStdString();
    EXPECT_EQ(head[ignoreAt + 1], QStringLiteral("-"));
    // Then the area's edit items.
    EXPECT_TRUE(head[ignoreAt + 2].contains(QStringLiteral("Undo")));
    ActionNamed(menu.get(), QStringLiteral("spelling"))->trigger();
    EXPECT_EQ(a.toPlainText(), QStringLiteral("Some spelling here"));
    QTextCursor in(a.document());
    in.setPosition(8);
    // Position 8 is still bold after the replacement, so the new word took the format of the word
    // it replaced.
    EXPECT_EQ(in.charFormat().fontWeight(), QFont::Bold);
    a.Spelling()->CheckNow();
    EXPECT_TRUE(a.Spelling()->Underlined().empty());
    // One undo step takes the replacement back.
    EXPECT_TRUE(a._EditUndo_Action());
    EXPECT_EQ(a.toPlainText(), QStringLiteral("Some speling here"));

    // A correct word: the plain edit menu.
    at.setPosition(1);
    menu.reset(a.CreateContextMenu(a.cursorRect(at).center()));
    EXPECT_EQ(ActionNamed(menu.get(), SpellingMenu_kIgnoreSpelling()), nullptr);

    // A word without guesses; Ignore Spelling.
    a.setPlainText(QStringLiteral("xqzvkjw"));
    at = QTextCursor(a.document());
    at.setPosition(3);
    menu.reset(a.CreateContextMenu(a.cursorRect(at).center()));
    // With no suggestions, the first item is the No Guesses entry, and it is disabled.
    ASSERT_EQ(ActionTexts(menu.get(), 1), QStringList { SpellingMenu_kNoGuesses() });
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    // Ignore Spelling removes the underline and leaves the text unchanged.
    ActionNamed(menu.get(), SpellingMenu_kIgnoreSpelling())->trigger();
    EXPECT_TRUE(a.Spelling()->Underlined().empty());
    EXPECT_EQ(a.toPlainText(), QStringLiteral("xqzvkjw"));

    // A read-only area offers no replacements.
    a.setPlainText(QStringLiteral("Anothr"));
    // Once the area is read-only, no spelling items are offered.
    a.setReadOnly(true);
    at = QTextCursor(a.document());
    at.setPosition(3);
    menu.reset(a.CreateContextMenu(a.cursorRect(at).center()));
    EXPECT_EQ(ActionNamed(menu.get(), SpellingMenu_kIgnoreSpelling()), nullptr);
}

TEST_F(SpellingTest, OnlyTheVisiblePartOfALongTextIsChecked)
{
    // About 200 KB: 30,000 words, each line with a misspelt one.
    QString text;
    for (int line = 0; line < 3000; ++line)
        text += QStringLiteral("Line %1 of the messsage with some ordinary words in it\n").arg(line);
    TextAreaUndo a;
    a.resize(500, 300);
    a.show();
    a.setPlainText(text);
    SpellChecker* checker = SpellChecker::ForUser().get();
    // WordsExamined is a running total on the shared checker, so each check below measures a
    // difference.
    const qsizetype before = checker->WordsExamined();
    a.SetAutomaticallyCheckSpelling(true);
    ASSERT_TRUE(RunUntil([&] { return !a.Spelling()->Underlined().empty(); }));
    const qsizetype first = checker->WordsExamined() - before;
    // Between 10 and 1000 words examined shows that only the lines visible in a 300-pixel-high
    // area were checked, not the whole text.
    EXPECT_GT(first, 10);
    EXPECT_LT(first, 1000);
    const size_t visible = a.Spelling()->Underlined().size();
    // Each line has one misspelling, so the visible lines give more than one underline and fewer
    // than 100.
    EXPECT_GT(visible, 1u);
    EXPECT_LT(visible, 100u);

    // Scrolled to the end: the last lines are underlined, and only those
    // are checked.
    const qsizetype scrolled = checker->WordsExamined();
    a.moveCursor(QTextCursor::End);
    a.ensureCursorVisible();
    // The last underline must start within the final 200 characters, which shows the end of the
    // text was checked after scrolling.
    ASSERT_TRUE(RunUntil([&] { return a.Spelling()->Underlined().back().start > text.size() - 200; }));
    // The scroll examines fewer than 2000 words, so the text was not checked again from the start.
    EXPECT_LT(checker->WordsExamined() - scrolled, 2000);
    EXPECT_LT(a.Spelling()->Underlined().size(), 100u);

    // Typing checks the screen again, not the text.
    const qsizetype typed = checker->WordsExamined();
    QTest::keyClicks(&a, QStringLiteral("Good bye"));
    a.Spelling()->CheckNow();
    // A check after typing stays bounded too, because it examines the screen, not the text.
    EXPECT_LT(checker->WordsExamined() - typed, 2000);
    EXPECT_TRUE(a.toPlainText().endsWith(QStringLiteral("Good bye")));
}

TEST_F(SpellingTest, FieldUnderlinesWithoutChangingTextSelectionOrUndo)
{
    TextFieldUndo f;
    f.resize(300, 30);
    f.setText(QStringLiteral("Helo wrld today"));
    f.show();
    f.setCursorPosition(0);
    QApplication::processEvents();
    const QImage plain = f.grab().toImage();
    f.SetAutomaticallyCheckSpelling(true);
    // "today" is spelt correctly, so exactly two underlines appear.
    ASSERT_TRUE(RunUntil([&] { return f.Spelling()->Underlined().size() == 2; }));
    EXPECT_EQ(Underlined(*f.Spelling(), f.text()), (QStringList { "Helo", "wrld" }));
    QApplication::processEvents();
    EXPECT_GT(RedderPixels(plain, f.grab().toImage()), 5);
    // Selects "wrld" (start 5, length 4). The check that follows must leave both the selection and
    // the text alone.
    f.setSelection(5, 4);
    f.Spelling()->CheckNow();
    EXPECT_EQ(f.text(), QStringLiteral("Helo wrld today"));
    EXPECT_EQ(f.selectedText(), QStringLiteral("wrld"));
    // Underlining recorded no undo step.
    EXPECT_FALSE(f.isUndoAvailable());

    // Suggestions first; choosing one replaces the word, as one undo step.
    std::unique_ptr<QMenu> menu(f.CreateContextMenu(QPoint(f.width() - 5, f.height() / 2)));
    EXPECT_EQ(ActionNamed(menu.get(), SpellingMenu_kIgnoreSpelling()), nullptr); // "today"
    f.deselect();
    f.setCursorPosition(0);
    // The point 10 pixels in must land within the first three characters, inside "Helo", or the
    // menu would concern another word.
    ASSERT_LE(f.cursorPositionAt(QPoint(10, f.height() / 2)), 3);
    menu.reset(f.CreateContextMenu(QPoint(10, f.height() / 2)));
    ASSERT_NE(ActionNamed(menu.get(), QStringLiteral("Help")), nullptr)
        << ActionTexts(menu.get(), 20).join("|").toStdString();
    // The suggestion "Help" is listed before Ignore Spelling.
    EXPECT_LT(menu->actions().indexOf(ActionNamed(menu.get(), QStringLiteral("Help"))),
        menu->actions().indexOf(ActionNamed(menu.get(), SpellingMenu_kIgnoreSpelling())));
    ActionNamed(menu.get(), QStringLiteral("Help"))->trigger();
    EXPECT_EQ(f.text(), QStringLiteral("Help wrld today"));
    f.Spelling()->CheckNow();
    EXPECT_EQ(Underlined(*f.Spelling(), f.text()), QStringList { "wrld" });
    // A single undo takes back the whole replacement.
    f.undo();
    EXPECT_EQ(f.text(), QStringLiteral("Helo wrld today"));

    // Turned off: nothing underlined, nothing drawn.
    f.SetAutomaticallyCheckSpelling(false);
    EXPECT_TRUE(f.Spelling()->Underlined().empty());
    QApplication::processEvents();
    // The caret is put back at 0 so that the grab matches the plain one taken with the caret
    // there.
    f.setCursorPosition(0);
    QApplication::processEvents();
    EXPECT_EQ(f.grab().toImage(), plain);
}

TEST_F(SpellingTest, PasswordAndReadOnlyFieldsAreNotChecked)
{
    TextFieldUndo f;
    f.setEchoMode(QLineEdit::Password);
    f.setText(QStringLiteral("secrt paswrd"));
    f.SetAutomaticallyCheckSpelling(true);
    f.Spelling()->CheckNow();
    // A password field is never checked, and its menu offers no spelling items.
    EXPECT_TRUE(f.Spelling()->Underlined().empty());
    std::unique_ptr<QMenu> menu(f.CreateContextMenu(QPoint(5, 5)));
    EXPECT_EQ(ActionNamed(menu.get(), SpellingMenu_kIgnoreSpelling()), nullptr);

    f.setEchoMode(QLineEdit::Normal);
    f.resize(300, 30);
    f.show();
    f.setCursorPosition(0);
    // The plain picture is grabbed read-only with checking off, to compare with read-only plus
    // checking on below.
    f.SetAutomaticallyCheckSpelling(false);
    f.setReadOnly(true);
    QApplication::processEvents();
    const QImage plain = f.grab().toImage();
    f.setReadOnly(false);
    f.SetAutomaticallyCheckSpelling(true);
    f.Spelling()->CheckNow();
    // Editable and in normal echo mode, both "secrt" and "paswrd" are underlined.
    EXPECT_EQ(f.Spelling()->Underlined().size(), 2u);
    // Turned read-only: the underlines go too.
    f.setReadOnly(true);
    f.Spelling()->CheckNow();
    EXPECT_TRUE(f.Spelling()->Underlined().empty());
    EXPECT_TRUE(f.isReadOnly());
    QApplication::processEvents();
    // Turning read-only clears the underlines, and the drawing matches the plain picture.
    EXPECT_EQ(f.grab().toImage(), plain);
}

TEST_F(SpellingTest, WithoutADictionaryNothingIsCheckedAndNothingSaid)
{
    // Records messages shown to the user. The end of the test expects none.
    MessageRecorder messages;
    QTemporaryDir empty;
    // The only search path is an empty folder, so no dictionary can be found.
    SpellChecker::SetSearchPaths({ empty.path() });
    TextAreaUndo a;
    TextFieldUndo f;
    a.setPlainText(QStringLiteral("Thiss is wrnog"));
    f.setText(QStringLiteral("Thiss is wrnog"));
    a.SetAutomaticallyCheckSpelling(true);
    f.SetAutomaticallyCheckSpelling(true);
    a.show();
    f.show();
    a.Spelling()->CheckNow();
    f.Spelling()->CheckNow();
    // With no dictionary, the spelling helper has no checker at all, and checking underlines
    // nothing.
    EXPECT_EQ(a.Spelling()->Checker(), nullptr);
    EXPECT_TRUE(a.Spelling()->Underlined().empty());
    EXPECT_TRUE(f.Spelling()->Underlined().empty());
    std::unique_ptr<QMenu> menu(a.CreateContextMenu(QPoint(5, 5)));
    EXPECT_EQ(ActionNamed(menu.get(), SpellingMenu_kIgnoreSpelling()), nullptr);
    // The menu still holds the edit items.
    EXPECT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(messages.Messages().empty());
    // Restored so that later tests find the dictionary again.
    SpellChecker::SetSearchPaths({});
}

TEST_F(SpellingTest, AWindowsUndoResetLeavesTheOlderFieldsHistory)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* old = new TextFieldUndo_OLD;
    auto* area = new TextAreaUndo;
    layout->addWidget(old);
    layout->addWidget(area);
    old->setText(QStringLiteral("ab"));
    w.show(); // opening sets the older field's history to "ab"
    old->setText(QStringLiteral("abc"));
    QTextCursor(area->document()).insertText(QStringLiteral("x"));
    ASSERT_TRUE(area->document()->isUndoAvailable());
    // The window's reset clears the area's undo, but the older field keeps its history, so its
    // undo still brings back "ab".
    WindowControls::ResetUndo(&w);
    EXPECT_FALSE(area->document()->isUndoAvailable());
    EXPECT_TRUE(old->_EditUndo_Action());
    EXPECT_EQ(old->text(), QStringLiteral("ab"));
}

} // namespace
} // namespace qv::test
