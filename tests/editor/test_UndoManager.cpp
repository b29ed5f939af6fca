/*
 * Tests UndoManager with two kinds of undoable action and with the edits of FakeEditorControl.
 * Logged writes "undo name" or "redo name" into a shared string list, so a test can read back
 * which actions ran and in what order. Failing throws from Undo. The fixture resets MessageRouter
 * before and after each test, and it counts menu refreshes through onMenuRefresh. The tests check
 * that actions with the same event id are grouped, that a push cuts the redo side, and that the
 * dirty state compares against the saved point. They also check that the undoing guard survives an
 * exception and that caret positions are clamped.
 */
#include "FakeEditorControl.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{
// An action that logs its undo and redo by name.
class Logged : public UndoableAction
{
public:
    // The id becomes the action's event id, which UndoManager uses to decide which neighbouring
    // actions undo and redo together.
    Logged(QString name, int32_t id, QStringList& log)
        : name_(std::move(name))
        , log_(log)
    {
        setEventID(id);
    }
    void Undo() override { log_ << QStringLiteral("undo ") + name_; }
    void Redo() override { log_ << QStringLiteral("redo ") + name_; }

private:
    QString name_;
    // Held by reference, so the list must outlive the action; in the fixture both the list and the
    // manager are members.
    QStringList& log_;
};

// Its Undo throws, so a test can see that UndoManager clears its undoing state when an action
// fails partway.
class Failing : public UndoableAction
{
public:
    void Undo() override { throw std::runtime_error("store refused"); }
    void Redo() override { }
};

class UndoHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageRouter::ResetForTesting();
        // Every menu refresh the manager asks for bumps the counter, which lets a test tell
        // whether a call refreshed the menus.
        undo.onMenuRefresh = [this] { ++refreshes; };
    }
    void TearDown() override { MessageRouter::ResetForTesting(); }
    // Pushes a Logged action that writes into the fixture's own log.
    void push(const char* name, int32_t id) { undo.Push(std::make_shared<Logged>(QString::fromLatin1(name), id, log)); }

    UndoManager undo;
    QStringList log;
    int refreshes = 0;
};
} // namespace

TEST_F(UndoHistory, GroupsByEventId)
{
    // With an empty history both calls do nothing, and they do not even refresh the menus, as the
    // next check shows.
    undo.Undo();
    undo.Redo();
    EXPECT_EQ(refreshes, 0);

    push("a", 5);
    push("b", 7);
    push("c", 7);
    // b and c share id 7, so one Undo reverses both, newest first, and stops at a (id 5). That
    // leaves 1 action to undo and 2 to redo.
    undo.Undo();
    EXPECT_EQ(log, (QStringList { "undo c", "undo b" }));
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.redoCount(), 2);
    log.clear();
    // Redo replays the same group in the order the actions were pushed.
    undo.Redo();
    EXPECT_EQ(log, (QStringList { "redo b", "redo c" }));

    UndoManager zero;
    QStringList zlog;
    // Two actions with id 0 are not grouped: one Undo reverses only y.
    zero.Push(std::make_shared<Logged>("x", 0, zlog));
    zero.Push(std::make_shared<Logged>("y", 0, zlog));
    zero.Undo();
    EXPECT_EQ(zlog, QStringList { "undo y" });

    UndoManager mixed;
    QStringList mlog;
    // p and r both carry 4, but q with 9 lies between them, so grouping stops at q and one Undo
    // reverses only r.
    for (auto [n, id] : { std::pair { "p", 4 }, { "q", 9 }, { "r", 4 } })
        mixed.Push(std::make_shared<Logged>(n, id, mlog));
    mixed.Undo();
    EXPECT_EQ(mlog, QStringList { "undo r" });
    // Taken just before the call so that only its own refresh is counted.
    const int before = refreshes;
    undo.Undo(3); // top carries 5: nothing moves, the menus still refresh
    EXPECT_EQ(undo.undoCount(), 3);
    EXPECT_EQ(refreshes, before + 1);
}

TEST_F(UndoHistory, PushCutsTheRedoBranch)
{
    push("a", 1);
    push("b", 2);
    undo.Undo();
    EXPECT_TRUE(undo.CanRedo());
    // Pushing after an undo drops b from the redo side.
    push("c", 3);
    EXPECT_FALSE(undo.CanRedo());
    // Reset empties both sides and clears the dirty and undoing states.
    undo.Reset();
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_FALSE(undo.isDirty());
    EXPECT_FALSE(undo.isUndoing());
}

