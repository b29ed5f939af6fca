#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace qv
{

// One file attached to an outgoing message. Written as a base64 part with
// its MIME type, file name and, when set, a Content-ID by which an HTML body
// refers to it ("cid:"); an attachment whose Content-ID the HTML body uses is
// sent inline beside that body.
class EmailAttachment
{
public:
    EmailAttachment() = default;

    // Reads the file: name from its file name, data from its contents, MIME
    // type from its name and contents. False, with the reason in *error and
    // the attachment unchanged, when the file cannot be read.
    bool LoadFromFile(const QString& path, QString* error = nullptr);

    QString Name;
    QByteArray Data;
    QString MIMEType = QStringLiteral("application/octet-stream");

    // The Content-ID without angle brackets; empty for none. Only the
    // characters of an RFC 5322 msg-id (atext, ".", "@") are written.
    QString ContentID() const { return contentId_; }
    void SetContentID(const QString& id);

    // Data as base64 lines (76 characters, CRLF). Made once and shared by
    // every copy of the attachment made after; made again when Data has
    // been replaced since. Encode makes it now (before copies are made, so
    // that they all share it).
    QByteArray Base64Lines() const;
    void Encode() const;

private:
    struct Encoded {
        QByteArray data; // the Data it was made from (shares its bytes)
        QByteArray lines;
    };
    QString contentId_;
    mutable std::shared_ptr<const Encoded> encoded_;
};

} // namespace qv
