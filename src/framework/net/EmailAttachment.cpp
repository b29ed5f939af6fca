/*
 * Loads an attachment's bytes, file name and detected MIME type from disk, filters a Content-ID
 * down to allowed characters, and caches the base64 form of Data. The cache is a shared, immutable
 * record that holds a reference to the QByteArray it was made from. isSharedWith then tells
 * whether Data still holds those same bytes, so copies of an attachment share one encoding until
 * Data is replaced.
 */
#include "framework/net/EmailAttachment.h"

#include "framework/net/MimeEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace qv
{

bool EmailAttachment::LoadFromFile(const QString& path, QString* error)
{
    QFile f(path);
    // The isFile test turns away directories and missing paths before open is tried.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, f.errorString());
        return false;
    }
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, f.errorString());
        return false;
    }
    Name = QFileInfo(path).fileName();
    // Detection looks at both the name and the bytes read, so a file whose extension is unknown
    // can still get a type from its contents.
    MIMEType = QMimeDatabase().mimeTypeForFileNameAndData(path, data).name();
    // Name, MIMEType and Data are set only after the whole read has succeeded, so a failure leaves
    // the attachment as it was.
    Data = std::move(data);
    return true;
}

void EmailAttachment::SetContentID(const QString& id)
{
    QString clean;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || QStringView(u"!#$%&'*+-/=?^_`{|}~.@").contains(c);
        if (ok)
            clean.append(c);
    }
    contentId_ = clean;
}

void EmailAttachment::Encode() const
{
    // Because the cache holds a reference to Data's bytes, assigning new Data or writing into it
    // detaches, and the test then fails, so the lines are made again.
    if (encoded_ && encoded_->data.isSharedWith(Data))
        return;
    auto e = std::make_shared<Encoded>();
    e->data = Data;
    e->lines = MimeEncoding::Base64Lines(Data);
    encoded_ = std::move(e);
}

QByteArray EmailAttachment::Base64Lines() const
{
    if (encoded_ && encoded_->data.isSharedWith(Data))
        return encoded_->lines;
    // Not kept: a message made from a copy that is never encoded again
    // would hold the data twice.
    return MimeEncoding::Base64Lines(Data);
}

} // namespace qv
