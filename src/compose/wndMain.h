#pragma once

#include "compose/PanelHost.h"
#include "document/MailingDocument.h"
#include "framework/FolderItem.h"
#include "send/gui/SendProgressOwner.h"
#include "ui/base/WindowVRX.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QStackedWidget;
class QTimer;

namespace qv
{

class ActionBar;
class ActionButton;
class ContainerVRX;
class ccAddressing;
class ccSendMail;
class ControlLocks;
class CustomEditField;
class ListBoxStriped;
class MenuItem;
class Splitter;
class TBMain;
class TextAreaUndo;
class TextFieldUndo;
class ToolButton;
class UtilityButton;
class UtilityButtonBar;

// The window of one open mailing document, and the document itself: the
// message (subject, sender, the body in one of five formats), the recipient
// list reference, the document's local lists, and the embedded addressing
// and send-settings panels. Other windows that work for the document (list
// editors, the sender, compose dialogs) hold it as their parent document.
//
// Opening, as the application does it: construct, then Open (hide,
// ToolbarInitialize, setupControls, SetWindowFileVRX when there is a file,
// LoadSettings), then show.
// The document's values live in a MailingDocument (Document()); the window
// fills its controls from it when it loads and writes them back before it
// saves, so values that no control of this window shows travel unchanged.
//
// Pages of panMain: 0 Compose, 1 the local lists, 2 the send settings,
// 3 empty, 4 the addressing panel, 5 empty, 6 a blank page shown while the
// page changes. The three message editors belong to the window itself and
// are shown only with the Compose page, by the chosen message format.
class wndMain : public WindowVRX, public SendProgressOwner, public PanelHost
{
    Q_OBJECT
public:
    wndMain();
    ~wndMain() override;

    // ---- the document ----
    MailingDocument& Document() { return document_; }
    const MailingDocument& Document() const { return document_; }
    std::vector<ContactListRef>& xContactLists() { return document_.xContactLists; }
    std::vector<VariableListRef>& xVariableLists() { return document_.xVariableLists; }
    // True while the program itself fills the controls: change handlers then
    // do not mark the document modified.
    bool assigningValues = false;
    // The text control that has the keyboard focus (subject, sender fields,
    // a message editor), or nullptr.
    QPointer<QWidget> xFocusControl;
    // The system mail accounts offered as SMTP servers, parallel arrays.
    std::vector<int32_t> sPorts;
    QStringList sUsernames;
    QStringList sHosts;

    int32_t generateNewContactListUID() { return document_.generateNewContactListUID(); }
    int32_t generateNewVariableListUID() { return document_.generateNewVariableListUID(); }
    int32_t returnContactListArrayPosFromUID(int32_t id) const
    {
        return document_.returnContactListArrayPosFromUID(id);
    }
    int32_t returnVariableListArrayPosFromUID(int32_t id) const
    {
        return document_.returnVariableListArrayPosFromUID(id);
    }

    // ---- opening ----
    // The whole opening sequence on `file`, or as a new document titled
    // `newTitle` when there is none; leaves the window hidden.
    void Open(const FolderItem& file, const QString& newTitle);
    void ToolbarInitialize();
    // Links the embedded panels to the window and offers the system mail
    // accounts as SMTP servers.
    void setupControls();
    // Fills the window from its file, or with the values of a new document.
    // A file that cannot be read is reported and leaves the window untitled
    // and empty, so that nothing is saved over it by accident.
    void LoadSettings();
    // Writes the window to file; false when nothing was written (the user
    // was told). SaveAs is for a file the user chose in a save dialog.
    bool SaveDocument(FolderItem file, MailingDocument::SaveMode mode = MailingDocument::SaveMode::SaveAs);
    // The controls' values into Document() (done by SaveDocument).
    void StoreControls();

