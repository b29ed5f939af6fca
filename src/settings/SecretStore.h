#pragma once

#include "model/ContactList.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace QKeychain
{
class Job;
}

namespace qv
{

// Passwords the program keeps between runs: the SMTP password, the mailbox
// password and the lists' web-service passwords. They live in the desktop
// keyring (Secret Service, through QtKeychain) under the service "Quillvane",
// the account passwords keyed by kind, server, port and user, the lists'
// passwords together in one item; never in a file of the program.
//
// Where no keyring is reachable, a password is kept in memory for this run
// only. The user is told once per run, and only when a password actually has
// to be kept (written) while the keyring is missing: reading nothing from a
// missing keyring is not worth a notice.
//
// The store remembers what the keyring holds for every key it has read or
// written in this run, so writing an unchanged secret makes no keyring call.
// The calls of one ReadMany or WriteMany run together and wait, in one local
// event loop on the user-interface thread, for at most kTotalWaitMs in all
// (and kStallMs without any answer); keys still unanswered then count as a
// keyring failure. While it waits, user input is held back (no menu command
// runs); timers still fire, so callers that must not be re-entered (the
// settings save, the quit) guard themselves; Busy() tells them a wait is on.
// Secrets are never logged.
class SecretStore
{
public:
    static constexpr int kTotalWaitMs = 20000;
    static constexpr int kStallMs = 5000;

    static SecretStore& Instance();

    // Keys of the three kinds of secrets.
    static QString SMTPKey(const QString& server, int port, const QString& user);
    static QString MailboxKey(const QString& server, int port, const QString& user);
    // The one item holding every global list's web-service password.
    static QString WebListsKey();
    // The name of one document list's web-service password (see
    // DocumentListsKey).
    static QString WebListKey(const QString& listShortName);
    // The one item holding every document list's web-service password, by
    // WebListKey: a document of a thousand lists costs one keyring call.
    static QString DocumentListsKey();

    // Several secrets kept in one item: a JSON object of name to secret
    // (empty secrets left out; an empty text when none is left).
    static QHash<QString, QString> SecretsFromText(const QString& text);
    static QString SecretsText(const QHash<QString, QString>& secrets);

    // The key of a document list's web-service password: its web list's
    // short name, or its own name when it has none. Lists of the same web
    // list in documents share it.
    static QString ListSecretKey(const ContactList& list);

    // The web-service passwords of lists that have one or belong to a web
    // list, by ListSecretKey. Lists of the same web list keep its password
    // while any of them has one; an empty value means it was cleared.
    static QHash<QString, QString> ListSecrets(const std::vector<ContactListRef>& lists);

    // Moves a password found in a file (value not empty) into the store under
    // key, or, when the file held none, sets value to the stored one.
    static void TakeSecret(QString& value, const QString& key);

    // The secret stored under key; nullopt when there is none.
    std::optional<QString> Read(const QString& key);
    // The secrets stored under keys (keys without one are left out).
    QHash<QString, QString> ReadMany(const QStringList& keys);

    // Stores secret under key (an empty secret removes the key). True when the
    // keyring holds it; false when it is kept in memory for this run only.
    bool Write(const QString& key, const QString& secret);
    // The same for several keys at once (a key given twice keeps the last
    // secret). True when the keyring holds every one of them.
    bool WriteMany(const std::vector<std::pair<QString, QString>>& entries);
    void Remove(const QString& key);

    // False once the keyring has failed to answer during this run.
    bool KeyringReachable() const { return reachable_; }
    // True while a call waits for the keyring.
    bool Busy() const { return busy_ > 0; }
    // Keyring calls made in this run, and the waits for them (the calls of
    // one ReadMany or WriteMany share one wait) (for tests).
    int CallCount() const { return calls_; }
    int RoundTrips() const { return roundTrips_; }

    // Forgets the in-memory secrets, what the keyring was known to hold and
    // the "told once" state (for tests).
    void ResetForTests();

private:
    SecretStore() = default;
    void keyringFailed(const QString& why);
    void tellKeptInMemory();
    // Runs the jobs together (see RunJobs); true per job that finished.
    std::vector<bool> runBatch(std::vector<std::unique_ptr<QKeychain::Job>>& jobs);

    QHash<QString, QString> memory_;
    // What the keyring holds, for the keys read or written in this run
    // (nullopt: known to hold nothing).
    QHash<QString, std::optional<QString>> known_;
    bool reachable_ = true;
    bool told_ = false;
    int busy_ = 0;
    int calls_ = 0;
    int roundTrips_ = 0;
};

} // namespace qv
