#include "settings/ProgramSettings.h"

#include "framework/CooperativeThread.h"
#include "framework/FilledPages.h"
#include "framework/TextCompare.h"
#include "model/ContactListSnapshot.h"
#include "model/SystemPreferences.h"
#include "model/XMLFileWriter.h"
#include "model/XMLFiles.h"
#include "settings/SecretStore.h"
#include "settings/modGlobals.h"
#include "util/ErrorTrail.h"
#include "util/FileHelpers.h"
#include "util/HeldTempFile.h"
#include "util/ShowMessage.h"
#include "util/TempFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <deque>
#include <variant>

namespace qv::modGlobals
{

namespace
{

// The file's structure, written once for the reader and the writer.
constexpr char kRoot[] = "program-settings";
constexpr char kPreferences[] = "preferences";
constexpr char kHeaders[] = "sHeaders";
constexpr char kHeaderElement[] = "Header%1"; // %1: 1 to 12
constexpr char kBounceRules[] = "MailboxBounceMatches";
constexpr char kUnsubRules[] = "MailboxUnsubMatches";
constexpr char kRule[] = "MailBoxMatch";
constexpr char kRuleMatch[] = "MatchString";
constexpr char kRuleLocation[] = "MatchLocation";
constexpr char kContactLists[] = "recipient-lists";
constexpr char kContactList[] = "recipient-list";
constexpr char kVariableLists[] = "variable-lists";
constexpr char kVariableList[] = "variable-list";
constexpr char kRecentDocuments[] = "NSRecentDocuments";
constexpr char kRecentPath[] = "path";

QString Name(const char* element) { return QString::fromLatin1(element); }

using Target = std::variant<bool*, int*, double*, QString*>;

// A setting of the file: its element (the only place the name is written),
// the variable that holds it, and the value a missing element gives.
struct Row {
    const char* element;
    Target target;
    std::variant<bool, int, double, QString> defaultValue;
};

// Rows 1 to 31 of the file, in the writer's order.
std::vector<Row> RowsBeforeHeaders()
{
    return {
        { "CompletedInitialSetup", &CompletedInitialSetup, false },
        { "SCRInstallOnLaunch", &SCRInstallOnLaunch, true },
        { "showUnsupportedWarning", &showUnsupportedWarning, true },
        { "CheckUpdatesAtStartup", &CheckUpdatesAtStartup, true },
        { "softwareUpdateIgnoreVersion", &softwareUpdateIgnoreVersion, QString() },
        { "softwareUpdateLastCheck", &softwareUpdateLastCheck, 0.0 },
        { "softwareUpdateLastMsg", &softwareUpdateLastMsg, QStringLiteral("Not checked.") },
        { "winPrefsToolbarHidden", &winPrefsToolbarHidden, false },
        { "winPrefsToolbarLastPanel", &winPrefsToolbarLastPanel, 0 },
        { "winPrefsToolbarView", &winPrefsToolbarView, 0 },
        { "winRecipToolbarHidden", &winRecipToolbarHidden, false },
        { "winRecipToolbarView", &winRecipToolbarView, 0 },
        { "winVarToolbarHidden", &winVarToolbarHidden, false },
        { "winVarToolbarView", &winVarToolbarView, 0 },
        { "winImportToolbarHidden", &winImportToolbarHidden, false },
        { "winImportToolbarLastPanel", &winImportToolbarLastPanel, 0 },
        { "winImportToolbarView", &winImportToolbarView, 0 },
        { "winExportToolbarHidden", &winExportToolbarHidden, false },
        { "winExportToolbarLastPanel", &winExportToolbarLastPanel, 0 },
        { "winExportToolbarView", &winExportToolbarView, 0 },
        { "winMainToolbarHidden", &winMainToolbarHidden, false },
        { "winMainToolbarLastPanel", &winMainToolbarLastPanel, 0 },
        { "winMainToolbarView", &winMainToolbarView, 0 },
        { "ABImportOne", &ABImportOne, false },
        { "ABLabelFilter", &ABLabelFilter, QString() },
        { "ABLabelFilterEnabled", &ABLabelFilterEnabled, false },
        { "EnableLiveSearch", &EnableLiveSearch, false },
        { "mSMTPPassword", &mSMTPPassword, QString() },
        { "mSMTPPort", &mSMTPPort, 25 },
        { "mSMTPServer", &mSMTPServer, QString() },
        { "mSMTPUsername", &mSMTPUsername, QString() },
    };
}

// Rows 33 to 43.
std::vector<Row> RowsAfterHeaders()
{
    return {
        { "MailBoxUsername", &MailBoxUsername, QString() },
        { "MailBoxPassword", &MailBoxPassword, QString() },
        { "MailBoxServer", &MailBoxServer, QString() },
        { "MailBoxPort", &MailBoxPort, 110 },
        { "MailBoxEncryption", &MailBoxEncryption, QStringLiteral("No encryption") },
        { "MailBoxRemoveBounceMsgs", &MailBoxRemoveBounceMsgs, false },
        { "MailBoxRemoveBounceOnlyIfExist", &MailBoxRemoveBounceOnlyIfExist, true },
        { "MailBoxRemoveUnsubMsgs", &MailBoxRemoveUnsubMsgs, false },
        { "MailBoxRemoveUnsubMsgsOnlyIfExist", &MailBoxRemoveUnsubMsgsOnlyIfExist, true },
        { "MailBoxFlagBouncedRecips", &MailBoxFlagBouncedRecips, true },
        { "MailBoxFlagUnsubRecips", &MailBoxFlagUnsubRecips, true },
    };
}

bool IsSecret(const Row& row)
{
    const auto* text = std::get_if<QString*>(&row.target);
    return text && (*text == &mSMTPPassword || *text == &MailBoxPassword);
}

void ReadRow(const XMLData& prefs, const Row& row)
{
    const QString name = Name(row.element);
    std::visit(
        [&](auto* target) {
            using T = std::remove_pointer_t<decltype(target)>;
            const T def = std::get<T>(row.defaultValue);
            if constexpr (std::is_same_v<T, bool>)
                *target = prefs.GetBoolean(name, def);
            else if constexpr (std::is_same_v<T, int>)
                *target = prefs.GetInteger(name, def);
            else if constexpr (std::is_same_v<T, double>)
                *target = prefs.GetDouble(name, def);
            else
                *target = prefs.GetURLDecodedString(name, def, false);
        },
        row.target);
}

using Value = std::variant<bool, int, double, QString>;

// A setting's value now, as the file gets it: a password element stays in
// the file, always empty.
Value CurrentValue(const Row& row)
{
    if (IsSecret(row))
        return QString();
    return std::visit([](auto* target) -> Value { return *target; }, row.target);
}

void WriteValue(XMLOut& out, const char* element, const Value& value)
{
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                AppendXMLBooleanElement(out, element, v);
            else if constexpr (std::is_same_v<T, int>)
                AppendXMLIntegerElement(out, element, v);
            else if constexpr (std::is_same_v<T, double>)
                AppendXMLDoubleElement(out, element, v);
            else
                AppendXMLTextElement(out, element, v, true);
        },
        value);
}

