// The undo text area: a working Edit > Undo, styles kept through
// replacement (also on a large text, in one pass), the single-line mode, and
// its contextual menu.
#include "ControlsFixture.h"

#include "support/UserInput.h"
#include "ui/controls/TMRUndoTimer.h"
#include "ui/controls/TextAreaUndo.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace qv::test
{
namespace
{

// The area's text as runs: "[b]bold" for bold, "[#rrggbb]" for a colour.
QString Runs(const TextAreaUndo& a)
{
    // Writes each fragment of one format as a run. Bold is marked "b" and a foreground colour as
    // its "#rrggbb" name; for example, bold red "x" becomes "[b#ff0000]x[/]". Blocks are joined
    // with "\n".
    QString out;
    for (QTextBlock b = a.document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QString mark;
            // ">=" also counts heavier weights than Bold as bold.
            if (f.charFormat().fontWeight() >= QFont::Bold)
                mark += "b";
            if (f.charFormat().hasProperty(QTextFormat::ForegroundBrush))
                mark += f.charFormat().foreground().color().name();
            out += mark.isEmpty() ? f.text() : "[" + mark + "]" + f.text() + "[/]";
        }
        if (b.next().isValid())
            out += "\n";
    }
    return out;
}

// Builds "Dear %NAME%, see %name%!" with a bold "%NAME%" and a red "%name%". Clearing first lets
// it be called again on the same area.
void Styled(TextAreaUndo& a)
{
    a.clear();
    QTextCursor c(a.document());
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(0xFF, 0, 0));
    c.insertText(QStringLiteral("Dear "), plain);
    c.insertText(QStringLiteral("%NAME%"), bold);
    c.insertText(QStringLiteral(", see "), plain);
    c.insertText(QStringLiteral("%name%"), red);
    c.insertText(QStringLiteral("!"), plain);
}

TEST_F(ControlsTest, MenusOpenedOverTheAreaActOnItsSelection)
{
    QStringList focus; // outlives the window, which reports its last focus change
    QMainWindow window;
    // The program's menu bar supplies the Edit menu that is chosen from below.
    window.setMenuBar(menuMain::Instance()->CreateMenuBar(&window));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* a = new TextAreaUndo;
    auto* other = new QLineEdit;
    layout->addWidget(a);
    layout->addWidget(other);
    window.setCentralWidget(central);
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus changes are logged from here on. The log is cleared after the click, so only changes
    // while a menu is open remain.
    QObject::connect(a, &TextAreaUndo::GotFocus, [&] { focus << "got"; });
    QObject::connect(a, &TextAreaUndo::LostFocus, [&] { focus << "lost"; });
    a->setPlainText(QStringLiteral("a spring day"));
    ClickThroughWindow(a->viewport(), QPoint(5, 5));
    ASSERT_TRUE(RunUntil([&] { return a->HasFocus; }));
    QTextCursor c = a->textCursor();
    // Positions 2 to 8 select "spring" in "a spring day".
    c.setPosition(2);
    c.setPosition(8, QTextCursor::KeepAnchor);
    a->setTextCursor(c);
    focus.clear();

    bool whileOpen = false;
    QStringList focusWhileOpen;
    // This callback runs while the menu is open, checking that the selection and focus flag
    // survive it.
    ASSERT_TRUE(ChooseFromContextMenu(a->viewport(), QPoint(20, 8), { QStringLiteral("Copy") }, [&] {
        whileOpen = a->HasFocus && a->textCursor().selectedText() == QStringLiteral("spring");
        focusWhileOpen = focus;
    }));
    EXPECT_TRUE(whileOpen);
    // No "got" or "lost" entries may appear while the menu is open.
    EXPECT_TRUE(focusWhileOpen.isEmpty()) << focusWhileOpen.join(',').toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("spring"));

    // Edit > Cut from the menu bar.
    a->setTextCursor(c);
    QApplication::clipboard()->clear();
    whileOpen = false;
    ASSERT_TRUE(ChooseFromMenuBar(&window, QStringLiteral("Edit"), { QStringLiteral("Cut") },
        [&] { whileOpen = a->HasFocus && a->textCursor().selectedText() == QStringLiteral("spring"); }));
    EXPECT_TRUE(whileOpen);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("spring"));
    // Only "spring" is removed, which leaves two spaces.
    EXPECT_EQ(a->toPlainText(), QStringLiteral("a  day"));
}

TEST_F(ControlsTest, ReplaceAllKeepsTheStylesAroundAndOfTheReplacedText)
{
    TextAreaUndo a;
    Styled(a);
    // The lowercase find also matches the bold "%NAME%". Each replacement takes the format of the
    // text it replaces, and the "%NAME%" inside the replacement is not matched again.
    a.StyleReplaceAll(QStringLiteral("%name%"), QStringLiteral("Ann %NAME%"));
    EXPECT_EQ(Runs(a), QStringLiteral("Dear [b]Ann %NAME%[/], see [#ff0000]Ann %NAME%[/]!"));
    // One undo step takes it all back.
    EXPECT_TRUE(a._EditUndo_Action());
    EXPECT_EQ(Runs(a), QStringLiteral("Dear [b]%NAME%[/], see [#ff0000]%name%[/]!"));

    // StyleReplace changes only the first match. The red "%name%" would also match ignoring case,
    // but it stays.
    a.StyleReplace(QStringLiteral("%NAME%"), QStringLiteral("Bo"));
    EXPECT_EQ(Runs(a), QStringLiteral("Dear [b]Bo[/], see [#ff0000]%name%[/]!"));
    // An empty find text changes nothing.
    a.StyleReplaceAll(QString(), QStringLiteral("x")); // ends, changes nothing
    a.setReadOnly(true);
    // A read-only area is left unchanged.
    a.StyleReplaceAll(QStringLiteral("see"), QStringLiteral("x"));
    EXPECT_EQ(a.toPlainText(), QStringLiteral("Dear Bo, see %name%!"));
}

