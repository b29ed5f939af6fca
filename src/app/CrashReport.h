#pragma once

#include <QByteArray>
#include <QString>

namespace qv::CrashReport
{

// The crash-report server: scheme, host and optionally a path prefix, with no
// trailing "/". Reports go to <server>/autocrashreporter.php. It is the
// Preferences value CrashReportServer when that holds an https URL, else
// kDefaultServer. SetServer overrides both for this run (an empty text
// removes the override); a server that is not https is never used.
inline constexpr char kDefaultServer[] = "https://crashreports.orvintasoft.com";
QString Server();
void SetServer(const QString& server);

// The crash log travels in the request URL; only its last kMaximumLogBytes
// bytes (UTF-8, cut at a character boundary) are sent so the URL stays
// within the length that servers commonly accept.
inline constexpr qsizetype kMaximumLogBytes = 16 * 1024;
QString LogForSending(const QString& crashLog);

// Time for connecting and for each wait for the server's reply.
inline constexpr int kTimeoutMs = 60000;

struct Fields {
    QString appVersion;
    QString sysVersion;
    QString name;
    QString email;
    QString message;
    QString crashLog;
};

// "<server>/autocrashreporter.php?method=get&appname=Quillvane&appversion=..."
// with the eight fields in their fixed order, every value but the first
// percent-encoded (RFC 3986 unreserved characters kept), the crash log cut
// by LogForSending.
QString RequestURL(const QString& server, const Fields& fields);

// The running system's name and version ("debian 12").
QString SystemVersionText();

// A reply accepts the report when its status is 2xx and its body holds the
// word "success" in any letter case.
bool IsAccepted(int status, const QByteArray& content);

// The messages shown to the user.
QString SuccessMessage();
QString RefusedMessage(int status, const QByteArray& content);
// errorText explains the code (may be empty).
QString SocketErrorMessage(int code, const QString& errorText);
QString NoAddressQuestion();

} // namespace qv::CrashReport