    // ---- controls (positions and settings in the layout) ----
    QStackedWidget* panMain = nullptr;
    QLabel* lblInfoBig(int index) const;
    QComboBox* popFormat = nullptr;
    QFrame* sepDocument(int index) const;
    TextFieldUndo* txtSubject = nullptr;
    ActionBar* ABMessageControls = nullptr;
    TextFieldUndo* txtFromEmail = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* grpRecipients = nullptr;
    QLabel* cvsRecipIcon1 = nullptr;
    QLabel* txtHeaderTo = nullptr;
    QLabel* cvsRecipIcon = nullptr;
    QPushButton* btnHeaderToChoose = nullptr;
    UtilityButtonBar* btnListsEdit = nullptr;
    UtilityButtonBar* cvsListsBar = nullptr;
    UtilityButton* cvsListsRemove = nullptr;
    UtilityButton* cvsListsAdd = nullptr;
    ListBoxStriped* lstLocalLists = nullptr;
    // The embedded panels (the send-settings panel on page 2, the addressing
    // panel on page 4).
    ccSendMail* mySendMail = nullptr;
    ccAddressing* myAddressing = nullptr;
    TextFieldUndo* txtFromName = nullptr;
    TextAreaUndo* txtPlainText = nullptr;
    Splitter* splitMessageContent = nullptr;
    QLabel* lblMessageContents = nullptr;
    QLabel* lblInfoFormat = nullptr;
    QScrollBar* horizontalSB = nullptr;
    CustomEditField* txtRawHTML = nullptr;
    TBMain* TBMain1 = nullptr;
    QScrollBar* verticalSB = nullptr;
    QTimer* TMRFixWidth = nullptr;
    TextAreaUndo* txtWYSIWYG = nullptr;

    // The content area (the window less its menu bar and toolbar); the
    // layout's coordinates are relative to it.
    QWidget* Content() const { return content_; }

    // The row texts of popFormat.
    static const QStringList& FormatRows() { return MailingDocument::FormatRows(); }
    // The initial text of the (never shown) second HTML area.
    static QString HtmlSkeleton();

    // ---- message editors ----
    void popFormat_Change();
    void splitterDragged();
    // The window's scale factor (device pixels per point).
    double ScalingFactor() const;
    // The text of the raw HTML editor, and whether it has the focus.
    QString RawHTMLText() const;
    void SetRawHTMLText(const QString& text);

    // ---- local lists ----
    void reloadLocalLists();
    void listsEdit();
    void listsDelete(bool skipConfirmation);
    void btnHeaderToChoose_Action();
    void cvsListsAdd_Action();
    // The local-list or global-list picture beside the recipient reference,
    // by the reference's kind word.
    void SetRecipientPicture(const QString& reference);
    // The picture of a local-list row: contacts or variables, at scale.
    static QImage LocalListPicture(bool contacts, double scale);

    // ---- formatting ----
    void FormatSetBold();
    void FormatSetItalic();
    void FormatSetUnderline();
    void FormatSetAlignLeft();
    void FormatSetAlignCenter();
    void FormatSetAlignRight();
    void FormatSetFont(int index);
    void FormatTextColor();
    void FormatTextSize();
    void FormatBackGroundColor();
    void ABMessageControls_ButtonAction(ActionButton* button);

    // ---- insertion ----
    bool InsertShortDate();
    bool InsertLongDate();
    bool InsertShortTime();
    bool InsertLongTime();
    void InsertLink();
    void InsertImage();
    // Puts text into the focused text control at its selection (one undo
    // step in the raw HTML editor); true when no text control had the focus.
    bool InsertIntoFocus(const QString& text);
    bool InsertVariable(bool sequential);

    // ---- menus ----
    void SetupDataMenu(const QString& kind, bool enable);
    void FillMenuBlanks(const QString& kind);

    // ---- toolbar and pages ----
    void ToolbarHandleClick(const QString& itemName);
    int CurrentPage() const;

    // ---- document commands ----
    bool _FileSave_Action();
    bool _FileSaveAs_Action();
    bool _FileReverttoSaved_Action();
    bool _MessageSendNow_Action();
    // The checks before a mailing; opens the sender when they pass.
    void SendMessages() override;
    // What the sender window asks of its document.
    MailingDocument& SendingDocument() override { return document_; }
    void SetLastSent(const QString& text) override;
    void SetDocumentModified() override { SetWindowModifiedVRX(true); }
    // What the embedded panels ask of their window.
    bool IsAssigningValues() const override { return assigningValues; }
    void MarkDocumentModified() override { SetWindowModifiedVRX(true); }
    void ChooseSenderList() override;
    ContactListRef RecipientList() override;
    void winResized();

    // The message sheet this window shows (save prompt, delete
    // confirmation), or nullptr.
    QPointer<QWidget> wMsg;

