/*
 * Keeps the preferences as one in-memory dictionary, gStore, which Load fills from the XML file
 * and Save writes back. The typed accessors reach it through the Get and Set templates, which
 * create an empty dictionary on first use, so accessors work whether or not a file was found. Load
 * refuses anything but a readable regular file within the size limit and records its path in
 * gUnreadFile, so that Save leaves it in place. A file that reads but does not decode to a
 * dictionary is logged and renamed aside instead.
 */
#include "settings/Preferences.h"

#include "framework/Exceptions.h"
#include "framework/MessageBox.h"
#include "model/LargeXMLPrompt.h"
#include "model/SystemPreferences.h"
#include "model/XMLFiles.h"
#include "settings/TransportableValue.h"
#include "settings/TransportableXML.h"
#include "util/ErrorTrail.h"
#include "util/FileCommands.h"
#include "util/ShowMessage.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::Preferences
{

namespace
{

// Null until Load adopts a dictionary or EnsureDictionary creates an empty one; Save treats null
// as nothing to write and returns true.
TransportableDictionaryRef gStore;
// A file that was there but could not be read: Save must not replace it with
// a store that never held its contents.
QString gUnreadFile;

// Renames a damaged file aside so that the next Save cannot overwrite it.
QString SetAside(const FolderItem& file)
{
    // The new name appends ".damaged-" and the local time to the second; when that name is taken,
    // "-2", "-3" and so on up to "-999" are tried in turn.
    const QString base = file.NativePath() + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFile::exists(target) && n < 1000; ++n)
        target = base + u'-' + QString::number(n);
    // An empty result tells DamagedFile that the file is still under its own name.
    return QFile::rename(file.NativePath(), target) ? target : QString();
}

// Used only for files that were read but gave no dictionary. gUnreadFile stays empty here, so the
// next Save writes a new file under the original name.
void DamagedFile(const FolderItem& file, const QString& reason)
{
    const QString kept = SetAside(file);
    ErrorTrail::LogMessage(QStringLiteral("Preferences.Load: the preferences file %1 could not be read (%2); ")
                               .arg(file.NativePath(), reason)
        + (kept.isEmpty() ? QStringLiteral("it could not be renamed aside.")
                          : QStringLiteral("it was kept as %1.").arg(kept)));
}

// The kind of item each accessor type is stored as.
template <typename T> struct ItemOf;
template <> struct ItemOf<QString> {
    using type = TransportableString;
    // kind is compared with the stored item's Type() before the static_pointer_cast to type, so
    // the cast is made only on an item of the matching kind.
    static constexpr int32_t kind = TransportableItem::kTypeString;
};
template <> struct ItemOf<int32_t> {
    using type = TransportableInteger;
    static constexpr int32_t kind = TransportableItem::kTypeInteger;
};
template <> struct ItemOf<double> {
    using type = TransportableDouble;
    static constexpr int32_t kind = TransportableItem::kTypeDouble;
};
template <> struct ItemOf<bool> {
    using type = TransportableBoolean;
    static constexpr int32_t kind = TransportableItem::kTypeBoolean;
};

// A value of the file: the key it is stored under and what it reads as when
// the file holds no item of its kind there.
template <typename T> struct Key {
    // Latin-1 text, turned into a QString at each access.
    const char* name;
    // Returned by Get when the key is missing or holds another kind; it is never written to the
    // store by reading.
    T fallback;
};

// Every key of the file, with its default: the only place they are written.
// (Window geometry has no fixed default: the window gives its own.)
const Key<double> kLastUpdateCheck { "Last_Update_Check", 0 };
// Only a prefix: VersionSkipped appends the version, so version "2.1" is stored under
// "SkipVersion-2.1".
const Key<bool> kSkipVersion { "SkipVersion-", false }; // followed by the version
// Plain names rather than Key entries: their fallbacks come from the caller's window geometry
// through GetInt.
constexpr char kMainWindowWidth[] = "Main_Window_Width";
constexpr char kMainWindowHeight[] = "Main_Window_Height";
constexpr char kSendMailLeft[] = "SendMail_Left";
constexpr char kSendMailTop[] = "SendMail_Top";
constexpr char kSendMailWidth[] = "SendMail_Width";
constexpr char kSendMailHeight[] = "SendMail_Height";
const Key<QString> kAddressBookVCardPath { "AddressBookVCardPath", QString() };
const Key<QString> kCrashReportServer { "CrashReportServer", QString() };
// These addresses fall back to built-in URLs only when no string item is stored; a stored empty
// text is returned as empty, not as the fallback.
const Key<QString> kSubscribeServiceURL { "SubscribeServiceURL", QStringLiteral("https://www.orvintasoft.com") };
const Key<QString> kSubscribeServiceCACertificates { "SubscribeServiceCACertificates", QString() };
const Key<QString> kUpdateVersionListURL { "UpdateVersionListURL",
    QStringLiteral("https://www.orvintasoft.com/pads/quillvane.plist") };
const Key<QString> kUpdateProductPageURL { "UpdateProductPageURL", QStringLiteral("https://www.orvintasoft.com/") };
const Key<QString> kUpdateCACertificates { "UpdateCACertificates", QString() };

// The stored value when key holds an item of T's kind, else fallback (which
// is not stored). Items of another kind are not converted.
template <typename T> T Get(const QString& key, const T& fallback)
{
    using Item = typename ItemOf<T>::type;
    // Because the store is created even by a read, a read before Load or without a file leaves a
    // dictionary that Save will then write.
    EnsureDictionary();
    if (!gStore->HasKey(key))
        return fallback;
    const TransportableItemRef item = gStore->Value(key);
    // For example, a width stored as a double makes MainWindowSize return the fallback width.
    if (!item || item->Type() != ItemOf<T>::kind)
        return fallback;
    return std::static_pointer_cast<Item>(item)->Value;
}

// Stores a new item of T's kind under key, replacing whatever it held; an
// item of that kind already holding the value is left as it is.
template <typename T> void Set(const QString& key, const T& value)
{
    using Item = typename ItemOf<T>::type;
    EnsureDictionary();
    if (gStore->HasKey(key)) {
        const TransportableItemRef item = gStore->Value(key);
        if (item && item->Type() == ItemOf<T>::kind && std::static_pointer_cast<Item>(item)->Value == value)
            return;
    }
    // The key's entry is replaced by a freshly made item rather than edited in place.
    gStore->SetValue(key, std::make_shared<Item>(value));
}

// These overloads turn a Key entry into its name and fallback, so no accessor spells out a key or
// a default itself.
template <typename T> T Get(const Key<T>& key) { return Get<T>(QString::fromLatin1(key.name), key.fallback); }
template <typename T> void Set(const Key<T>& key, const T& value) { Set<T>(QString::fromLatin1(key.name), value); }

// For the geometry keys, whose fallback the caller supplies; the values are stored as integer
// items.
int32_t GetInt(const char* key, int32_t fallback) { return Get<int32_t>(QString::fromLatin1(key), fallback); }
void SetInt(const char* key, int32_t value) { Set<int32_t>(QString::fromLatin1(key), value); }

} // namespace

