// The combo boxes: every text change heard (also at the loss of the focus),
// the undo history, and the contextual menu's commands.
#include "ControlsFixture.h"

#include "ui/controls/ComboBoxUndo.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace qv::test
{
namespace
{

TEST_F(ControlsTest, ComboUndoStepsBackToTheTextAtOpen)
{
    ComboBoxUndo box;
    QStringList changes;
    // Records the edit text at each TextChanged, so the order of every reported change can be
    // checked.
    QObject::connect(&box, &ComboBoxBugFix::TextChanged, [&] { changes << box.currentText(); });
    box.show();
    auto menu = std::make_unique<MenuItem>(QString(), QString());
    box.PopulateBase(menu.get());
    // Items marks disabled entries with " (off)". A box that was just opened has nothing to undo.
    EXPECT_EQ(Items(menu.get()).first(), QStringLiteral("Undo (off)")); // right after opening
    box.setFocus();
    QTest::keyClicks(box.lineEdit(), QStringLiteral("ab"));
    // The history starts with the text at open, an empty string, and gains one entry per typed
    // character.
    EXPECT_EQ(box.History(), (QStringList { "", "a", "ab" }));
    menu = std::make_unique<MenuItem>(QString(), QString());
    box.PopulateBase(menu.get());
    // Each Undo restores the previous entry and puts the cursor at its end: position 1 after "a".
    box.HandleItem(Item(menu.get(), QStringLiteral("Undo")));
    EXPECT_EQ(box.currentText(), QStringLiteral("a"));
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 1);
    box.HandleItem(Item(menu.get(), QStringLiteral("Undo")));
    EXPECT_EQ(box.currentText(), QString());
    // The first entry, the text at open, is never removed, so the history stops at one entry.
    EXPECT_EQ(box.History(), QStringList { "" });
    // Undo steps raise TextChanged as typing does: two typed changes, then two undone.
    EXPECT_EQ(changes, (QStringList { "a", "ab", "a", "" }));

    // A case-only change is an entry; ResetHistory keeps only the text.
    box.setEditText(QStringLiteral("smtp"));
    box.setEditText(QStringLiteral("SMTP"));
    EXPECT_EQ(box.History(), (QStringList { "", "smtp", "SMTP" }));
    // Only the current text remains after ResetHistory, so Undo can no longer go back past it.
    box.ResetHistory();
    EXPECT_EQ(box.History(), QStringList { "SMTP" });
}

TEST_F(ControlsTest, ComboMenuCommandsWorkOnTheEditText)
{
    ComboBoxUndo box;
    box.setEditText(QStringLiteral("abcd"));
    // The menu is built again after each state change, since which items are disabled is decided
    // when it is built.
    auto build = [&] {
        auto m = std::make_unique<MenuItem>(QString(), QString());
        box.PopulateBase(m.get());
        return m;
    };
    auto menu = build();
    EXPECT_EQ(Items(menu.get()).mid(2),
        (QStringList { "Cut (off)", "Copy (off)", "Paste (off)", "Delete (off)", "- (off)", "Select All", "- (off)",
            "Speech: [Start Speaking, Stop Speaking]" }));
    // Selects "bc", the two characters from index 1.
    box.lineEdit()->setSelection(1, 2);
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    menu = build();
    box.HandleItem(Item(menu.get(), QStringLiteral("Start Speaking")));
    EXPECT_EQ(spoken, QStringList { "bc" });
    // "bc" is replaced by "XY", giving "a" + "XY" + "d". The cursor ends after the pasted text, at
    // 3.
    box.HandleItem(Item(menu.get(), QStringLiteral("Paste")));
    EXPECT_EQ(box.currentText(), QStringLiteral("aXYd"));
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 3);
    box.lineEdit()->setSelection(1, 2);
    // Removes the "XY" selected at index 1, leaving "ad" with the cursor at 1. The clipboard then
    // holds the cut text, "XY".
    box.HandleItem(Item(menu.get(), QStringLiteral("Cut")));
    EXPECT_EQ(box.currentText(), QStringLiteral("ad"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("XY"));
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 1);
    box.HandleItem(Item(menu.get(), QStringLiteral("Select All")));
    EXPECT_EQ(box.lineEdit()->selectedText(), QStringLiteral("ad"));
    menu = build();
    // With all the text already selected, the rebuilt menu disables Select All.
    EXPECT_EQ(Items(menu.get())[7], QStringLiteral("Select All (off)"));
    // Each command is one undo step.
    box.HandleItem(Item(menu.get(), QStringLiteral("Undo")));
    EXPECT_EQ(box.currentText(), QStringLiteral("aXYd"));
}

TEST_F(ControlsTest, ComboRaisesAMissedTextChangeWhenTheFocusLeaves)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* box = new ComboBoxUndo;
    auto* other = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(other);
    QStringList events;
    QObject::connect(box, &ComboBoxBugFix::TextChanged, [&] { events << "TextChanged"; });
    QObject::connect(box, &ComboBoxBugFix::LostFocus, [&] { events << "LostFocus"; });
    w.show();
    QApplication::setActiveWindow(&w);
    box->setFocus();
    // RunUntil lets the focus events be processed. pHasFocus is the box's own record of its focus.
    ASSERT_TRUE(RunUntil([&] { return box->pHasFocus; }));
    other->setFocus();
    ASSERT_TRUE(RunUntil([&] { return !box->pHasFocus; }));
    // The text equals the last reported one, so losing the focus raises only LostFocus.
    EXPECT_EQ(events, QStringList { "LostFocus" });

    // The text differs from the last reported one: TextChanged first, and
    // again at every loss of the focus until a change is reported.
    events.clear();
    // Makes the last reported text differ from the current one, so the next loss of focus must
    // report it first.
    box->LastChangedText = QStringLiteral("old");
    box->setFocus();
    ASSERT_TRUE(RunUntil([&] { return box->pHasFocus; }));
    other->setFocus();
    ASSERT_TRUE(RunUntil([&] { return !box->pHasFocus; }));
    EXPECT_EQ(events, (QStringList { "TextChanged", "LostFocus" }));
    events.clear();
    // Upper case of the current text counts as equal, so RaiseNeededTextChange reports nothing.
    box->LastChangedText = box->currentText().toUpper(); // letter case alone: equal
    box->RaiseNeededTextChange();
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
} // namespace qv::test
