#pragma once

#include "send/StyledText.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qv
{

class MailingDocument;

// What the sender reads of the document being sent, at each message it
// builds: the message, the addressing fields and the international
// characters switch, as the document window's controls hold them.
struct MessageContent {
    // 0 "Plain Text", 1 "Raw HTML", 2 "Styled Text", 3 "Plain Text && Raw
    // HTML", 4 "Plain Text && Styled Text"; -1 none chosen.
    int32_t popFormat = -1;
    QString txtSubject;
    QString txtPlainText;
    QString txtRawHTML;
    StyledText txtWYSIWYG;
    uint32_t WYSIWYGBackColor = 0xFFFFFF;

    // Custom headers in list order: name, value.
    std::vector<QPair<QString, QString>> lstHeaders;
    int32_t popPriority = -1; // 0 "Highest" ... 4 "Lowest"
    int32_t popPrecedence = -1; // 0 "Normal", 1 "Bulk", 2 "Junk", 3 "List", 4 "First-Class"
    QString txtHeaderCC;
    QString txtHeaderBCC;
    QString txtHeaderReplyTo;
    QString txtHeaderReturnPath;
    QString txtHeaderReturnReceipt;
    QString txtOrganization;

    // 0 one file at random, 1 one file in list order, 2 every file; -1 none.
    int32_t radAttach = 2;
    QStringList lstAttachments; // the files' paths, in list order

    bool chkSupportUTF8 = false;

    // The content of a mailing document as its window holds it (the raw HTML
    // editor's text, the styled runs, the attachments' files; a file that was
    // missing when the document was opened by the path it was saved under).
    static MessageContent FromMailingDocument(const MailingDocument& document);

    bool HasPlainBody() const { return popFormat == 0 || popFormat == 3 || popFormat == 4; }
    bool HasStyledBody() const { return popFormat == 2 || popFormat == 4; }
    bool HasRawHTMLBody() const { return popFormat == 1 || popFormat == 3; }
};

} // namespace qv
