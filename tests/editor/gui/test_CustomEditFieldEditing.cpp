/*
 * Checks how an EditingField changes its text and keeps its undo history: inserting, replacing and
 * removing, line-break handling, word and placeholder deletion, undo runs, the dirty mark, redo
 * events, read-only refusal and bounds checking. Most tests use the fixture's editor and its
 * recorder `events`. They clear the recorder before the step under test so that only that step's
 * insert, remove, text-changed and selection events are counted. A plain-string model,
 * ModelReplace, mirrors the editor's line-break rules, so a long random run of edits can be
 * compared with it step by step and then undone back to the start.
 */
#include "EditingTestSupport.h"

#include "editor/TextPlaceholder.h"
#include "framework/Exceptions.h"

#include <gtest/gtest.h>
#include <random>

using namespace qv;
using namespace qv::test;

using EditorText = EditFieldTest;

TEST_F(EditorText, InsertingAndAppendingOnAnEmptyEditor)
{
    // Runs once with Insert and once with AppendText, each on a fresh editor with its own
    // recorder, so the fixture's state plays no part.
    for (const bool append : { false, true }) {
        EditingField e;
        EditRecorder r;
        e.setEventHandler(&r);
        if (append)
            e.AppendText(QStringLiteral("abc"));
        else
            e.Insert(0, QStringLiteral("abc"));
        EXPECT_EQ(e.Text(), QStringLiteral("abc"));
        EXPECT_EQ(e.CaretPos(), 3);
        ASSERT_EQ(r.inserted.size(), 1u);
        EXPECT_EQ(r.inserted[0].offset, 0);
        EXPECT_EQ(r.inserted[0].text, QStringLiteral("abc"));
        EXPECT_EQ(r.textChanged, 1);
        e.check();
    }
}

TEST_F(EditorText, EnterAndReturnStoreTheLineTablesLineEnding)
{
    // Character 3 and a CR, inserted into a text with no breaks, both become a single CR that
    // splits the line at 5 and leaves the caret at 6.
    for (const QChar c : { QChar(3), QChar(13) }) {
        editor->setText(QStringLiteral("hello world"));
        editor->Replace(5, 0, QString(c), -1);
        EXPECT_EQ(editor->Text(), QStringLiteral("hello\r world"));
        EXPECT_EQ(editor->CaretPos(), 6);
        EXPECT_EQ(editor->LineCount(), 2);
        editor->check();
    }
}

TEST_F(EditorText, DeletingASelectionIsAnInsertionOfNothing)
{
    // Backspace, Delete, Cut and Clear on a selection each report one insertion of an empty string
    // at the selection's start, and no removal.
    const std::function<void()> deletions[] = {
        [this] { key(Qt::Key_Backspace); },
        [this] { key(Qt::Key_Delete); },
        [this] { editor->_EditCut_Action(); },
        [this] { editor->_EditClear_Action(); },
    };
    for (const auto& remove : deletions) {
        editor->setText(QStringLiteral("abcdef"));
        // Selects "bcd" (start 1, length 3), which leaves "aef" once removed.
        select(1, 3);
        events.clear();
        remove();
        EXPECT_EQ(editor->Text(), QStringLiteral("aef"));
        ASSERT_EQ(events.inserted.size(), 1u);
        EXPECT_EQ(events.inserted[0].offset, 1);
        EXPECT_TRUE(events.inserted[0].text.isEmpty());
        EXPECT_TRUE(events.removed.empty());
    }
}

TEST_F(EditorText, BackspaceAtTheStartAndDeleteAtTheEndDoNothing)
{
    editor->setText(QStringLiteral("ab"));
    events.clear();
    editor->setCaretPos(0);
    // Backspace at 0 and Delete at the end have nothing to take: no event, no beep and no undo
    // step.
    key(Qt::Key_Backspace);
    editor->setCaretPos(2);
    key(Qt::Key_Delete);
    EXPECT_EQ(editor->Text(), QStringLiteral("ab"));
    EXPECT_EQ(events.textChanged, 0);
    EXPECT_TRUE(events.inserted.empty());
    EXPECT_TRUE(events.removed.empty());
    EXPECT_EQ(editor->beepCount(), 0);
    EXPECT_FALSE(editor->CanUndo());
}

