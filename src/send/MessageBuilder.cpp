/*
 * Builds the complete message for one recipient and adds its attachments. ParseMessageForRecipient
 * writes the custom, priority, precedence and address headers. It then merges the subject,
 * organization, plain body and styled or raw HTML body in that fixed order, and each merge moves
 * the builder's public sequential positions on by reference. LoadAttachment keeps each file's
 * encoded attachment in files_, keyed by path. AddAttachmentToMsg copies attachments from there
 * according to the attach mode and advances iMailingAttachIndex in the in-order mode. The merge
 * and the random attachment mode use one shared generator.
 */
#include "send/MessageBuilder.h"

#include "framework/Exceptions.h"
#include "framework/net/EmailHeaders.h"
#include "send/HeaderWordEncoding.h"
#include "send/StyledLinksAndImages.h"
#include "send/modStyledTextToHTML.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

namespace qv
{

namespace
{

const QString kTo = QStringLiteral("To");

} // namespace

MessageBuilder::MessageBuilder()
    : random_(QRandomGenerator::global())
{
    // The merge draws random list values from the same generator that the random attachment mode
    // uses.
    merge_.SetRandom(random_);
}

void MessageBuilder::SetVariableLists(
    const std::vector<VariableListRef>* global, const std::vector<VariableListRef>* local)
{
    merge_.SetGlobalVariableLists(global);
    merge_.SetLocalVariableLists(local);
}

void MessageBuilder::SetRandom(QRandomGenerator* random)
{
    // Null brings back Qt's global generator, so random_ is never null when AddAttachmentToMsg
    // uses it.
    random_ = random ? random : QRandomGenerator::global();
    merge_.SetRandom(random_);
}

void MessageBuilder::ResetPositions()
{
    iMailingGlobalVariableArrayPos = 0;
    iMailingVariableArrayPos = 0;
    iMailingAttachIndex = 0;
}

QString MessageBuilder::StyledPage(const QString& styleSheet, const QString& body, uint32_t backColor)
{
    // The page's lines are joined with line feeds; the background color goes in as the hex form of
    // backColor.
    const QStringList lines {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r"
                       "\"http://www.w3.org/TR/html4/loose.dtd\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
        QStringLiteral("  <style type=\"text/css\">"),
        QStringLiteral("    body {background-color: #") + modStyledTextToHTML::ColorToHex(backColor)
            + QStringLiteral(";}"),
        styleSheet,
        QStringLiteral("  </style>"),
        QStringLiteral("  <title></title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        body,
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(u'\n');
}

std::unique_ptr<VelmorMessage> MessageBuilder::ParseMessageForRecipient(
    const MessageContent& content, int position, bool mailing)
{
    // Set on every call, so the merge uses whatever list mToList holds now.
    merge_.SetRecipientList(mToList);
    const bool utf8 = content.chkSupportUTF8;
    auto message = std::make_unique<VelmorMessage>();
    message->HeaderTextEncoded(utf8);
    EmailHeaders& headers = message->Headers();

    for (const auto& [name, value] : content.lstHeaders) {
        // An address header keeps its addresses (each one checked).
        headers.SetHeader(name,
            EmailHeaders::IsAddressHeader(name) ? ISOEncodeAddress(utf8, value) : ISOEncodeString(utf8, true, value));
    }
    // Indexes the priority popup: index 2 writes no X-Priority header, and an index outside 0 to 4
    // writes none either; e.g. index 3 gives "4".
    static const char* const kPriority[] = { "1", "2", nullptr, "4", "5" };
    if (content.popPriority >= 0 && content.popPriority < 5 && kPriority[content.popPriority])
        headers.SetHeader(QStringLiteral("X-Priority"), QLatin1String(kPriority[content.popPriority]));
    // Index 0 writes no Precedence header; indexes 1 to 4 name the precedence.
    static const char* const kPrecedence[] = { nullptr, "bulk", "junk", "list", "first-class" };
    if (content.popPrecedence >= 0 && content.popPrecedence < 5 && kPrecedence[content.popPrecedence])
        headers.SetHeader(QStringLiteral("Precedence"), QLatin1String(kPrecedence[content.popPrecedence]));
    headers.SetHeader(QStringLiteral("recipientArrayPos"), QString::number(position));

    // Thrown only after the headers above are set; the message is then dropped along with the
    // exception.
    if (!mToList)
        throw NilObjectException(QStringLiteral("The message has no recipient list."));
    const QVBContactRef contact = mToList->MyContacts().at(position);

    // The sender has one name part, so an empty mFromName gives the bare address.
    message->FromAddress(ISOEncodeAddress(utf8, MakeAddressString(mFromName, QString(), mFromEmail)));
    if (!content.txtHeaderCC.isEmpty())
        message->AddCCRecipient(ISOEncodeAddress(utf8, content.txtHeaderCC));
    if (!content.txtHeaderBCC.isEmpty())
        message->AddBCCRecipient(ISOEncodeAddress(utf8, content.txtHeaderBCC));
    const QPair<QString, const QString*> addressHeaders[] = {
        { QStringLiteral("Reply-To"), &content.txtHeaderReplyTo },
        { QStringLiteral("Return-Path"), &content.txtHeaderReturnPath },
        { QStringLiteral("Return-Receipt-To"), &content.txtHeaderReturnReceipt },
    };
    for (const auto& [name, text] : addressHeaders)
        if (!text->isEmpty())
            headers.SetHeader(name, ISOEncodeAddress(utf8, *text));

    // Merged in this order, which decides the sequential values each gets.
    int32_t& globalPos = iMailingGlobalVariableArrayPos;
    int32_t& localPos = iMailingVariableArrayPos;
    // Empty texts are not merged and take no sequential values. E.g. with one global sequential
    // tag in the subject and one in the plain body, a three-value list and position 0, the subject
    // gets value 0, the body gets value 1, and the next message starts at 2.
    if (!content.txtSubject.isEmpty()) {
        QString subject = content.txtSubject;
        merge_.Merge(subject, kTo, position, globalPos, localPos);
        message->Subject(ISOEncodeString(utf8, true, subject));
    }
    if (!content.txtOrganization.isEmpty()) {
        QString organization = content.txtOrganization;
        merge_.Merge(organization, kTo, position, globalPos, localPos);
        headers.SetHeader(QStringLiteral("Organization"), ISOEncodeString(utf8, true, organization));
    }
    // The recipient address is built from the contact's fields and is not merged.
    message->AddRecipient(
        ISOEncodeAddress(utf8, MakeAddressString(contact->FirstName(), contact->LastName(), contact->EMailAddress())));

    if (content.HasPlainBody()) {
        QString plain = content.txtPlainText;
        merge_.Merge(plain, kTo, position, globalPos, localPos);
        // The message writes the body quoted-printable in the charset the
        // Content-type names when the text fits it (UTF-8 otherwise); the
        // text itself is given unencoded, so it is encoded exactly once.
        message->BodyPlainText(plain);
        // With the switch off, this code sets no Content-type or transfer encoding.
        if (utf8) {
            headers.SetHeader(
                QStringLiteral("Content-type"), QStringLiteral("text/plain; charset=ISO-8859-1; format=flowed;"));
            headers.SetHeader(QStringLiteral("Content-Transfer-Encoding"), QStringLiteral("quoted-printable"));
        }
    }
    // A styled body is used instead of raw HTML when both are present.
    if (content.HasStyledBody()) {
        StyledText styled = content.txtWYSIWYG;
        UnifyWYSIWYGLinksAndImagesStyles(styled);
        // Merged before the conversion to HTML, so inert brackets in contact data cannot be read
        // as link or image tags by ParseWYSIWYGLinksAndImages.
        merge_.StyleMerge(styled, kTo, position, globalPos, localPos);
        auto html = modStyledTextToHTML::StyledTextToHTML(styled);
        ParseWYSIWYGLinksAndImages(html.Body);
        message->BodyHTML(StyledPage(html.StyleSheet, html.Body, content.WYSIWYGBackColor));
    } else if (content.HasRawHTMLBody()) {
        QString raw = content.txtRawHTML;
        // The HTML target writes contact data with character references.
        merge_.Merge(raw, kTo, position, globalPos, localPos, MailMerge::Target::HTML);
        message->BodyHTML(raw);
    }
    // AdvanceMailingFromArrayPos does nothing; the positions have already moved during the merges.
    if (mailing)
        merge_.AdvanceMailingFromArrayPos();
    return message;
}

const EmailAttachment& MessageBuilder::LoadAttachment(const QString& path)
{
    const QFileInfo info(path);
    // operator[] inserts a default entry (size -1) for a new path, and that entry never passes the
    // cache check below.
    LoadedFile& file = files_[path];
    // The cached attachment is reused only while the file still exists with the recorded size and
    // modification time.
    if (file.size >= 0 && info.isFile() && info.size() == file.size && info.lastModified() == file.modified)
        return file.attachment;
    EmailAttachment a;
    QString error;
    if (!a.LoadFromFile(path, &error)) {
        // The placeholder entry is removed so that a failed file leaves nothing cached; the
        // message gives only the file name.
        files_.remove(path);
        throw IOException(QStringLiteral("Attachment File not found: %1").arg(info.fileName()));
    }
    // Every attachment is sent as application/octet-stream, with a Content-ID made from its file
    // name.
    a.MIMEType = QStringLiteral("application/octet-stream");
    a.SetContentID(ContentIDForFileName(a.Name));
    a.Encode();
    file.size = a.Data.size();
    file.modified = info.lastModified();
    file.attachment = std::move(a);
    // The reference points into files_ and stays valid until the hash changes; the add lambda
    // copies it at once.
    return file.attachment;
}

void MessageBuilder::AddAttachmentToMsg(VelmorMessage& message, const MessageContent& content)
{
    const int n = static_cast<int>(content.lstAttachments.size());
    if (n == 0)
        return;
    auto add = [&](int row) {
        // A copy shares the file's data and its encoded form.
        EmailAttachment a = LoadAttachment(content.lstAttachments.at(row));
        // The same name twice in one message (two folders): the later ones
        // get an ID of their own.
        QString id = a.ContentID();
        const qsizetype at = id.indexOf(u'@');
        // Puts -2, -3 and so on before the '@' until no attachment already in the message has that
        // ID; e.g. "name@host" becomes "name-2@host", then "name-3@host".
        for (int k = 2; std::any_of(message.Attachments().begin(), message.Attachments().end(),
                 [&](const EmailAttachment& other) { return other.ContentID() == id; });
             ++k)
            id = a.ContentID().left(at) + u'-' + QString::number(k) + a.ContentID().mid(at);
        a.SetContentID(id);
        message.Attachments().push_back(std::move(a));
    };
    switch (content.radAttach) {
    case 0:
        // Random mode adds one file, chosen with the shared generator.
        add(static_cast<int>(random_->bounded(n)));
        break;
    case 1:
        // The list may have shrunk since the last message: start again.
        if (iMailingAttachIndex < 0 || iMailingAttachIndex > n - 1)
            iMailingAttachIndex = 0;
        add(iMailingAttachIndex);
        // Moves to the next file and back to 0 after the last; with three files, index 2 adds row
        // 2 and leaves 0.
        iMailingAttachIndex = iMailingAttachIndex + 1 > n - 1 ? 0 : iMailingAttachIndex + 1;
        break;
    case 2:
        // Adds all files in list order; any other mode adds none.
        for (int row = 0; row < n; ++row)
            add(row);
        break;
    default:
        break;
    }
}

} // namespace qv
