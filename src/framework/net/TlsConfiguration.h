#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace qv
{

// The TLS settings every socket of the program uses: TLS 1.2 or later, the
// peer's certificate chain and host name verified against the system's CAs
// plus the given ones (a private CA). Errors are never to be ignored. The
// system's CA store is read once per run, at the first call that needs it.
QSslConfiguration VerifiedTlsConfiguration(const QList<QSslCertificate>& extraCaCertificates = {});

} // namespace qv
