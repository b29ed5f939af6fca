#include "framework/net/EmailAttachment.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace qv
{

bool EmailAttachment::LoadFromFile(const QString& path, QString* error)
{
    QFile f(path);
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
    MIMEType = QMimeDatabase().mimeTypeForFileNameAndData(path, data).name();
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

} // namespace qv
