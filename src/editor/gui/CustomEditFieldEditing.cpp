// Text changes and undo of the code editor control: every change of the text
// passes through Replace, Insert or Remove (or setText for the whole text).

#include "editor/gui/CustomEditField.h"

#include "editor/GapBuffer.h"
#include "editor/LineHighlighter.h"
#include "editor/LineManager.h"
#include "editor/ModifiedLineRangeManager.h"
#include "editor/TextChars.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"
#include "editor/UndoManager.h"
#include "editor/UndoableDelete.h"
#include "editor/UndoableReplace.h"
#include "editor/WordScanner.h"
#include "framework/Exceptions.h"

#include <QApplication>

namespace qv
{

// Saves the current IgnoreRepaint value and sets it to true; the destructor puts the saved value
// back, so nested holds unwind correctly (an inner hold restores true, the outer one restores the
// original value).
CustomEditField::RepaintHold::RepaintHold(CustomEditField& editor)
    : editor_(editor)
    , saved_(editor.IgnoreRepaint())
{
    editor_.setIgnoreRepaint(true);
}

CustomEditField::RepaintHold::~RepaintHold() { editor_.setIgnoreRepaint(saved_); }

void CustomEditField::Beep()
{
    // Each beep is counted before the system beep sounds.
    ++beeps_;
    QApplication::beep();
}

QString CustomEditField::Text()
{
    GapBuffer& store = TextStorage();
    return store.getText(0, store.Length());
}

// The inner block ends the RepaintHold before Redraw runs, so the redraw happens with the old
// repaint setting restored; the Loading guard clears loadingDocument even if a step throws.
void CustomEditField::setText(const QString& value)
{
    {
        RepaintHold hold(*this);
        struct Loading {
            bool& flag;
            ~Loading() { flag = false; }
        } loading { loadingDocument };
        loadingDocument = true;

        // Caret and selection are reset and a running highlighter is stopped before the stored
        // text is swapped, so neither works on offsets from the old text.
        mCaretline = 0;
        changeSelection(0, 0, false);
        if (hasHighlighter() && highlighter().IsRunning())
            highlighter().Kill();
        UndoMgr().Reset();
        modifiedLines().Clear();
        TextStorage().setText(value);
        // The line table is rebuilt from the new length only after the gap buffer holds the new
        // text.
        lines().setText(TextStorage().Length());
        // Straight to the owner: highlighted ranges survive a new text.
        if (auto* e = events())
            e->TextChanged();
        Highlight();
        InvalidateAllLines();
    }
    Redraw(false);
}

// Without text storage the length is 0.
CharPos CustomEditField::TextLength() const { return mTextstorage ? mTextstorage->Length() : 0; }

QString CustomEditField::SelText()
{
    if (SelLength() < 1)
        return QString();
    return TextStorage().getText(SelStart(), SelLength());
}

void CustomEditField::setSelText(const QString& value)
{
    // CurrentEventID is set to 0 first, so the -1 passed on to Replace records this change under
    // event 0.
    CurrentEventID = 0;
    Replace(SelStart(), SelLength(), value, -1);
}

void CustomEditField::Replace(CharPos offset, CharPos length, const QString& text, int32_t eventId)
{
    // A read-only control beeps and ignores the change instead of throwing.
    if (ReadOnly()) {
        Beep();
        return;
    }
    GapBuffer& store = TextStorage();
    // Refused before anything is recorded, so a bad offset leaves no undo
    // action behind.
    if (offset < 0 || offset > store.Length() || length < 0)
        throw OutOfBoundsException(
            QStringLiteral("Tried to access the buffer at invalid index.\nLogic length = %1, index = %2")
                .arg(store.Length())
                .arg(offset));
    // Clamps the length to what remains: with a length of 10, an offset of 8 and a length of 5,
    // only 2 characters are replaced.
    length = std::min(length, store.Length() - offset);

    QString newText = text;
    CharPos caretAfter = -1;
    if (!UndoMgr().isUndoing()) {
        // Outside undo, a lone "\r" or character 3 becomes the line break that lines() gives for
        // this spot; while undoing, the recorded text is applied unchanged.
        if (newText == QStringLiteral("\r") || newText == QString(QChar(3)))
            newText = lines().lineBreakFor(offset, length);
        caretAfter = keepLineBreaksApart(offset, length, newText);
    }
    // A negative event id falls back to CurrentEventID, so related edits can be grouped under one
    // id.
    if (eventId < 0)
        eventId = CurrentEventID;

    const QString replaced = length > 0 ? store.getText(offset, length) : QString();
    // The undo action is pushed before the buffer changes, so it captures the replaced text and
    // the caret as they were.
    UndoMgr().Push(std::make_shared<UndoableReplace>(*this, offset, replaced, newText, CaretPos(), eventId));
    store.replace(offset, length, newText);
    // Records the edit's offset, the removed length and the inserted character count.
    lastEdit_ = { offset, length, CharCount(newText) };
    replaceLinesKeepingMarks(offset, length, newText);
    Highlight();
    const CharPos newLength = CharCount(newText);
    // Unless keepLineBreaksApart chose a caret, the caret goes after the inserted text: inserting
    // "ab" at 5 puts it at 7.
    changeSelection(caretAfter >= 0 ? caretAfter : offset + newLength, 0, false);

    // Undo replays skip the change notifications and the bracket matching.
    if (UndoMgr().isUndoing())
        return;
    HandleTextChanged();
    if (auto* e = events())
        e->TextInserted(offset, newText);
    // A bracket put in on its own shows its partner.
    if (newLength == 1 && HighlightMatchingBrackets && IsBlockChar(newText))
        showPartnerOf(newText, offset);
}

// Example: removing "x" from "a\rx\nb" (offset 2, length 1) finds a lone CR before and a lone LF
// after, so the empty text becomes "\r" and the result is "a\r\r\nb", with the caret at 2.
CharPos CustomEditField::keepLineBreaksApart(CharPos offset, CharPos length, QString& text)
{
    // A CR and an LF that come to stand side by side read as one CR LF
    // break: the line between them would vanish and the caret could end up
    // inside the break. The LF then takes a CR of its own (CR, CR LF: two
    // breaks), and the caret goes where the text put in ends.
    if (length == 0 && text.isEmpty())
        return -1;
    GapBuffer& store = TextStorage();
    const CharPos end = offset + length;
    // 0 stands for "no neighbour" at either end of the text.
    const char32_t before = offset > 0 ? store.charAt(offset - 1) : 0;
    const char32_t after = end < store.Length() ? store.charAt(end) : 0;
    // A CR or LF already paired with its neighbour stays paired.
    const char32_t firstReplaced = length > 0 ? store.charAt(offset) : after;
    const char32_t lastReplaced = length > 0 ? store.charAt(end - 1) : before;
    const bool loneCRBefore = before == U'\r' && firstReplaced != U'\n';
    const bool loneLFAfter = after == U'\n' && lastReplaced != U'\r';
    if (text.isEmpty()) {
        if (!loneCRBefore || !loneLFAfter)
            return -1;
        text = QStringLiteral("\r");
        return offset;
    }
    // When the text ends in CR before a lone LF, the extra CR is appended after the caret, so the
    // caret stays between the two breaks; a CR prepended before a leading LF moves the caret on by
    // one.
    CharPos caret = offset + CharCount(text);
    bool changed = false;
    if (loneLFAfter && text.back() == QLatin1Char('\r')) {
        text.append(QLatin1Char('\r'));
        changed = true;
    }
    if (loneCRBefore && text.front() == QLatin1Char('\n')) {
        text.prepend(QLatin1Char('\r'));
        ++caret;
        changed = true;
    }
    // -1 means the text was left as it was and the caller places the caret itself.
    return changed ? caret : -1;
}

void CustomEditField::Insert(CharPos offset, const QString& text) { Replace(offset, 0, text, -1); }

void CustomEditField::AppendText(const QString& text) { Insert(TextStorage().Length(), text); }

void CustomEditField::Remove(CharPos offset, CharPos length, bool moveCaret)
{
    if (ReadOnly()) {
        Beep();
        return;
    }
    GapBuffer& store = TextStorage();
    // Unlike Replace, an offset out of range is ignored without an exception.
    if (offset < 0 || offset > store.Length())
        return;
    length = std::min(length, store.Length() - offset);
    if (length <= 0)
        return;

    // A removal that would bring a lone CR up against an LF becomes a
    // replacement that keeps the two breaks apart.
    if (QString kept; !UndoMgr().isUndoing() && keepLineBreaksApart(offset, length, kept) >= 0) {
        // Replace runs keepLineBreaksApart again and turns the empty text into "\r"; kept is used
        // only for the test above.
        Replace(offset, length, QString(), -1);
        return;
    }
    // The removed text is read before the removal for the owner's notice and for the undo action;
    // if the removal fails, nothing is recorded.
    const QString removed = store.getText(offset, length);
    if (!store.remove(offset, length))
        return;
    if (auto* e = events())
        e->TextRemoved(offset, removed);
    UndoMgr().Push(std::make_shared<UndoableDelete>(*this, offset, removed, CaretPos(), CurrentEventID));
    lastEdit_ = { offset, length, 0 };
    replaceLinesKeepingMarks(offset, length, QString());
    Highlight();
    // Backward deletes move the caret back: with the caret at 10 and 2 characters removed, it
    // lands at 8.
    if (moveCaret) {
        changeSelection(SelStart() - length, 0, false);
    } else if (SelStart() + SelLength() > store.Length()) {
        // The selection may not reach past the shorter text.
        const CharPos start = std::min(SelStart(), store.Length());
        changeSelection(start, store.Length() - start, false);
    }
    HandleTextChanged();
}

// Only the caret's line is searched, and the offset is made relative to that line's start before
// the range test.
std::shared_ptr<TextPlaceholder> CustomEditField::placeholderAround(CharPos offset)
{
    const auto line = lines().getLine(CaretLine());
    if (!line)
        return nullptr;
    for (const auto& p : line->placeholders) {
        if (p && p->inRange(offset - line->offset()))
            return p;
    }
    return nullptr;
}

void CustomEditField::DeleteChars(bool forward)
{
    // A placeholder next to the caret, on the side being deleted, is selected whole, so it is
    // removed as a unit.
    if (const auto p = placeholderAround(forward ? CaretPos() + 1 : CaretPos() - 1)) {
        const auto line = lines().getLine(CaretLine());
        changeSelection(line->offset() + p->offset(), p->length(), false);
    }
    if (SelLength() >= 1) {
        Replace(SelStart(), SelLength(), QString(), -1);
        return;
    }
    GapBuffer& store = TextStorage();
    const CharPos caret = CaretPos();
    // With the option key held, deletion runs to the next or previous non-alphabetic character.
    const bool byWord = keyState().option;
    if (forward) {
        if (caret >= store.Length())
            return;
        CharPos n = 1;
        if (byWord)
            n = WordScanner(store).nextNonAlpha(caret) - caret;
        else if (store.charAt(caret) == U'\r' && caret + 1 < store.Length() && store.charAt(caret + 1) == U'\n')
            n = 2; // a CR LF line break goes as one
        // A forward delete removes the characters at the caret and leaves the caret where it is.
        Remove(SelStart(), n, false);
        return;
    }
    // Example: with the caret at 5 and "\r\n" at 3 and 4, n is 2 and Remove(3, 2, true) takes out
    // the whole break.
    CharPos n = 1;
    if (byWord)
        n = caret - WordScanner(store).previousNonAlpha(caret);
    else if (caret >= 2 && caret <= store.Length() && store.charAt(caret - 1) == U'\n'
        && store.charAt(caret - 2) == U'\r')
        n = 2;
    Remove(SelStart() - n, n, true);
}

void CustomEditField::HandleTextChanged()
{
    if (ClearHighlightedRangesOnTextChange)
        ClearHighlightedCharacterRanges();
    if (auto* e = events())
        e->TextChanged();
}

void CustomEditField::undoOrRedo(bool undo)
{
    {
        // Repaints are held while the undo manager replays its actions, then one Redraw follows.
        RepaintHold hold(*this);
        if (undo)
            UndoMgr().Undo();
        else
            UndoMgr().Redo();
        if (const auto line = lines().getLine(CaretLine())) {
            // The owner gets a 1-based line and a column measured from the start of the caret's
            // line.
            if (auto* e = events())
                e->SelChanged(CaretLine() + 1, SelStart() - line->offset(), SelLength());
        }
        HandleTextChanged();
        // Once undo or redo brings the text back to its saved state, the dirty-line marks are
        // cleared.
        if (!UndoMgr().isDirty())
            ClearDirtyLines();
    }
    Redraw(false);
}

void CustomEditField::Undo() { undoOrRedo(true); }

void CustomEditField::Redo() { undoOrRedo(false); }

bool CustomEditField::CanUndo() { return UndoMgr().CanUndo(); }

bool CustomEditField::CanRedo() { return UndoMgr().CanRedo(); }

void CustomEditField::ResetUndo()
{
    // Dropping the undo history also clears the dirty-line marks.
    UndoMgr().Reset();
    ClearDirtyLines();
}

bool CustomEditField::IsDirty() { return UndoMgr().isDirty(); }

void CustomEditField::ResetUndoDirtyFlag() { UndoMgr().ResetDirtyFlag(); }

} // namespace qv
