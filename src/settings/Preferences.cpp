#include "settings/Preferences.h"

#include "framework/Exceptions.h"
#include "framework/MessageBox.h"
#include "model/LargeXMLPrompt.h"
#include "model/SystemPreferences.h"
#include "settings/TransportableValue.h"
#include "settings/TransportableXML.h"
#include "util/ErrorTrail.h"
#include "util/FileCommands.h"
#include "util/TempFiles.h"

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

TransportableDictionaryRef gStore;
// A file that was there but could not be read: Save must not replace it with
// a store that never held its contents.
QString gUnreadFile;

// Renames a damaged file aside so that the next Save cannot overwrite it.
QString SetAside(const FolderItem& file)
{
    const QString base = file.NativePath() + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFile::exists(target) && n < 1000; ++n)
        target = base + u'-' + QString::number(n);
    return QFile::rename(file.NativePath(), target) ? target : QString();
}

void DamagedFile(const FolderItem& file, const QString& reason)
{
    const QString kept = SetAside(file);
    ErrorTrail::LogMessage(QStringLiteral("Preferences.Load: the preferences file %1 could not be read (%2); ")
                               .arg(file.NativePath(), reason)
        + (kept.isEmpty() ? QStringLiteral("it could not be renamed aside.")
                          : QStringLiteral("it was kept as %1.").arg(kept)));
}

template <typename T> std::shared_ptr<T> ItemOfKind(const QString& key, int32_t kind)
{
    EnsureDictionary();
    if (!gStore->HasKey(key))
        return nullptr;
    const TransportableItemRef item = gStore->Value(key);
    if (!item || item->Type() != kind)
        return nullptr;
    return std::static_pointer_cast<T>(item);
}

} // namespace

QString FileName() { return QString::fromLatin1(kApplicationIdentifier) + QStringLiteral(".xml"); }

FolderItem File() { return ProgramConfigFile(FileName()); }

void Load()
{
    const FolderItem file = File();
    gUnreadFile.clear();
    if (!FileCommands::ItemExists(file))
        return;

    // Non-blocking, so that a FIFO put in its place cannot hold the start-up.
    const int fd = ::open(QFile::encodeName(file.NativePath()).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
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
    in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // A file that grew since it was measured is read no further than the limit.
    const QByteArray bytes = in.read(static_cast<qint64>(kLargeXMLFileLimit) + 1);
    const bool readFailed = in.error() != QFileDevice::NoError;
    in.close();
    if (readFailed) {
        gUnreadFile = file.NativePath();
        ShowMessageBox(QStringLiteral("Error: Could not read preferences file.\n\n") + in.errorString());
        return;
    }

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), TransportableXML::ParseOptions(), pugi::encoding_utf8);
    if (!parsed) {
        DamagedFile(
            file, QStringLiteral("%1 at byte %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset));
        return;
    }
    TransportableItemRef item;
    try {
        item = TransportableXML::FromXML(doc);
    } catch (const RuntimeException& e) {
        DamagedFile(file, e.Message());
        return;
    }
    auto dictionary = std::dynamic_pointer_cast<TransportableDictionary>(item);
    if (!dictionary) {
        DamagedFile(file,
            item ? QStringLiteral("the stored item is not a dictionary")
                 : QStringLiteral("the root element names no known kind"));
        return;
    }
    gStore = std::move(dictionary);
}

void Save()
{
    if (!gStore)
        return;
    FolderItem destination = File();
    if (!destination) {
        ErrorTrail::LogMessage(QStringLiteral("Preferences.Save: no configuration folder to save the preferences in."));
        return;
    }
    if (!gUnreadFile.isEmpty() && destination.NativePath() == gUnreadFile && destination.Exists()) {
        ErrorTrail::LogMessage(QStringLiteral("Preferences.Save: the preferences file %1 could not be read at "
                                              "start-up and is left as it is; the preferences were not saved.")
                                   .arg(gUnreadFile));
        return;
    }
    QString text;
    try {
        text = TransportableXML::ToXMLString(*gStore);
    } catch (const RuntimeException& e) {
        ErrorTrail::LogMessage(
            QStringLiteral("Preferences.Save: the preferences could not be written: ") + e.Message());
        return;
    }
    FolderItem temp = NewTempFile(QStringLiteral(".xml"));
    if (!temp) {
        ErrorTrail::LogMessage(QStringLiteral("Preferences.Save: no temporary file for the preferences."));
        return;
    }
    QFile out(temp.NativePath());
    const QByteArray bytes = text.toUtf8();
    const bool written
        = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written) {
        ErrorTrail::LogMessage(
            QStringLiteral("Preferences.Save: writing the temporary file failed: ") + out.errorString());
        temp.Delete();
        return;
    }
    if (!ReplaceFileWithTemp(temp, destination, false)) {
        ErrorTrail::LogMessage(QStringLiteral("Preferences.Save: the preferences file %1 was not replaced.")
                                   .arg(destination.NativePath()));
        if (temp.Exists())
            temp.Delete();
    }
}

void EnsureDictionary()
{
    if (!gStore)
        gStore = std::make_shared<TransportableDictionary>();
}

QString GetString(const QString& key, const QString& defaultValue)
{
    const auto item = ItemOfKind<TransportableString>(key, TransportableItem::kTypeString);
    return item ? item->Value : defaultValue;
}

int32_t GetInteger(const QString& key, int32_t defaultValue)
{
    const auto item = ItemOfKind<TransportableInteger>(key, TransportableItem::kTypeInteger);
    return item ? item->Value : defaultValue;
}

double GetDouble(const QString& key, double defaultValue)
{
    const auto item = ItemOfKind<TransportableDouble>(key, TransportableItem::kTypeDouble);
    return item ? item->Value : defaultValue;
}

bool GetBoolean(const QString& key, bool defaultValue)
{
    const auto item = ItemOfKind<TransportableBoolean>(key, TransportableItem::kTypeBoolean);
    return item ? item->Value : defaultValue;
}

void SetString(const QString& key, const QString& value)
{
    EnsureDictionary();
    gStore->SetValue(key, std::make_shared<TransportableString>(value));
}

void SetInteger(const QString& key, int32_t value)
{
    EnsureDictionary();
    gStore->SetValue(key, std::make_shared<TransportableInteger>(value));
}

void SetDouble(const QString& key, double value)
{
    EnsureDictionary();
    gStore->SetValue(key, std::make_shared<TransportableDouble>(value));
}

void SetBoolean(const QString& key, bool value)
{
    EnsureDictionary();
    gStore->SetValue(key, std::make_shared<TransportableBoolean>(value));
}

TransportableDictionaryRef Store() { return gStore; }

void SetStore(TransportableDictionaryRef store) { gStore = std::move(store); }

} // namespace qv::Preferences
