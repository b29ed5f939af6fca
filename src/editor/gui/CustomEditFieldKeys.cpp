// Keyboard input of the code editor control: key events become key texts
// (EditorKeys), which HandleKeyDown dispatches to deletion, paging, caret
// moves and typing, grouping edits into undo runs.

#include "editor/gui/CustomEditField.h"

#include "editor/EditorKeys.h"
#include "editor/LineHighlighter.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"

#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "editor/gui/CaretBlinker.h"

namespace qv
{

namespace
{

// The editing and navigation key a physical key stands for, as the older
// dispatcher recognises them; 0 for any other key.
char16_t physicalKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
        return EditorKey::kBackspace;
    case Qt::Key_Delete:
        return EditorKey::kDeleteForward;
    case Qt::Key_Left:
        return EditorKey::kLeft;
    case Qt::Key_Right:
        return EditorKey::kRight;
    case Qt::Key_Up:
        return EditorKey::kUp;
    case Qt::Key_Down:
        return EditorKey::kDown;
    case Qt::Key_PageUp:
        return EditorKey::kPageUp;
    case Qt::Key_PageDown:
        return EditorKey::kPageDown;
    case Qt::Key_Home:
        return EditorKey::kHome;
    case Qt::Key_End:
        return EditorKey::kEnd;
    case Qt::Key_Escape:
        return EditorKey::kEscape;
    default:
        return 0;
    }
}

} // namespace

UndoRuns& CustomEditField::undoRuns()
{
    if (!undoRuns_) {
        undoRuns_ = std::make_unique<UndoRuns>();
        undoRuns_->SetTickSource(&CustomEditField::Ticks);
    }
    return *undoRuns_;
}

EditorKey::Modifiers CustomEditField::keyState() const { return keyModifiers_; }

void CustomEditField::keyPressEvent(QKeyEvent* event)
{
    const QString key = EditorKey::TextForKey(event->key(), event->modifiers(), event->text());
    if (key.isEmpty()) {
        event->ignore();
        return;
    }
    struct KeyScope {
        CustomEditField& editor;
        ~KeyScope()
        {
            editor.keyModifiers_ = {};
            editor.keyQtKey_ = 0;
        }
    } scope { *this };
    keyModifiers_ = EditorKey::Modifiers::From(event->modifiers());
    keyQtKey_ = event->key();
    event->setAccepted(Event_KeyDown(key));
}

void CustomEditField::inputMethodEvent(QInputMethodEvent* event)
{
    const QString text = event->commitString();
    if (!text.isEmpty()) {
        keyModifiers_ = {};
        Event_KeyDown(text);
    }
    event->accept();
}

bool CustomEditField::Event_KeyDown(const QString& key)
{
    if (auto* e = events(); e && e->KeyDown(key)) {
        Redraw(false);
        return true;
    }
    if (caretBlinker)
        caretBlinker->Reset();
    return HandleKeyDown(key);
}

bool CustomEditField::HandleKeyDown(const QString& key) { return dispatchKey(key, key, true); }

bool CustomEditField::HandleKeyDownOriginal(const QString& key)
{
    // Editing keys by the physical key; the text only types.
    const char16_t physical = physicalKeyCode(keyQtKey_);
    const QString dispatch = physical ? QString(QChar(physical)) : key;
    return dispatchKey(dispatch, physical ? QString() : key, false);
}

bool CustomEditField::dispatchKey(const QString& key, const QString& typed, bool refreshMouseOverBlock)
{
    if (key.isEmpty())
        return false;
    QElapsedTimer timer;
    timer.start();
    // Background highlighting gives way while the user types.
    if (hasHighlighter() && highlighter().IsRunning())
        highlighter().PauseForTyping(kTypingPauseMs);
    setIgnoreRepaint(true);
    switch (key.front().unicode()) {
    case EditorKey::kBackspace:
    case EditorKey::kDeleteForward: {
        const bool forward = key.front().unicode() == EditorKey::kDeleteForward;
        undoRuns().Continue(CurrentEventID, typing, false);
        DeleteChars(forward);
        updateDesiredColumn(-1);
        break;
    }
    case EditorKey::kHome:
        ScrollHome();
        break;
    case EditorKey::kEnd:
        ScrollEnd();
        break;
    case EditorKey::kPageUp:
        PageUp();
        break;
    case EditorKey::kPageDown:
        PageDown();
        break;
    case EditorKey::kLeft:
        CurrentEventID = 0;
        moveCaretLeft();
        break;
    case EditorKey::kRight:
        CurrentEventID = 0;
        moveCaretRight();
        break;
    case EditorKey::kUp:
        CurrentEventID = 0;
        moveCaretUp();
        break;
    case EditorKey::kDown:
        CurrentEventID = 0;
        moveCaretDown();
        break;
    default:
        if (!typeKey(typed.isEmpty() ? key : typed)) {
            setIgnoreRepaint(false);
            return false;
        }
        break;
    }
    // A pass the key itself started (the first key after highlighting
    // finished) waits for the typing to pause too.
    if (hasHighlighter() && highlighter().IsRunning())
        highlighter().PauseForTyping(kTypingPauseMs);
    // The block framed for the gutter follows the caret.
    if (refreshMouseOverBlock && MouseOverBlock)
        CreateMouseOverBlockHighlight(CaretLine());
    setIgnoreRepaint(false);
    keyDownTime = static_cast<double>(timer.nsecsElapsed()) / 1000.0;
    Redraw(false);
    return true;
}

bool CustomEditField::typeKey(const QString& key)
{
    if (autocompleteTrigger(key))
        return true;
    const char16_t code = key.front().unicode();
    const EditorKey::Modifiers mods = keyState();
    if (mods.command || mods.control || code == EditorKey::kFunctionKey || code == EditorKey::kEscape)
        return false;

    undoRuns().Continue(CurrentEventID, typing, true);
    if (SelLength() < 1) {
        static const QString opening = QStringLiteral("([{");
        static const QString closing = QStringLiteral(")]}");
        QString text = key;
        const qsizetype bracket = key.size() == 1 ? opening.indexOf(key) : -1;
        const bool closeBracket = AutoCloseBrackets && bracket >= 0;
        if (closeBracket)
            text += closing.at(bracket);
        Insert(SelStart(), text);
        if (closeBracket)
            setCaretPos(CaretPos() - 1);
    } else {
        Replace(SelStart(), SelLength(), key, -1);
    }
    if (AutoIndentNewLines)
        indentAfterKey(key);

    updateDesiredColumn(-1);
    return true;
}

void CustomEditField::indentAfterKey(const QString& key)
{
    // Both join the keystroke's undo run: one Undo takes back the key and
    // the indentation it brought.
    LineManager& table = lines();
    if (key == QString(QChar(EditorKey::kReturn)) || key == QString(QChar(EditorKey::kEnter))) {
        const LineIndex L = table.getLineNumberForOffset(CaretPos(), 0);
        if (IndentNewLine(L, table.getLine(L), true) > 0)
            InvalidateLine(L);
        return;
    }
    // The caret line was coloured as the key went in, so its block-end mark
    // is the one of the text just typed.
    const LineIndex caretLine = CaretLine();
    if (const auto line = table.getLine(caretLine); line && line->isBlockEnd) {
        if (IndentBlockEndLine(caretLine, true) > 0)
            InvalidateLine(caretLine);
    }
}

} // namespace qv
