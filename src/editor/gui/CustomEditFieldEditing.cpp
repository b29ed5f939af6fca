#include "editor/gui/CustomEditField.h"

#include "editor/GapBuffer.h"
#include "editor/LineHighlighter.h"
#include "editor/LineManager.h"
#include "editor/ModifiedLineRangeManager.h"
#include "editor/TextChars.h"
#include "editor/UndoManager.h"
#include "editor/UndoableDelete.h"
#include "editor/UndoableReplace.h"

#include <QApplication>

namespace qv
{

QString CustomEditField::Text() { return TextStorage().getText(0, TextStorage().Length()); }

void CustomEditField::setText(const QString& text)
{
    loadingDocument = true;
    const bool wasIgnoring = IgnoreRepaint();
    setIgnoreRepaint(true);
    mCaretline = 0;
    changeSelection(0, 0, false);
    if (hasHighlighter() && highlighter().GetState() == CooperativeThread::State::Running)
        highlighter().Kill();
    UndoMgr().Reset();
    modifiedLines().Clear();
    TextStorage().setText(text);
    lines().setText(TextStorage().Length());
    if (auto* handler = events())
        handler->TextChanged();
    InvalidateAllLines();
    // Repaint requests stay off until the control has opened.
    setIgnoreRepaint(wasIgnoring && !isOpen());
    loadingDocument = false;
    Redraw(false);
}

CharPos CustomEditField::TextLength() const { return mTextstorage ? mTextstorage->Length() : 0; }

void CustomEditField::Insert(CharPos offset, const QString& text) { Replace(offset, 0, text, -1); }

void CustomEditField::Replace(CharPos offset, CharPos length, const QString& text, int32_t eventId)
{
    if (ReadOnly()) {
        QApplication::beep();
        return;
    }
    QString newText = text;
    if (newText == QStringLiteral("\r") || newText == QString(QChar(3)))
        newText = lines().lineEnding;
    if (eventId < 0)
        eventId = CurrentEventID;
    // An edit outside the text is refused before anything is recorded.
    if (offset < 0 || offset > TextStorage().Length())
        TextStorage().replace(offset, length, newText);
    const QString replaced = length > 0 ? TextStorage().getText(offset, length) : QString();
    UndoMgr().Push(std::make_shared<UndoableReplace>(*this, offset, replaced, newText, CaretPos(), eventId));
    TextStorage().replace(offset, length, newText);
    lines().replace(offset, length, newText);
    changeSelection(offset + CharCount(newText), 0, false);
    if (!UndoMgr().isUndoing()) {
        if (auto* handler = events()) {
            handler->TextChanged();
            handler->TextInserted(offset, newText);
        }
    }
}

void CustomEditField::Remove(CharPos offset, CharPos length, bool moveCaret)
{
    if (ReadOnly()) {
        QApplication::beep();
        return;
    }
    if (length == 0)
        return;
    const QString removed = TextStorage().getText(std::max(offset, 0), length);
    if (!TextStorage().remove(offset, length))
        return;
    if (auto* handler = events())
        handler->TextRemoved(offset, removed);
    UndoMgr().Push(std::make_shared<UndoableDelete>(*this, offset, removed, CaretPos(), CurrentEventID));
    lines().remove(offset, length);
    if (moveCaret)
        changeSelection(SelStart() - length, 0, false);
    if (auto* handler = events())
        handler->TextChanged();
}

} // namespace qv
