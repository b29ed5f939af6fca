/*
 * Extends QLineEdit into the program's single-line field. Each text change passes through
 * Event_TextChange: it first turns control characters into spaces by replacing the whole text,
 * which re-enters it through textChanged. It then strips a trailing line end as a Return and
 * raises TextChange around the OnTextChanging and OnTextChanged hooks. Focus events keep the
 * selection and HasFocus through popups and the menu bar, and raise GotFocus and LostFocus
 * otherwise. Menu-bar commands arrive through the handlers registered in the constructor, and undo
 * snapshots through sendMessage and AddUndoAction; ResetHistory is called once, at the first show,
 * just before Open.
 */
#include "ui/controls/TextFieldUndo.h"

#include "ui/controls/TMRUndoTimer.h"
#include "ui/controls/TextFieldSpelling.h"
#include "ui/controls/TextReplace.h"
#include "ui/controls/TransientFocus.h"
#include "ui/shell/menuMain.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace qv
{

TextFieldUndo::TextFieldUndo(QWidget* parent)
    : QLineEdit(parent)
{
    // The timer is a child of the field and also holds it as its messenger; it is created stopped,
    // with a 500 ms interval.
    myUndoTimer = new TMRUndoTimer(this, this);
    myUndoTimer->stop();
    myUndoTimer->setInterval(500);
    connect(this, &QLineEdit::textChanged, this, &TextFieldUndo::Event_TextChange);
    spelling_ = new TextFieldSpelling(this);
    // A handler answering true ends the command; Undo and Redo answer false here, so those
    // commands go on past this field.
    AddMenuHandler(this, QStringLiteral("EditSelectAll"), [this](int) { return _EditSelectAll_Action(); });
    AddMenuHandler(this, QStringLiteral("EditUndo"), [this](int) { return _EditUndo_Action(); });
    AddMenuHandler(this, QStringLiteral("EditRedo"), [this](int) { return _EditRedo_Action(); });
    AddMenuHandler(this, QStringLiteral("SpeechStartSpeaking"), [this](int) { return _SpeechStartSpeaking_Action(); });
    AddMenuHandler(this, QStringLiteral("SpeechStopSpeaking"), [this](int) { return _SpeechStopSpeaking_Action(); });
}

// The timer was given the field as its messenger at construction; that pointer is cleared as the
// field is destroyed.
TextFieldUndo::~TextFieldUndo() { myUndoTimer->myMessenger = nullptr; }

void TextFieldUndo::Event_TextChange()
{
    const QString t = text();
    // Control characters inside the text become spaces; the line ends at its
    // end are removed below, one per change. The owner hears of the cleaned
    // text only.
    qsizetype end = t.size();
    // end stops before the run of trailing \r and \n: for "a\tb\r\n" it is 3, so only "a\tb" is
    // scanned and the line end is left for TrailingLineEndLength.
    while (end > 0 && (t[end - 1] == QLatin1Char('\r') || t[end - 1] == QLatin1Char('\n')))
        --end;
    QString clean = t;
    bool changed = false;
    for (qsizetype i = 0; i < end; ++i)
        if (clean[i].category() == QChar::Other_Control) {
            clean[i] = QLatin1Char(' ');
            changed = true;
        }
    if (changed) {
        // The cleaned text has the same length, so the caret saved here goes back to the same
        // character after ReplaceWholeText.
        const int caret = cursorPosition();
        // This re-enters Event_TextChange through textChanged with the cleaned text; that pass
        // does the rest, so this one returns.
        ReplaceWholeText(this, clean);
        setCursorPosition(caret);
        return;
    }
    OnTextChanging();
    // For "abc\r\n" the nested pass for "abc" raises TextChange first, then this pass raises
    // Action and its own TextChange.
    if (const int eol = TrailingLineEndLength(t)) {
        ReplaceWholeText(this, t.left(t.size() - eol));
        setCursorPosition(static_cast<int>(text().size()));
        emit Action();
    }
    OnTextChanged();
    emit TextChange();
}

void TextFieldUndo::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    // opened_ limits the reset and Open to the first show, not to a hidden field shown again.
    if (!opened_) {
        opened_ = true;
        ResetHistory();
        emit Open();
    }
}

void TextFieldUndo::SetAutomaticallyCheckSpelling(bool on) { spelling_->SetEnabled(on); }

bool TextFieldUndo::AutomaticallyCheckSpelling() const { return spelling_->Enabled(); }

