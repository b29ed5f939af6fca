// Opening, saving, reverting, sending and closing a document; the toolbar
// and the page switch; the window's questions.
#include "compose/DocumentWorkers.h"
#include "compose/StyledSizes.h"
#include "compose/SystemMailAccounts.h"
#include "compose/ccAddressing.h"
#include "compose/ccSendMail.h"
#include "compose/wndAssignContactList.h"
#include "compose/wndMain.h"
#include "document/CheckBeforeMailing.h"
#include "document/ListReference.h"
#include "document/PrepareList.h"
#include "editor/gui/CustomEditField.h"
#include "model/ListsBeingMailed.h"
#include "send/gui/wndSendProgress.h"
#include "send/gui/wndWait.h"
#include "settings/Preferences.h"
#include "settings/modGlobals.h"
#include "ui/base/SaveChangesQuestion.h"
#include "ui/base/TBMain.h"
#include "ui/base/WindowList.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/Splitter.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/shell/FileTypes.h"
#include "util/FileHelpers.h"
#include "util/ShowMessage.h"
#include "util/gui/FileDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <algorithm>

namespace qv
{

// ---- questions ----

namespace
{
// The list a recipient reference names, looked up without a word to the
// user (null when none).
ContactListRef namedRecipientList(const QString& reference, const std::vector<ContactListRef>& local)
{
    // Only a local or a global reference is looked up; any other kind gives null. Names match
    // without regard to case, and the first match in list order wins, so two lists whose names
    // differ only in case resolve to the earlier one.
    const ListReference r = ListReference::Parse(reference);
    const auto find = [&](const std::vector<ContactListRef>& lists) {
        for (const ContactListRef& l : lists)
            if (l->Name.compare(r.name, Qt::CaseInsensitive) == 0)
                return l;
        return ContactListRef();
    };
    if (r.IsLocal())
        return find(local);
    if (r.IsGlobal())
        return find(modGlobals::GlobalContactLists);
    return nullptr;
}

// The window title goes in without Qt's "[*]" modified placeholder. wMsg is passed so the window
// knows a question is open while it shows. Any answer other than Save or DontSave counts as
// Cancel.
wndMain::SaveAnswer askSaveSheet(wndMain* w)
{
    switch (AskSaveChanges(
        w, QStringLiteral("this document"), QString(w->windowTitle()).remove(QStringLiteral("[*]")), &w->wMsg)) {
    case SaveChangesAnswer::Save:
        return wndMain::SaveAnswer::Save;
    case SaveChangesAnswer::DontSave:
        return wndMain::SaveAnswer::DontSave;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return wndMain::SaveAnswer::Cancel;
}

// The message is split at its first blank line: the part before it is the main text and the rest
// is the informative text. A message with no blank line is shown whole as the main text.
bool confirmSheet(wndMain* w, const QString& message)
{
    QMessageBox box(w);
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Question);
    const qsizetype split = message.indexOf(QStringLiteral("\n\n"));
    box.setText(split < 0 ? message : message.left(split));
    if (split >= 0)
        box.setInformativeText(message.mid(split + 2));
    // The label of the confirming button is picked from how the message begins. For example,
    // confirmAttachmentsFromFile's message starts with "This document attaches", so its button
    // reads "Send Them". Any other message gets "Stop Mailing".
    const bool deleting = message.startsWith(QStringLiteral("Are you sure you want to permanently delete"));
    const bool attaching = message.startsWith(QStringLiteral("This document attaches"));
    QPushButton* yes = box.addButton(deleting ? QStringLiteral("&Delete")
            : attaching                       ? QStringLiteral("&Send Them")
                                              : QStringLiteral("&Stop Mailing"),
        QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // wMsg points at the box only while it runs, so Event_CancelClose refuses to close the window
    // while the question is open. It is cleared before the box is destroyed at the end of this
    // scope.
    w->wMsg = &box;
    box.exec();
    w->wMsg = nullptr;
    // Only a click on the confirming button gives true. Cancel, Escape or closing the box gives
    // false.
    return box.clickedButton() == yes;
}

// Each question lives in a function-local static, created on first use, so all windows share one
// handler and the matching Set method can swap it.
wndMain::SaveQuestion& saveQuestion()
{
    static wndMain::SaveQuestion q = askSaveSheet;
    return q;
}
wndMain::SaveFileQuestion& saveFileQuestion()
{
    static wndMain::SaveFileQuestion q
        = [](const QString& title, const QString& prompt, const QString& filter, const QString& name) {
              return AskForSaveFile(title, prompt, filter, name);
          };
    return q;
}
wndMain::ColorQuestion& colorQuestion()
{
    static wndMain::ColorQuestion q = [](const QColor& initial) { return QColorDialog::getColor(initial); };
    return q;
}
wndMain::ConfirmQuestion& confirmQuestion()
{
    static wndMain::ConfirmQuestion q = confirmSheet;
    return q;
}
wndMain::PopupQuestion& popupQuestion()
{
    static wndMain::PopupQuestion q = [](const QStringList& items, int checked) {
        QMenu menu;
        for (int i = 0; i < items.size(); ++i) {
            QAction* a = menu.addAction(items[i]);
            a->setData(i);
            // Items can be checked only when a checked index is given (zero or more). The item at
            // that index starts checked.
            a->setCheckable(checked >= 0);
            a->setChecked(i == checked);
        }
        QAction* chosen = menu.exec(QCursor::pos());
        // The index stored in the action's data is returned, or -1 when the menu is dismissed
        // without a choice.
        return chosen ? chosen->data().toInt() : -1;
    };
    return q;
}
} // namespace

// The previous handler is returned so the caller can put it back. An empty handler restores the
// default sheet, because Event_CancelClose calls the save question without checking it.
wndMain::SaveQuestion wndMain::SetSaveQuestion(SaveQuestion q)
{
    SaveQuestion old = saveQuestion();
    saveQuestion() = q ? std::move(q) : SaveQuestion(askSaveSheet);
    return old;
}

// An empty handler is kept as it is. askAndSave then treats every save as cancelled.
wndMain::SaveFileQuestion wndMain::SetSaveFileQuestion(SaveFileQuestion q)
{
    SaveFileQuestion old = saveFileQuestion();
    saveFileQuestion() = std::move(q);
    return old;
}

// With an empty handler, askColor returns an invalid QColor.
wndMain::ColorQuestion wndMain::SetColorQuestion(ColorQuestion q)
{
    ColorQuestion old = colorQuestion();
    colorQuestion() = std::move(q);
    return old;
}

// An empty handler falls back to confirmSheet, since askConfirm calls the confirm question without
// checking it.
wndMain::ConfirmQuestion wndMain::SetConfirmQuestion(ConfirmQuestion q)
{
    ConfirmQuestion old = confirmQuestion();
    confirmQuestion() = q ? std::move(q) : ConfirmQuestion(confirmSheet);
    return old;
}

// With an empty handler, askPopup returns -1, as if the menu were dismissed.
wndMain::PopupQuestion wndMain::SetPopupQuestion(PopupQuestion q)
{
    PopupQuestion old = popupQuestion();
    popupQuestion() = std::move(q);
    return old;
}

QColor wndMain::askColor(const QColor& initial) { return colorQuestion() ? colorQuestion()(initial) : QColor(); }
int wndMain::askPopup(const QStringList& items, int checked)
{
    return popupQuestion() ? popupQuestion()(items, checked) : -1;
}
bool wndMain::askConfirm(const QString& message) { return confirmQuestion()(this, message); }

void wndMain::Beep() { QApplication::beep(); }

QString wndMain::InstructionsPageURL() { return QStringLiteral("https://www.orvintasoft.com/quillvane/instructions/"); }

// One set of hooks is shared by every window. Each member that is left empty makes the code fall
// back to its built-in behaviour: no browser, no recent-file entry, its own wait window or its own
// progress window.
wndMain::Services& wndMain::services()
{
    static Services s;
    return s;
}

// Collects the top-level windows marked as working for this document with a kind other than None.
// The window itself is excluded, and so are windows flagged as closed but not yet deleted.
QList<QWidget*> wndMain::WorkerWindows() const
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && WorkerDocument(w) == this && WorkerKindOf(w) != WorkerKind::None) {
            // A window that closed and waits for deletion works for no one.
            if (auto* vrx = qobject_cast<WindowVRX*>(w); vrx && vrx->bClosedForSure)
                continue;
            found << w;
        }
    return found;
}

