// The publisher's workflow: opening for a list, the fields' normalisation,
// the buttons, the requests to the subscription web service and the reading
// of its replies, the links and snippet, and the storing of the list's
// identity at the service.
#include "subscribe/gui/wndCreateSubscribePage.h"

#include "framework/TextCompare.h"
#include "framework/net/HTTPSocketVRX.h"
#include "subscribe/SubscribeReplies.h"
#include "subscribe/SubscribeService.h"
#include "ui/base/ListEditorHost.h"
#include "ui/base/SingleWindow.h"
#include "ui/controls/LinkText.h"
#include "ui/controls/MegaListbox.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/shell/MenuItem.h"
#include "ui/shell/menuMain.h"
#include "util/ShowMessage.h"
#include "util/gui/DesktopOpener.h"
#include "util/mServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

namespace qv
{

namespace
{
// Columns of the custom fields table.
constexpr int kShowColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kValueColumn = 3;
constexpr int kRequiredColumn = 4;
// Cell kinds of the list box.
constexpr int kCheckBoxKind = 2;
constexpr int kEditableKind = 3;

// Pipe-separated choices, put into a popup menu row's value cell only when that cell is empty.
const QString kDefaultOptions = QStringLiteral("Option 1|Option 2|Option 3");
} // namespace

wndCreateSubscribePage::wndCreateSubscribePage(QWidget* parent)
    : WindowVRX(parent)
{
    IncludeInWindowMenu = false;
    // Closing destroys the window, so the destructor's socket cleanup runs on every close.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    // The User-Agent and the extra CA certificates are set on the socket once, before any request;
    // every later Post reuses them.
    HSSendSocket_->requestHeaders.SetHeader(QStringLiteral("User-Agent"), SubscribeRequests::UserAgent());
    HSSendSocket_->AddCACertificates(SubscribeService::ExtraCaCertificates());
    // Registering lets OpenInstance and ImplicitInstance find this window instead of making a
    // second one.
    SingleWindow::Register(this);
}

wndCreateSubscribePage::~wndCreateSubscribePage()
{
    // A request still under way goes with the window; its reply is not read.
    if (HSSendSocket_) {
        // Disconnecting first keeps a late reply or error from calling back into a window that is
        // being destroyed.
        HSSendSocket_->disconnect(this);
        HSSendSocket_->CloseVRX();
    }
}

wndCreateSubscribePage* wndCreateSubscribePage::OpenInstance() { return SingleWindow::Open<wndCreateSubscribePage>(); }

wndCreateSubscribePage* wndCreateSubscribePage::ImplicitInstance(QWidget* parent)
{
    // Bring returns the existing publisher or calls this factory. The parent is reduced to its
    // top-level window, and a null parent gives a window without one.
    return SingleWindow::Bring<wndCreateSubscribePage>(
        [parent] { return new wndCreateSubscribePage(parent ? parent->window() : nullptr); });
}

void wndCreateSubscribePage::keyPressEvent(QKeyEvent* event)
{
    // Escape presses Close; Return presses Publish, the default button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        PBCancel_->click();
        return;
    }
    // While Publish is disabled (details still loading), Return is not swallowed and goes on to
    // the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && PBPublish_->isEnabled()) {
        PBPublish_->click();
        return;
    }
    WindowVRX::keyPressEvent(event);
}

void wndCreateSubscribePage::Event_Close()
{
    // Closing stops any request under way, so its reply never reaches the fields.
    if (HSSendSocket_) {
        HSSendSocket_->disconnect(this);
        HSSendSocket_->CloseVRX();
    }
}

void wndCreateSubscribePage::Event_EnableMenuItems()
{
    // File > Close closes the publisher like its Close button, although its
    // title bar has no close button.
    if (MenuItem* m = menuMain::FileClose())
        m->setEnabled(true);
}

// ---- opening

