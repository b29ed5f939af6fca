#pragma once

#include "model/ContactList.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace qv
{

// Passwords the program keeps between runs: the SMTP password, the mailbox
// password and the lists' web-service passwords. They live in the desktop
// keyring (Secret Service, through QtKeychain) under the service "Quillvane",
// keyed by kind, server, port and user, or by the list's short name; never
// in a file of the program.
//
// Where no keyring is reachable, a password is kept in memory for this run
// only and the user is told once (through the message box). Calls block
// until the keyring answers (with a time-out) and must run on the
// user-interface thread. Secrets are never logged.
class SecretStore
{
public:
    static SecretStore& Instance();

    // Keys of the three kinds of secrets.
    static QString SMTPKey(const QString& server, int port, const QString& user);
    static QString MailboxKey(const QString& server, int port, const QString& user);
    static QString WebListKey(const QString& listShortName);

    // The key of a contact list's web-service password: its web list's short
    // name, or its own name when it has none. Lists of the same web list, in
    // the settings or in documents, share it.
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
    // Stores secret under key (an empty secret removes the key). True when the
    // keyring holds it; false when it is kept in memory for this run only.
    bool Write(const QString& key, const QString& secret);
    void Remove(const QString& key);

    // False once the keyring has failed to answer during this run.
    bool KeyringReachable() const { return reachable_; }

    // Forgets the in-memory secrets and the "told once" state (for tests).
    void ResetForTests();

private:
    SecretStore() = default;
    void keyringFailed(const QString& why);

    QHash<QString, QString> memory_;
    bool reachable_ = true;
    bool told_ = false;
};

} // namespace qv
