/*
 * Fetches a contact list's new subscribers or unsubscribers from the subscription service over
 * HTTPS and feeds them to a background import, then asks the service to delete what was fetched. A
 * click on the update button posts a list request; the reply arrives in HTTPImporter_PageReceived,
 * readListReply turns its XML into rows and column destinations, and Timer1_ starts a
 * ThreadImporter over them half a second later. FinishedImport, called back when an import ends,
 * advances importStatus_: state 0 fetches with "gs", state 1 with "gu", state 2 posts "du" to
 * delete, and a clean delete reply closes the import window. The records and destinations stay
 * members because the running import reads them through pointers.
 */
#include "transfer/gui/ccImportWeb.h"

#include "framework/addressbook/ABPerson.h"
#include "framework/net/HTTPSocketVRX.h"
#include "model/HTMLEntities.h"
#include "subscribe/SubscribeService.h"
#include "transfer/ThreadImporter.h"
#include "transfer/gui/wndImport.h"
#include "util/ShowMessage.h"
#include "util/mServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

namespace qv
{

namespace D = ImportDestinations;

namespace
{
const QString kLB2 = QStringLiteral("\n\n");
const QString kUserAgent
    = QStringLiteral("User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:12.0) Gecko/20100101 Firefox/21.0");
// Custom destinations are numbered from 0 up to kLastCustomField, so this is their count.
constexpr int kMaximumCustomFields = D::kLastCustomField + 1;

QFont smallSystemFont()
{
    QFont f = QApplication::font();
    // pointSizeF() is -1 when the font is sized in pixels; 9 points is used then.
    f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() - 1 : 9);
    return f;
}

// Names are compared as text, ignoring case, so "EMail" matches "email".
bool sameName(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.name()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The first child element of that name, in any letter case.
pugi::xml_node child(const pugi::xml_node& parent, const char* name)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && sameName(c, name))
            return c;
    }
    return {};
}

// Skips text, comment and other non-element nodes; returns a null node when there is none, which
// the callers' pugixml calls accept and treat as empty.
pugi::xml_node firstElement(const pugi::xml_node& parent)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            return c;
    }
    return {};
}

// A missing node gives an empty string, since pugixml's child_value returns "" for a null node.
QString text(const pugi::xml_node& node) { return QString::fromUtf8(node.child_value()); }

// A user's value as a contact's field takes it: entities decoded, one line,
// cut to the field's size (counted in *cutCount). Only what can reach the
// field is converted: a reference stands for one character in at most 12,
// and a character takes at most 4 bytes.
QString fieldValue(const pugi::xml_node& node, int* cutCount)
{
    // Bounds how many bytes are decoded, so a huge value is not converted in full only to be cut;
    // were the field limit 100 characters, at most 5200 bytes would be read.
    constexpr size_t kEnough = static_cast<size_t>(kMaximumFieldCharacters) * 13 * 4;
    const char* raw = node.child_value();
    const size_t length = std::strlen(raw);
    const QString value = QString::fromUtf8(raw, static_cast<qsizetype>(std::min(length, kEnough)));
    return FieldText(DecodeHTMLEntities(value), cutCount);
}