void wndCreateSubscribePage::ShowMe(const ContactListRef& list, ListEditorHost* editor)
{
    // The list and editor are kept even when the list is null. The editor's window is recorded too
    // and checked again before SaveShortNameAndSecretCode saves through the editor.
    myContactList = list;
    myParentWindow = editor;
    editorWindow_ = editor ? editor->EditorWindow() : nullptr;
    if (!list)
        return;
    // One row per field name of the list, with empty show, value and required cells and the type
    // "Text". Loaded details only fill these rows and never add any.
    std::vector<QStringList> rows;
    for (const QString& name : list->FieldNames)
        rows.push_back({ QString(), name, QStringLiteral("Text"), QString(), QString() });
    LSTCustomFields_->AddRows(rows);

    // A short name that is not well formed came from a damaged or foreign
    // file: it is never sent or linked, and the list counts as unregistered.
    if (list->UniqueWebID.isEmpty() || !SubscribeService::IsWellFormedShortName(list->UniqueWebID))
        return;
    // A registered list opens with its tabs disabled until the details reply or a failure
    // re-enables them. The short name and the availability check stay locked, because the list's
    // identity is fixed.
    TabPanel1_->setEnabled(false);
    txtListShortName_->setText(list->UniqueWebID);
    txtListSecret_->setText(list->WebIDSecret);
    txtListShortName_->setEnabled(false);
    BBCheckAvailability_->setEnabled(false);
    // Until the details have loaded, a change would send empty fields.
    PBPublish_->setEnabled(false);
    // Details are requested with the stored short name and password. The links are set at once
    // from the short name, not from the reply.
    GetFormDetails(list->UniqueWebID, list->WebIDSecret);
    SetSubscribeLinks(txtListShortName_->text());
}

// ---- the fields

void wndCreateSubscribePage::txtListName_LostFocus()
{
    // Proposes a short name from the list name only while the short name is empty and editable, so
    // a registered list's locked name is never replaced.
    if (txtListShortName_->text().isEmpty() && txtListShortName_->isEnabled())
        txtListShortName_->setText(SubscribeRequests::FormatListId(txtListName_->text()));
}

void wndCreateSubscribePage::txtListShortName_LostFocus()
{
    const QString formatted = SubscribeRequests::FormatListId(txtListShortName_->text());
    // Writing back only when formatting changed something leaves an already formatted field
    // untouched.
    if (formatted != txtListShortName_->text())
        txtListShortName_->setText(formatted);
}

void wndCreateSubscribePage::txtListSecret_LostFocus()
{
    const QString formatted = SubscribeRequests::FormatListPassword(txtListSecret_->text());
    if (formatted != txtListSecret_->text())
        txtListSecret_->setText(formatted);
}

// ---- the buttons

namespace
{
// Ends the editing of the focused field, which runs its lost-focus
// normalisation, before a button reads the fields.
void EndFieldEditing(QWidget* window)
{
    // When the window itself holds focus, no field is being edited and nothing is cleared.
    if (QWidget* f = window->focusWidget(); f && f != window)
        f->clearFocus();
}
} // namespace

void wndCreateSubscribePage::BBCheckAvailability_Action()
{
    EndFieldEditing(this);
    // false: a free name is only reported as available; no list is created.
    CheckShortName(txtListShortName_->text(), false);
}

void wndCreateSubscribePage::BBRetrieveDetails_Action()
{
    EndFieldEditing(this);
    // Disabled until the reply. The failure paths (failure marker, unreadable or error details,
    // failed load) enable it again.
    BBRetrieveDetails_->setEnabled(false);
    GetFormDetails(txtListShortName_->text(), txtListSecret_->text());
}

void wndCreateSubscribePage::PBPublish_Action()
{
    EndFieldEditing(this);
    // An enabled short name means the list is not registered yet, so Publish first checks
    // availability and creates the list on a free answer. A locked short name means the list
    // exists, so its details are modified directly.
    if (txtListShortName_->isEnabled())
        CheckShortName(txtListShortName_->text(), true);
    else
        ModifyDetails(txtListShortName_->text());
}

