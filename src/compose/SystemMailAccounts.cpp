/*
 * Finds the outgoing (SMTP) mail servers configured in Thunderbird and Evolution for the current
 * user, returning each server's host, port and user name. Read looks in three Thunderbird
 * installation folders, follows each profiles.ini to its profile folders, and parses each
 * profile's prefs.js with ReadThunderbirdPrefs. It then parses every *.source file in Evolution's
 * sources folder with ReadEvolutionSource. Both parsers work line by line on bytes read through
 * readSmall, which yields an empty array for a missing or oversized file, so an absent program
 * adds no accounts. Thunderbird results come first, and accounts repeated across sources are all
 * kept.
 */
#include "compose/SystemMailAccounts.h"

#include "framework/PortNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace qv
{

namespace
{

// Larger files are not a mail program's settings: left alone.
constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

QByteArray readSmall(const QString& path)
{
    QFile file(path);
    // Directories and missing paths yield an empty array, and the size check comes before opening,
    // so an oversized file is never read; the read itself is also capped at the same limit.
    if (!QFileInfo(path).isFile() || file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kMaxFileSize);
}

// A JavaScript string literal's body, its backslash escapes resolved.
QString unescapeJs(QStringView body)
{
    QString out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        QChar c = body[i];
        // A lone backslash at the very end has no following character and is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            const QChar n = body[++i];
            switch (n.unicode()) {
            case 'n':
                c = QLatin1Char('\n');
                break;
            case 't':
                c = QLatin1Char('\t');
                break;
            case 'r':
                c = QLatin1Char('\r');
                break;
            case 'u':
                if (i + 4 < body.size()) {
                    bool ok = false;
                    const ushort code = body.mid(i + 1, 4).toUShort(&ok, 16);
                    if (ok) {
                        c = QChar(code);
                        i += 4;
                        break;
                    }
                }
                c = n;
                break;
            default:
                c = n;
                break;
            }
        }
        out.append(c);
    }
    return out;
}

// Host names and user names end up in a one-line field: no control
// characters.
QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    return text.trimmed();
}

int32_t portOf(const QString& text) { return PortNumber::FromText(text); }

// The profile folders of one Thunderbird installation, in profiles.ini order.
QStringList thunderbirdProfiles(const QString& folder)
{
    QStringList profiles;
    const QByteArray ini = readSmall(folder + QStringLiteral("/profiles.ini"));
    if (ini.isEmpty())
        return profiles;
    bool inProfile = false;
    QString path;
    bool relative = true;
    // finish closes the current section. It keeps a Path only from a section that begins with
    // "[Profile", resolves a relative path against the installation folder, and resets Path and
    // IsRelative for the next section.
    auto finish = [&] {
        if (inProfile && !path.isEmpty())
            profiles.append(relative ? QDir(folder).filePath(path) : path);
        path.clear();
        relative = true;
    };
    for (const QByteArray& raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            finish();
            // Any other section name sets inProfile to false, so that section's keys are ignored.
            inProfile = line.startsWith(QStringLiteral("[Profile"), Qt::CaseInsensitive);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inProfile || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(QStringLiteral("Path"), Qt::CaseInsensitive) == 0)
            path = value;
        else if (key.compare(QStringLiteral("IsRelative"), Qt::CaseInsensitive) == 0)
            relative = value != QStringLiteral("0");
    }
    // The last section has no header after it, so it is closed here.
    finish();
    return profiles;
}

// GKeyFile's escapes in a value.
QString unescapeKeyFile(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            c = n == QLatin1Char('s')   ? QLatin1Char(' ')
                : n == QLatin1Char('n') ? QLatin1Char('\n')
                : n == QLatin1Char('t') ? QLatin1Char('\t')
                : n == QLatin1Char('r') ? QLatin1Char('\r')
                                        : n;
        }
        out.append(c);
    }
    return out;
}

} // namespace