TEST_F(EditorText, BackspaceAndDeleteTakeACrLfLineBreakWhole)
{
    editor->setText(QStringLiteral("ab\r\ncd"));
    // Caret 4 is after the LF. Backspace takes the CR and LF together, moves the caret to 2 and
    // joins the two lines.
    editor->setCaretPos(4);
    key(Qt::Key_Backspace);
    EXPECT_EQ(editor->Text(), QStringLiteral("abcd"));
    EXPECT_EQ(editor->CaretPos(), 2);
    EXPECT_EQ(editor->LineCount(), 1);
    editor->check();
    editor->Undo();
    EXPECT_EQ(editor->Text(), QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(editor->LineCount(), 2);

    editor->setCaretPos(2);
    key(Qt::Key_Delete);
    EXPECT_EQ(editor->Text(), QStringLiteral("abcd"));
    EXPECT_EQ(editor->CaretPos(), 2);
    editor->check();

    // Lone CR and LF go one at a time.
    editor->setText(QStringLiteral("a\n\rb"));
    // Caret 3 is after the lone CR, which goes alone; the LF before it is a break of its own and
    // stays.
    editor->setCaretPos(3);
    key(Qt::Key_Backspace);
    EXPECT_EQ(editor->Text(), QStringLiteral("a\nb"));
    editor->check();
}

TEST_F(EditorText, OptionBackspaceAndDeleteTakeWords)
{
    editor->setText(QStringLiteral("one two three"));
    // Caret 7 is at the end of "two". Option+Backspace takes that word and leaves the caret at 4,
    // between the two spaces.
    editor->setCaretPos(7);
    key(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(editor->Text(), QStringLiteral("one  three"));
    EXPECT_EQ(editor->CaretPos(), 4);
    // The scanners start beyond the neighbouring character: from just
    // before a space, the space and the next word go.
    key(Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(editor->Text(), QStringLiteral("one "));
}

TEST_F(EditorText, BackspaceNextToAPlaceholderTakesItWhole)
{
    // "ab" + a seven-character placeholder + "cd".
    for (const bool forward : { false, true }) {
        editor->setText(QStringLiteral("ab<#x#>cd"));
        auto line = editor->lines().getLine(0);
        line->placeholders.push_back(
            std::make_shared<TextPlaceholder>(2, 5, 4, 1, 0x000000, 0xCCCCCC, false, false, false));
        // Delete at 2 and Backspace at 7 each touch an edge of the placeholder. Either one removes
        // all of it as a single undo step, and because setText cleared the history, nothing else
        // is left to undo.
        editor->setCaretPos(forward ? 2 : 7);
        editor->DeleteChars(forward);
        EXPECT_EQ(editor->Text(), QStringLiteral("abcd")) << forward;
        editor->Undo();
        EXPECT_EQ(editor->Text(), QStringLiteral("ab<#x#>cd")) << "one undo step";
        EXPECT_FALSE(editor->CanUndo());
    }
}

TEST_F(EditorText, ARunOfTypingIsOneUndoStepAndEachSelTextIsOne)
{
    type(QStringLiteral("abc"));
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    // undoSteps() undoes the whole history here, as the empty text after it shows; "abc" typed in
    // one run counts as a single step.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(editor->Text(), QString());

    // Each setSelText is a separate step, so three calls give three steps.
    for (const char* s : { "x", "y", "z" })
        editor->setSelText(QString::fromLatin1(s));
    EXPECT_EQ(editor->Text(), QStringLiteral("xyz"));
    EXPECT_EQ(undoSteps(), 3);
}

TEST_F(EditorText, SettingTheTextForgetsTheHistoryAndKeepsHighlightedRanges)
{
    type(QStringLiteral("abc"));
    // Adds a highlighted range before replacing the text, to show that setText keeps it.
    editor->HighlightedRanges().AddSelection(std::make_shared<CharSelection>(0, 2, 0, 0, 0xFFFF00));
    events.clear();
    // setText clears the history and the dirty mark, reports one text change but no insertion, and
    // puts the caret at 0.
    editor->setText(QStringLiteral("new text"));
    EXPECT_FALSE(editor->CanUndo());
    EXPECT_FALSE(editor->IsDirty());
    EXPECT_EQ(events.textChanged, 1);
    EXPECT_TRUE(events.inserted.empty());
    EXPECT_EQ(editor->HighlightedRanges().SelectionCount(), 1);
    EXPECT_EQ(editor->CaretPos(), 0);

    // An edit clears them.
    editor->Insert(0, QStringLiteral("x"));
    // Any edit, here an Insert, drops the highlighted ranges.
    EXPECT_EQ(editor->HighlightedRanges().SelectionCount(), 0);
}

TEST_F(EditorText, TheDirtyMarkFollowsUndoAndRedo)
{
    type(QStringLiteral("a"));
    EXPECT_TRUE(editor->IsDirty());
    // Marks the current state ("a") as the clean one; undo and redo then move the dirty mark away
    // from it and back.
    editor->ResetUndoDirtyFlag();
    EXPECT_FALSE(editor->IsDirty());
    editor->Undo();
    EXPECT_TRUE(editor->IsDirty());
    editor->Redo();
    EXPECT_FALSE(editor->IsDirty());
    editor->Undo();
    // A new edit after undoing past the saved state: no way back to it.
    editor->Insert(0, QStringLiteral("b"));
    // Once "b" has been inserted after undoing "a", the clean state "a" can no longer be reached,
    // so undoing "b" leaves the editor dirty. ResetUndo then clears both the history and the mark.
    editor->Undo();
    EXPECT_TRUE(editor->IsDirty());
    editor->ResetUndo();
    EXPECT_FALSE(editor->IsDirty());
    EXPECT_FALSE(editor->CanUndo());
}

TEST_F(EditorText, RedoneEditsRaiseTheirEvents)
{
    editor->setText(QStringLiteral("abc"));
    editor->setCaretPos(3);
    key(Qt::Key_Backspace);
    editor->Undo();
    events.clear();
    // Redoing the Backspace raises a removal of "c" and two text changes, one from the removal and
    // one from Redo itself.
    editor->Redo();
    EXPECT_EQ(editor->Text(), QStringLiteral("ab"));
    ASSERT_EQ(events.removed.size(), 1u);
    EXPECT_EQ(events.removed[0].text, QStringLiteral("c"));
    EXPECT_EQ(events.textChanged, 2) << "once from Remove, once from Redo";

    editor->CurrentEventID = 0; // not part of the deleting run
    editor->Insert(0, QStringLiteral("x"));
    editor->Undo();
    events.clear();
    // Redoing an insertion reports one text change and a selection change, but no insertion event.
    editor->Redo();
    EXPECT_EQ(editor->Text(), QStringLiteral("xab"));
    EXPECT_EQ(events.textChanged, 1);
    EXPECT_TRUE(events.inserted.empty());
    ASSERT_FALSE(events.selChanged.empty());
    EXPECT_EQ(events.selChanged.back(), (std::vector<int32_t> { 1, 1, 0 }));

    // An empty stack still reports.
    while (editor->CanRedo())
        editor->Redo();
    events.clear();
    // With nothing left to redo, Redo still reports one text change and one selection change.
    editor->Redo();
    EXPECT_EQ(events.textChanged, 1);
    EXPECT_EQ(events.selChanged.size(), 1u);
}

TEST_F(EditorText, AReadOnlyEditorRefusesEveryEditWithABeep)
{
    editor->setText(QStringLiteral("abc"));
    editor->setReadOnly(true);
    events.clear();
    // Insert, both Removes (even the empty one), setSelText and typing each beep once and change
    // nothing: five beeps, no events and no undo step.
    editor->Insert(1, QStringLiteral("x"));
    editor->Remove(0, 1, false);
    editor->Remove(0, 0, false);
    select(0, 2);
    editor->setSelText(QStringLiteral("y"));
    type(QStringLiteral("z"));
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(editor->beepCount(), 5);
    EXPECT_EQ(events.textChanged, 0);
    EXPECT_TRUE(events.inserted.empty());
    EXPECT_TRUE(events.removed.empty());
    EXPECT_FALSE(editor->CanUndo());
    // setText is not an edit, so it is accepted in read-only mode.
    editor->setText(QStringLiteral("loaded"));
    EXPECT_EQ(editor->Text(), QStringLiteral("loaded")) << "a new text is not refused";
}

TEST_F(EditorText, EditsOutsideTheTextAreRefusedBeforeAnythingIsRecorded)
{
    editor->setText(QStringLiteral("abc"));
    // Insert past the end and Replace at a negative offset throw OutOfBoundsException before any
    // history is written.
    EXPECT_THROW(editor->Insert(4, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(editor->Replace(-1, 0, QStringLiteral("x"), -1), OutOfBoundsException);
    EXPECT_FALSE(editor->CanUndo());
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));

    events.clear();
    // Remove with a negative start, at the end or past the end raises nothing, changes nothing and
    // records nothing.
    editor->Remove(-1, 1, true);
    editor->Remove(3, 1, false);
    editor->Remove(9, 1, false);
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    EXPECT_TRUE(events.removed.empty());
    EXPECT_FALSE(editor->CanUndo());
}

TEST_F(EditorText, RemovingTextBeforeTheSelectionKeepsItInsideTheText)
{
    editor->setText(QStringLiteral("abcdef"));
    // The selection "ef" at 4 would run past the shortened text if it stayed put. The checks only
    // demand that it stays inside the text and matches SelText.
    select(4, 2);
    editor->Remove(0, 3, false);
    EXPECT_EQ(editor->Text(), QStringLiteral("def"));
    EXPECT_LE(editor->SelStart() + editor->SelLength(), editor->TextLength());
    EXPECT_EQ(editor->SelText(), editor->Text().mid(editor->SelStart(), editor->SelLength()));
}

namespace
{
// The text the editor holds after replacing n characters at `at` by t, as a
// plain string: a lone CR (a typed Return) becomes a line break of the
// document's kind (its first break's) that joins no neighbour, and a lone CR
// and an LF that an edit would bring together are kept apart by a CR of the
// LF's own.
void ModelReplace(std::u32string& model, size_t at, size_t n, std::u32string t)
{
    // The characters on each side of the replaced range, with 0 standing for the edge of the text.
    const char32_t before = at > 0 ? model[at - 1] : 0;
    const char32_t after = at + n < model.size() ? model[at + n] : 0;
    // A lone CR stands for a typed Return and takes the document's kind: that of the first break,
    // or CR when there is none. The kind gives way where it would join a neighbour: between a CR
    // and an LF the Return becomes CR LF, before an LF in a CR document it becomes LF, and after a
    // CR in an LF document it becomes CR.
    if (t == U"\r") {
        std::u32string kind = U"\r";
        if (const size_t b = model.find_first_of(U"\r\n"); b != std::u32string::npos)
            kind = model.compare(b, 2, U"\r\n") == 0 ? U"\r\n" : model.substr(b, 1);
        if (before == U'\r' && after == U'\n')
            t = U"\r\n";
        else if (kind == U"\r" && after == U'\n')
            t = U"\n";
        else if (kind == U"\n" && before == U'\r')
            t = U"\r";
        else
            t = kind;
    }
    // With nothing replaced, these fall back to the neighbours, so a CR directly before an LF
    // counts as a CR LF pair, and neither is lone.
    const char32_t firstReplaced = n > 0 ? model[at] : after;
    const char32_t lastReplaced = n > 0 ? model[at + n - 1] : before;
    // loneCR means the preceding CR is not half of a CR LF; loneLF means the same for the
    // following LF.
    const bool loneCR = before == U'\r' && firstReplaced != U'\n';
    const bool loneLF = after == U'\n' && lastReplaced != U'\r';
    // A deletion that would bring a lone CR up to a lone LF leaves a CR between them, so the LF
    // gets a CR of its own. For example, deleting "b" from "a\rb\nc" gives "a\r\r\nc", which is
    // still three lines.
    if (t.empty()) {
        if (n > 0 && loneCR && loneLF)
            t = U"\r";
    } else {
        // Inserted text that ends in CR before a lone LF gets another CR for that LF, and text
        // that starts with LF after a lone CR gets a CR in front.
        if (loneLF && t.back() == U'\r')
            t += U'\r';
        if (loneCR && t.front() == U'\n')
            t.insert(t.begin(), U'\r');
    }
    model.replace(at, n, t);
}
} // namespace

TEST_F(EditorText, RandomEditsAgreeWithAPlainStringAndUndoBackToTheStart)
{
    // A fixed seed makes the 300 steps the same on every run, so the step number reported by a
    // failure can be reproduced.
    std::mt19937 rng(20261213);
    const QString pieces[] = { QStringLiteral("a"), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
        QStringLiteral("xyz"), QStringLiteral("<p>\r\nq"), QStringLiteral("\u00e9"), QStringLiteral("\U0001F600") };
    const QString start = QStringLiteral("line one\r\nline two\nthree\rfour");
    editor->setText(start);
    std::u32string model = start.toStdU32String();
    std::vector<std::u32string> states { model };
    for (int step = 0; step < 300; ++step) {
        const auto len = static_cast<CharPos>(model.size());
        // at may equal the length, which is an edit at the very end.
        const CharPos at = std::uniform_int_distribution<CharPos>(0, len)(rng);
        // 0 inserts, 1 removes and 2 replaces; an empty text always inserts.
        const int kind = std::uniform_int_distribution<int>(0, 2)(rng);
        // Resetting CurrentEventID before each edit keeps every edit a separate undo step, so undo
        // can be checked against the recorded states one by one.
        editor->CurrentEventID = 0;
        if (kind == 0 || len == 0) {
            const QString& t = pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)];
            editor->Insert(at, t);
            ModelReplace(model, static_cast<size_t>(at), 0, t.toStdU32String());
        } else if (kind == 1) {
            // Removes up to four characters without running past the end; n can be 0.
            const CharPos n = std::uniform_int_distribution<CharPos>(0, std::min<CharPos>(4, len - at))(rng);
            editor->Remove(at, n, false);
            ModelReplace(model, static_cast<size_t>(at), static_cast<size_t>(n), std::u32string());
            if (n == 0)
                continue; // nothing recorded
        } else {
            const CharPos n = std::uniform_int_distribution<CharPos>(0, std::min<CharPos>(3, len - at))(rng);
            const QString& t = pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)];
            editor->Replace(at, n, t, 0);
            ModelReplace(model, static_cast<size_t>(at), static_cast<size_t>(n), t.toStdU32String());
        }
        // Compared as UTF-32 so that the emoji counts as one character on both sides.
        ASSERT_EQ(editor->Text().toStdU32String(), model) << "step " << step;
        editor->check();
        states.push_back(model);
    }
    // Every state comes back in turn.
    for (auto it = states.rbegin() + 1; it != states.rend() && editor->CanUndo(); ++it) {
        // Walks back through the recorded states from the next-to-last, with one undo per state.
        editor->Undo();
        ASSERT_EQ(editor->Text().toStdU32String(), *it);
        editor->check();
    }
    EXPECT_EQ(editor->Text(), start);
    // Redoing everything must rebuild the final text.
    while (editor->CanRedo())
        editor->Redo();
    EXPECT_EQ(editor->Text().toStdU32String(), model);
    editor->check();
}