QString FileName() { return QString::fromLatin1(kApplicationIdentifier) + QStringLiteral(".xml"); }

FolderItem File() { return ProgramConfigFile(FileName()); }

void Load()
{
    const FolderItem file = File();
    // Cleared first, so that a file refused by an earlier Load no longer blocks Save once this
    // Load reads it or finds none.
    gUnreadFile.clear();
    // A missing file leaves the store untouched; the first Save then creates the file.
    if (!FileCommands::ItemExists(file))
        return;

    // Non-blocking, so that a FIFO put in its place cannot hold the start-up.
    const int fd = ::open(QFile::encodeName(file.NativePath()).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // errno is taken right after open, before any other call can change it.
        const int code = FileError::FromErrno(errno);
        gUnreadFile = file.NativePath();
        ShowMessageBox(QStringLiteral("Error: Could not read preferences file.\n\n") + FileCommands::ErrorText(code));
        return;
    }
    // Only a regular file of a sensible size is read: a device or a pipe
    // never ends, and a huge file would take all the memory. Either is kept
    // as it is, and not replaced by a later save.
    struct stat st;
    QString refused;
    // fstat on the open descriptor checks the very file that was opened, not whatever the path
    // names later; a failing fstat is treated as not regular.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        refused = QStringLiteral("The preferences file is not a regular file and was not read. It was left as it is: ")
            + file.NativePath();
    else if (static_cast<double>(st.st_size) > kLargeXMLFileLimit)
        refused = QStringLiteral("The preferences file is over 50 MB in size (%1) and was not read. It was left as "
                                 "it is: %2")
                      .arg(FileCommands::FormatByteSize(static_cast<double>(st.st_size)), file.NativePath());
    if (!refused.isEmpty()) {
        ::close(fd);
        gUnreadFile = file.NativePath();
        ShowMessageBox(QStringLiteral("Error: Could not read preferences file.\n\n") + refused);
        return;
    }
    QFile in;
    // With AutoCloseHandle, QFile owns the descriptor, so in.close() also closes fd.
    in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // A file that grew since it was measured is read no further than the limit.
    const QByteArray bytes = in.read(static_cast<qint64>(kLargeXMLFileLimit) + 1);
    // The read's outcome is kept before close; a failed read is handled like a failed open, with
    // the file protected from Save.
    const bool readFailed = in.error() != QFileDevice::NoError;
    in.close();
    if (readFailed) {
        gUnreadFile = file.NativePath();
        ShowMessageBox(QStringLiteral("Error: Could not read preferences file.\n\n") + in.errorString());
        return;
    }

    pugi::xml_document doc;
    // The bytes are parsed as UTF-8 whatever the document declares, with the parse options
    // TransportableXML itself uses.
    const pugi::xml_parse_result parsed = doc.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), TransportableXML::ParseOptions(), pugi::encoding_utf8);
    if (!parsed) {
        DamagedFile(
            file, QStringLiteral("%1 at byte %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset));
        return;
    }
    TransportableItemRef item;
    try {
        // A RuntimeException from FromXML is reported as a damaged file, just like a parse error.
        item = TransportableXML::FromXML(doc);
    } catch (const RuntimeException& e) {
        DamagedFile(file, e.Message());
        return;
    }
    // A null item means the root named no known kind. An item of another type, such as a lone
    // string, is refused as well, because every accessor reads from a dictionary.
    auto dictionary = std::dynamic_pointer_cast<TransportableDictionary>(item);
    if (!dictionary) {
        DamagedFile(file,
            item ? QStringLiteral("the stored item is not a dictionary")
                 : QStringLiteral("the root element names no known kind"));
        return;
    }
    // Only a fully decoded dictionary replaces gStore; each failure path above returns with the
    // previous store intact.
    gStore = std::move(dictionary);
}

bool Save(QString* failure)
{
    // A null store means no accessor ran and Load adopted nothing, so any existing file is left as
    // it is and the call counts as success.
    if (!gStore)
        return true;
    FolderItem destination = File();
    // File() is nil when the configuration folder cannot be had; the message goes into failure
    // when one is given, otherwise straight to the user.
    if (!destination) {
        ErrorTrail::LogMessage(QStringLiteral("Preferences.Save: no configuration folder to save the preferences in."));
        const QString told = QStringLiteral("The preferences could not be saved: there is no configuration folder "
                                            "to keep them in.");
        if (failure)
            *failure = told;
        else
            ShowMessage(told, false);
        return false;
    }
    // All three tests are needed: a refused file is protected only while it is still at that path,
    // and once it is gone, Save may create a fresh one.
    if (!gUnreadFile.isEmpty() && destination.NativePath() == gUnreadFile && destination.Exists()) {
        ErrorTrail::LogMessage(QStringLiteral("Preferences.Save: the preferences file %1 could not be read at "
                                              "start-up and is left as it is; the preferences were not saved.")
                                   .arg(gUnreadFile));
        return false;
    }
    QString text;
    try {
        // The store is serialised before the file is touched, so a store that cannot be written
        // out leaves the old file as it was.
        text = TransportableXML::ToXMLString(*gStore);
    } catch (const RuntimeException& e) {
        ErrorTrail::LogMessage(
            QStringLiteral("Preferences.Save: the preferences could not be written: ") + e.Message());
        return false;
    }
    QString told;
    // On failure SaveXMLText puts the user-facing reason in told; when told is empty, only the log
    // line below records the failure.
    if (SaveXMLText(text.toUtf8(), destination, &told))
        return true;
    ErrorTrail::LogMessage(
        QStringLiteral("Preferences.Save: the preferences file %1 was not replaced.").arg(destination.NativePath()));
    if (failure)
        *failure = told;
    else if (!told.isEmpty())
        ShowMessage(told, false);
    return false;
}

void EnsureDictionary()
{
    if (!gStore)
        gStore = std::make_shared<TransportableDictionary>();
}

double LastUpdateCheck() { return Get(kLastUpdateCheck); }
void SetLastUpdateCheck(double seconds) { Set(kLastUpdateCheck, seconds); }

bool VersionSkipped(const QString& version)
{
    // The version is appended verbatim, so "2.1" and "2.1.0" are separate keys.
    return Get<bool>(QString::fromLatin1(kSkipVersion.name) + version, kSkipVersion.fallback);
}
// Only true is ever stored; nothing here clears a skipped version.
void SetVersionSkipped(const QString& version) { Set<bool>(QString::fromLatin1(kSkipVersion.name) + version, true); }

QSize MainWindowSize(const QSize& fallback)
{
    // Width and height fall back independently: a file holding only a width gives that width with
    // the fallback height.
    return QSize(GetInt(kMainWindowWidth, fallback.width()), GetInt(kMainWindowHeight, fallback.height()));
}
void SetMainWindowSize(const QSize& size)
{
    SetInt(kMainWindowHeight, size.height());
    SetInt(kMainWindowWidth, size.width());
}

QRect SendMailGeometry(const QRect& fallback)
{
    // Each of the four values falls back on its own; for example, a stored left of 100 with no top
    // gives (100, fallback.top()).
    return QRect(GetInt(kSendMailLeft, fallback.left()), GetInt(kSendMailTop, fallback.top()),
        GetInt(kSendMailWidth, fallback.width()), GetInt(kSendMailHeight, fallback.height()));
}
void SetSendMailGeometry(const QRect& geometry)
{
    SetInt(kSendMailHeight, geometry.height());
    SetInt(kSendMailWidth, geometry.width());
    SetInt(kSendMailLeft, geometry.left());
    SetInt(kSendMailTop, geometry.top());
}

QString AddressBookVCardPath() { return Get(kAddressBookVCardPath); }
void SetAddressBookVCardPath(const QString& path) { Set(kAddressBookVCardPath, path); }

QString CrashReportServer() { return Get(kCrashReportServer); }
void SetCrashReportServer(const QString& server) { Set(kCrashReportServer, server); }

QString SubscribeServiceURL() { return Get(kSubscribeServiceURL); }
void SetSubscribeServiceURL(const QString& url) { Set(kSubscribeServiceURL, url); }
QString SubscribeServiceCACertificates() { return Get(kSubscribeServiceCACertificates); }
void SetSubscribeServiceCACertificates(const QString& pemFile) { Set(kSubscribeServiceCACertificates, pemFile); }

QString UpdateVersionListURL() { return Get(kUpdateVersionListURL); }
void SetUpdateVersionListURL(const QString& url) { Set(kUpdateVersionListURL, url); }
QString UpdateProductPageURL() { return Get(kUpdateProductPageURL); }
void SetUpdateProductPageURL(const QString& url) { Set(kUpdateProductPageURL, url); }
QString UpdateCACertificates() { return Get(kUpdateCACertificates); }
void SetUpdateCACertificates(const QString& pemFile) { Set(kUpdateCACertificates, pemFile); }

// Returns the shared dictionary itself, so changes made through it are what Save writes.
TransportableDictionaryRef Store() { return gStore; }

// Replacing the store leaves gUnreadFile as it is, so a file that Load refused is still kept from
// Save.
void SetStore(TransportableDictionaryRef store) { gStore = std::move(store); }

} // namespace qv::Preferences
