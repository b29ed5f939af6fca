/*
 * Derives every address of the subscription web service from the preference that names it. Address
 * trims that value and its trailing slashes, and the functions URL, the signup and unsubscribe
 * links and the signup page are all built on it. Short names are percent-encoded before they go
 * into a path or query, and the embed snippet escapes its link for HTML. IsSecure and the extra CA
 * certificates let the sending side refuse plain http and trust a private authority besides the
 * system's.
 */
#include "subscribe/SubscribeService.h"

#include "framework/net/TlsConfiguration.h"
#include "settings/Preferences.h"
#include "subscribe/SubscribeRequests.h"

#include <QRegularExpression>
#include <QUrl>

namespace qv::SubscribeService
{

namespace
{
// Unreserved characters pass through, so a well-formed short name (a to z, 0 to 9, "-") comes out
// unchanged.
QString Encoded(const QString& shortName) { return QString::fromLatin1(QUrl::toPercentEncoding(shortName)); }
} // namespace

QString Address()
{
    QString address = Preferences::SubscribeServiceURL().trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QList<QSslCertificate> ExtraCaCertificates()
{
    return PrivateCaCertificates(Preferences::SubscribeServiceCACertificates());
}

bool IsSecure()
{
    const QUrl url(Address());
    // An https scheme without a host, such as "https:" alone, does not count as secure.
    return url.isValid() && url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

QString FunctionsURL() { return Address() + QStringLiteral("/appfunctions.php"); }

bool IsWellFormedShortName(const QString& shortName)
{
    // Compiled once. The anchored pattern must match the whole text, so an empty name or "ab c" is
    // rejected.
    static const QRegularExpression kShortName(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9-]+")));
    return kShortName.match(shortName).hasMatch();
}

QString SubscribeLink(const QString& shortName)
{
    return Address() + QStringLiteral("/signup/") + Encoded(shortName) + QLatin1Char('/');
}

QString UnsubscribeLink(const QString& shortName)
{
    return Address() + QStringLiteral("/unsubscribe.php?l=") + Encoded(shortName);
}

QString SignupPage(const QString& shortName) { return Address() + QStringLiteral("/signup/") + Encoded(shortName); }

QString EmbedSnippet(const QString& subscribeLink)
{
    // Escaped once and used in both the SRC attribute and the fallback link's href: an "&" in the
    // link appears as "&amp;" in both.
    const QString link = SubscribeRequests::EncodeEntities(subscribeLink);
    return QStringLiteral("<IFRAME SRC=\"") + link
        + QStringLiteral("\" WIDTH=\"600\" HEIGHT=\"475\" FRAMEBORDER=\"0\" MARGINWIDTH=\"0\" MARGINHEIGHT=\"0\" "
                         "SCROLLING=\"no\">   <a href=\"")
        + link + QStringLiteral("\">Click here to subscribe</a></IFRAME>");
}

} // namespace qv::SubscribeService