QMenu* TextFieldUndo::CreateContextMenu(const QPoint& pos)
{
    QMenu* menu = createStandardContextMenu();
    spelling_->AddSuggestions(menu, cursorPositionAt(pos));
    return menu;
}

void TextFieldUndo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(event->pos());
    // The menu pops up without blocking and deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextFieldUndo::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The focus coming back from a menu, a popup or the menu bar the field
    // never really lost.
    if (IsTransientFocusChange(event->reason()) && HasFocus)
        return;
    HasFocus = true;
    RaiseGotFocus();
}

void TextFieldUndo::focusOutEvent(QFocusEvent* event)
{
    // A menu or popup opening (a contextual menu, a menu of the menu bar), or
    // the menu bar keeping the keys after such a menu closed with Escape,
    // works on the field as it stands: its selection stays, only hidden.
    // The line edit drops its selection for the menu bar's reason: it is
    // told of a popup's instead.
    if (IsTransientFocusChange(event->reason())) {
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QLineEdit::focusOutEvent(&popup);
        // HasFocus stays true and LostFocus is not raised, so the matching focusInEvent raises no
        // GotFocus either.
        return;
    }
    // The caret stays where the selection began.
    const int start = hasSelectedText() ? selectionStart() : -1;
    // The base handler drops the selection, so its start was read first: with characters 3 to 7
    // selected, the caret ends at 3.
    QLineEdit::focusOutEvent(event);
    HasFocus = false;
    if (start >= 0)
        setCursorPosition(start);
    RaiseLostFocus();
}

void TextFieldUndo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Action comes before Qt's own Return handling, and OnKeyDown is never asked about these
        // two keys.
        emit Action();
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (OnKeyDown && OnKeyDown(event->text()))
        return;
    QLineEdit::keyPressEvent(event);
}

void TextFieldUndo::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (OnMouseDown && OnMouseDown(p.x(), p.y()))
        return;
    QLineEdit::mousePressEvent(event);
}

bool TextFieldUndo::_EditSelectAll_Action()
{
    selectAll();
    return true;
}

bool TextFieldUndo::_SpeechStartSpeaking_Action()
{
    EditMenu::StartSpeaking(*this);
    return true;
}

bool TextFieldUndo::_SpeechStopSpeaking_Action()
{
    EditMenu::StopSpeaking();
    return true;
}

void TextFieldUndo::StyleReplace(const QString& find, const QString& replacement)
{
    if (isReadOnly() || find.isEmpty())
        return;
    // Going through setSelection and insert keeps the change in QLineEdit's undo and runs
    // Event_TextChange on the result.
    const qsizetype at = text().indexOf(find, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    setSelection(static_cast<int>(at), static_cast<int>(find.size()));
    insert(replacement);
}

void TextFieldUndo::StyleReplaceAll(const QString& find, const QString& replacement)
{
    if (isReadOnly() || find.isEmpty())
        return;
    const QString replaced = ReplaceAllCaseInsensitive(text(), find, replacement);
    // A result equal to the text leaves the field, its selection and its undo untouched.
    if (replaced != text()) {
        selectAll();
        insert(replaced);
    }
}

std::unique_ptr<MenuItem> TextFieldUndo::BuildPopup() const
{
    return EditMenu::Build(*this, PopupTexts(), PopupHasUndo());
}

void TextFieldUndo::HandlePopupChoice(const MenuItem* chosen) { EditMenu::Handle(*this, PopupTexts(), chosen); }

void TextFieldUndo::ShowPopup() { EditMenu::PopUp(*this, PopupTexts(), PopupHasUndo(), QCursor::pos()); }

void TextFieldUndo::AddUndoAction()
{
    redoString.clear();
    undoString << text();
}

bool TextFieldUndo::sendMessage(const QString& message, const QVariant&)
{
    // Any other message is ignored; the answer is false in every case.
    if (message.compare(QLatin1String("undoAction"), Qt::CaseInsensitive) == 0) {
        // A case-only change is a change.
        if (text() != sLastText)
            AddUndoAction();
        sLastText = text();
    }
    return false;
}

void TextFieldUndo::EnableMenuItems()
{
    // This method only enables the Speech items, never disables them; Start needs text in a field
    // not in password mode.
    if (MenuItem* m = menuMain::SpeechStartSpeaking(); m && !text().isEmpty() && !Password())
        m->setEnabled(true);
    if (MenuItem* m = menuMain::SpeechStopSpeaking())
        m->setEnabled(true);
    emit EnableMenuItemsRaised();
}

} // namespace qv
