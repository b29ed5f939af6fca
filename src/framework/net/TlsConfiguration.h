#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <functional>

class QObject;

namespace qv
{

// The TLS settings every socket of the program uses: TLS 1.2 or later, the
// peer's certificate chain and host name verified against the system's CAs
// plus the given ones (a private CA). Errors are never to be ignored. The
// system's CA store is read once per run, at the first call that needs it.
QSslConfiguration VerifiedTlsConfiguration(const QList<QSslCertificate>& extraCaCertificates = {});

// The one reader of a private CA: the certificates of the PEM file at
// pemPath, which a setting names (a test server's or a self-hosted service's
// CA), to be trusted besides the system's. None for an empty path or a file
// that is missing or holds no certificate: the connection is then verified
// against the system's CAs alone, never trusted without verification.
QList<QSslCertificate> PrivateCaCertificates(const QString& pemPath);

// Loading the TLS library and reading the system's CA store take a fraction
// of a second, the first time in a run. PrepareTlsInBackground() does both
// on a worker thread, once per run, so that the first secure connection does
// not hold the user interface. Call it from the user-interface thread.
void PrepareTlsInBackground();

// True once that work is done: VerifiedTlsConfiguration() then returns at
// once.
bool TlsReady();

// Calls then() on the user-interface thread once the TLS library and the CA
// store are ready (at once when they are), unless context is gone by then.
// Starts PrepareTlsInBackground() when nothing has yet.
void WhenTlsReady(QObject* context, std::function<void()> then);

} // namespace qv