    // ---- questions the window asks (replaceable, for tests) ----
    enum class SaveAnswer { Save, DontSave, Cancel };
    using SaveQuestion = std::function<SaveAnswer(wndMain*)>;
    // Replaces the close prompt; returns the one replaced. nullptr restores
    // the standard sheet.
    static SaveQuestion SetSaveQuestion(SaveQuestion question);
    // The save dialog: title, prompt, filter, suggested name -> file or nil.
    using SaveFileQuestion = std::function<FolderItem(const QString&, const QString&, const QString&, const QString&)>;
    static SaveFileQuestion SetSaveFileQuestion(SaveFileQuestion question);
    // The colour picker: the starting colour -> chosen colour, or an invalid
    // colour when the user cancelled.
    using ColorQuestion = std::function<QColor(const QColor& initial)>;
    static ColorQuestion SetColorQuestion(ColorQuestion question);
    // The delete confirmation: the message -> true for Delete.
    using ConfirmQuestion = std::function<bool(wndMain*, const QString& message)>;
    static ConfirmQuestion SetConfirmQuestion(ConfirmQuestion question);
    // A popup menu shown at the mouse: its item texts -> the chosen index or
    // -1 when dismissed.
    using PopupQuestion = std::function<int(const QStringList& items, int checked)>;
    static PopupQuestion SetPopupQuestion(PopupQuestion question);
    // The system alert sound.
    static void Beep();

    // The address of the program's instructions page (Help on the toolbar).
    static QString InstructionsPageURL();

    // What the window needs of windows built elsewhere: the sender, the
    // list editors and the program's web pages.
    struct Services {
        // Opens the sender window on the checked mailing; the sender works
        // for document and mails list (the program's sender window when not
        // set).
        std::function<QWidget*(
            wndMain* document, ContactListRef list, const QString& fromEmail, const QString& fromName)>
            OpenSender;
        // Shows the wait window with a text; an empty text closes it (the
        // program's wait window when not set).
        std::function<void(const QString& text)> WaitWindow;
        // Opens an editor of one of document's local lists on a working copy
        // (nullptr when no editor is built in).
        std::function<QWidget*(wndMain* document, ContactListRef workingCopy)> OpenContactListEditor;
        std::function<QWidget*(wndMain* document, VariableListRef workingCopy)> OpenVariableListEditor;
        // Asks and opens a web page (the application's ShowInWeb).
        std::function<void(const QString& url)> ShowInWeb;
        // Puts a saved file first among the recent documents.
        std::function<void(const FolderItem& file)> AddFileToRecent;
    };
    static Services& services();

    // The windows that work for this document, from the most recently
    // created: list editors, the sender and compose dialogs.
    QList<QWidget*> WorkerWindows() const;
    // The open sender window of this document, or nullptr.
    QWidget* SenderWindow() const;

protected:
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Open() override;
    void Event_Close() override;
    void Event_EnableMenuItems() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // layout
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void AddMenuHandlersMain();
    void placeOnPage(QWidget* w, int page, int left, int top, int width, int height, int locks);
    void placeInWindow(QWidget* w, int left, int top, int width, int height, int locks);
    void bindTextControl(QWidget* control);
    void park(QWidget* editor, int top);
    void txtRawHTML_Open();
    void txtWYSIWYG_SelChange();
    void rawTextChanged();
    void markModified();
    void TMRFixWidth_Action();
    // local lists
    void lstLocalLists_Change();
    bool lstLocalLists_KeyDown(const QString& key);
    // formatting helpers
    enum class Target { None, Raw, Styled };
    Target target() const;
    void wrapRawSelection(const QString& before, const QString& after);
    void createActionButtons();
    // menus
    void enableMenuItems();
    // toolbar
    void ChangeTitle(int page, bool animate);
    void panMain_Change();
    // commands
    void fillControlsFromDocument();
    void clearForReload();
    bool askAndSave();
    QColor askColor(const QColor& initial);
    int askPopup(const QStringList& items, int checked);
    bool askConfirm(const QString& message);

    MailingDocument document_;
    QWidget* content_ = nullptr;
    std::vector<QWidget*> pages_;
    std::vector<ControlLocks*> pageLocks_;
    ControlLocks* windowLocks_ = nullptr;
    ControlLocks* groupLocks_ = nullptr;
    QLabel* lblInfoBig_[22] = {};
    QFrame* sepDocument0_ = nullptr;
    TextAreaUndo* txtRawHTML1_ = nullptr;
    bool loadFailed_ = false;
    // The attachments the document file named when it was read: a document
    // from elsewhere can name any local file, so they are shown to the user
    // once before the first mailing.
    QStringList attachmentsToConfirm_;
    bool confirmAttachmentsFromFile();
};

} // namespace qv