void wndCreateSubscribePage::PBCancel_Action() { close(); }

// ---- the custom fields table

void wndCreateSubscribePage::LSTCustomFields_Open()
{
    LSTCustomFields_->SetColumnType(kShowColumn, kCheckBoxKind);
    LSTCustomFields_->SetColumnType(kRequiredColumn, kCheckBoxKind);
    LSTCustomFields_->SetColumnType(kValueColumn, kEditableKind);
    LSTCustomFields_->SetColumnOptions(kTypeColumn,
        std::make_shared<MegaListOptions>(QStringList { QStringLiteral("text"), QStringLiteral("textarea"),
            QStringLiteral("checkbox"), QStringLiteral("popupmenu") }));
}

void wndCreateSubscribePage::LSTCustomFields_CellOptionChange(int row, int column, const QString& value, int index)
{
    (void)column;
    (void)index;
    MegaListbox* l = LSTCustomFields_;
    // The value cell is made editable first, so switching a row away from checkbox turns its value
    // back into text; only checkbox makes it a check box.
    l->SetCellType(row, kValueColumn, kEditableKind);
    if (TextEquals(value, u"Popupmenu")) {
        // A popup menu row keeps any value already typed; only an empty one gets the default
        // options.
        if (l->Cell(row, kValueColumn).isEmpty())
            l->SetCell(row, kValueColumn, kDefaultOptions);
    } else if (TextEquals(value, u"checkbox")) {
        l->SetCellType(row, kValueColumn, kCheckBoxKind);
    }
}

std::vector<CustomFieldRow> wndCreateSubscribePage::CustomFieldRows() const
{
    const MegaListbox* l = LSTCustomFields_;
    std::vector<CustomFieldRow> rows;
    for (int i = 0; i < l->ListCount(); ++i) {
        CustomFieldRow r;
        r.show = l->CellCheck(i, kShowColumn);
        r.name = l->Cell(i, kNameColumn);
        r.type = l->Cell(i, kTypeColumn);
        r.value = l->Cell(i, kValueColumn);
        // Both the text and the check state of the value cell are read. valueIsCheckBox tells
        // CustomFields which of the two to send.
        r.valueChecked = l->CellCheck(i, kValueColumn);
        r.valueIsCheckBox = l->CellType(i, kValueColumn) == kCheckBoxKind;
        r.required = l->CellCheck(i, kRequiredColumn);
        rows.push_back(std::move(r));
    }
    return rows;
}

void wndCreateSubscribePage::SetCustomFieldRows(const std::vector<CustomFieldRow>& rows)
{
    MegaListbox* l = LSTCustomFields_;
    // Only rows present in both the table and the vector are written. The name column is not
    // written, because ApplyCustomFields already matched rows by name.
    for (int i = 0; i < l->ListCount() && i < static_cast<int>(rows.size()); ++i) {
        const CustomFieldRow& r = rows[static_cast<size_t>(i)];
        l->SetCellCheck(i, kShowColumn, r.show);
        l->SetCell(i, kTypeColumn, r.type);
        l->SetCell(i, kValueColumn, r.value);
        l->SetCellCheck(i, kValueColumn, r.valueChecked);
        l->SetCellCheck(i, kRequiredColumn, r.required);
    }
}

// ---- requests

void wndCreateSubscribePage::SetpStatus(const QString& status)
{
    PWStatus_->show();
    ShowStatusText(status);
    txtStatus_->show();
    // mpStatus is the state the reply handler dispatches on. It is set before SendForm, so the
    // reply is read as the answer to this request.
    mpStatus = status;
}

void wndCreateSubscribePage::SendForm(const SubscribeRequests::Form& form)
{
    // The list password never travels in the clear.
    if (!SubscribeService::IsSecure()) {
        PWStatus_->hide();
        txtStatus_->hide();
        LeaveFailedLoadUsable();
        ShowPublisherMessage(QStringLiteral("The subscription service cannot be reached safely."),
            QStringLiteral("Its address must begin with https:// so that your list password is sent encrypted: ")
                + SubscribeService::Address());
        return;
    }
    HSSendSocket_->SetFormData(form);
    HSSendSocket_->Post(SubscribeService::FunctionsURL());
}