const std::vector<MailboxMatch>& DefaultBounceRules()
{
    static const std::vector<MailboxMatch> rules {
        { QStringLiteral("MAILER-DAEMON"), QStringLiteral("Sender") },
        { QStringLiteral("postmaster"), QStringLiteral("Sender") },
        { QStringLiteral("error"), QStringLiteral("Subject") },
        { QStringLiteral("returned"), QStringLiteral("Subject") },
        { QStringLiteral("failure"), QStringLiteral("Subject") },
        { QStringLiteral("Could Not Be Delivered"), QStringLiteral("Subject") },
    };
    return rules;
}

const std::vector<MailboxMatch>& DefaultUnsubRules()
{
    static const std::vector<MailboxMatch> rules {
        { QStringLiteral("remove"), QStringLiteral("Subject") },
        { QStringLiteral("delete"), QStringLiteral("Subject") },
        { QStringLiteral("unsubscribe"), QStringLiteral("Subject") },
        { QStringLiteral("remove"), QStringLiteral("Message") },
        { QStringLiteral("delete"), QStringLiteral("Message") },
        { QStringLiteral("unsubscribe"), QStringLiteral("Message") },
    };
    return rules;
}

void ReadRules(const XMLData& prefs, const char* container, std::vector<MailboxMatch>& rules,
    const std::vector<MailboxMatch>& defaults)
{
    const pugi::xml_node node = prefs.GetNode(Name(container));
    if (!node) {
        rules.insert(rules.end(), defaults.begin(), defaults.end());
        return;
    }
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !TextEquals(QString::fromUtf8(child.name()), Name(kRule)))
            continue;
        const XMLData rule = prefs.Over(child);
        rules.push_back({ rule.GetURLDecodedString(Name(kRuleMatch), QString()),
            rule.GetURLDecodedString(Name(kRuleLocation), QString()) });
    }
}

