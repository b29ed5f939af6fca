/*
 * Trims the configured server text and strips its trailing slashes, then gives it back only when
 * QUrl reads it as a strict https URL with a host and no query or fragment.
 */
#include "util/HttpsServer.h"

#include <QUrl>

namespace qv
{

QString UsableHttpsServer(const QString& server)
{
    QString s = server.trimmed();
    while (s.endsWith(u'/'))
        s.chop(1);
    const QUrl url(s, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return QString();
    return s;
}

} // namespace qv