// Returns the first sender in top-level window order, or null when the document is not being
// mailed.
QWidget* wndMain::SenderWindow() const
{
    for (QWidget* w : WorkerWindows())
        if (WorkerKindOf(w) == WorkerKind::Sender)
            return w;
    return nullptr;
}

// ---- toolbar and pages ----

int wndMain::CurrentPage() const { return panMain->currentIndex(); }

void wndMain::ToolbarInitialize()
{
    if (TBMain1->TBCompose)
        TBMain1->TBCompose->SetPushed(true);
    TBMain1->setVisible(!modGlobals::winMainToolbarHidden);
}

void wndMain::ToolbarHandleClick(const QString& itemName)
{
    // Item names match without regard to case. The toolbar buttons lead to pages 0, 1, 2 and 4; no
    // button here opens page 3.
    const auto is = [&](const char* n) { return itemName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("TBCompose"))
        ChangeTitle(0, true);
    else if (is("TBListManager"))
        ChangeTitle(1, true);
    else if (is("TBSendMail"))
        ChangeTitle(2, true);
    else if (is("TBAdvanced"))
        ChangeTitle(4, true);
    else if (is("TBHelp")) {
        if (services().ShowInWeb)
            services().ShowInWeb(InstructionsPageURL());
    } else {
        // Reached for any item name not listed above: the click beeps and tells the user the event
        // was not handled.
        Beep();
        ShowMessage(
            QStringLiteral("Event was not handled for this toolbar item. Please contact Orvinta Software."), false);
    }
}