std::vector<SystemMailAccount> SystemMailAccounts::ReadThunderbirdPrefs(const QByteArray& prefsJs)
{
    // Matches one whole user_pref("key", value); line. Group 1 is the key's body with its escapes
    // still in place. Group 2 is either a complete quoted string or a bare token that runs up to
    // ')' or whitespace, such as a number or true.
    static const QRegularExpression pref(
        QStringLiteral(R"re(^\s*user_pref\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*("(?:[^"\\]|\\.)*"|[^)\s]*)\s*\)\s*;)re"));
    QHash<QString, QString> values;
    QStringList idsSeen;
    for (const QByteArray& raw : prefsJs.split('\n')) {
        // Each line is matched on its own, so a pref written across several lines is not picked
        // up.
        const QRegularExpressionMatch m = pref.match(QString::fromUtf8(raw));
        if (!m.hasMatch())
            continue;
        const QString key = unescapeJs(m.capturedView(1));
        QString value = m.captured(2);
        // Quoted values lose their quotes and escapes; bare values such as 587 are kept as
        // written.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')))
            value = unescapeJs(QStringView(value).mid(1, value.size() - 2));
        // A later line with the same key overwrites the earlier value.
        values.insert(key, value);
        static const QString prefix = QStringLiteral("mail.smtpserver.");
        if (key.startsWith(prefix)) {
            // The id is the part up to the next dot: mail.smtpserver.smtp2.hostname gives smtp2.
            // Ids are remembered in first-seen order as the fallback list.
            const QString id = key.mid(prefix.size()).section(QLatin1Char('.'), 0, 0);
            if (!id.isEmpty() && !idsSeen.contains(id))
                idsSeen.append(id);
        }
    }
    QStringList ids;
    const auto listed = values.constFind(QStringLiteral("mail.smtpservers"));
    // When mail.smtpservers exists, it alone decides which servers are read and in what order,
    // skipping repeats: "smtp2,smtp1" gives smtp2 then smtp1. Servers that have settings but are
    // not listed are left out.
    if (listed != values.constEnd()) {
        for (const QString& id : listed->split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!ids.contains(id.trimmed()))
                ids.append(id.trimmed());
    } else {
        ids = idsSeen;
    }
    std::vector<SystemMailAccount> accounts;
    for (const QString& id : ids) {
        const QString base = QStringLiteral("mail.smtpserver.") + id + QLatin1Char('.');
        const QString host = oneLine(values.value(base + QStringLiteral("hostname")));
        if (host.isEmpty())
            continue; // a server without a host cannot be used
        // The port text goes through PortNumber::FromText; the user name may be empty.
        accounts.push_back({ host, portOf(values.value(base + QStringLiteral("port"))),
            oneLine(values.value(base + QStringLiteral("username"))) });
    }
    return accounts;
}

std::vector<SystemMailAccount> SystemMailAccounts::ReadEvolutionSource(const QByteArray& source)
{
    QString group;
    QHash<QString, QString> values; // "group/key"
    for (const QByteArray& raw : source.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Keys are stored under their group, so HostName inside [Authentication] becomes
        // "Authentication/HostName"; keys that appear before any header get an empty group.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines without '=' and lines whose key is empty; a repeated key keeps its
        // last value.
        if (eq > 0)
            values.insert(
                group + QLatin1Char('/') + line.left(eq).trimmed(), unescapeKeyFile(line.mid(eq + 1).trimmed()));
    }
    // Only a source whose Mail Transport backend is smtp (in any letter case) yields an account;
    // any other source yields nothing.
    if (values.value(QStringLiteral("Mail Transport/BackendName")).compare(QStringLiteral("smtp"), Qt::CaseInsensitive)
        != 0)
        return {};
    const QString host = oneLine(values.value(QStringLiteral("Authentication/Host")));
    if (host.isEmpty())
        return {};
    // Each source file gives at most one account.
    return { { host, portOf(values.value(QStringLiteral("Authentication/Port"))),
        oneLine(values.value(QStringLiteral("Authentication/User"))) } };
}

std::vector<SystemMailAccount> SystemMailAccounts::Read(const QString& homeGiven, const QString& configGiven)
{
    // Empty arguments mean the user's real home and configuration folders; passing paths points
    // the search elsewhere.
    const QString home = homeGiven.isEmpty() ? QDir::homePath() : homeGiven;
    QString config = configGiven;
    if (config.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        // XDG_CONFIG_HOME is used only when it is set and is an absolute path, as the XDG base
        // directory rules require; otherwise home/.config is used.
        config = !xdg.isEmpty() && QDir::isAbsolutePath(xdg) ? xdg : home + QStringLiteral("/.config");
    }

    std::vector<SystemMailAccount> accounts;
    // The usual installation, then the sandboxed packages.
    const QStringList installations = {
        home + QStringLiteral("/.thunderbird"),
        home + QStringLiteral("/snap/thunderbird/common/.thunderbird"),
        home + QStringLiteral("/.var/app/org.mozilla.Thunderbird/.thunderbird"),
    };
    for (const QString& installation : installations)
        for (const QString& profile : thunderbirdProfiles(installation))
            for (SystemMailAccount& a : ReadThunderbirdPrefs(readSmall(profile + QStringLiteral("/prefs.js"))))
                accounts.push_back(std::move(a));

    QDir sources(config + QStringLiteral("/evolution/sources"));
    const QStringList files
        = sources.entryList({ QStringLiteral("*.source") }, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : files)
        for (SystemMailAccount& a : ReadEvolutionSource(readSmall(sources.filePath(name))))
            accounts.push_back(std::move(a));
    return accounts;
}

} // namespace qv