void wndCreateSubscribePage::CheckShortName(const QString& shortName, bool forListCreation)
{
    // A name of only blanks counts as empty.
    if (shortName.trimmed().isEmpty()) {
        ShowPublisherMessage(QStringLiteral("Please enter a short list name."),
            QStringLiteral("Please enter a short list name before creating a subscribe page."));
        txtListShortName_->setFocus();
        return;
    }
    // Two state words for the same request let the reply handler know whether a free name should
    // go on to CreateNewList.
    SetpStatus(forListCreation ? wndCreateSubscribePage_kCheckShortNameForListCreation()
                               : wndCreateSubscribePage_kCheckShortName());
    SendForm(SubscribeRequests::ShortNameCheck(shortName));
}

QWidget* wndCreateSubscribePage::FirstEmptyRequiredControl() const
{
    // In creation order. The welcome message may stay empty: the form then
    // sends none.
    const std::pair<QWidget*, QString> controls[] = {
        { txtListName_, txtListName_->text() },
        { txtListShortName_, txtListShortName_->text() },
        { txtListDescription_, txtListDescription_->toPlainText() },
        { txtListOwner_, txtListOwner_->text() },
        { txtListEmail_, txtListEmail_->text() },
        { txtSiteName_, txtSiteName_->text() },
        { txtSiteURL_, txtSiteURL_->text() },
        { txtListSecret_, txtListSecret_->text() },
    };
    // The first empty control in this order is returned: with both the list name and the password
    // empty, the user is sent to the list name.
    for (const auto& [control, text] : controls)
        if (text.isEmpty())
            return control;
    return nullptr;
}

void wndCreateSubscribePage::ShowPageOf(QWidget* control)
{
    // Selects the tab whose page contains the control; a control on no tab leaves the current tab
    // as it is.
    for (int i = 0; i < TabPanel1_->count(); ++i)
        if (TabPanel1_->widget(i)->isAncestorOf(control))
            TabPanel1_->setCurrentIndex(i);
}

SubscribeRequests::ListDetails wndCreateSubscribePage::Details() const
{
    SubscribeRequests::ListDetails d;
    d.listName = txtListName_->text();
    d.description = txtListDescription_->toPlainText();
    d.password = txtListSecret_->text();
    d.siteURL = txtSiteURL_->text();
    d.owner = txtListOwner_->text();
    d.ownerEmail = txtListEmail_->text();
    d.siteName = txtSiteName_->text();
    d.welcome = txtWelcomeMessage_->toPlainText();
    return d;
}

void wndCreateSubscribePage::CreateNewList()
{
    // Required fields are checked only on creation; ModifyDetails sends whatever the fields hold.
    if (QWidget* empty = FirstEmptyRequiredControl()) {
        ShowPublisherMessage(QStringLiteral("Please enter all required details."),
            QStringLiteral("Some required details have not been entered so a subscribe page could not be created."));
        ShowPageOf(empty);
        empty->setFocus();
        return;
    }
    SetpStatus(wndCreateSubscribePage_kCreatingList());
    SendForm(SubscribeRequests::CreateList(txtListShortName_->text(), Details()));
}

void wndCreateSubscribePage::ModifyDetails(const QString& shortName)
{
    SetpStatus(wndCreateSubscribePage_kModifyList());
    SendForm(SubscribeRequests::ModifyList(shortName, Details()));
}

void wndCreateSubscribePage::CreateCustomFields()
{
    SetpStatus(wndCreateSubscribePage_kCreatingCustomFields());
    // The custom fields form carries the password currently in its field, not the stored one.
    SendForm(SubscribeRequests::CustomFields(txtListShortName_->text(), txtListSecret_->text(), CustomFieldRows()));
}

