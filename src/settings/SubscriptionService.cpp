#include "settings/SubscriptionService.h"

#include "settings/Preferences.h"
#include "util/HttpsServer.h"

namespace qv::SubscriptionService
{

namespace
{
QString& serverOverride()
{
    static QString server;
    return server;
}

} // namespace

QString Server()
{
    if (!serverOverride().isEmpty())
        return serverOverride();
    const QString configured
        = UsableHttpsServer(Preferences::GetString(QString::fromLatin1(kServerPreference), QString()));
    return configured.isEmpty() ? QString::fromLatin1(kDefaultServer) : configured;
}

void SetServer(const QString& server) { serverOverride() = UsableHttpsServer(server); }

QString RequestURL() { return Server() + QStringLiteral("/appfunctions.php"); }

QList<QSslCertificate> ExtraCaCertificates()
{
    const QString path = Preferences::GetString(QString::fromLatin1(kCACertificatesPreference), QString());
    if (path.isEmpty())
        return {};
    return QSslCertificate::fromPath(path, QSsl::Pem);
}

} // namespace qv::SubscriptionService
