#pragma once

#include "framework/Localized.h"
#include "model/ContactList.h"
#include "subscribe/CustomFieldRow.h"
#include "subscribe/SubscribeRequests.h"
#include "ui/base/WindowVRX.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace qv
{

class EdgeLocks;
class HTTPSocketVRX;
class InternetHeaders;
class LinkText;
class ListEditorHost;
class MegaListbox;
class ProgressWheel;
class TextAreaUndo;
class TextFieldUndo;
class cAppIcon;

// The texts of the publisher's request states (shown in its status line).
QV_LOCALIZED(wndCreateSubscribePage, kCreatingList, "Creating List")
QV_LOCALIZED(wndCreateSubscribePage, kCreatingCustomFields, "Creating Custom Fields")
QV_LOCALIZED(wndCreateSubscribePage, kGetListDetails, "Getting List Details")
QV_LOCALIZED(wndCreateSubscribePage, kCheckShortName, "Checking Short Name")
QV_LOCALIZED(wndCreateSubscribePage, kCheckShortNameForListCreation, "Checking Short Name Before Creating List")
QV_LOCALIZED(wndCreateSubscribePage, kModifyList, "Modifying List Details")

// The subscription page publisher: registers one contact list with the
// subscription web service as a mailing list with a public subscription
// form, changes a registered list or reloads its settings from the service,
// and shows the list's subscribe and unsubscribe links and the HTML snippet
// that embeds the form in a web page.
//
// The contact list editor opens it for its working copy (ImplicitInstance,
// then ShowMe). The window is modal and exists at most once. It keeps the
// editor's working list object itself: when the service has confirmed that
// the list exists (created, changed or reloaded), the short name and the
// list password go into the list's UniqueWebID and WebIDSecret and the editor
// saves the list where it lives; the password then reaches the keyring with
// its owner, never a file.
//
// Every request goes over https, verified, to the address of
// SubscribeService; each sets the request state (pStatus, shown in the
// status line) before it is posted, and the reply is read under the state
// current when it arrives. A reply that is not HTTP 2xx, or that carries the
// service's failure marker, is a failure: it is shown with its error text and
// nothing is saved. For a registered list Publish stays disabled until its
// details have loaded, so a change never sends empty fields over the
// service's data.
class wndCreateSubscribePage : public WindowVRX
{
    Q_OBJECT
public:
    explicit wndCreateSubscribePage(QWidget* parent = nullptr);
    ~wndCreateSubscribePage() override;

    // The open publisher, or a new one, shown (over parent when new).
    static wndCreateSubscribePage* ImplicitInstance(QWidget* parent = nullptr);
    // The open publisher, or null.
    static wndCreateSubscribePage* OpenInstance();

    // Fills the window for the list (the editor's working copy) and posts
    // the details request of a registered list; returns without waiting.
    void ShowMe(const ContactListRef& list, ListEditorHost* editor);

    // ---- controls ----
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    TextFieldUndo* txtListName() const { return txtListName_; }
    TextFieldUndo* txtListShortName() const { return txtListShortName_; }
    QPushButton* BBCheckAvailability() const { return BBCheckAvailability_; }
    TextAreaUndo* txtListDescription() const { return txtListDescription_; }
    TextFieldUndo* txtListOwner() const { return txtListOwner_; }
    TextFieldUndo* txtListEmail() const { return txtListEmail_; }
    TextFieldUndo* txtSiteName() const { return txtSiteName_; }
    TextFieldUndo* txtSiteURL() const { return txtSiteURL_; }
    TextAreaUndo* txtWelcomeMessage() const { return txtWelcomeMessage_; }
    MegaListbox* LSTCustomFields() const { return LSTCustomFields_; }
    QLabel* txtListIDAvailable() const { return txtListIDAvailable_; }
    LinkText* txtSubscribeLink() const { return txtSubscribeLink_; }
    LinkText* txtUnsubscribeLink() const { return txtUnsubscribeLink_; }
    QTextEdit* txtHTMLSnippet() const { return txtHTMLSnippet_; }
    TextFieldUndo* txtListSecret() const { return txtListSecret_; }
    // The toggle that shows the list password in clear text.
    QAction* ShowSecretAction() const { return showSecret_; }
    QPushButton* BBRetrieveDetails() const { return BBRetrieveDetails_; }
    cAppIcon* cAppIcon1() const { return cAppIcon1_; }
    QLabel* StaticText1() const { return StaticText1_; }
    QPushButton* PBPublish() const { return PBPublish_; }
    QPushButton* PBCancel() const { return PBCancel_; }
    HTTPSocketVRX* HSSendSocket() const { return HSSendSocket_; }
    ProgressWheel* PWStatus() const { return PWStatus_; }
    QLabel* txtStatus() const { return txtStatus_; }

    // ---- handlers ----
    void txtListName_LostFocus();
    void txtListShortName_LostFocus();
    void txtListSecret_LostFocus();
    void BBCheckAvailability_Action();
    void BBRetrieveDetails_Action();
    void PBPublish_Action();
    void PBCancel_Action();
    void LSTCustomFields_Open();
    void LSTCustomFields_CellOptionChange(int row, int column, const QString& value, int index);
    void HSSendSocket_PageReceived(
        const QString& url, int status, const InternetHeaders& headers, const QByteArray& content);
    void HSSendSocket_Error(int code);

    // ---- requests ----
    void CheckShortName(const QString& shortName, bool forListCreation);
    void CreateNewList();
    void CreateCustomFields();
    void SendForm(const SubscribeRequests::Form& form);
    // True when a short-name check reply says the name is free (messages
    // for the other answers are shown by the caller).
    bool ParseListIdChecker(const QString& content);

    // The state of the outstanding request (one of the k... texts, or empty
    // before the first request).
    QString pStatus() const { return mpStatus; }

    // The custom fields table as rows, and back.
    std::vector<CustomFieldRow> CustomFieldRows() const;
    void SetCustomFieldRows(const std::vector<CustomFieldRow>& rows);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void Event_Close() override;
    void Event_EnableMenuItems() override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void Place(QWidget* control, int left, int top, int width, int height);
    QLabel* MakeLabel(QWidget* page, const char* name, int left, int top, int width, int height, const QString& text,
        bool small, Qt::Alignment alignment, bool wrap, bool grey = false);
    TextFieldUndo* MakeField(QWidget* page, const char* name, int left, int top, int width, int maxLength);
    TextAreaUndo* MakeArea(QWidget* page, const char* name, int left, int top, int width, int height);
    QPushButton* MakeBevelButton(QWidget* page, const char* name, int left, int top, int width, const QString& caption);

    void SetpStatus(const QString& status);
    // Shows text in the status line, whole.
    void ShowStatusText(const QString& text);
    void GetFormDetails(const QString& shortName, const QString& password);
    void ModifyDetails(const QString& shortName);
    void ParseListDetails(const QString& content);
    void SetSubscribeLinks(const QString& shortName);
    void SaveShortNameAndSecretCode();
    SubscribeRequests::ListDetails Details() const;
    // The first editable text control of the window, in creation order,
    // that the user must fill and left empty; null when all are filled.
    QWidget* FirstEmptyRequiredControl() const;
    void ShowPageOf(QWidget* control);
    // The "updated" dialog: true when the user chose to visit the page.
    bool AskVisitSubscribePage();
    void ShowPublisherMessage(const QString& message, const QString& explanation);
    // detail: the socket's own account of a failed request, when any.
    void ReadFailedReply(int code, const QString& detail = QString());
    void LeaveFailedLoadUsable();

    ContactListRef myContactList;
    ListEditorHost* myParentWindow = nullptr;
    QPointer<WindowVRX> editorWindow_;
    QString mpStatus;
    // A registered list's details arrived: Publish may send a change.
    bool detailsLoaded_ = false;

    EdgeLocks* locks_ = nullptr;
    QTabWidget* TabPanel1_ = nullptr;
    TextFieldUndo* txtListName_ = nullptr;
    TextFieldUndo* txtListShortName_ = nullptr;
    QPushButton* BBCheckAvailability_ = nullptr;
    TextAreaUndo* txtListDescription_ = nullptr;
    TextFieldUndo* txtListOwner_ = nullptr;
    TextFieldUndo* txtListEmail_ = nullptr;
    TextFieldUndo* txtSiteName_ = nullptr;
    TextFieldUndo* txtSiteURL_ = nullptr;
    TextAreaUndo* txtWelcomeMessage_ = nullptr;
    MegaListbox* LSTCustomFields_ = nullptr;
    QLabel* txtListIDAvailable_ = nullptr;
    LinkText* txtSubscribeLink_ = nullptr;
    LinkText* txtUnsubscribeLink_ = nullptr;
    QTextEdit* txtHTMLSnippet_ = nullptr;
    TextFieldUndo* txtListSecret_ = nullptr;
    QAction* showSecret_ = nullptr;
    QPushButton* BBRetrieveDetails_ = nullptr;
    cAppIcon* cAppIcon1_ = nullptr;
    QLabel* StaticText1_ = nullptr;
    QPushButton* PBPublish_ = nullptr;
    QPushButton* PBCancel_ = nullptr;
    HTTPSocketVRX* HSSendSocket_ = nullptr;
    ProgressWheel* PWStatus_ = nullptr;
    QLabel* txtStatus_ = nullptr;
};

} // namespace qv
