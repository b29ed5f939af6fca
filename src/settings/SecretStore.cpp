#include "settings/SecretStore.h"

#include "util/ErrorTrail.h"
#include "util/ShowMessage.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace qv
{

namespace
{

constexpr char kService[] = "Quillvane";
constexpr int kTimeoutMs = 15000;

// Runs a keychain job to its end (or the time-out) and gives its error.
QKeychain::Error RunJob(QKeychain::Job& job, bool& timedOut)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(kTimeoutMs);
    job.start();
    loop.exec();
    return timedOut ? QKeychain::OtherError : job.error();
}

bool IsKeyringFailure(QKeychain::Error e)
{
    return e == QKeychain::NoBackendAvailable || e == QKeychain::AccessDenied || e == QKeychain::AccessDeniedByUser
        || e == QKeychain::NotImplemented || e == QKeychain::OtherError;
}

} // namespace

SecretStore& SecretStore::Instance()
{
    static SecretStore store;
    return store;
}

QString SecretStore::SMTPKey(const QString& server, int port, const QString& user)
{
    return QStringLiteral("smtp:%1:%2:%3").arg(server.trimmed().toLower()).arg(port).arg(user);
}

QString SecretStore::MailboxKey(const QString& server, int port, const QString& user)
{
    return QStringLiteral("pop3:%1:%2:%3").arg(server.trimmed().toLower()).arg(port).arg(user);
}

QString SecretStore::WebListKey(const QString& listShortName) { return QStringLiteral("weblist:") + listShortName; }

QString SecretStore::ListSecretKey(const ContactList& list)
{
    return WebListKey(list.UniqueWebID.isEmpty() ? QStringLiteral("(list) ") + list.Name : list.UniqueWebID);
}

QHash<QString, QString> SecretStore::ListSecrets(const std::vector<ContactListRef>& lists)
{
    QHash<QString, QString> secrets;
    for (const ContactListRef& list : lists)
        if (!list->WebIDSecret.isEmpty() || !list->UniqueWebID.isEmpty()) {
            QString& secret = secrets[ListSecretKey(*list)];
            if (secret.isEmpty())
                secret = list->WebIDSecret;
        }
    return secrets;
}

void SecretStore::TakeSecret(QString& value, const QString& key)
{
    SecretStore& store = Instance();
    if (!value.isEmpty())
        store.Write(key, value);
    else
        value = store.Read(key).value_or(QString());
}

void SecretStore::keyringFailed(const QString& why)
{
    reachable_ = false;
    ErrorTrail::LogMessage(QStringLiteral("Keyring not reachable: ") + why);
    if (!told_) {
        told_ = true;
        ShowMessage(QStringLiteral("Passwords could not be stored in the desktop keyring.\n\nThey are kept for this "
                                   "session only and will have to be entered again the next time the program "
                                   "starts."));
    }
}

std::optional<QString> SecretStore::Read(const QString& key)
{
    if (const auto it = memory_.constFind(key); it != memory_.constEnd())
        return it.value();
    if (!reachable_)
        return std::nullopt;
    QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
    job.setKey(key);
    bool timedOut = false;
    const QKeychain::Error e = RunJob(job, timedOut);
    if (e == QKeychain::NoError)
        return job.textData();
    if (e != QKeychain::EntryNotFound && IsKeyringFailure(e))
        keyringFailed(timedOut ? QStringLiteral("no answer") : job.errorString());
    return std::nullopt;
}

bool SecretStore::Write(const QString& key, const QString& secret)
{
    if (secret.isEmpty()) {
        Remove(key);
        return reachable_;
    }
    if (reachable_) {
        QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
        job.setKey(key);
        job.setTextData(secret);
        bool timedOut = false;
        const QKeychain::Error e = RunJob(job, timedOut);
        if (e == QKeychain::NoError) {
            memory_.remove(key);
            return true;
        }
        keyringFailed(timedOut ? QStringLiteral("no answer") : job.errorString());
    }
    memory_.insert(key, secret);
    return false;
}

void SecretStore::Remove(const QString& key)
{
    memory_.remove(key);
    if (!reachable_)
        return;
    QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
    job.setKey(key);
    bool timedOut = false;
    const QKeychain::Error e = RunJob(job, timedOut);
    if (e != QKeychain::NoError && e != QKeychain::EntryNotFound && IsKeyringFailure(e))
        keyringFailed(timedOut ? QStringLiteral("no answer") : job.errorString());
}

void SecretStore::ResetForTests()
{
    memory_.clear();
    reachable_ = true;
    told_ = false;
}

} // namespace qv
