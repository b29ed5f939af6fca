#pragma once

#include <QString>

namespace qv
{

class MailingDocument;
class wndSendProgress;

// What the send-progress window needs of the document window that opens it.
// The document window writes its controls into its MailingDocument before it
// opens the sender; the sender reads the mailing's settings and content from
// that document while it runs (the window is modal, so they do not change).
class SendProgressOwner
{
public:
    virtual ~SendProgressOwner() = default;

    // The document being sent.
    virtual MailingDocument& SendingDocument() = 0;
    // Send All stamps the time the mailing started ("Dec 13, 2026 at 14:05")
    // into the send-settings panel's last-sent label (and the document).
    virtual void SetLastSent(const QString& text) = 0;
    // Sets the document window's modified mark: Send All, and the statuses of
    // a local list changed by a mailing that ended or stopped.
    virtual void SetDocumentModified() = 0;
    // The sender window has closed (it is deleted afterwards).
    virtual void SenderClosed(wndSendProgress* sender) { (void)sender; }
};

} // namespace qv
