#include "framework/net/TlsConfiguration.h"

#include <QSslSocket>

namespace qv
{

namespace
{

// Reading the system's CA store parses every certificate file in it (tens of
// milliseconds, far more under a debugger or sanitizer), so it is read once
// per run, when a connection first needs it.
const QList<QSslCertificate>& SystemCaCertificates()
{
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

} // namespace

QSslConfiguration VerifiedTlsConfiguration(const QList<QSslCertificate>& extraCaCertificates)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The default configuration loads the system's CAs on demand, and adding
    // certificates to it switches that off: the system's are listed first.
    if (!extraCaCertificates.isEmpty())
        conf.setCaCertificates(SystemCaCertificates() + extraCaCertificates);
    return conf;
}

} // namespace qv