// The dirty state follows the text, not a count of moves.
TEST_F(UndoHistory, DirtyMeansTheTextDiffersFromTheSavedState)
{
    EXPECT_FALSE(undo.isDirty());
    push("a", 1);
    push("b", 2);
    EXPECT_TRUE(undo.isDirty());
    // Marks the current history point as the saved one.
    undo.ResetDirtyFlag(); // saved
    EXPECT_FALSE(undo.isDirty());
    // One step back from the saved point makes the text differ; Redo returns to it and clears the
    // dirty state again.
    undo.Undo();
    EXPECT_TRUE(undo.isDirty());
    undo.Redo();
    EXPECT_FALSE(undo.isDirty());
    // Undo then a new edit: the text is not the saved one, and stays
    // different whatever is undone or redone afterwards.
    undo.Undo();
    // The saved point held a then b, but this push cuts b off. From here on, no sequence of undo
    // and redo reaches that point again, so only ResetDirtyFlag clears the state.
    push("c", 3);
    EXPECT_TRUE(undo.isDirty());
    undo.Undo();
    EXPECT_TRUE(undo.isDirty());
    undo.Undo();
    EXPECT_TRUE(undo.isDirty());
    undo.ResetDirtyFlag();
    EXPECT_FALSE(undo.isDirty());
}

TEST_F(UndoHistory, GuardIsResetWhenAnActionFails)
{
    undo.Push(std::make_shared<Failing>());
    // The exception passes out of Undo unchanged to the caller.
    EXPECT_THROW(undo.Undo(), std::runtime_error);
    EXPECT_FALSE(undo.isUndoing());
    push("later", 1);
    // Only "later" is counted, so the failing action no longer sits on the undo side, and the
    // manager still records after the throw.
    EXPECT_EQ(undo.undoCount(), 1); // still recording
}

TEST_F(UndoHistory, UndoingEditsOfTheControlRecordsNothingNew)
{
    FakeEditorControl control;
    control.setText(QStringLiteral("abcdef"));
    control.caret = 2;
    // Insert records its own action in control.undo.
    control.Insert(2, QStringLiteral("XYZ"));
    EXPECT_EQ(control.text(), QStringLiteral("abXYZcdef"));
    // The undo restores the text and caret 2, and the undo's own edit of the control is not
    // recorded: 0 left to undo, 1 to redo.
    control.undo.Undo();
    EXPECT_EQ(control.text(), QStringLiteral("abcdef"));
    EXPECT_EQ(control.caret, 2);
    EXPECT_EQ(control.undo.undoCount(), 0);
    EXPECT_EQ(control.undo.redoCount(), 1);
    control.undo.Redo();
    EXPECT_EQ(control.text(), QStringLiteral("abXYZcdef"));
    // After the redo the caret is 2 + 3 = 5, just after the inserted "XYZ".
    EXPECT_EQ(control.caret, 5);

    // A deletion, typed as a run: one undo restores both characters.
    control.currentEventId = 77;
    control.caret = 9;
    // Both removals carry event id 77, so they form one group. The first deletes "f" at 8 of the 9
    // characters, the second "e" at 7, and one Undo puts both back with the caret at 9.
    control.Remove(8, 1, true);
    control.Remove(7, 1, true);
    EXPECT_EQ(control.text(), QStringLiteral("abXYZcd"));
    control.undo.Undo();
    EXPECT_EQ(control.text(), QStringLiteral("abXYZcdef"));
    EXPECT_EQ(control.caret, 9);
    // The line index must still be consistent after a grouped undo.
    control.lines.checkInvariants();

    // A refused edit records nothing.
    const int count = control.undo.undoCount();
    // Offset 99 lies past the 9-character text, so Replace throws and the undo count stays the
    // same.
    EXPECT_THROW(control.Replace(99, 0, QStringLiteral("x"), -1), OutOfBoundsException);
    EXPECT_EQ(control.undo.undoCount(), count);
}

TEST_F(UndoHistory, CaretIsClampedAndAGoneControlIsLeftAlone)
{
    FakeEditorControl control;
    control.setText(QStringLiteral("hello"));
    // On "hello" a position of 50 past the end brings the caret to 5, the text length, and -4
    // brings it to 0.
    UndoableDelete far(control, 0, QString(), 50, 0);
    far.Undo();
    EXPECT_EQ(control.caret, 5);
    UndoableDelete before(control, 0, QString(), -4, 0);
    before.Undo();
    EXPECT_EQ(control.caret, 0);

    // The action outlives the control it was made for, which is destroyed at the end of the inner
    // block.
    std::unique_ptr<UndoableReplace> orphan;
    {
        FakeEditorControl gone;
        gone.setText(QStringLiteral("abc"));
        orphan = std::make_unique<UndoableReplace>(gone, 0, QStringLiteral("a"), QStringLiteral("b"), 0, 0);
    }
    orphan->Undo(); // nothing to reach: no crash, no effect
    orphan->Redo();
    SUCCEED();
}
