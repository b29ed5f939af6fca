// The editor's mouse: clicks and drags in the text and the gutter, and text
// dragged and dropped.
#include "EditorWidgetTestSupport.h"

#include "editor/LineManager.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// Records the owner callbacks the editor fires: the line of each gutter click and the number of
// mouse-ups. SetUp hands it to the editor through setEventHandler, so tests read the editor's
// notifications from here.
struct GutterOwner : RecordingEditorOwner {
    void GutterClicked(LineIndex line, int32_t, int32_t) override { gutterLines.push_back(line); }
    void MouseUp(int32_t, int32_t) override { ++mouseUps; }
    std::vector<LineIndex> gutterLines;
    int mouseUps = 0;
};

// An editor whose text drags are played out on itself: the drag moves over
// and drops at dropAt (points) instead of waiting for a real pointer.
class DragTestEditField : public TestEditField
{
public:
    // Widget point where the simulated drag drops. It must be set before the press and drag that
    // start a text drag.
    QPoint dropAt;
    bool dragged = false;

protected:
    // Delivers the drop to this same editor at once, so a text move is finished by the time dragTo
    // returns. The dragged flag lets a test check that a drag began at all.
    void runTextDrag(QDrag& drag) override
    {
        dragged = true;
        DropOnto(*this, drag.mimeData(), dropAt);
    }
};

class MouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<DragTestEditField>();
        editor->setEventHandler(&owner);
        editor->resize(400, 300);
        editor->show();
        editor->setText(QStringLiteral("alpha beta gamma\r\nsecond line here\nthird line\nfourth"));
    }
    void TearDown() override
    {
        // The editor is released before CloseAllWindows, so no window of this test is left open
        // for the next one.
        editor.reset();
        CloseAllWindows();
    }
    // The point (in points) on the left edge of the character at offset.
    QPoint at(CharPos offset)
    {
        int32_t x = 0, y = 0;
        editor->XYAtCharPos(offset, x, y);
        // x + 1 lands just inside the character's cell. Moving up half a row from the y that
        // XYAtCharPos reports puts the point mid-row, where a hit test resolves to this line.
        return QPoint(x + 1, y - editor->TextHeight() / 2);
    }
    // x = 2 falls inside the gutter once line numbers are on; the gutter test checks that
    // LineNumOffset exceeds 4 first.
    QPoint gutter(LineIndex line) { return QPoint(2, at(editor->CharPosAtLineNum(line)).y()); }
    void press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(editor.get(), Qt::LeftButton, mods, p);
    }
    void dragTo(QPoint p) { moveTo(p, Qt::LeftButton); }
    void moveTo(QPoint p, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // The event is built directly so the held buttons can be given: dragTo passes the left
        // button and a plain moveTo passes none.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(p), editor->mapToGlobal(QPointF(p)), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(editor.get(), &move);
    }
    void release(QPoint p) { QTest::mouseRelease(editor.get(), Qt::LeftButton, Qt::NoModifier, p); }
    void dropFromOutside(const QString& text, QPoint p)
    {
        QMimeData data;
        data.setText(text);
        // This plays the enter, move and drop sequence of a drag from another program. If the
        // editor refuses the enter event, the ASSERT leaves this helper before move and drop are
        // sent.
        QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.get(), &move);
        QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.get(), &drop);
    }

    GutterOwner owner;
    std::unique_ptr<DragTestEditField> editor;
};

TEST_F(MouseTest, ClicksPlaceTheCaretAndShiftClicksSelectFromIt)
{
    press(at(6));
    release(at(6));
    EXPECT_EQ(editor->CaretPos(), 6);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_EQ(owner.mouseUps, 1);
    press(at(22), Qt::ShiftModifier);
    release(at(22));
    EXPECT_EQ(editor->SelStart(), 6);
    EXPECT_EQ(editor->SelLength(), 16);
    EXPECT_EQ(editor->CaretPos(), 6);
}

TEST_F(MouseTest, DraggingSelectsFromWhereThePressWas)
{
    press(at(2));
    dragTo(at(2) + QPoint(3, 0)); // under the four-pixel threshold: nothing yet
    EXPECT_EQ(editor->SelLength(), 0);
    // This selects from the press at 2 to 25. Dragging back to 0 swaps the ends, so the selection
    // becomes 0..2.
    dragTo(at(25));
    EXPECT_EQ(editor->SelStart(), 2);
    EXPECT_EQ(editor->SelLength(), 23);
    dragTo(at(0));
    EXPECT_EQ(editor->SelStart(), 0);
    EXPECT_EQ(editor->SelLength(), 2);
    release(at(0));
    EXPECT_FALSE(editor->textDragState());
}

TEST_F(MouseTest, TheGutterSelectsWholeLines)
{
    // Line numbers must be on for the gutter to exist.
    editor->setDisplayLineNumbers(true);
    ASSERT_GT(editor->LineNumOffset(), 4);
    press(gutter(1));
    EXPECT_EQ(editor->SelStart(), 18);
    EXPECT_EQ(editor->SelLength(), 16); // without its line break
    EXPECT_EQ(owner.gutterLines, std::vector<LineIndex> { 1 });
    dragTo(gutter(3));
    EXPECT_EQ(editor->SelStart(), 18);
    EXPECT_EQ(editor->SelLength(), 34);
    dragTo(gutter(0));
    EXPECT_EQ(editor->SelStart(), 0);
    EXPECT_EQ(editor->SelLength(), 34); // up to the end of line 1's text
    release(gutter(0));
    EXPECT_EQ(owner.mouseUps, 0); // no mouse-up event over the gutter
}

