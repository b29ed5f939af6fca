#pragma once

#include "framework/net/EmailAttachment.h"
#include "framework/net/EmailHeaders.h"
#include "framework/net/MailAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace qv
{

// An outgoing e-mail message: sender, recipients, subject, extra headers in
// the order they were set, a plain-text body, an HTML body and attachments,
// and the MIME source made from them (Source). Subclassed by the program's
// own message types; the SMTP client (SMTPSecureSocket) sends it.
//
// Addresses are checked when they are set: a text that is not a list of
// valid mailboxes (each exactly one bare address, optionally with a display
// name) is refused with InvalidArgumentException, whose message begins with
// "Malformed Address". Header values may hold anything: line breaks and
// other control characters never reach the written header (see
// MailHeaderWriter).
class EmailMessage
{
public:
    EmailMessage();
    virtual ~EmailMessage();
    EmailMessage(const EmailMessage&) = default;
    EmailMessage& operator=(const EmailMessage&) = default;

    // Recipients: each call adds one mailbox or a comma-separated list.
    void AddRecipient(const QString& addresses);
    void AddCCRecipient(const QString& addresses);
    void AddBCCRecipient(const QString& addresses);
    // The address texts as they were set, joined by ", ".
    QString ToAddress() const { return toText_.join(QStringLiteral(", ")); }
    QString CCAddress() const { return ccText_.join(QStringLiteral(", ")); }
    QString BCCAddress() const { return bccText_.join(QStringLiteral(", ")); }

    QString FromAddress() const { return fromText_; }
    void FromAddress(const QString& address);

    QString Subject() const { return subject_; }
    void Subject(const QString& subject) { subject_ = subject; }

    // True when the subject and the extra text headers are given as RFC
    // 2047 encoded words already (the sender's international option): they
    // are read back and written again in words that fit the header lines;
    // otherwise a text is encoded when it needs it (see MailHeaderWriter).
    bool HeaderTextEncoded() const { return headerTextEncoded_; }
    void HeaderTextEncoded(bool encoded) { headerTextEncoded_ = encoded; }

    EmailHeaders& Headers() { return headers_; }
    const EmailHeaders& Headers() const { return headers_; }

    QString BodyPlainText() const { return plain_; }
    void BodyPlainText(const QString& text) { plain_ = text; }
    QString BodyHTML() const { return html_; }
    void BodyHTML(const QString& html) { html_ = html; }

    std::vector<EmailAttachment>& Attachments() { return attachments_; }
    const std::vector<EmailAttachment>& Attachments() const { return attachments_; }

    // The whole message in MIME form (RFC 5322, RFC 2045-2049), CRLF line
    // ends, 7-bit unless an address needs UTF-8 (RFC 6532). Date and
    // Message-ID are added unless set as headers; both, and the part
    // boundaries, are fixed at the first call, so later calls give the same
    // text for the same content. Bcc recipients are not written.
    QByteArray Source() const;

    // What the SMTP client needs. MailFrom is empty and EnvelopeRecipients
    // empty when not set; CanBeSent says why a message cannot be sent.
    bool CanBeSent(QString* why = nullptr) const;
    QByteArray MailFrom() const;
    QList<QByteArray> EnvelopeRecipients() const;
    // True when an address has a non-ASCII local part (SMTPUTF8 needed).
    bool NeedsUtf8() const;

    // About the size of Source in bytes (at least it), without making it.
    qint64 EstimatedSize() const;

private:
    static QList<MailAddress> ParseOrThrow(const QString& text, const char* field);
    QByteArray BuildBody(QByteArray* contentHeaders) const;

    QString fromText_;
    QList<MailAddress> from_;
    QStringList toText_, ccText_, bccText_;
    QList<MailAddress> to_, cc_, bcc_;
    QString subject_;
    bool headerTextEncoded_ = false;
    EmailHeaders headers_;
    QString plain_;
    QString html_;
    std::vector<EmailAttachment> attachments_;
    mutable QByteArray messageId_;
    mutable QByteArray date_;
    mutable QByteArray boundarySeed_;
};

} // namespace qv
