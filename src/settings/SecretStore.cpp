/*
 * Keeps passwords in the desktop keyring through QtKeychain and falls back to memory for the rest
 * of the run once the keyring fails. ReadMany and WriteMany first settle what they can from
 * memory_ (secrets kept for this run only) and known_ (what the keyring is known to hold). They
 * then batch the remaining keys into keychain jobs, which runBatch and RunJobs start together and
 * wait for in one local event loop. The results update known_, and keyring failures clear
 * reachable_, so later calls stop asking the keyring and keep secrets in memory_. Read, Write,
 * Remove and TakeSecret all go through these two batch methods.
 */
#include "settings/SecretStore.h"

#include "util/ErrorTrail.h"
#include "util/ShowMessage.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace qv
{

namespace
{

// Every job is created with this service name, so all of the program's entries share one keyring
// service and differ only by key.
constexpr char kService[] = "Quillvane";

// Runs the jobs together and waits for them in one local loop, bounded in
// all by kTotalWaitMs and by kStallMs without any answer. Gives, per job,
// whether it finished; a job that did not is handed over to delete itself
// once it ends (its slot becomes null), as the keyring may still answer it.
std::vector<bool> RunJobs(std::vector<std::unique_ptr<QKeychain::Job>>& jobs)
{
    std::vector<bool> done(jobs.size(), false);
    if (jobs.empty())
        return done;
    QEventLoop loop;
    QTimer total;
    QTimer stall;
    total.setSingleShot(true);
    stall.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&stall, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The handler captures done, pending, stall and loop by reference, and these live only in this
    // call. Each answer restarts the stall timer. With answers at 1 s, 4 s and 8 s, every gap is
    // under 5 s and all of them count. A gap over kStallMs ends the wait, and kTotalWaitMs caps it
    // at 20 s however steadily answers come.
    size_t pending = jobs.size();
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Turned off so a finished job is not deleted while its unique_ptr still owns it.
        jobs[i]->setAutoDelete(false);
        QObject::connect(jobs[i].get(), &QKeychain::Job::finished, &loop, [&, i] {
            done[i] = true;
            if (--pending == 0)
                loop.quit();
            else
                stall.start(SecretStore::kStallMs);
        });
    }
    total.start(SecretStore::kTotalWaitMs);
    stall.start(SecretStore::kStallMs);
    // Every job starts before the single wait, so n keys cost one wait, not n.
    for (const auto& job : jobs)
        job->start();
    // Menu commands wait until the keyring has answered; timers still run.
    // The wait shows as the busy pointer.
    if (pending > 0) {
        // The override cursor needs a GUI application; under a plain QCoreApplication the wait
        // runs without it.
        const bool showWait = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        if (showWait)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (showWait)
            QGuiApplication::restoreOverrideCursor();
    }
    for (size_t i = 0; i < jobs.size(); ++i)
        if (!done[i]) {
            // Disconnecting keeps a late answer from running the handler on this call's ended
            // locals. Auto-delete plus release then hands the job to itself and leaves its slot
            // null.
            QObject::disconnect(jobs[i].get(), nullptr, &loop, nullptr);
            jobs[i]->setAutoDelete(true);
            (void)jobs[i].release();
        }
    return done;
}

bool IsKeyringFailure(QKeychain::Error e)
{
    // These codes say the keyring itself cannot be used. EntryNotFound and any other code are left
    // out, so they do not mark the keyring unreachable.
    return e == QKeychain::NoBackendAvailable || e == QKeychain::AccessDenied || e == QKeychain::AccessDeniedByUser
        || e == QKeychain::NotImplemented || e == QKeychain::OtherError;
}

} // namespace

SecretStore& SecretStore::Instance()
{
    // Built on first use and shared for the whole run.
    static SecretStore store;
    return store;
}

QString SecretStore::SMTPKey(const QString& server, int port, const QString& user)
{
    // The server is trimmed and lowered, while port and user are kept as given: " Host ", 587,
    // "ann" gives "smtp:host:587:ann", the same key that "host" gives.
    return QStringLiteral("smtp:%1:%2:%3").arg(server.trimmed().toLower()).arg(port).arg(user);
}

QString SecretStore::MailboxKey(const QString& server, int port, const QString& user)
{
    return QStringLiteral("pop3:%1:%2:%3").arg(server.trimmed().toLower()).arg(port).arg(user);
}

QString SecretStore::WebListsKey() { return QStringLiteral("weblists"); }

QString SecretStore::WebListKey(const QString& listShortName) { return QStringLiteral("weblist:") + listShortName; }