TEST_F(MouseTest, AClickInsideTheSelectionWithoutDragPutsTheCaretThere)
{
    editor->changeSelection(0, 16);
    // A press inside the selection arms a text drag and keeps the selection. Only a release
    // without movement collapses it to a caret.
    press(at(8));
    EXPECT_EQ(editor->SelLength(), 16);
    EXPECT_TRUE(editor->textDragState());
    release(at(8));
    EXPECT_EQ(editor->CaretPos(), 8);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_FALSE(editor->textDragState());
}

TEST_F(MouseTest, MovingTextInsideTheEditorIsOneUndoStep)
{
    const QString original = editor->Text();
    editor->changeSelection(0, 5); // "alpha"
    editor->dropAt = at(17); // after "gamma"
    press(at(2));
    dragTo(at(12));
    EXPECT_TRUE(editor->dragged);
    EXPECT_EQ(editor->Text(), QStringLiteral(" beta gammaalpha\r\nsecond line here\nthird line\nfourth"));
    EXPECT_EQ(editor->SelStart(), 11);
    EXPECT_EQ(editor->SelLength(), 5);
    // The drag is over: nothing of it stays behind.
    EXPECT_FALSE(editor->textDragState());

    // A single Undo takes back both the removal and the insertion, and nothing is left to undo.
    editor->Undo();
    EXPECT_EQ(editor->Text(), original);
    EXPECT_FALSE(editor->CanUndo());
}

TEST_F(MouseTest, DoubleClickingABracketSelectsUpToItsPartner)
{
    editor->setText(QStringLiteral("call(a, [b]) x) y"));
    // Two press/release pairs at the same spot in quick succession make a double click. In
    // "call(a, [b]) x) y", offset 4 is in front of "(", offset 10 in front of "]", and offset 14
    // in front of an unmatched ")".
    auto doubleClick = [&](CharPos offset) {
        for (int i = 0; i < 2; ++i) {
            press(at(offset));
            release(at(offset));
        }
    };
    doubleClick(4);
    EXPECT_EQ(editor->SelText(), QStringLiteral("a, [b]"));
    doubleClick(10);
    EXPECT_EQ(editor->SelText(), QStringLiteral("b"));
    // The closing bracket of nothing selects nothing.
    doubleClick(14);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_EQ(editor->CaretPos(), 14);
}

TEST_F(MouseTest, TypingAfterAMoveIsAnUndoStepOfItsOwn)
{
    QTest::keyClicks(editor.get(), QStringLiteral("z"));
    const QString typed = editor->Text();
    editor->changeSelection(1, 5); // "alpha"
    editor->dropAt = at(18); // after "gamma"
    press(at(3));
    dragTo(at(12));
    ASSERT_TRUE(editor->dragged);
    const QString moved = editor->Text();
    ASSERT_TRUE(moved.startsWith(QStringLiteral("z beta gammaalpha")));
    QTest::keyClicks(editor.get(), QStringLiteral("q"));
    // The first Undo removes only the "q", and the second takes back the move. Neither merges with
    // the typing before or after it.
    editor->Undo();
    EXPECT_EQ(editor->Text(), moved);
    editor->Undo();
    EXPECT_EQ(editor->Text(), typed);
}

TEST_F(MouseTest, DroppingOntoTheDraggedTextChangesNothing)
{
    const QString original = editor->Text();
    editor->changeSelection(6, 4); // "beta"
    // Offset 8 lies inside "beta" (6..10), so the drop lands on the text being dragged.
    editor->dropAt = at(8);
    press(at(7));
    dragTo(at(20));
    EXPECT_TRUE(editor->dragged);
    EXPECT_EQ(editor->Text(), original);
    EXPECT_FALSE(editor->textDragState());
}

TEST_F(MouseTest, TextDroppedFromAnotherProgramIsCopiedIn)
{
    dropFromOutside(QStringLiteral("NEW "), at(6));
    EXPECT_EQ(editor->Text().left(14), QStringLiteral("alpha NEW beta"));
    // The dropped text is inserted at the drop point and left selected.
    EXPECT_EQ(editor->SelStart(), 6);
    EXPECT_EQ(editor->SelLength(), 4);
    editor->Undo();
    EXPECT_EQ(editor->Text().left(10), QStringLiteral("alpha beta"));

    // Data without text is refused.
    QMimeData data;
    data.setData(QStringLiteral("application/octet-stream"), "x");
    QDragEnterEvent enter(at(0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Events are constructed accepted, so the flag is cleared first; isAccepted then reflects only
    // the editor's decision.
    enter.setAccepted(false);
    QApplication::sendEvent(editor.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(MouseTest, TheCursorFollowsTextAndGutter)
{
    editor->setDisplayLineNumbers(true);
    // A stale hover block is set so the test can check that moving over the gutter clears it.
    editor->MouseOverBlock = QRect(0, 0, 5, 5);
    moveTo(gutter(0));
    EXPECT_EQ(editor->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(editor->MouseOverBlock.has_value());
    moveTo(at(3));
    EXPECT_EQ(editor->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(MouseTest, TheDragImageShowsTheStartOfALongSelection)
{
    editor->setText(QString(300, QLatin1Char('x')));
    editor->changeSelection(0, 300);
    editor->dropAt = at(0);
    // The 300-character selection is wider than the widget, and the image width stays within the
    // widget width.
    const Picture image = editor->SelectedTextDragImagePublic();
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->width(), 10);
    EXPECT_LE(image->width(), editor->width());
    EXPECT_GT(image->height(), 4);
}

} // namespace
