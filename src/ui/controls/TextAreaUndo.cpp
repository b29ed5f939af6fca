#include "ui/controls/TextAreaUndo.h"

#include "ui/controls/TMRUndoTimer.h"
#include "ui/controls/TextAreaSpelling.h"
#include "ui/controls/TransientFocus.h"
#include "ui/shell/menuMain.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qv
{

namespace
{
// Replaces the selection of cursor; the new text takes the format of the
// first character it replaces.
void replaceKeepingFormat(QTextCursor& cursor, const QString& replacement)
{
    QTextCursor first(cursor.document());
    first.setPosition(cursor.selectionStart() + 1);
    cursor.insertText(replacement, first.charFormat());
}
} // namespace

TextAreaUndo::TextAreaUndo(QWidget* parent)
    : QTextEdit(parent)
{
    myUndoTimer = new TMRUndoTimer(this, this);
    myUndoTimer->stop();
    myUndoTimer->setInterval(500);
    connect(this, &QTextEdit::textChanged, this, &TextAreaUndo::Event_TextChange);
    spelling_ = new TextAreaSpelling(this);
    AddMenuHandler(this, QStringLiteral("EditSelectAll"), [this](int) { return _EditSelectAll_Action(); });
    AddMenuHandler(this, QStringLiteral("EditUndo"), [this](int) { return _EditUndo_Action(); });
    AddMenuHandler(this, QStringLiteral("SpeechStartSpeaking"), [this](int) { return _SpeechStartSpeaking_Action(); });
    AddMenuHandler(this, QStringLiteral("SpeechStopSpeaking"), [this](int) { return _SpeechStopSpeaking_Action(); });
}

TextAreaUndo::~TextAreaUndo() { myUndoTimer->myMessenger = nullptr; }

void TextAreaUndo::Event_TextChange()
{
    if (!MultiLine) {
        const QString t = toPlainText();
        if (const int eol = TrailingLineEndLength(t)) {
            QTextCursor c(document());
            c.movePosition(QTextCursor::End);
            // A CR LF is one paragraph break in the document.
            const int chars = t.endsWith(QLatin1String("\r\n")) ? 2 : 1;
            c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, std::min(eol, chars));
            c.removeSelectedText();
            QTextCursor end(document());
            end.movePosition(QTextCursor::End);
            setTextCursor(end);
            verticalScrollBar()->setValue(0);
            emit Action();
        }
    }
    emit TextChange();
}

void TextAreaUndo::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    if (!opened_) {
        opened_ = true;
        ResetHistory();
        emit Open();
    }
}

void TextAreaUndo::SetAutomaticallyCheckSpelling(bool on) { spelling_->SetEnabled(on); }

bool TextAreaUndo::AutomaticallyCheckSpelling() const { return spelling_->Enabled(); }

QMenu* TextAreaUndo::CreateContextMenu(const QPoint& pos)
{
    // The standard menu takes document coordinates (for links).
    QMenu* menu = createStandardContextMenu(pos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    spelling_->AddSuggestions(menu, cursorForPosition(pos).position());
    return menu;
}

void TextAreaUndo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextAreaUndo::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    // The focus coming back from a menu, a popup or the menu bar the area
    // never really lost.
    if (IsTransientFocusChange(event->reason()) && HasFocus)
        return;
    HasFocus = true;
    emit GotFocus();
}

void TextAreaUndo::focusOutEvent(QFocusEvent* event)
{
    // A menu or popup opening (a contextual menu, a menu of the menu bar, the
    // formatting bar's pop-ups), or the menu bar keeping the keys after such
    // a menu closed with Escape, works on the area as it stands: its
    // selection stays, only hidden. The text edit drops its selection for the
    // menu bar's reason: it is told of a popup's instead.
    if (IsTransientFocusChange(event->reason())) {
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QTextEdit::focusOutEvent(&popup);
        return;
    }
    QTextEdit::focusOutEvent(event);
    HasFocus = false;
    QTextCursor c = textCursor();
    if (c.hasSelection()) {
        c.clearSelection();
        setTextCursor(c);
    }
    emit LostFocus();
}