void WriteRules(XMLOut& out, const char* container, const std::vector<MailboxMatch>& rules)
{
    out.Open(container);
    for (const MailboxMatch& rule : rules) {
        out.Open(kRule);
        AppendXMLTextElement(out, kRuleMatch, rule.MatchString, true);
        AppendXMLTextElement(out, kRuleLocation, rule.MatchLocation, true);
        out.Close();
    }
    out.Close();
}

// Everything the file holds, copied on the user-interface thread, so that
// the file can be written on the writer's thread while the settings and
// lists go on changing. The contacts of large lists are copied in slices
// between the events (see ContactListSnapshot::Begin): the copy is still
// of the moment it began.
struct SettingsCopy {
    std::vector<std::pair<const char*, Value>> before; // rows 1 to 31
    std::array<QString, 12> headers;
    std::vector<std::pair<const char*, Value>> after; // rows 33 to 43
    std::vector<MailboxMatch> bounceRules;
    std::vector<MailboxMatch> unsubRules;
    std::vector<ContactListSnapshot> contactLists;
    std::vector<VariableListRef> variableLists; // the writer's own copies
    QStringList recent;

    void WriteTo(XMLOut& out) const;
    // Copies more contacts for about budget; true once all are copied.
    bool CopyMore(std::chrono::microseconds budget)
    {
        QElapsedTimer clock;
        clock.start();
        for (ContactListSnapshot& list : contactLists) {
            const auto spent = std::chrono::microseconds(clock.nsecsElapsed() / 1000);
            if (!list.Complete() && (spent >= budget || !list.CopyMore(budget - spent)))
                return false;
        }
        return true;
    }
    void CopyRest()
    {
        for (ContactListSnapshot& list : contactLists)
            list.CopyRest();
    }
};

void SettingsCopy::WriteTo(XMLOut& out) const
{
    out.Open(kRoot);
    out.Open(kPreferences);
    for (const auto& [element, value] : before)
        WriteValue(out, element, value);
    out.Open(kHeaders);
    for (size_t i = 0; i < headers.size(); ++i)
        AppendXMLTextElement(out, Name(kHeaderElement).arg(i + 1).toLatin1().constData(), headers[i], true);
    out.Close();
    for (const auto& [element, value] : after)
        WriteValue(out, element, value);
    WriteRules(out, kBounceRules, bounceRules);
    WriteRules(out, kUnsubRules, unsubRules);
    out.Close();

    out.Open(kContactLists);
    for (const ContactListSnapshot& list : contactLists)
        list.WriteToXML(out);
    out.Close();
    out.Open(kVariableLists);
    for (const VariableListRef& list : variableLists)
        list->WriteToXML(out);
    out.Close();
    AppendXMLStringArray(out, kRecentDocuments, kRecentPath, recent, true);
    out.Close();
}

RecentDocumentsHooks g_recentHooks;
std::vector<FolderItem> g_recentFallback; // most recent first
bool g_fileKept = false;
bool g_loaded = false;
bool g_toldKept = false;
bool g_webSecretsKept = false;

void AddRecent(const FolderItem& file)
{
    if (g_recentHooks.AddFileToRecent) {
        g_recentHooks.AddFileToRecent(file);
        return;
    }
    g_recentFallback.insert(g_recentFallback.begin(), file);
    if (g_recentFallback.size() > 10)
        g_recentFallback.resize(10);
}

