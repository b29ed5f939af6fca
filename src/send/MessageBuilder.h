#pragma once

#include "framework/net/EmailAttachment.h"
#include "model/ContactList.h"
#include "model/VariableList.h"
#include "send/MailMerge.h"
#include "send/MessageContent.h"
#include "send/VelmorMessage.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QRandomGenerator;

namespace qv
{

// The sender window's message building, without the window: for one
// recipient of the list being mailed, the complete message (headers,
// merged subject and bodies, the styled body as an HTML page) and its
// attachments. Keeps the mailing's merge positions and attachment index,
// which previews and the mailing share.
//
// Errors: ParseMessageForRecipient throws OutOfBoundsException for a
// position outside the list, and InvalidArgumentException ("Malformed
// Address ...") for a sender, recipient or Cc/Bcc/Reply-To/Return-Path/
// Return-Receipt-To text that is not a valid mailbox list, or an invalid
// custom header name; AddAttachmentToMsg throws IOException when a file
// cannot be read. The caller gives that recipient a "Send Error" status and
// sends nothing for it.
class MessageBuilder
{
public:
    MessageBuilder();

    ContactListRef mToList;
    QString mFromEmail;
    QString mFromName;
    // The global and the local sequential variable positions.
    int32_t iMailingGlobalVariableArrayPos = 0;
    int32_t iMailingVariableArrayPos = 0;
    // The next file of the in-order attachment mode.
    int32_t iMailingAttachIndex = 0;

    // The variable lists the merge reads (the program's global lists and the
    // document's local lists); they must outlive the builder's use.
    void SetVariableLists(const std::vector<VariableListRef>* global, const std::vector<VariableListRef>* local);
    // The program's random generator (QRandomGenerator::global() until set).
    void SetRandom(QRandomGenerator* random);

    // A new message for the contact at position of mToList; mailing is true
    // for the mailing, false for a preview (the content is the same).
    std::unique_ptr<VelmorMessage> ParseMessageForRecipient(const MessageContent& content, int position, bool mailing);

    // Adds the attachments the document's attach mode gives this message.
    // Each file is read and encoded once, and its data shared by every
    // message it goes with; it is read again only when it changed on disk.
    // Content-IDs are unique in the message.
    void AddAttachmentToMsg(VelmorMessage& message, const MessageContent& content);

    // Sets the merge positions and the attachment index back to 0 (a
    // mailing starts or stops).
    void ResetPositions();

    MailMerge& Merge() { return merge_; }

    // The HTML page made from the merged styled text: an HTML 4.01
    // Transitional page in UTF-8 with the style sheet and body.
    static QString StyledPage(const QString& styleSheet, const QString& body, uint32_t backColor);

private:
    struct LoadedFile {
        qint64 size = -1;
        QDateTime modified;
        EmailAttachment attachment;
    };
    const EmailAttachment& LoadAttachment(const QString& path);

    QRandomGenerator* random_;
    MailMerge merge_;
    QHash<QString, LoadedFile> files_;
};

} // namespace qv
