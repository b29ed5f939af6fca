/*
 * Builds the parts of a crash-report submission: which server to use, the GET request URL with its
 * encoded fields, and the user-facing texts for each outcome. The override and the preference both
 * pass through usableServer, so they meet the same https check. The reply check and the messages
 * depend only on the status and body they are given.
 */
#include "app/CrashReport.h"

#include "framework/UrlCoding.h"
#include "settings/Preferences.h"

#include <QSysInfo>
#include <QUrl>
#include <cctype>
#include <string>

namespace qv::CrashReport
{

namespace
{
QString& serverOverride()
{
    static QString server;
    return server;
}

// An https URL without trailing "/", or an empty text.
QString usableServer(const QString& server)
{
    QString s = server.trimmed();
    while (s.endsWith(u'/'))
        s.chop(1);
    const QUrl url(s, QUrl::StrictMode);
    // The request path is appended to the end of this text. A query or fragment would therefore
    // sit before it, so those are refused along with non-strict, non-https or hostless URLs.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return QString();
    return s;
}

const QString kLB = QStringLiteral("\n");
constexpr qsizetype kMaximumResultCharacters = 768;
} // namespace

QString Server()
{
    if (!serverOverride().isEmpty())
        return serverOverride();
    const QString configured = usableServer(Preferences::CrashReportServer());
    return configured.isEmpty() ? QString::fromLatin1(kDefaultServer) : configured;
}

// The filtered text is stored, so an invalid server clears the override and Server falls back to
// the preference.
void SetServer(const QString& server) { serverOverride() = usableServer(server); }

QString LogForSending(const QString& crashLog)
{
    const QByteArray utf8 = crashLog.toUtf8();
    if (utf8.size() <= kMaximumLogBytes)
        return crashLog;
    // Example: for a 20000-byte log, start is 3616. If byte 3616 is a continuation byte
    // (10xxxxxx), start moves forward to the next lead byte, so slightly fewer than 16384 bytes
    // may be sent.
    qsizetype start = utf8.size() - kMaximumLogBytes;
    // Never start inside a multi-byte sequence.
    while (start < utf8.size() && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80)
        ++start;
    return QString::fromUtf8(utf8.constData() + start, utf8.size() - start);
}

QString RequestURL(const QString& server, const Fields& fields)
{
    // A std::string is used because AppendEncodingToURL appends the encoded bytes into one.
    std::string url = server.toStdString();
    url += "/autocrashreporter.php?method=get";
    const struct {
        const char* key;
        QString value;
    } rest[] = {
        { "appname", QStringLiteral("Quillvane") },
        { "appversion", fields.appVersion },
        { "sysversion", fields.sysVersion },
        { "name", fields.name },
        { "email", fields.email },
        { "message", fields.message },
        { "crashlog", LogForSending(fields.crashLog) },
    };
    for (const auto& f : rest) {
        url += '&';
        url += f.key;
        url += '=';
        AppendEncodingToURL(f.value, url);
    }
    return QString::fromStdString(url);
}

QString SystemVersionText() { return QSysInfo::productType() + u' ' + QSysInfo::productVersion(); }

bool IsAccepted(int status, const QByteArray& content)
{
    if (status < 200 || status > 299)
        return false;
    // "success" that begins a word: "Unsuccessful" is a refusal.
    const QByteArray text = content.toLower();
    // Every occurrence is tried. "unsuccessful, success" still passes, because its second
    // occurrence follows a space.
    for (qsizetype at = text.indexOf("success"); at >= 0; at = text.indexOf("success", at + 1))
        if (at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1])))
            return true;
    return false;
}

QString SuccessMessage() { return QStringLiteral("Report submitted successfully!"); }

QString RefusedMessage(int status, const QByteArray& content)
{
    return QStringLiteral("Report failed to be submitted!") + kLB + kLB + QStringLiteral("Error Code: ")
        + QString::number(status) + kLB + QStringLiteral("Result: ")
        + QString::fromUtf8(content).left(kMaximumResultCharacters) + QStringLiteral("...");
}

QString SocketErrorMessage(int code, const QString& errorText)
{
    QString text = QStringLiteral("Report failed to be submitted!") + kLB + kLB + QStringLiteral("Error Code: ")
        + QString::number(code);
    if (!errorText.isEmpty())
        text += kLB + errorText;
    return text;
}

QString NoAddressQuestion()
{
    return QStringLiteral("You have not specified an e-mail address. Are you sure you wish to still submit this bug "
                          "report?")
        + kLB + kLB
        + QStringLiteral("If we cannot reproduce this error from the details in the crash log, we may need to "
                         "contact you for more information. Additionally, without specifying an e-mail address, "
                         "we will not be able to contact you when this bug has been resolved.");
}

} // namespace qv::CrashReport
