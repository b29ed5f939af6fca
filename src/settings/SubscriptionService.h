#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Where the subscription web service lives: the web import of the list
// editors and the subscription page publisher send their requests to
// <Server()>/appfunctions.php.
namespace qv::SubscriptionService
{

// https only: the list password travels in every request.
inline constexpr char kDefaultServer[] = "https://subscribe.orvintasoft.com";
// Preferences keys: another https server (scheme, host and optionally a
// path prefix), and a PEM file of certificates to trust for it besides the
// system's (a private CA).
inline constexpr char kServerPreference[] = "SubscriptionServiceServer";
inline constexpr char kCACertificatesPreference[] = "SubscriptionServiceCACertificates";

// The server without a trailing "/": the override of SetServer, else the
// Preferences value when it is an https URL, else kDefaultServer.
QString Server();
// Overrides the server for this run (an empty text removes the override);
// a server that is not https is never used.
void SetServer(const QString& server);
// "<Server()>/appfunctions.php".
QString RequestURL();
QList<QSslCertificate> ExtraCaCertificates();

} // namespace qv::SubscriptionService
