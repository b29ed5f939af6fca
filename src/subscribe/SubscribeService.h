#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace qv::SubscribeService
{

// Where the subscription web service lives and the public addresses of a
// list registered there.
//
// The service's address is the Preferences value SubscribeServiceURL
// (scheme and host, no path; the maker's service unless set, so a test
// server or a self-hosted service can stand in). SubscribeServiceCACertificates
// names a PEM file of certificate authorities trusted for it besides the
// system's (a private CA); it never turns verification off.

// The address in use, without a trailing "/".
QString Address();
QList<QSslCertificate> ExtraCaCertificates();
// True when the address in use is https: requests that carry the list
// password are sent only then.
bool IsSecure();

// The largest reply taken from the service: its replies are short XML
// texts (a list's details with its custom fields are a few kilobytes), so
// anything near this is no reply of the service and is refused unread.
inline constexpr qint64 kMaximumReplyBytes = 4 * 1024 * 1024;

// The address the requests are posted to: the service followed by
// "/appfunctions.php".
QString FunctionsURL();

// A short name as the service knows it: one or more of "a" to "z", "0" to
// "9" and "-". Anything else (a short name read from a damaged or hostile
// file) is never put into a link or sent as the list's identity.
bool IsWellFormedShortName(const QString& shortName);

// The list's public pages; the short name is percent-encoded.
// The subscribe link ends in "/": <service>/signup/<short name>/
QString SubscribeLink(const QString& shortName);
// <service>/unsubscribe.php?l=<short name>
QString UnsubscribeLink(const QString& shortName);
// The page "Visit Subscribe Page..." opens: <service>/signup/<short name>
QString SignupPage(const QString& shortName);

// The HTML a user pastes into a web page to embed the subscription form of
// the list whose subscribe link is given: one line, an IFRAME showing the
// form and, for browsers without frames, a link to it. The link is
// HTML-escaped wherever it is put.
QString EmbedSnippet(const QString& subscribeLink);

} // namespace qv::SubscribeService
