/*
 * Resolves which server one setting uses and normalises candidate addresses. A configured value
 * that is not a usable https address falls back to the built-in default.
 */
#include "settings/HttpsServerSetting.h"

#include "settings/Preferences.h"

#include <QUrl>

namespace qv
{

QString HttpsServerSetting::Server() const
{
    if (!override_.isEmpty())
        return override_;
    const QString configured = Usable(Preferences::GetString(QString::fromLatin1(preferenceKey_), QString()));
    return configured.isEmpty() ? QString::fromLatin1(defaultServer_) : configured;
}

QString HttpsServerSetting::Usable(const QString& server)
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