void wndMain::ChangeTitle(int page, bool)
{
    // Every button is released first. Then the button at the same index as the page is pushed, but
    // only if it is a toggle button.
    for (int i = 0; i < TBMain1->Count(); ++i)
        if (ToolButton* b = TBMain1->Item(i))
            b->SetPushed(false);
    if (ToolButton* b = TBMain1->Item(page); b && b->ButtonStyle() == ToolButton::ToggleButton)
        b->SetPushed(true);
    // The splitter is hidden before the visibility switch so that only the branch below decides
    // whether it shows.
    splitMessageContent->hide();
    const int format = popFormat->currentIndex();
    auto* raw = static_cast<QWidget*>(txtRawHTML);
    // Each format shows one editor or a pair of them: 0 plain text, 1 raw HTML, 2 styled text, 3
    // plain text with raw HTML, and 4 plain text with styled text. The splitter appears only for
    // the two pairs. For example, format 3 on page 0 shows the plain text, the raw HTML and the
    // splitter.
    if (page == 0) {
        txtPlainText->setVisible(format == 0 || format == 3 || format == 4);
        raw->setVisible(format == 1 || format == 3);
        txtWYSIWYG->setVisible(format == 2 || format == 4);
        splitMessageContent->setVisible(format == 3 || format == 4);
    } else {
        raw->hide();
        txtWYSIWYG->hide();
        txtPlainText->hide();
    }
    // The window keeps its size on every page, so no blank page is needed
    // between them.
    if (panMain->currentIndex() != page)
        panMain->setCurrentIndex(page);
    else
        panMain_Change();
}

void wndMain::panMain_Change()
{
    // The scrollbars belong to the raw HTML view. They show only for formats 1 or 3, and only on
    // page 0.
    const bool raw = popFormat->currentIndex() == 1 || popFormat->currentIndex() == 3;
    const bool show = raw && CurrentPage() == 0;
    horizontalSB->setVisible(show);
    verticalSB->setVisible(show);
}

// ---- opening ----