void wndCreateSubscribePage::GetFormDetails(const QString& shortName, const QString& password)
{
    SetpStatus(wndCreateSubscribePage_kGetListDetails());
    SendForm(SubscribeRequests::GetDetails(shortName, password));
}

// ---- replies

void wndCreateSubscribePage::ShowPublisherMessage(const QString& message, const QString& explanation)
{
    ShowMessage(message + QStringLiteral("\n\n") + explanation);
}

void wndCreateSubscribePage::HSSendSocket_PageReceived(
    const QString& url, int status, const InternetHeaders& headers, const QByteArray& content)
{
    (void)url;
    (void)headers;
    // A reply that is not a success of HTTP is the server's failure, whatever
    // its body says.
    if (status < 200 || status > 299) {
        ReadFailedReply(status);
        return;
    }
    const QString text = QString::fromUtf8(content);
    // The state is copied before dispatch because a follow-up request sent below replaces
    // mpStatus. Comparing the two at the end tells whether one was sent.
    const QString state = mpStatus;
    // A failure marker in the body wins over every state, whichever request this reply answers.
    if (SubscribeReplies::HasFailureMarker(text)) {
        ShowPublisherMessage(QStringLiteral("Your list could not be published."),
            QStringLiteral("Please make sure your list password is set correctly for your List Short Name."));
        BBRetrieveDetails_->setEnabled(true);
        LeaveFailedLoadUsable();
    } else if (TextEquals(state, wndCreateSubscribePage_kCreatingList())
        || TextEquals(state, wndCreateSubscribePage_kModifyList())) {
        // The service has the list now: it counts as registered here, and
        // its identity is stored with it.
        txtListShortName_->setEnabled(false);
        BBCheckAvailability_->setEnabled(false);
        detailsLoaded_ = true;
        // The custom fields are posted right after each successful create or modify. Their state
        // replaces mpStatus, so the wheel stays shown.
        CreateCustomFields();
        SetSubscribeLinks(txtListShortName_->text());
        SaveShortNameAndSecretCode();
    } else if (TextEquals(state, wndCreateSubscribePage_kCreatingCustomFields())) {
        // Reached after the custom fields were accepted, the last step of a publish. Visit opens
        // the signup page in the desktop's browser.
        if (AskVisitSubscribePage())
            DesktopOpener::Open(QUrl(SubscribeService::SignupPage(txtListShortName_->text())));
    } else if (TextEquals(state, wndCreateSubscribePage_kGetListDetails())) {
        // Re-enabled before parsing, so the fields are usable again even when the reply is an
        // error or unexpected.
        TabPanel1_->setEnabled(true);
        ParseListDetails(text);
    } else if (TextEquals(state, wndCreateSubscribePage_kCheckShortName())
        || TextEquals(state, wndCreateSubscribePage_kCheckShortNameForListCreation())) {
        // False covers a taken name and also an unreadable or failed check. Those two show their
        // own message first and then this one as well.
        if (ParseListIdChecker(text)) {
            txtListIDAvailable_->setText(QStringLiteral("Available"));
            txtListIDAvailable_->show();
            // The short name and password are stored only once the service
            // has created the list.
            if (TextEquals(state, wndCreateSubscribePage_kCheckShortNameForListCreation()))
                CreateNewList();
        } else {
            ShowPublisherMessage(QStringLiteral("Your List Short Name is NOT Available."),
                QStringLiteral("Please enter a unique Short List Name to be used to access your mailing list "
                               "subscribe page. Alternatively you can enter a Short List Name and the list password "
                               "for a list if you have used it previously but lost your settings and then press the "
                               "Retrieve Details button."));
            txtListIDAvailable_->setText(QStringLiteral("Not Available"));
            txtListIDAvailable_->show();
            BBRetrieveDetails_->setEnabled(true);
        }
    }
    // A follow-up request posted above runs with the wheel hidden, unless
    // it has already set its own state.
    if (mpStatus == state) {
        PWStatus_->hide();
        txtStatus_->hide();
    }
}