// Empty, "false", "no", "off" or a number equal to zero is false; a
// missing element too.
bool boolean(const pugi::xml_node& node)
{
    // A missing element here means the caller's child() lookup found nothing.
    if (!node)
        return false;
    const QString value = text(node).trimmed();
    if (value.isEmpty() || value.compare(u"false", Qt::CaseInsensitive) == 0
        || value.compare(u"no", Qt::CaseInsensitive) == 0 || value.compare(u"off", Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // Text that is not a number counts as true, so "yes" is true, while "0.0" is false and "2" is
    // true.
    return !isNumber || number != 0;
}

// The reply body as text: in the charset of the Content-Type, else of the
// XML declaration, else ISO-8859-1.
QString decodeBody(const InternetHeaders& headers, const QByteArray& body)
{
    static const QRegularExpression contentCharset(
        QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression declared(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // Example: "text/xml; charset=UTF-8" captures UTF-8 and the declaration is never looked at.
    QString charset;
    const QRegularExpressionMatch header = contentCharset.match(headers.Value(QStringLiteral("Content-Type")));
    if (header.hasMatch()) {
        charset = header.captured(1);
    } else {
        // Only the first 200 bytes are searched, and the declaration must open the body, after
        // optional white space.
        const QRegularExpressionMatch declaration = declared.match(QString::fromLatin1(body.left(200)));
        if (declaration.hasMatch())
            charset = declaration.captured(1);
    }
    if (!charset.isEmpty()) {
        // An unknown charset name gives an invalid decoder and falls through to ISO-8859-1.
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

struct ParseFailure {
    QString message;
};
} // namespace

ccImportWeb::ccImportWeb(QWidget* parent)
    : ContainerVRX(parent)
{
    resize(439, 140);
    setFocusPolicy(Qt::NoFocus);
    PushButton1_ = new QPushButton(QStringLiteral("Update Mailing List"), this);
    PushButton1_->setObjectName(QStringLiteral("PushButton1"));
    PushButton1_->setGeometry(256, 100, 163, 20);
    StaticText1_ = new QLabel(
        QStringLiteral("Download your newly subscribed and unsubscribed users from the web. Subscribers are "
                       "automatically removed from the online database once they are downloaded so make sure you "
                       "save your contact list."),
        this);
    StaticText1_->setGeometry(20, 14, 399, 60);
    StaticText1_->setFont(smallSystemFont());
    StaticText1_->setWordWrap(true);
    StaticText1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HTTPImporter_ = new HTTPSocketVRX(this);
    HTTPImporter_->setObjectName(QStringLiteral("HTTPImporter"));
    progWEBImport_ = new QProgressBar(this);
    progWEBImport_->setGeometry(20, 68, 399, 20);
    progWEBImport_->setRange(0, 100);
    progWEBImport_->setValue(0);
    progWEBImport_->setTextVisible(false);
    progWEBImport_->hide();
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(164, 100, 80, 20);
    // Delay between loading the rows and starting their import.
    Timer1_ = new QTimer(this);
    Timer1_->setInterval(500);
    Timer1_->setSingleShot(true);
    // Holds the text of the last reply; it lies beyond the panel's edge.
    TextArea1_ = new QPlainTextEdit(this);
    TextArea1_->setGeometry(508, 55, 100, 100);
    TextArea1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Delay between a successful delete reply and closing the import window.
    TMRCloseWin_ = new QTimer(this);
    TMRCloseWin_->setInterval(500);
    TMRCloseWin_->setSingleShot(true);

    connect(PushButton1_, &QPushButton::clicked, this, &ccImportWeb::PushButton1_Action);
    connect(HTTPImporter_, &HTTPSocketVRX::PageReceived, this, &ccImportWeb::HTTPImporter_PageReceived);
    connect(HTTPImporter_, &HTTPSocketVRX::Error, this, &ccImportWeb::HTTPImporter_Error);
    connect(btnCancel_, &QPushButton::clicked, this, &ccImportWeb::btnCancel_Action);
    connect(Timer1_, &QTimer::timeout, this, &ccImportWeb::Timer1_Action);
    connect(TMRCloseWin_, &QTimer::timeout, this, &ccImportWeb::TMRCloseWin_Action);
}

// Closes the socket so that no reply arrives for a panel being destroyed.
ccImportWeb::~ccImportWeb() { HTTPImporter_->CloseVRX(); }

void ccImportWeb::keyPressEvent(QKeyEvent* event)
{
    // Escape is Cancel; Return pushes no button.
    if (event->key() == Qt::Key_Escape)
        btnCancel_->click();
    else
        ContainerVRX::keyPressEvent(event);
}

void ccImportWeb::Initialize()
{
    importStatus_ = 0;
    xFieldAssignedDestinations = D::Nowhere();
    // The socket needs these certificates before the first request so that the service's HTTPS
    // connection can be verified.
    HTTPImporter_->AddCACertificates(SubscribeService::ExtraCaCertificates());
}

void ccImportWeb::PushButton1_Action()
{
    if (!wParentImport)
        return;
    // A second fetch while an import runs would replace the records that import reads.
    if (wParentImport->isImporting) {
        ShowMessage(QStringLiteral("You are currently importing from another source.") + kLB2
            + QStringLiteral("Please wait until your other importing sessions has completed."));
        QApplication::beep();
        return;
    }
    if (!SubscribeService::IsWellFormedShortName(ShortListName)) {
        ShowMessage(QStringLiteral("This contact list has no subscription page.") + kLB2
            + QStringLiteral("Publish one with the Subscribe Page dialog within your Contact List manager first."));
        return;
    }
    // The list password travels with every request: never in the clear.
    if (!SubscribeService::IsSecure()) {
        ShowMessage(QStringLiteral("The subscription service cannot be reached safely.") + kLB2
            + QStringLiteral("Its address must begin with https:// so that your list password is sent encrypted: ")
            + SubscribeService::Address());
        return;
    }
    // Every click starts the sequence over at the first list request.
    importStatus_ = 0;
    GetUsers();
}

void ccImportWeb::post(const QString& function, bool withPassword)
{
    // Every request names the function and the list's short name; the password is added as "lp".
    QList<QPair<QString, QString>> form { { QStringLiteral("f"), function }, { QStringLiteral("l"), ShortListName } };
    // The password goes with every request, the delete too, and only ever
    // over https.
    if (withPassword)
        form.append({ QStringLiteral("lp"), listPassword });
    HTTPImporter_->SetFormData(form);
    InternetHeaders headers;
    headers.AppendHeader(QStringLiteral("User-Agent"), kUserAgent);
    // The headers are replaced whole on each post, so none carry over from an earlier request.
    HTTPImporter_->requestHeaders = headers;
    HTTPImporter_->Post(SubscribeService::FunctionsURL());
}

// The function chosen depends on importStatus_: "gs" in state 0 and "gu" in state 1.
void ccImportWeb::GetUsers() { post(importStatus_ == 0 ? QStringLiteral("gs") : QStringLiteral("gu"), true); }

void ccImportWeb::DeleteUsersFromList() { post(QStringLiteral("du"), true); }

// Only a message is shown; importStatus_ is kept, and the next click resets it.
void ccImportWeb::HTTPImporter_Error(int code)
{
    ShowMessage(
        QStringLiteral("An error occured while trying to connect to the server.") + kLB2 + mServer::ErrorText(code));
}

void ccImportWeb::HTTPImporter_PageReceived(
    const QString&, int httpStatus, const InternetHeaders& headers, const QByteArray& content)
{
    // Never under a running import, which reads the records.
    if (wParentImport && wParentImport->isImporting)
        return;
    // Any status other than 200, redirects included, ends the sequence here.
    if (httpStatus != 200) {
        ShowMessage(QStringLiteral("An error occured while trying to connect to the server.") + kLB2
            + QStringLiteral("The page could not be found. HTTP Error: ") + QString::number(httpStatus));
        return;
    }
    // The reply is parsed as it came: laying megabytes out in TextArea1,
    // which nobody sees, would hold the window for as long.
    const QString body = decodeBody(headers, content);
    // State 2 means the reply answers the delete posted by DeleteUsersFromList.
    if (importStatus_ != 0 && importStatus_ != 1) {
        // The delete: done unless the service says it failed.
        pugi::xml_document doc;
        const QByteArray utf8 = body.toUtf8();
        // A reply that cannot be parsed is treated as a successful delete.
        if (doc.load_buffer(
                utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default, pugi::encoding_utf8)) {
            const pugi::xml_node root = firstElement(doc);
            // A failure counts only when an error element exists and is also the first element
            // under the root; an error element further down is ignored.
            if (const pugi::xml_node error = child(root, "error"); error && sameName(firstElement(root), "error")) {
                ShowMessage(QStringLiteral("An error occurred while trying to delete the downloaded users from the "
                                           "web.")
                    + kLB2 + SingleLineText(DecodeHTMLEntities(text(error))) + kLB2
                    + SingleLineText(DecodeHTMLEntities(text(child(root, "mysqlerror")))));
                return;
            }
        }
        TMRCloseWin_->start();
        return;
    }
    // States 0 and 1 both answer a list request.
    readListReply(body);
}

void ccImportWeb::readListReply(const QString& body)
{
    pugi::xml_document doc;
    const QByteArray utf8 = body.toUtf8();
    const pugi::xml_parse_result parsed
        = doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    // firstElement of a null root is again null, so an empty document reaches the "no data" case
    // below.
    const pugi::xml_node root = firstElement(doc);
    const pugi::xml_node kind = firstElement(root);
    QString failure;
    if (!parsed)
        failure = QString::fromUtf8(parsed.description());
    else if (!kind)
        failure = QStringLiteral("The reply holds no data.");
    else if (!sameName(kind, "error") && !sameName(kind, "listid"))
        failure = QStringLiteral("The reply is of an unknown kind.");
    else if (sameName(kind, "listid") && !child(root, "users"))
        failure = QStringLiteral("The reply holds no list of users.");
    // Resetting importStatus_ means a failed second list fetch does not go on to the delete.
    if (!failure.isEmpty()) {
        importStatus_ = 0;
        ShowMessage(QStringLiteral("An error occurred while parsing your subscriber data.") + kLB2 + failure);
        return;
    }

    // Cleared before the error case too, so an error reply leaves no rows from an earlier reply to
    // be imported.
    doUnsubscribe = false;
    xLoadedRecords.Clear();
    xFieldAssignedDestinations = D::Nowhere();

    if (sameName(kind, "error")) {
        QString error = SingleLineText(DecodeHTMLEntities(text(child(root, "error"))));
        if (error.trimmed().compare(u"WrongSecretCode", Qt::CaseInsensitive) == 0)
            error = QStringLiteral("Your list password does not match the code set for the specified List Short Name. "
                                   "Please set the correct list password by going to the Subscribe Page dialog "
                                   "within your Contact List manager.");
        const QString detail = SingleLineText(DecodeHTMLEntities(text(child(root, "mysqlerror"))));
        ShowMessage(QStringLiteral("An error occurred while trying to load your subscriber data.") + kLB2 + error + kLB2
            + detail);
        return;
    }

    // With subscribed set to 1 the import adds contacts; with it missing, 0 or "no", it marks them
    // as unsubscribed.
    doUnsubscribe = !boolean(child(root, "subscribed"));
    // One row per user; every user's values sit in the same columns, so one
    // destination per column serves them all.
    xFieldAssignedDestinations[kEmailColumn] = D::kEMailAddress;
    xFieldAssignedDestinations[kFirstNameColumn] = D::kFirstName;
    xFieldAssignedDestinations[kLastNameColumn] = D::kLastName;
    // Column kFirstCustomColumn + i goes to custom field i.
    for (int i = 0; i < kMaximumCustomFields; ++i)
        xFieldAssignedDestinations[static_cast<size_t>(kFirstCustomColumn + i)] = i;
    xFieldAssignedDestinations[kDateColumn] = D::kSubscribedDate;

    std::vector<myImportRecord> records;
    int cutValues = 0;
    for (pugi::xml_node user = firstElement(child(root, "users")); user; user = user.next_sibling()) {
        if (user.type() != pugi::node_element)
            continue;
        // The list starts with kDateColumn empty strings, so every column before the date exists
        // even when the user lacks that element.
        QStringList fields(kDateColumn);
        QString date;
        bool hasDate = false;
        int customFields = 0;
        for (pugi::xml_node field = firstElement(user); field; field = field.next_sibling()) {
            if (field.type() != pugi::node_element)
                continue;
            // cutValues counts cut values across all users, for the single message below.
            const QString value = fieldValue(field, &cutValues);
            const QString name = QString::fromUtf8(field.name());
            if (name.compare(u"FirstName", Qt::CaseInsensitive) == 0) {
                fields[kFirstNameColumn] = value;
            } else if (name.compare(u"LastName", Qt::CaseInsensitive) == 0) {
                fields[kLastNameColumn] = value;
            } else if (name.compare(u"email", Qt::CaseInsensitive) == 0) {
                // Only the address is trimmed, since it is the key for finding the contact.
                fields[kEmailColumn] = value.trimmed();
            } else if (name.compare(u"dateSubscribed", Qt::CaseInsensitive) == 0) {
                date = value;
                hasDate = true;
            } else if (name.left(6).compare(u"cfield", Qt::CaseInsensitive) == 0) {
                // Custom fields in document order; more than twelve are dropped.
                if (customFields < kMaximumCustomFields)
                    fields[kFirstCustomColumn + customFields] = value;
                ++customFields;
            }
        }
        // Marking "Unsubscribe" needs an address to find the contact by.
        if (doUnsubscribe && fields[kEmailColumn].isEmpty())
            continue;
        // Appended, the date lands at index kDateColumn; rows without a date are one column
        // shorter.
        if (hasDate)
            fields.append(date);
        records.push_back(myImportRecord { fields });
    }
    // A reply with no users gives an empty record set, and the import still starts.
    xLoadedRecords.Assign(std::move(records));
    // The singular and plural cases get separate wording.
    if (cutValues == 1)
        ShowMessage(QStringLiteral("One value of your subscriber data was longer than a contact's field holds and was "
                                   "cut to %1 characters.")
                        .arg(kMaximumFieldCharacters));
    else if (cutValues > 1)
        ShowMessage(QStringLiteral("%1 values of your subscriber data were longer than a contact's field holds and "
                                   "were cut to %2 characters.")
                        .arg(cutValues)
                        .arg(kMaximumFieldCharacters));
    // The import starts from the timer, after any of the messages above have been shown.
    Timer1_->start();
}

void ccImportWeb::Timer1_Action()
{
    if (!wParentImport)
        return;
    // Beeps instead of importing when another import runs or no contact editor is linked.
    if (wParentImport->isImporting || !wParentImport->EditorContacts()) {
        QApplication::beep();
        return;
    }
    auto* thread = new ThreadImporter(this);
    thread->SetPriority(10);
    thread->wParentWin = wParentImport->EditorLink();
    thread->doUnSubscribe = doUnsubscribe;
    thread->wParentImport = wParentImport.data();
    thread->ImportRecord = -1;
    // While an import runs, Cancel reads "Stop", the progress bar shows and the update button is
    // disabled.
    thread->controls.setImporting = [this](bool on) {
        btnCancel_->setText(on ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
        progWEBImport_->setVisible(on);
        PushButton1_->setEnabled(!on);
    };
    // Negative values from the importer are clamped to 0 for the progress bar.
    thread->controls.progress = [this](int maximum, int value) {
        progWEBImport_->setRange(0, std::max(0, maximum));
        progWEBImport_->setValue(std::max(0, value));
    };
    // The thread reads these members in place, which is why PageReceived ignores replies while an
    // import runs.
    thread->passedRecords = &xLoadedRecords;
    thread->passedFieldDestinations = &xFieldAssignedDestinations;
    thread->passedKeepParentWindowOpened = true;
    // A thread that did not start is deleted here, and nothing advances importStatus_.
    if (!thread->Start()) {
        delete thread;
        QApplication::beep();
    }
}

// Called when an import run ends; completed is false when it was stopped.
void ccImportWeb::FinishedImport(bool completed)
{
    // A stopped import ends the sequence: nothing more is fetched, and
    // nothing is deleted at the service.
    if (!completed) {
        importStatus_ = 0;
        return;
    }
    // After the first list, the second is fetched; after the second, the fetched users are
    // deleted, and in state 2 nothing follows until the delete reply.
    if (importStatus_ == 0) {
        importStatus_ = 1;
        GetUsers();
    } else if (importStatus_ == 1) {
        importStatus_ = 2;
        DeleteUsersFromList();
    }
}

// Escape reaches this too, through keyPressEvent.
void ccImportWeb::btnCancel_Action()
{
    if (wParentImport)
        wParentImport->CancelOrClose();
}

// Fires only after a delete reply that did not report an error.
void ccImportWeb::TMRCloseWin_Action()
{
    if (wParentImport)
        wParentImport->close();
}

} // namespace qv
