// The TLS settings shared by the SMTP, POP3 and HTTP sockets.

#include "framework/net/TlsConfiguration.h"
#include "support/TestSupport.h"

#include <QSslSocket>
#include <gtest/gtest.h>

namespace
{

TEST(TlsConfiguration, VerifiesPeersOverTls12OrLaterWithTheExtraCa)
{
    const QList<QSslCertificate> ca = qv::PrivateCaCertificates(qv::test::FixtureValue("ca", "ca_cert"));
    ASSERT_EQ(ca.size(), 1);
    const QSslConfiguration plain = qv::VerifiedTlsConfiguration();
    const QSslConfiguration withCa = qv::VerifiedTlsConfiguration(ca);
    for (const QSslConfiguration& conf : { plain, withCa }) {
        EXPECT_EQ(conf.protocol(), QSsl::TlsV1_2OrLater);
        EXPECT_EQ(conf.peerVerifyMode(), QSslSocket::VerifyPeer);
    }
    EXPECT_FALSE(plain.caCertificates().contains(ca.front()));
    EXPECT_TRUE(withCa.caCertificates().contains(ca.front()));
    // The system's CAs stay trusted beside the private one.
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    EXPECT_EQ(withCa.caCertificates().size(), system.size() + 1);
    for (const QSslCertificate& c : system)
        ASSERT_TRUE(withCa.caCertificates().contains(c));
}

// The private CA named by a setting: none when the setting is empty or names
// a file that is missing or holds no certificate.
TEST(TlsConfiguration, ReadsThePrivateCaOrNone)
{
    qv::test::TempHome home;
    const QString notPem = home.File(QStringLiteral("not.pem"));
    qv::test::WriteAll(notPem, "not a certificate\n");
    for (const QString& path : { QString(), home.File(QStringLiteral("missing.pem")), notPem })
        EXPECT_TRUE(qv::PrivateCaCertificates(path).isEmpty()) << path.toStdString();
}

} // namespace