void TextAreaUndo::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!MultiLine && isReturn)
        emit Action();
    if (OnKeyDown && OnKeyDown(event->text()))
        return;
    if (!MultiLine && isReturn)
        return; // a single line takes no line break
    QTextEdit::keyPressEvent(event);
}

void TextAreaUndo::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (OnMouseDown && OnMouseDown(p.x(), p.y()))
        return;
    QTextEdit::mousePressEvent(event);
}

QString TextAreaUndo::SelText() const
{
    // QTextCursor gives paragraph separators for line breaks.
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

bool TextAreaUndo::CanUndo() const { return document()->isUndoAvailable(); }

bool TextAreaUndo::_EditSelectAll_Action()
{
    selectAll();
    return true;
}

bool TextAreaUndo::_EditUndo_Action()
{
    if (isReadOnly() || !document()->isUndoAvailable())
        return false;
    undo();
    return true;
}

bool TextAreaUndo::_SpeechStartSpeaking_Action()
{
    EditMenu::StartSpeaking(*this);
    return true;
}

bool TextAreaUndo::_SpeechStopSpeaking_Action()
{
    EditMenu::StopSpeaking();
    return true;
}

void TextAreaUndo::StyleReplace(const QString& find, const QString& replacement)
{
    if (isReadOnly() || find.isEmpty())
        return;
    const qsizetype at = document()->toRawText().indexOf(find, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    QTextCursor hit(document());
    hit.setPosition(static_cast<int>(at));
    hit.setPosition(static_cast<int>(at + find.size()), QTextCursor::KeepAnchor);
    replaceKeepingFormat(hit, replacement);
    setTextCursor(hit);
}

void TextAreaUndo::StyleReplaceAll(const QString& find, const QString& replacement)
{
    if (isReadOnly() || find.isEmpty())
        return;
    // The occurrences are found left to right in the text as it stands (a
    // replacement is never searched again), then replaced from the last to
    // the first, so the positions still to come stay true: one pass, however
    // many occurrences. Searching the document after every replacement would
    // copy its whole paragraph each time.
    QTextDocument* doc = document();
    const QString raw = doc->toRawText();
    std::vector<int> hits;
    for (qsizetype at = raw.indexOf(find, 0, Qt::CaseInsensitive); at >= 0;
         at = raw.indexOf(find, at + find.size(), Qt::CaseInsensitive))
        hits.push_back(static_cast<int>(at));
    if (hits.empty())
        return;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    QTextCursor last;
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        QTextCursor hit(doc);
        hit.setPosition(*it);
        hit.setPosition(*it + static_cast<int>(find.size()), QTextCursor::KeepAnchor);
        replaceKeepingFormat(hit, replacement);
        if (last.isNull())
            last = hit;
    }
    edit.endEditBlock();
    setTextCursor(last);
}

void TextAreaUndo::ResetHistory() { document()->clearUndoRedoStacks(); }

std::unique_ptr<MenuItem> TextAreaUndo::BuildPopup() const
{
    return EditMenu::Build(*this, EditMenu::Texts::Localized(), true);
}

void TextAreaUndo::HandlePopupChoice(const MenuItem* chosen)
{
    EditMenu::Handle(*this, EditMenu::Texts::Localized(), chosen);
}

void TextAreaUndo::ShowPopup() { EditMenu::PopUp(*this, EditMenu::Texts::Localized(), true, QCursor::pos()); }

bool TextAreaUndo::sendMessage(const QString& message, const QVariant&)
{
    if (message.compare(QLatin1String("undoAction"), Qt::CaseInsensitive) == 0) {
        if (toPlainText() != sLastText)
            undoString << toPlainText();
        sLastText = toPlainText();
    }
    return false;
}

void TextAreaUndo::EnableMenuItems()
{
    if (MenuItem* m = menuMain::EditUndo(); m && !isReadOnly() && document()->isUndoAvailable())
        m->setEnabled(true);
    if (MenuItem* m = menuMain::SpeechStartSpeaking(); m && !toPlainText().isEmpty())
        m->setEnabled(true);
    if (MenuItem* m = menuMain::SpeechStopSpeaking())
        m->setEnabled(true);
    emit EnableMenuItemsRaised();
}

} // namespace qv