void wndMain::setupControls()
{
    // The old flag value is saved and put back so that a nested caller that also set it does not
    // see it cleared early.
    const bool was = assigningValues;
    assigningValues = true;
    myAddressing->myMainWindow = this;
    mySendMail->wParent = this;
    // The SMTP servers of the user's mail programs become the server choices.
    const std::vector<SystemMailAccount> accounts = SystemMailAccounts::Read();
    // Host, port and user are appended side by side, so the same index in sHosts, sPorts and
    // sUsernames names one account. The entries are appended to what is already there, not put in
    // its place.
    for (const SystemMailAccount& a : accounts) {
        sHosts << a.host;
        sPorts.push_back(a.port);
        sUsernames << a.user;
    }
    mySendMail->SetSystemAccounts(accounts);
    assigningValues = was;
}

void wndMain::Open(const FolderItem& file, const QString& newTitle)
{
    // The file is set before LoadSettings because LoadSettings reads it back through
    // GetWindowFileVRX. The title is set afterwards only for a new document, since LoadSettings
    // titles a window that has a file.
    hide();
    ToolbarInitialize();
    setupControls();
    if (!file.IsNil())
        SetWindowFileVRX(file);
    LoadSettings();
    if (file.IsNil())
        setWindowTitle(newTitle);
}

void wndMain::LoadSettings()
{
    const bool was = assigningValues;
    assigningValues = true;
    // The file is read before the failure path below can clear it, so the title still reflects the
    // file the user asked for.
    const FolderItem file = GetWindowFileVRX();
    loadFailed_ = false;
    if (!document_.LoadSettings(file)) {
        // Nothing of the file was read: the window opens empty and untitled
        // and never writes over the file unless the user picks it in a save
        // dialog.
        loadFailed_ = true;
        SetWindowFileVRX(FolderItem());
        // The second load reads no file and fills the document from the defaults.
        document_.LoadSettings(FolderItem(), true);
    }
    // Every attachment path that comes from the loaded file is held back until the user agrees to
    // send it; confirmAttachmentsFromFile asks first.
    attachmentsToConfirm_.clear();
    for (const Attachment& a : document_.attachments)
        if (!a.File.IsNil())
            attachmentsToConfirm_ << a.File.NativePath();
    fillControlsFromDocument();
    myAddressing->LoadFromDocument(document_);
    mySendMail->LoadFromDocument(document_);
    if (!file.IsNil())
        setWindowTitle(loadFailed_ ? QStringLiteral("untitled") : file.DisplayName());
    reloadLocalLists();
    ResetUndo();
    assigningValues = was;
    // The modified flag is cleared last, after assigningValues is restored, so edits to the
    // controls made while filling them do not leave the window marked modified.
    SetWindowModifiedVRX(false);
}

void wndMain::fillControlsFromDocument()
{
    const MailingDocument& d = document_;
    txtSubject->setText(d.txtSubject);
    txtFromEmail->setText(d.txtFromEmail);
    txtFromName->setText(d.txtFromName);
    txtPlainText->setPlainText(d.bodyPlainText);
    SetRawHTMLText(d.bodyHTMLText);
    txtWYSIWYG->clear();
    QTextCursor c(txtWYSIWYG->document());
    for (const StyleRun& run : d.styleruns) {
        QTextCharFormat f;
        f.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(run.Italic);
        f.setFontUnderline(run.Underline);
        if (!run.Font.isEmpty())
            f.setFontFamilies({ run.Font });
        if (run.Size > 0)
            StyledSizes::SetSize(f, run.Size);
        // Only the low 24 bits of the stored colour are used, so any high byte in the file is
        // dropped.
        f.setForeground(QColor::fromRgb(run.TextColor & 0xFFFFFF));
        // CR LF, CR and LF are each one line end (files written elsewhere
        // hold any of them).
        QString text = run.Text;
        // CR LF is replaced before lone CR and LF; otherwise one CR LF would become two line ends.
        // For example, "a\r\nb" gives two paragraphs, not three.
        text.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator));
        text.replace(QLatin1Char('\r'), QChar::ParagraphSeparator);
        text.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
        c.insertText(text, f);
    }
    QPalette p = txtWYSIWYG->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(d.WYSIWYGBackColor & 0xFFFFFF));
    txtWYSIWYG->setPalette(p);
    const QString to = d.txtHeaderTo.isEmpty() ? MailingDocument::NoListSelected() : d.txtHeaderTo;
    txtHeaderTo->setText(to);
    SetRecipientPicture(to);
    // A stored format outside 0 to 4 falls back to 0. When the combo box already shows that
    // format, setting it again would emit no change, so popFormat_Change is called directly.
    const int format = d.popFormat >= 0 && d.popFormat <= 4 ? d.popFormat : 0;
    if (popFormat->currentIndex() == format)
        popFormat_Change();
    else
        popFormat->setCurrentIndex(format);
}