TEST_F(ControlsTest, ReplaceAllOnALargeTextIsOnePass)
{
    // 200 KB of text with 20,000 tags, every tenth one bold.
    TextAreaUndo a;
    QTextCursor c(a.document());
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // All 40,000 insertions form a single edit block.
    c.beginEditBlock();
    for (int i = 0; i < 20000; ++i) {
        c.insertText(QStringLiteral("text "), plain);
        c.insertText(QStringLiteral("%TAG%"), i % 10 == 0 ? bold : plain);
    }
    c.endEditBlock();
    // 20,000 × (5 characters of "text " + 5 of "%TAG%") gives 200,000 characters.
    ASSERT_EQ(a.toPlainText().size(), 200000);
    // The replacement contains the find text. Exactly 20,000 results and 220,000 characters (one
    // more per tag) show that no replacement was scanned again.
    a.StyleReplaceAll(QStringLiteral("%tag%"), QStringLiteral("%TAG%!"));
    const QString text = a.toPlainText();
    EXPECT_EQ(text.count(QStringLiteral("%TAG%!")), 20000);
    EXPECT_EQ(text.size(), 220000);
    int boldRuns = 0;
    for (QTextBlock b = a.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                boldRuns += static_cast<int>(it.fragment().text().count(QStringLiteral("%TAG%!")));
    // Every tenth of 20,000 tags was bold, so 2,000 bold replacements are expected.
    EXPECT_EQ(boldRuns, 2000);
}

TEST_F(ControlsTest, EditUndoWorksAndSaysSoOnlyWhenItDidSomething)
{
    TextAreaUndo a;
    a.setPlainText(QStringLiteral("filled by the window"));
    a.show(); // opening forgets how it was filled
    // False means nothing was undone.
    EXPECT_FALSE(a._EditUndo_Action());
    a.setFocus();
    a.moveCursor(QTextCursor::End);
    QTest::keyClicks(&a, QStringLiteral(" and typed"));
    // After typing, the popup's first item, Undo, is enabled.
    auto menu = a.BuildPopup();
    EXPECT_EQ(Items(menu.get()).first(), QStringLiteral("&Undo"));
    // The typed text comes off in one undo, back to the text the area opened with.
    EXPECT_TRUE(a._EditUndo_Action());
    EXPECT_EQ(a.toPlainText(), QStringLiteral("filled by the window"));
    a.ResetHistory();
    menu = a.BuildPopup();
    // After ResetHistory the Undo item and the separator are listed with "(off)".
    EXPECT_EQ(Items(menu.get()).first(), QStringLiteral("&Undo (off)"));
    EXPECT_EQ(Items(menu.get())[1], QStringLiteral("- (off)"));
    a.setReadOnly(true);
    a.selectAll();
    menu = a.BuildPopup();
    // Read-only with a selection leaves Copy as the only enabled item of the four.
    EXPECT_EQ(Items(menu.get()).mid(2, 4), (QStringList { "Cut (off)", "Copy", "Paste (off)", "Delete (off)" }));
    EXPECT_TRUE(a._SpeechStartSpeaking_Action());
    // With no selection, the whole text is spoken.
    EXPECT_EQ(spoken, QStringList { "filled by the window" });
    // The snapshot timer stays idle.
    EXPECT_FALSE(a.UndoTimer()->isActive());
    // The snapshot message is not handled by the area.
    EXPECT_FALSE(a.sendMessage(QStringLiteral("undoAction"), QVariant()));
}

TEST_F(ControlsTest, SingleLineAreaRaisesActionAndDropsTheLineEnd)
{
    TextAreaUndo a;
    // A single-line area turns Return into Action instead of a line break.
    a.MultiLine = false;
    QStringList log;
    QObject::connect(&a, &TextAreaUndo::TextChange, [&] { log << "TextChange"; });
    QObject::connect(&a, &TextAreaUndo::Action, [&] { log << "Action"; });
    QStringList keys;
    // Returning false leaves the key to the area.
    a.OnKeyDown = [&](const QString&) {
        keys << "KeyDown";
        log << "KeyDown";
        return false;
    };
    a.show();
    a.setFocus();
    QTest::keyClick(&a, Qt::Key_Return);
    // Action is raised before the key handler runs, and nothing is inserted.
    EXPECT_EQ(log, (QStringList { "Action", "KeyDown" }));
    EXPECT_TRUE(a.toPlainText().isEmpty());
    log.clear();
    a.insertPlainText(QStringLiteral("abc\n"));
    EXPECT_EQ(a.toPlainText(), QStringLiteral("abc"));
    // The inserted line end gives a change, then Action, then a second change once it has been
    // removed, leaving "abc".
    EXPECT_EQ(log, (QStringList { "TextChange", "Action", "TextChange" }));

    // Multi-line: Return is a line break and only KeyDown.
    TextAreaUndo m;
    QStringList mlog;
    QObject::connect(&m, &TextAreaUndo::Action, [&] { mlog << "Action"; });
    m.show();
    m.setFocus();
    QTest::keyClicks(&m, QStringLiteral("a"));
    QTest::keyClick(&m, Qt::Key_Return);
    EXPECT_EQ(m.toPlainText(), QStringLiteral("a\n"));
    EXPECT_TRUE(mlog.isEmpty());
}

} // namespace
} // namespace qv::test
