#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qv
{

// One e-mail message as a mail server delivered it (POP3 RETR), parsed into
// the texts the mailbox checker reads. A plain value: copying it copies the
// texts.
//
// Bodies are the message's own inline parts: every text/plain part that is
// not an attachment goes into BodyPlainText, text/html into BodyHTML,
// text/enriched (and text/richtext) into BodyEnriched, several parts of one
// kind joined by an empty line. Transfer encodings (quoted-printable,
// base64) are undone and every text is converted from its declared charset;
// text without a usable charset is read as UTF-8 when it is valid UTF-8 and
// as Latin-1 otherwise. Messages attached as message/rfc822 parts are not
// searched for bodies.
//
// Encoded words in header fields (RFC 2047) are decoded by MimeEncoding's
// decoder in the forms real mail uses them (B padding missing or doubled,
// a character split across words, ISO-2022-JP across words), each run of
// one charset converted once with the same converter as the bodies.
//
// A delivery report (multipart/report, RFC 6522) also fills DeliveryStatus
// with its message/delivery-status part (RFC 3464) and ReturnedMessage with
// the returned message or its headers. The delivery-status text is appended
// to BodyPlainText after the human-readable part, so a report whose readable
// part names no address still yields the failed recipient.
class ReceivedMessage
{
public:
    // Parses a message from its source, as retrieved (CR LF or LF line
    // ends). Never fails: damaged MIME gives what could be read, and a
    // message whose structure is nested implausibly deep is read as a flat
    // text body under its top-level headers.
    static ReceivedMessage Parse(const QByteArray& source);

    // Subject header, RFC 2047 words decoded.
    QString Subject;
    // The bare address of the first From mailbox ("user@host"); the decoded
    // From header text when it holds no parsable mailbox.
    QString FromAddress;
    // The display name of the first From mailbox, decoded, control
    // characters made spaces; may be empty.
    QString FromName;
    QString BodyPlainText;
    QString BodyHTML;
    QString BodyEnriched;
    // The source bytes as retrieved.
    QByteArray RawBytes;
    // The source as retrieved, as text (UTF-8 when valid, otherwise
    // Latin-1). Made from RawBytes on each call, so a list of received
    // messages does not hold every source twice.
    QString RawSource() const;
    // Top-level header fields in order: name and unfolded, decoded value.
    QList<QPair<QString, QString>> Headers;
    // Delivery-report parts; empty for other messages.
    QString DeliveryStatus;
    QString ReturnedMessage;
    bool IsDeliveryReport = false;

    // The value of the first header field of that name (letter case
    // ignored); empty when there is none.
    QString Header(const QString& name) const;
};

} // namespace qv