void wndMain::StoreControls()
{
    MailingDocument& d = document_;
    d.popFormat = popFormat->currentIndex();
    d.txtSubject = txtSubject->text();
    d.txtFromEmail = txtFromEmail->text();
    d.txtFromName = txtFromName->text();
    d.bodyPlainText = txtPlainText->toPlainText();
    d.bodyHTMLText = RawHTMLText();
    // Each text fragment becomes one run. Consecutive fragments that share a format come from Qt
    // already merged.
    d.styleruns.clear();
    // Text without a size of its own shows in the editor's font: that size
    // is saved and sent.
    const int shownSize = StyledSizes::DefaultSize(txtWYSIWYG);
    for (QTextBlock b = txtWYSIWYG->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            StyleRun run;
            run.Text = frag.text();
            // Any weight from Bold upward is stored as bold, and everything lighter as not bold.
            run.Bold = f.fontWeight() >= QFont::Bold;
            run.Italic = f.fontItalic();
            run.Underline = f.fontUnderline();
            const QStringList families = f.fontFamilies().toStringList();
            run.Font = families.isEmpty() ? QString() : families.first();
            const int size = StyledSizes::SizeOf(f, txtWYSIWYG);
            run.Size = size > 0 ? size : shownSize;
            // A fragment with no foreground brush is stored as colour 0.
            run.TextColor = f.foreground().style() == Qt::NoBrush ? 0 : (f.foreground().color().rgb() & 0xFFFFFF);
            d.styleruns.push_back(run);
        }
        // Paragraphs are joined by a CR added to the last run of the earlier paragraph, and
        // fillControlsFromDocument turns that CR back into a paragraph on load. For example, the
        // paragraphs "Hi" and "there" give the runs "Hi\r" and "there". An empty first paragraph
        // gets an empty run to carry its CR.
        if (b.next().isValid()) {
            if (d.styleruns.empty())
                d.styleruns.push_back(StyleRun());
            d.styleruns.back().Text += QLatin1Char('\r');
        }
    }
    d.WYSIWYGBackColor = txtWYSIWYG->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
    d.txtHeaderTo = txtHeaderTo->text();
    myAddressing->SaveToDocument(d);
    mySendMail->SaveToDocument(d);
}

// A nil file returns false without touching anything. The controls are copied into the document
// before writing. If the write fails, the title, the file and the modified flag are left as they
// were.
bool wndMain::SaveDocument(FolderItem file, MailingDocument::SaveMode mode)
{
    if (file.IsNil())
        return false;
    StoreControls();
    if (!document_.SaveDocument(file, mode))
        return false;
    // After a successful save, the window owns the file even if its earlier load had failed.
    loadFailed_ = false;
    setWindowTitle(file.DisplayName());
    if (services().AddFileToRecent)
        services().AddFileToRecent(file);
    SetWindowFileVRX(file);
    SetWindowModifiedVRX(false);
    return true;
}

namespace
{
// Returns an empty filter when the document file type is not registered.
QString saveFilter()
{
    const FileType* t = FileTypes::QuillvaneDocument();
    return t ? t->DialogFilter() : QString();
}
} // namespace

bool wndMain::askAndSave()
{
    // The file name suggested is the window title without "[*]" and with its extension replaced by
    // ".qvb".
    const QString suggested
        = ReplaceFileExtension(QString(windowTitle()).remove(QStringLiteral("[*]")), QStringLiteral(".qvb"));
    FolderItem chosen = saveFileQuestion()
        ? saveFileQuestion()(QStringLiteral("Save Document"), QString(), saveFilter(), suggested)
        : FolderItem();
    // A cancelled dialog and an empty file-question handler both end here, with nothing saved.
    if (chosen.IsNil())
        return false;
    return SaveDocument(chosen, MailingDocument::SaveMode::SaveAs);
}