void wndCreateSubscribePage::ReadFailedReply(int code, const QString& detail)
{
    // Called first, while mpStatus still holds the failed request's state, which decides whether
    // the fields are re-enabled.
    LeaveFailedLoadUsable();
    PWStatus_->hide();
    txtStatus_->show();
    QApplication::beep();
    QString text = mServer::ErrorText(code);
    // The table's text for a broken reply does not say what was wrong with
    // it (too large, malformed); the socket's does.
    if (code == HTTPSocketVRX::kProtocolError && !detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    ShowStatusText(text);
    ShowPublisherMessage(
        QStringLiteral("An error occured while trying to connect to the server to get your mailing list details."),
        text);
}

void wndCreateSubscribePage::LeaveFailedLoadUsable()
{
    // A details request that failed (at the opening too) leaves the fields
    // usable again, so the user can retry with Retrieve Details; Publish
    // stays as it was.
    if (TextEquals(mpStatus, wndCreateSubscribePage_kGetListDetails())) {
        TabPanel1_->setEnabled(true);
        BBRetrieveDetails_->setEnabled(true);
    }
}

// The socket's own message is passed on, but ReadFailedReply appends it only for a protocol error.
void wndCreateSubscribePage::HSSendSocket_Error(int code) { ReadFailedReply(code, HSSendSocket_->LastErrorMessage()); }

bool wndCreateSubscribePage::ParseListIdChecker(const QString& content)
{
    const SubscribeReplies::ShortNameReply reply = SubscribeReplies::ReadShortNameCheck(content);
    // Only a free name gives true. The caller shows the not-available message for every other
    // answer.
    switch (reply.answer) {
    case SubscribeReplies::ShortNameAnswer::Free:
        return true;
    case SubscribeReplies::ShortNameAnswer::Unreadable:
        ShowMessage(reply.xmlError);
        return false;
    case SubscribeReplies::ShortNameAnswer::CheckFailed:
        ShowPublisherMessage(QStringLiteral("Unable to check short list availability."),
            QStringLiteral("An error occured while trying to check for the status of your short list name. This may "
                           "be a temporary problem, but if it continues please contact Orvinta Software."));
        return false;
    case SubscribeReplies::ShortNameAnswer::Taken:
        return false;
    }
    return false;
}

void wndCreateSubscribePage::ParseListDetails(const QString& content)
{
    using SubscribeReplies::DetailField;
    using Kind = SubscribeReplies::DetailsReply::Kind;
    const SubscribeReplies::DetailsReply reply = SubscribeReplies::ReadListDetails(content);
    switch (reply.kind) {
    case Kind::Unreadable:
        BBRetrieveDetails_->setEnabled(true);
        ShowMessage(reply.xmlError);
        return;
    case Kind::Unexpected:
        // An unexpected reply changes nothing more: the tabs were already enabled by the caller,
        // and Retrieve Details keeps its state.
        return;
    case Kind::Error: {
        BBRetrieveDetails_->setEnabled(true);
        QString explanation = QStringLiteral("Unknown error.");
        // Only the wrong-password error gets its own explanation and moves focus to the password
        // field; any other error word shows "Unknown error."
        const bool wrongPassword = TextEquals(reply.error, u"WrongSecretCode");
        if (wrongPassword)
            explanation = QStringLiteral(
                "Could not retrieve list details because your list password does not match the code for your "
                "specified List Short Name. Please enter the correct list password and press the Retrieve Details "
                "button next to the list password field to try again.");
        ShowPublisherMessage(QStringLiteral("Could not retrieve list details."), explanation);
        if (wrongPassword) {
            ShowPageOf(txtListSecret_);
            txtListSecret_->setFocus();
        }
        return;
    }
    case Kind::Details:
        break;
    }
    // The service knows the list under the short name and password in the
    // fields: they are stored before the reply's values fill the fields.
    SaveShortNameAndSecretCode();
    // Settings are applied in reply order, and only those sent. A field absent from the reply
    // keeps its text, and a sent password is trimmed like a typed one.
    for (const auto& [field, value] : reply.settings) {
        switch (field) {
        case DetailField::ListName:
            txtListName_->setText(value);
            break;
        case DetailField::Description:
            txtListDescription_->setPlainText(value);
            break;
        case DetailField::ListSecret:
            txtListSecret_->setText(SubscribeRequests::FormatListPassword(value));
            break;
        case DetailField::WebsiteURL:
            txtSiteURL_->setText(value);
            break;
        case DetailField::ListOwner:
            txtListOwner_->setText(value);
            break;
        case DetailField::OwnerEmail:
            txtListEmail_->setText(value);
            break;
        case DetailField::WebsiteName:
            txtSiteName_->setText(value);
            break;
        case DetailField::WelcomeMessage:
            txtWelcomeMessage_->setPlainText(value);
            break;
        }
    }
    detailsLoaded_ = true;
    // Publish, disabled at the opening of a registered list, becomes usable only once its details
    // are in the fields.
    PBPublish_->setEnabled(true);
    if (reply.hasCustomFields) {
        // The reply is merged into a copy of the table's rows, which is written back, so rows the
        // reply does not name keep their cells.
        std::vector<CustomFieldRow> rows = CustomFieldRows();
        SubscribeReplies::ApplyCustomFields(rows, reply);
        SetCustomFieldRows(rows);
    }
}

bool wndCreateSubscribePage::AskVisitSubscribePage()
{
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("SubscribePageUpdated"));
    box.setIcon(QMessageBox::Information);
    box.setText(QStringLiteral("Your subscription page has been updated."));
    box.setInformativeText(QStringLiteral("You can now include your updated subscription page on your website."));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // Visit is the escape button, so Escape on this box also means Visit, while Return means OK.
    QPushButton* visit = box.addButton(QStringLiteral("Visit Subscribe Page..."), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(visit);
    box.setWindowModality(Qt::WindowModal);
    // exec runs a nested event loop in which the window may be closed. The guard confirms the
    // window still exists before Visit is taken as the answer.
    const QPointer<wndCreateSubscribePage> guard(this);
    box.exec();
    return guard && box.clickedButton() == visit;
}

// ---- links and the list's identity

void wndCreateSubscribePage::SetSubscribeLinks(const QString& shortName)
{
    // The snippet is built from the same subscribe link that the field shows.
    const QString subscribe = SubscribeService::SubscribeLink(shortName);
    txtSubscribeLink_->setText(subscribe);
    txtSubscribeLink_->SetsURL(subscribe);
    const QString unsubscribe = SubscribeService::UnsubscribeLink(shortName);
    txtUnsubscribeLink_->setText(unsubscribe);
    txtUnsubscribeLink_->SetsURL(unsubscribe);
    txtHTMLSnippet_->setPlainText(SubscribeService::EmbedSnippet(subscribe));
}

void wndCreateSubscribePage::SaveShortNameAndSecretCode()
{
    // Without a list, the values have nowhere to be stored.
    if (!myContactList)
        return;
    const QString shortName = txtListShortName_->text();
    const QString password = txtListSecret_->text();
    // Written into the list object first, so it keeps them even when no editor remains to save.
    myContactList->UniqueWebID = shortName;
    myContactList->WebIDSecret = password;
    // The editor may have gone meanwhile; the list object keeps the values.
    if (!editorWindow_ || !myParentWindow)
        return;
    // The editor's working list may be a different object from the one the publisher was given.
    // Both receive the values before the editor saves.
    if (ContactListRef working = myParentWindow->WorkingContactList(); working && working != myContactList) {
        working->UniqueWebID = shortName;
        working->WebIDSecret = password;
    }
    myParentWindow->SaveList();
}

} // namespace qv