std::vector<FolderItem> RecentFiles()
{
    return g_recentHooks.RecentFiles ? g_recentHooks.RecentFiles() : g_recentFallback;
}

// A secret of the settings: where it lives in memory and its keyring key.
struct SecretSlot {
    QString* value;
    QString key;
};

// The account passwords and the lists' web-service passwords. An account
// with neither server, user nor password has nothing to keep.
std::vector<SecretSlot> SecretSlots()
{
    std::vector<SecretSlot> held;
    if (!mSMTPServer.isEmpty() || !mSMTPUsername.isEmpty() || !mSMTPPassword.isEmpty())
        held.push_back({ &mSMTPPassword, SecretStore::SMTPKey(mSMTPServer, mSMTPPort, mSMTPUsername) });
    if (!MailBoxServer.isEmpty() || !MailBoxUsername.isEmpty() || !MailBoxPassword.isEmpty())
        held.push_back({ &MailBoxPassword, SecretStore::MailboxKey(MailBoxServer, MailBoxPort, MailBoxUsername) });
    return held;
}

// The name a list's web-service password is kept under.
QString ListSecretName(const ContactList& list)
{
    return list.UniqueWebID.isEmpty() ? QStringLiteral("(list) ") + list.Name : list.UniqueWebID;
}

bool HasWebSecret(const ContactList& list) { return !list.WebIDSecret.isEmpty() || !list.UniqueWebID.isEmpty(); }

// The lists' web-service passwords are one keyring item, a JSON object of
// list name to password (SecretStore::SecretsText): a thousand lists cost
// one keyring call, not a thousand (each item the keyring stores rewrites
// its file).

// The web-service passwords of the global lists. Lists sharing a web list
// keep its password while any of them has one.
QHash<QString, QString> CurrentWebSecrets()
{
    QHash<QString, QString> map;
    for (const ContactListRef& list : GlobalContactLists)
        if (!list->WebIDSecret.isEmpty()) {
            QString& secret = map[ListSecretName(*list)];
            if (secret.isEmpty())
                secret = list->WebIDSecret;
        }
    return map;
}

} // namespace

void SetRecentDocumentsHooks(RecentDocumentsHooks hooks) { g_recentHooks = std::move(hooks); }

bool ProgramSettingsFileKept() { return g_fileKept; }

namespace
{
void readProgramSettings()
{
    // What writes killed part-way in earlier runs left behind.
    HeldTempFile::RemoveStale(TempFilesFolder());
    const FolderItem file = ProgramSettingsFile(QString());
    XMLFileOutcome outcome = XMLFileOutcome::Missing;
    // The program's own file, however large its lists make it: never
    // questioned or refused for its size.
    const XMLData root = ReadXMLFile(file, true, &outcome, false);
    g_fileKept = outcome == XMLFileOutcome::Failed || outcome == XMLFileOutcome::Skipped;
    g_loaded = true;

    const XMLData prefs = root.GetXMLData(Name(kPreferences));
    for (const Row& row : RowsBeforeHeaders())
        ReadRow(prefs, row);
    for (const Row& row : RowsAfterHeaders())
        ReadRow(prefs, row);

    const XMLData headers = prefs.GetXMLData(Name(kHeaders));
    for (int i = 0; i < 12; ++i)
        DefaultFieldNames[static_cast<size_t>(i)] = headers.Exists()
            ? headers.GetURLDecodedString(Name(kHeaderElement).arg(i + 1), QString(), false)
            : QStringLiteral("untitled %1").arg(i + 1);

    ReadRules(prefs, kBounceRules, MailboxBounceMatches, DefaultBounceRules());
    ReadRules(prefs, kUnsubRules, MailboxUnsubMatches, DefaultUnsubRules());

    // Walked from the last to the first, each put first: the stored order
    // comes back, the first path being the most recent.
    const QStringList paths = root.GetArray(Name(kRecentDocuments), Name(kRecentPath), true, true);
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        const FolderItem document = FolderItemFromPathOrURL(paths[i]);
        if (!document.IsNil() && document.Exists())
            AddRecent(document);
    }