// The return value says the action was handled, not whether the save succeeded. A failed save
// leaves the window marked modified.
bool wndMain::_FileSave_Action()
{
    const FolderItem file = GetWindowFileVRX();
    if (!file.IsNil())
        SaveDocument(file, MailingDocument::SaveMode::Save);
    else
        askAndSave();
    return true;
}

bool wndMain::_FileSaveAs_Action()
{
    askAndSave();
    return true;
}

void wndMain::clearForReload()
{
    // The old list objects are dropped before the reload so that LoadSettings builds new ones.
    document_.xContactLists.clear();
    document_.xVariableLists.clear();
    txtWYSIWYG->clear();
}

bool wndMain::_FileReverttoSaved_Action()
{
    // A reload gives the document new list objects: a sender or a list
    // editor still working on the old ones would lose what it writes, so the
    // revert waits until they are closed.
    if (SenderWindow()) {
        ShowMessage(QStringLiteral("Cannot revert this document while it is being mailed.\n\n"
                                   "Close the mailing window first."),
            false);
        return true;
    }
    // Any editor of a contact list or variable list belonging to this document stops the revert.
    // The first one found is brought to the front.
    for (QWidget* w : WorkerWindows()) {
        const WorkerKind k = WorkerKindOf(w);
        if (k == WorkerKind::ContactListEditor || k == WorkerKind::VariableListEditor) {
            ShowMessage(QStringLiteral("Cannot revert this document while one of its lists is being edited.\n\n"
                                       "Close the list editors of this document first."),
                false);
            w->raise();
            return true;
        }
    }
    const FolderItem file = GetWindowFileVRX();
    // A revert needs the file on disk. An untitled window, or one whose earlier load failed, has
    // no file to go back to.
    if (file.IsNil() || !file.Exists()) {
        ShowMessage(QStringLiteral("Cannot revert this document to its last saved state.\n\n"
                                   "The file can not be found on the disk!"),
            false);
        return true;
    }
    clearForReload();
    LoadSettings();
    return true;
}

bool wndMain::confirmAttachmentsFromFile()
{
    QStringList shown;
    // Only attachments still waiting for a yes are listed. Paths the user has already accepted, or
    // added by other means, are not asked about.
    for (const Attachment& a : document_.attachments)
        if (!a.File.IsNil() && attachmentsToConfirm_.contains(a.File.NativePath()))
            shown << a.File.NativePath();
    if (shown.isEmpty())
        return true;
    if (!askConfirm(QStringLiteral("This document attaches these files to every message it sends:\n\n")
            + shown.join(QLatin1Char('\n'))
            + QStringLiteral("\n\nThe document file named them. Send them to the whole list?")))
        return false;
    // A yes clears the whole set, so later sends of this document do not ask again. A no keeps the
    // set, so the next send asks again.
    attachmentsToConfirm_.clear();
    return true;
}

bool wndMain::_MessageSendNow_Action()
{
    SendMessages();
    return true;
}

