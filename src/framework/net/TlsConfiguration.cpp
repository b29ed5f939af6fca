#include "framework/net/TlsConfiguration.h"

#include <QSslSocket>

namespace qv
{

QSslConfiguration VerifiedTlsConfiguration(const QList<QSslCertificate>& extraCaCertificates)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The default configuration loads the system's CAs on demand, and adding
    // certificates to it switches that off: the system's are listed first.
    if (!extraCaCertificates.isEmpty())
        conf.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCaCertificates);
    return conf;
}

} // namespace qv