    // Lists are read into new lists and numbered 1, 2, 3... in file order.
    if (const pugi::xml_node lists = root.GetNode(Name(kContactLists)))
        for (const pugi::xml_node child : XmlChildrenNamed(lists, kContactList)) {
            auto list = ContactList::Create();
            list->SetupFromXML(root.Over(child));
            list->UniqueID = NextContactListID();
            GlobalContactLists.push_back(std::move(list));
        }
    if (const pugi::xml_node lists = root.GetNode(Name(kVariableLists)))
        for (const pugi::xml_node child : XmlChildrenNamed(lists, kVariableList)) {
            auto list = VariableList::Create();
            list->SetupFromXML(root.Over(child));
            list->UniqueID = NextVariableListID();
            GlobalVariableLists.push_back(std::move(list));
        }

    // Passwords: an old file's clear text moves to the keyring; otherwise the
    // keyring gives them. One batch of reads, then one of writes.
    const std::vector<SecretSlot> held = SecretSlots();
    bool listsHaveSecrets = false;
    for (const ContactListRef& list : GlobalContactLists)
        listsHaveSecrets = listsHaveSecrets || HasWebSecret(*list);
    QStringList reads;
    for (const SecretSlot& slot : held)
        if (slot.value->isEmpty())
            reads.append(slot.key);
    if (listsHaveSecrets) {
        reads.append(SecretStore::WebListsKey());
        g_webSecretsKept = true;
    }
    SecretStore& store = SecretStore::Instance();
    const QHash<QString, QString> found = reads.isEmpty() ? QHash<QString, QString>() : store.ReadMany(reads);

    std::vector<std::pair<QString, QString>> moves;
    for (const SecretSlot& slot : held) {
        if (!slot.value->isEmpty())
            moves.emplace_back(slot.key, *slot.value);
        else
            *slot.value = found.value(slot.key);
    }
    if (listsHaveSecrets) {
        QHash<QString, QString> web = SecretStore::SecretsFromText(found.value(SecretStore::WebListsKey()));
        bool moved = false;
        for (const ContactListRef& list : GlobalContactLists) {
            if (!list->WebIDSecret.isEmpty()) {
                web.insert(ListSecretName(*list), list->WebIDSecret);
                moved = true;
            }
        }
        for (const ContactListRef& list : GlobalContactLists)
            if (HasWebSecret(*list))
                list->WebIDSecret = web.value(ListSecretName(*list));
        if (moved)
            moves.emplace_back(SecretStore::WebListsKey(), SecretStore::SecretsText(web));
    }
    if (!moves.empty())
        store.WriteMany(moves);
}
} // namespace

void LoadProgramSettings()
{
    readProgramSettings();
    // The file's tree is gone now; for a large list it took several times
    // the file's size, which the heap would otherwise keep for the run.
    FilledPages::ReleaseFreedHeap();
}