void wndMain::SendMessages()
{
    // One mailing of a document at a time: an open sender comes forward.
    if (QWidget* sender = SenderWindow()) {
        sender->show();
        sender->raise();
        sender->activateWindow();
        return;
    }
    // The controls are copied into the document first, so the checks see what is on screen now and
    // not what was last loaded or saved.
    StoreControls();
    // The same list is never mailed twice at once: a sender of another
    // document may be mailing it (a global list), and the checks would mark
    // its contacts anew under it.
    if (const ContactListRef list = namedRecipientList(txtHeaderTo->text(), xContactLists())) {
        if (ListsBeingMailed::Contains(list)) {
            ShowMessage(QStringLiteral("Cannot send this e-mail while its list is being mailed!\n\n"
                                       "Another mailing window is sending to this list. Wait until it has finished."),
                false);
            if (auto* w = qobject_cast<QWidget*>(ListsBeingMailed::Mailer(list))) {
                w->raise();
                w->activateWindow();
            }
            return;
        }
    }
    MailingCheckHooks hooks;
    // This hook answers true when any contact list editor of this document is open, whichever list
    // it shows.
    hooks.LocalListEditorOpen = [this] {
        for (QWidget* w : WorkerWindows())
            if (WorkerKindOf(w) == WorkerKind::ContactListEditor)
                return true;
        return false;
    };
    hooks.ListEditorOpen = [this](const ContactListRef& list) {
        // An editor of the recipient list, this document's or a global
        // list's, would replace it while it is mailed.
        for (QWidget* w : WorkerWindows()) {
            if (WorkerKindOf(w) != WorkerKind::ContactListEditor)
                continue;
            // The editor's list ID is looked up by its position in this document's lists; -1 means
            // the list is no longer there.
            const int32_t pos = returnContactListArrayPosFromUID(WorkerListID(w));
            if (pos >= 0 && xContactLists()[pos] == list)
                return true;
        }
        // A second pass covers editors of global lists. These are marked with no document, and
        // only visible ones count.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (WorkerKindOf(w) != WorkerKind::ContactListEditor || WorkerDocument(w) || !w->isVisible())
                continue;
            const int32_t pos = modGlobals::FindGlobalContactList(WorkerListID(w));
            if (pos >= 0 && modGlobals::GlobalContactLists[static_cast<size_t>(pos)] == list)
                return true;
        }
        return false;
    };
    // The wait window lives only while CheckBeforeMailing runs; the hook captures it by reference.
    // QPointer becomes null if the window is deleted, so an empty stage never closes a window that
    // is already gone.
    QPointer<wndWait> wait;
    hooks.Stage = [this, &wait](const QString& stage) {
        if (services().WaitWindow) {
            services().WaitWindow(stage);
        } else if (stage.isEmpty()) {
            if (wait)
                wait->close();
        } else {
            if (!wait) {
                wait = new wndWait(this);
                wait->show();
            }
            wait->SetInfo(stage);
        }
    };
    const MailingCheck check = CheckBeforeMailing(document_, hooks);
    // A failed check may put the focus on the From address and may open the page where the problem
    // can be put right.
    if (!check.passed) {
        if (check.focusFromEmail)
            txtFromEmail->setFocus();
        if (!check.repairPanel.isEmpty())
            ToolbarHandleClick(check.repairPanel);
        return;
    }
    if (!confirmAttachmentsFromFile()) {
        // A declined attachment list opens the Advanced page, where the attachments can be
        // changed.
        ToolbarHandleClick(QStringLiteral("TBAdvanced"));
        return;
    }
    QWidget* sender = nullptr;
    if (services().OpenSender) {
        sender = services().OpenSender(this, check.list, check.fromEmail, check.fromName);
    } else {
        auto* w = new wndSendProgress(this);
        w->hide();
        w->wParent = this;
        w->mToList = check.list;
        w->mFromEmail = check.fromEmail;
        w->mFromName = check.fromName;
        w->SetupControls();
        w->show();
        sender = w;
    }
    // Marking the new window as a sender lets SenderWindow find it, so a second send brings it to
    // the front instead of starting another mailing.
    if (sender)
        MarkWorker(sender, this, WorkerKind::Sender);
}

void wndMain::ChooseSenderList()
{
    auto* sheet = new wndAssignContactList(this);
    // The sheet is marked as working for this document before it is shown, so WorkerWindows counts
    // it as one of the document's windows.
    MarkWorker(sheet, this, WorkerKind::ComposeDialog);
    sheet->hide();
    sheet->iType = 1;
    sheet->LoadData();
    sheet->ShowWithinVRX(this, false);
}

ContactListRef wndMain::RecipientList()
{
    // Resolved as a mailing resolves it, telling the user why there is
    // none and showing the page where to mend it.
    ContactListRef list;
    QString repairPanel;
    // The list is resolved the way a mailing resolves it. While the controls are being filled,
    // assigningValues stops the jump to the page where the problem can be put right, so loading
    // never changes the page.
    if (!PrepareList(document_, QStringLiteral("Contacts"), txtHeaderTo->text(), list, false, &repairPanel)) {
        if (!repairPanel.isEmpty() && !assigningValues)
            ToolbarHandleClick(repairPanel);
        return nullptr;
    }
    return list;
}

