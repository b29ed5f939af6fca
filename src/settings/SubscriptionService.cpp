/*
 * Resolves the subscription service's server and request URL through one lazily built
 * HttpsServerSetting, and loads extra CA certificates from the PEM file named in Preferences.
 */
#include "settings/SubscriptionService.h"

#include "settings/HttpsServerSetting.h"
#include "settings/Preferences.h"

namespace qv::SubscriptionService
{

namespace
{
HttpsServerSetting& setting()
{
    static HttpsServerSetting server(kServerPreference, kDefaultServer);
    return server;
}
} // namespace

QString Server() { return setting().Server(); }

void SetServer(const QString& server) { setting().SetOverride(server); }

QString RequestURL() { return Server() + QStringLiteral("/appfunctions.php"); }

QList<QSslCertificate> ExtraCaCertificates()
{
    const QString path = Preferences::GetString(QString::fromLatin1(kCACertificatesPreference), QString());
    // An empty preference means no extra certificates.
    if (path.isEmpty())
        return {};
    return QSslCertificate::fromPath(path, QSsl::Pem);
}

} // namespace qv::SubscriptionService
