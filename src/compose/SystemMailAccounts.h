#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace qv
{

// One outgoing (SMTP) server that a mail program of the user is set up with.
struct SystemMailAccount {
    QString host;
    int32_t port = 0; // 0: the account names none
    QString user;

    friend bool operator==(const SystemMailAccount&, const SystemMailAccount&) = default;
};

// The SMTP servers of the user's mail programs, offered as server choices in
// a document's send settings: Thunderbird's profiles (profiles.ini, then
// each profile's prefs.js: mail.smtpserver.<id>.hostname, .port and
// .username, in the order of mail.smtpservers) and Evolution's mail
// transports (the *.source files of evolution/sources in the configuration
// folder whose transport backend is SMTP: host, port and user of their
// authentication group, in file-name order). Thunderbird's servers come
// first.
//
// Only reads, never writes, runs nothing, and ignores passwords. Missing,
// unreadable, oversized or malformed files contribute nothing; no error is
// reported (the user then types the server).
class SystemMailAccounts
{
public:
    // home: the user's home folder; configHome: the configuration folder
    // (XDG_CONFIG_HOME). Empty: the current user's.
    static std::vector<SystemMailAccount> Read(const QString& home = QString(), const QString& configHome = QString());

    // The parts, for tests.
    static std::vector<SystemMailAccount> ReadThunderbirdPrefs(const QByteArray& prefsJs);
    static std::vector<SystemMailAccount> ReadEvolutionSource(const QByteArray& source);
};

} // namespace qv