void wndMain::SetLastSent(const QString& text)
{
    document_.lblLastSent = text;
    mySendMail->lblLastSent()->setText(text);
    // The last-sent text is part of the saved document, so changing it marks the window modified.
    SetWindowModifiedVRX(true);
}

void wndMain::winResized()
{
    if (!content_ || !splitMessageContent)
        return;
    const int H = content_->height();
    // The splitter is kept at least 80 pixels above the bottom. For example, with a height of 500
    // and the splitter at 450, it moves to 420 and the plain text is resized to end there. A
    // visible lower editor then starts 8 pixels below the plain text and ends 20 pixels above the
    // bottom.
    if (splitMessageContent->isVisible() && H - 80 < splitMessageContent->y()) {
        splitMessageContent->move(splitMessageContent->x(), H - 80);
        txtPlainText->resize(txtPlainText->width(), splitMessageContent->y() - txtPlainText->y());
        const int top = txtPlainText->y() + txtPlainText->height() + 8;
        for (QWidget* lower : { static_cast<QWidget*>(txtWYSIWYG), static_cast<QWidget*>(txtRawHTML) })
            if (lower->isVisible())
                lower->setGeometry(lower->x(), top, lower->width(), H - top - 20);
    }
    // The size is stored every time the window is resized, whether or not the splitter moved.
    Preferences::SetMainWindowSize(QSize(content_->width(), H));
}

// ---- closing ----

bool wndMain::Event_CancelClose(bool)
{
    // Returning true cancels the close. While a question from this window is open, the window is
    // brought forward and stays open.
    if (wMsg) {
        show();
        raise();
        return true;
    }
    // A list editor showing a question of its own keeps the document open.
    for (QWidget* w : WorkerWindows()) {
        const WorkerKind k = WorkerKindOf(w);
        // A list editor that has its own question showing cannot be closed safely yet, so it is
        // brought forward with a beep.
        if ((k == WorkerKind::ContactListEditor || k == WorkerKind::VariableListEditor) && WorkerShowsSheet(w)) {
            Beep();
            w->raise();
            return true;
        }
    }
    // A running mailing stops only when the user says so; before that
    // nothing is closed.
    if (SenderWindow()) {
        show();
        raise();
        // Declining here keeps everything open. Agreeing only allows the steps below; the sender
        // itself is closed at the end.
        if (!askConfirm(QStringLiteral("This document is being mailed.\n\nClosing it stops the mailing.")))
            return true;
    }
    // Its list editors first: they may store their lists into the document.
    QList<QWidget*> workers = WorkerWindows();
    // The editors are closed in reverse order, and each is held in a QPointer because closing may
    // delete it. An editor that is still visible afterwards refused to close, and that stops the
    // close of the document.
    for (qsizetype i = workers.size() - 1; i >= 0; --i) {
        QPointer<QWidget> w = workers[i];
        const WorkerKind k = WorkerKindOf(w);
        if (k != WorkerKind::ContactListEditor && k != WorkerKind::VariableListEditor)
            continue;
        w->close();
        if (w && w->isVisible()) {
            Beep();
            w->raise();
            return true;
        }
    }
    if (GetWindowModifiedVRX()) {
        show();
        raise();
        const FolderItem file = GetWindowFileVRX();
        switch (saveQuestion()(this)) {
        case SaveAnswer::Cancel:
            return true;
        case SaveAnswer::DontSave:
            break;
        case SaveAnswer::Save:
            // A window with a file saves to that file; an untitled one asks for a name. A failed
            // save or a cancelled dialog keeps the document open.
            if (!file.IsNil() ? !SaveDocument(file, MailingDocument::SaveMode::Save) : !askAndSave())
                return true;
            break;
        }
    }
    // The list is built again because the editors closed above are gone. What remains, including
    // any sender, is closed before the close is allowed to go ahead.
    workers = WorkerWindows();
    for (qsizetype i = workers.size() - 1; i >= 0; --i)
        if (QPointer<QWidget> w = workers[i])
            w->close();
    return false;
}

// Stores the size of the content area as the main window size for later.
void wndMain::Event_Close() { Preferences::SetMainWindowSize(content_->size()); }

} // namespace qv