namespace
{
bool g_saving = false;
bool g_saveAgain = false;
XMLFileWriter* g_writer = nullptr;
bool g_stopRegistered = false;

// The copies being taken in slices, oldest first: each is of the moment its
// save was asked for, and their writes are queued in that order. The oldest
// is being copied; of those that wait, only the latest is kept (the writes
// of the others would be replaced at once).
std::deque<std::shared_ptr<SettingsCopy>> g_copies;
CooperativeThread* g_copier = nullptr;
// The work of one slice of the copy; the window keeps its turn between two.
constexpr std::chrono::milliseconds kCopySlice(8);

void StopCopying()
{
    delete g_copier;
    g_copier = nullptr;
    g_copies.clear();
}

// At the end of the run (the application object going away): the writes
// still queued are finished before the worker stops (a copy not yet whole
// was not asked to be waited for: it is dropped).
void StopWriter()
{
    StopCopying();
    delete g_writer;
    g_writer = nullptr;
}

XMLFileWriter& Writer()
{
    if (!g_writer) {
        g_writer = new XMLFileWriter;
        g_writer->SetFailureReporter([](const QString& message) { ShowMessage(message, false); });
        if (!g_stopRegistered && QCoreApplication::instance()) {
            qAddPostRoutine(StopWriter);
            g_stopRegistered = true;
        }
    }
    return *g_writer;
}

std::shared_ptr<SettingsCopy> TakeCopy()
{
    auto copy = std::make_shared<SettingsCopy>();
    for (const Row& row : RowsBeforeHeaders())
        copy->before.emplace_back(row.element, CurrentValue(row));
    for (size_t i = 0; i < copy->headers.size(); ++i)
        copy->headers[i] = DefaultFieldNames[i];
    for (const Row& row : RowsAfterHeaders())
        copy->after.emplace_back(row.element, CurrentValue(row));
    copy->bounceRules = MailboxBounceMatches;
    copy->unsubRules = MailboxUnsubMatches;
    copy->contactLists.reserve(GlobalContactLists.size());
    for (const ContactListRef& list : GlobalContactLists)
        copy->contactLists.push_back(ContactListSnapshot::Begin(list));
    for (const VariableListRef& list : GlobalVariableLists)
        copy->variableLists.push_back(list->duplicateMe());
    for (const FolderItem& f : RecentFiles())
        copy->recent.append(SaveInfoText(f));
    return copy;
}

void SubmitCopy(std::shared_ptr<const SettingsCopy> copy)
{
    Writer().Submit(
        ProgramSettingsFile(QString()), [copy](XMLOut& out) { copy->WriteTo(out); }, QStringLiteral("XML?"),
        QStringLiteral("QVEC"));
}

// One step of the copier: a slice's worth of the oldest copy; once it is
// whole, its write is queued.
CooperativeThread::StepResult CopyStep()
{
    if (g_copies.empty())
        return CooperativeThread::StepResult::Done;
    SettingsCopy& oldest = *g_copies.front();
    if (!oldest.CopyMore(kCopySlice)) {
        // Waiting for its memory (made on a worker): a moment later.
        for (const ContactListSnapshot& list : oldest.contactLists)
            if (list.WaitingForMemory()) {
                g_copier->Sleep(5);
                break;
            }
        return CooperativeThread::StepResult::Continue;
    }
    SubmitCopy(std::move(g_copies.front()));
    g_copies.pop_front();
    return g_copies.empty() ? CooperativeThread::StepResult::Done : CooperativeThread::StepResult::Continue;
}

// Takes a copy of the settings as they are now and queues its write: at
// once for small lists, in slices for large ones.
void StartCopy()
{
    std::shared_ptr<SettingsCopy> copy = TakeCopy();
    if (!g_copies.empty()) {
        if (g_copies.size() > 1)
            g_copies.pop_back(); // replaced by this later one
        g_copies.push_back(std::move(copy));
        return;
    }
    if (copy->CopyMore(kCopySlice)) {
        SubmitCopy(std::move(copy));
        return;
    }
    g_copies.push_back(std::move(copy));
    if (!QCoreApplication::instance()) {
        // No event loop to slice it in.
        g_copies.front()->CopyRest();
        SubmitCopy(std::move(g_copies.front()));
        g_copies.clear();
        return;
    }
    if (!g_copier) {
        g_copier = new CooperativeThread;
        g_copier->SetSliceBudget(kCopySlice);
        g_copier->SetBody(&CopyStep);
    }
    g_copier->Run();
}

// Finishes the copies under way now, in order.
void FinishCopy()
{
    if (g_copies.empty())
        return;
    if (g_copier)
        g_copier->Kill();
    for (std::shared_ptr<SettingsCopy>& copy : g_copies) {
        copy->CopyRest();
        SubmitCopy(std::move(copy));
    }
    g_copies.clear();
}

// Takes the settings as they are and queues their write. False when saving
// is refused in this run.
bool queueSaveOnce()
{
    // A run that stopped before the file was read (a failure early in
    // start-up, then a quit) holds only defaults: writing them would replace
    // the user's lists.
    if (!g_loaded) {
        ErrorTrail::LogMessage(QStringLiteral("Program settings not saved: they were never loaded in this run."));
        return false;
    }
    if (g_fileKept) {
        if (!g_toldKept) {
            g_toldKept = true;
            ShowMessage(QStringLiteral("The program settings file could not be loaded at start-up, so it has not "
                                       "been replaced.\n\nChanges to the global lists and settings made in this "
                                       "session are not saved. The file was left as it was: ")
                + ProgramSettingsFile(QString()).NativePath());
        }
        return false;
    }

    // The secrets go to the keyring, never into the file; unchanged ones
    // cost no keyring call. A list whose password was cleared has it removed
    // from the keyring too, or the next start would bring it back.
    std::vector<std::pair<QString, QString>> secrets;
    for (const SecretSlot& slot : SecretSlots())
        secrets.emplace_back(slot.key, *slot.value);
    // The lists' item is written once some list has had a password in this
    // run (a run that never had one has nothing to remove).
    const QString webSecrets = SecretStore::SecretsText(CurrentWebSecrets());
    g_webSecretsKept = g_webSecretsKept || !webSecrets.isEmpty();
    if (g_webSecretsKept)
        secrets.emplace_back(SecretStore::WebListsKey(), webSecrets);
    SecretStore::Instance().WriteMany(secrets);

    // The copy is taken after the keyring wait, in which the settings may
    // have changed; the file is written on the writer's thread.
    StartCopy();
    return true;
}

bool queueSave()
{
    // The keyring wait runs a local event loop, in which a timer may ask for
    // another save: it is queued once this one is, with what the settings
    // hold then.
    if (g_saving) {
        g_saveAgain = true;
        return true;
    }
    g_saving = true;
    bool queued = false;
    do {
        g_saveAgain = false;
        queued = queueSaveOnce();
    } while (g_saveAgain);
    g_saving = false;
    return queued;
}

bool finishWrites(QString* failure = nullptr)
{
    FinishCopy();
    if (!g_writer)
        return true;
    const XMLFileWriter::Outcome outcome = g_writer->Finish();
    if (failure) {
        *failure = outcome.message;
        // (Told already, or no file to write to: still a save that failed.)
        if (!outcome.saved && failure->isEmpty())
            *failure = QStringLiteral("The program settings could not be saved to ")
                + ProgramSettingsFile(QString()).NativePath() + QLatin1Char('.');
    } else if (!outcome.message.isEmpty()) {
        ShowMessage(outcome.message, false);
    }
    return outcome.saved;
}
} // namespace