QString SecretStore::DocumentListsKey() { return QStringLiteral("documentweblists"); }

QHash<QString, QString> SecretStore::SecretsFromText(const QString& text)
{
    QHash<QString, QString> map;
    // Text that is not a JSON object yields an empty object and so an empty map; non-string and
    // empty values are dropped.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString() && !it.value().toString().isEmpty())
            map.insert(it.key(), it.value().toString());
    return map;
}

QString SecretStore::SecretsText(const QHash<QString, QString>& secrets)
{
    QJsonObject object;
    for (auto it = secrets.begin(); it != secrets.end(); ++it)
        if (!it.value().isEmpty())
            object.insert(it.key(), it.value());
    // No secrets left gives an empty text rather than "{}".
    if (object.isEmpty())
        return QString();
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString SecretStore::ListSecretKey(const ContactList& list)
{
    // A list with no UniqueWebID is keyed by its name, so a list named Friends gives
    // "weblist:(list) Friends".
    return WebListKey(list.UniqueWebID.isEmpty() ? QStringLiteral("(list) ") + list.Name : list.UniqueWebID);
}

QHash<QString, QString> SecretStore::ListSecrets(const std::vector<ContactListRef>& lists)
{
    QHash<QString, QString> secrets;
    for (const ContactListRef& list : lists)
        if (!list->WebIDSecret.isEmpty() || !list->UniqueWebID.isEmpty()) {
            // Among lists sharing a key, the first non-empty WebIDSecret wins. The entry exists
            // even when every one is empty, which marks the password as cleared.
            QString& secret = secrets[ListSecretKey(*list)];
            if (secret.isEmpty())
                secret = list->WebIDSecret;
        }
    return secrets;
}

void SecretStore::TakeSecret(QString& value, const QString& key)
{
    SecretStore& store = Instance();
    // A non-empty value goes into the store; an empty one is filled from the store, or stays empty
    // when nothing is found.
    if (!value.isEmpty())
        store.Write(key, value);
    else
        value = store.Read(key).value_or(QString());
}

void SecretStore::keyringFailed(const QString& why)
{
    // Logs only the first failure of the run; later failures just keep reachable_ false.
    if (reachable_)
        ErrorTrail::LogMessage(QStringLiteral("Keyring not reachable: ") + why);
    reachable_ = false;
}

void SecretStore::tellKeptInMemory()
{
    if (told_)
        return;
    told_ = true;
    ShowMessage(QStringLiteral("Passwords could not be stored in the desktop keyring.\n\nThey are kept for this "
                               "session only and will have to be entered again the next time the program "
                               "starts."));
}

std::vector<bool> SecretStore::runBatch(std::vector<std::unique_ptr<QKeychain::Job>>& jobs)
{
    // busy_ is a counter because a timer firing during the wait may start another batch, and
    // Busy() must stay true until the outer batch ends.
    ++busy_;
    calls_ += static_cast<int>(jobs.size());
    ++roundTrips_;
    std::vector<bool> done = RunJobs(jobs);
    --busy_;
    return done;
}

std::optional<QString> SecretStore::Read(const QString& key)
{
    // Going through ReadMany applies the same memory and cache rules. The result is nullopt for no
    // entry, an unreachable keyring or an unanswered job.
    const QHash<QString, QString> found = ReadMany({ key });
    if (const auto it = found.constFind(key); it != found.constEnd())
        return it.value();
    return std::nullopt;
}

QHash<QString, QString> SecretStore::ReadMany(const QStringList& keys)
{
    QHash<QString, QString> found;
    QStringList ask;
    for (const QString& key : keys) {
        // A secret kept in memory wins over anything known of the keyring. A key known to hold
        // nothing is left out without a call. An unknown key is asked only while the keyring is
        // reachable, and only once even if listed twice.
        if (const auto it = memory_.constFind(key); it != memory_.constEnd())
            found.insert(key, it.value());
        else if (const auto k = known_.constFind(key); k != known_.constEnd()) {
            if (k.value())
                found.insert(key, *k.value());
        } else if (reachable_ && !ask.contains(key))
            ask.append(key);
    }
    if (ask.isEmpty())
        return found;

    std::vector<std::unique_ptr<QKeychain::Job>> jobs;
    for (const QString& key : ask) {
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(QString::fromLatin1(kService));
        job->setKey(key);
        jobs.push_back(std::move(job));
    }
    // ask and jobs share one order, so index i maps each job back to its key.
    const std::vector<bool> done = runBatch(jobs);
    for (size_t i = 0; i < jobs.size(); ++i) {
        const QString& key = ask[static_cast<qsizetype>(i)];
        if (!done[i]) {
            keyringFailed(QStringLiteral("no answer"));
            continue;
        }
        auto* job = static_cast<QKeychain::ReadPasswordJob*>(jobs[i].get());
        const QKeychain::Error e = job->error();
        if (e == QKeychain::NoError) {
            // known_ records the keyring's value even when memory_ holds a newer one, so a later
            // WriteMany can tell whether a call is needed.
            known_.insert(key, job->textData());
            // A secret kept in memory meanwhile (a nested write) stays first.
            if (!memory_.contains(key))
                found.insert(key, job->textData());
        } else if (e == QKeychain::EntryNotFound) {
            // Caching the absence lets later reads of this key skip the keyring.
            known_.insert(key, std::nullopt);
        } else if (IsKeyringFailure(e)) {
            // Other error codes are neither cached nor counted as a failure; the key is simply
            // left out.
            keyringFailed(job->errorString());
        }
    }
    return found;
}

bool SecretStore::Write(const QString& key, const QString& secret) { return WriteMany({ { key, secret } }); }

// Removing is writing an empty secret, which WriteMany turns into a delete job.
void SecretStore::Remove(const QString& key) { WriteMany({ { key, QString() } }); }

bool SecretStore::WriteMany(const std::vector<std::pair<QString, QString>>& entries)
{
    // The last secret given for a key wins; unchanged ones need no call.
    QHash<QString, QString> wanted;
    QStringList order;
    // order keeps first appearance while wanted keeps the last secret: (a,1), (b,2), (a,3) gives
    // the order a, b with a = 3.
    for (const auto& [key, secret] : entries) {
        if (!wanted.contains(key))
            order.append(key);
        wanted.insert(key, secret);
    }
    QStringList change;
    for (const QString& key : order) {
        const QString& secret = wanted[key];
        const auto k = known_.constFind(key);
        const bool unchanged
            = k != known_.constEnd() && (secret.isEmpty() ? !k.value().has_value() : k.value() && *k.value() == secret);
        if (unchanged) {
            memory_.remove(key);
            continue;
        }
        if (reachable_) {
            change.append(key);
        } else if (secret.isEmpty()) {
            memory_.remove(key);
        } else {
            memory_.insert(key, secret);
        }
    }

    bool allKept = true;
    if (!change.isEmpty()) {
        std::vector<std::unique_ptr<QKeychain::Job>> jobs;
        for (const QString& key : change) {
            const QString& secret = wanted[key];
            if (secret.isEmpty()) {
                auto job = std::make_unique<QKeychain::DeletePasswordJob>(QString::fromLatin1(kService));
                job->setKey(key);
                jobs.push_back(std::move(job));
            } else {
                auto job = std::make_unique<QKeychain::WritePasswordJob>(QString::fromLatin1(kService));
                job->setKey(key);
                job->setTextData(secret);
                jobs.push_back(std::move(job));
            }
        }
        const std::vector<bool> done = runBatch(jobs);
        for (size_t i = 0; i < jobs.size(); ++i) {
            const QString& key = change[static_cast<qsizetype>(i)];
            const QString& secret = wanted[key];
            // An unanswered job counts as OtherError, so it also marks the keyring unreachable
            // below.
            const QKeychain::Error e = done[i] ? jobs[i]->error() : QKeychain::OtherError;
            // Deleting a key the keyring never held counts as success.
            if (e == QKeychain::NoError || (secret.isEmpty() && e == QKeychain::EntryNotFound)) {
                known_.insert(key, secret.isEmpty() ? std::nullopt : std::optional<QString>(secret));
                memory_.remove(key);
                continue;
            }
            if (!done[i] || IsKeyringFailure(e))
                keyringFailed(done[i] ? jobs[i]->errorString() : QStringLiteral("no answer"));
            // What the keyring holds for this key is no longer known.
            known_.remove(key);
            if (secret.isEmpty())
                memory_.remove(key);
            else
                memory_.insert(key, secret);
        }
    }
    // After the loops, a key of this call is in memory_ exactly when its secret could not reach
    // the keyring.
    for (const QString& key : order)
        if (memory_.contains(key))
            allKept = false;
    if (!allKept)
        tellKeptInMemory();
    // Also false when the keyring became unreachable, even if every key of this call was settled.
    return allKept && reachable_;
}

void SecretStore::ResetForTests()
{
    memory_.clear();
    known_.clear();
    reachable_ = true;
    told_ = false;
    calls_ = 0;
    roundTrips_ = 0;
}

} // namespace qv