bool SaveProgramSettings(QString* failure)
{
    // Asked for during the keyring wait of another save: that one writes it.
    const bool nested = g_saving;
    if (!queueSave())
        return false;
    return nested || finishWrites(failure);
}

bool SaveProgramSettingsInBackground() { return queueSave(); }

void PrepareProgramSettingsSave()
{
    std::vector<const ContactList*> lists;
    for (const ContactListRef& list : GlobalContactLists)
        lists.push_back(list.get());
    ContactListSnapshot::PrepareFor(lists);
}

void ForgoProgramSettingsSave() { ContactListSnapshot::ReleasePrepared(); }

bool FinishProgramSettingsWrites() { return finishWrites(); }

bool ProgramSettingsWriteBusy() { return !g_copies.empty() || (g_writer && g_writer->Busy()); }

int ProgramSettingsWritesDone() { return g_writer ? g_writer->WritesDone() : 0; }

void ResetForTests()
{
    // Writes still under way end first; their failures are not reported.
    StopWriter();
    GlobalContactLists.clear();
    GlobalVariableLists.clear();
    LastContactListID = 0;
    LastVariableListID = 0;
    DefaultFieldNames = {};
    MailboxBounceMatches.clear();
    MailboxUnsubMatches.clear();
    for (const Row& row : RowsBeforeHeaders())
        std::visit([](auto* v) { *v = {}; }, row.target);
    for (const Row& row : RowsAfterHeaders())
        std::visit([](auto* v) { *v = {}; }, row.target);
    g_recentFallback.clear();
    g_fileKept = false;
    g_loaded = false;
    g_toldKept = false;
    g_saving = false;
    g_saveAgain = false;
    g_webSecretsKept = false;
}

} // namespace qv::modGlobals
