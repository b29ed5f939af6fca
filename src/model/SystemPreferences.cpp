/*
 * Keeps typed preferences in an INI store inside the program's configuration folder, each value
 * saved as text tagged with its kind so that booleans, texts and numbers read back as such.
 * ReadPreferencesValue decodes one stored text into a variant, and the three As-converters turn
 * any variant into the wanted type, falling back to a default when the value is absent or
 * unreadable. GetPreferencesValue chooses the converter from its default's type;
 * SetPreferencesValue writes or removes a key by kind number. ProgramConfigFile creates the
 * configuration folder on demand and moves in a file found in its parent, once.
 */
#include "model/SystemPreferences.h"

#include "framework/TextCompare.h"
#include "util/ErrorTrail.h"
#include "util/ShowMessage.h"
#include "util/ValueHelpers.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace qv
{

namespace
{

constexpr char kDefaultSettingsName[] = "com.orvintasoft.quillvane.xml";

// Values are kept as tagged texts so their kind survives the text store:
// "b:true", "s:<text>", "i:<integer>", "f:<double>".
PreferencesStoredValue Decode(const QString& stored)
{
    // A text shorter than two characters or with no colon after the tag, such as "true", reads as
    // no value.
    if (stored.size() < 2 || stored[1] != QLatin1Char(':'))
        return std::monostate {};
    const QString body = stored.mid(2);
    switch (stored[0].unicode()) {
    case 'b':
        return body == QLatin1String("true");
    case 's':
        return body;
    case 'i':
    // Both tags parse as a double; the flag records only which tag it was, so "i:42" gives {42,
    // false}.
    case 'f': {
        bool ok = false;
        const double v = body.toDouble(&ok);
        if (!ok)
            return std::monostate {};
        return PreferencesNumber { v, stored[0] == QLatin1Char('f') };
    }
    default:
        return std::monostate {};
    }
}

QString FormatFloat(double v)
{
    // "-#.0#####": at least one and at most six decimals.
    QString text = QString::number(v, 'f', 6);
    // Trims trailing zeros but keeps ".0": 2.5 prints "2.500000" and ends as "2.5"; 3 ends as
    // "3.0".
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    // A small negative value rounds to "-0.000000" at six decimals and trims to "-0.0", which is
    // shown as "0.0".
    if (text == QLatin1String("-0.0"))
        text = QStringLiteral("0.0");
    return text;
}

} // namespace

QString SystemPreferencesPath()
{
    // An empty path means no preferences folder exists, and readers and writers then do nothing.
    const FolderItem file = ProgramConfigFile(QStringLiteral("com.orvintasoft.quillvane.conf"));
    return file.IsNil() ? QString() : file.NativePath();
}

FolderItem ProgramConfigFolder()
{
    const FolderItem config = SpecialFolder::Preferences();
    if (config.IsNil())
        return FolderItem();
    FolderItem folder = config.Child(QStringLiteral("Quillvane"));
    // The parent folder is made first, so that creating the child has somewhere to go.
    if (!folder.Exists()) {
        QDir().mkpath(config.NativePath());
        folder.CreateAsFolder(true);
    }
    return folder;
}

FolderItem ProgramConfigFile(const QString& name)
{
    const FolderItem folder = ProgramConfigFolder();
    if (folder.IsNil())
        return FolderItem();
    const FolderItem file = folder.Child(name);
    // Earlier versions kept some files directly in the configuration folder:
    // one found there is moved in, once (never over a file already moved).
    const FolderItem old = SpecialFolder::Preferences().TrueChild(name);
    struct stat st;
    // The move happens only when the new place is truly absent (ENOENT, not some other error) and
    // the old entry exists and is not a folder; lstat does not follow a link, so a link is moved
    // as a link.
    if (::lstat(QFile::encodeName(file.NativePath()).constData(), &st) != 0 && errno == ENOENT
        && ::lstat(QFile::encodeName(old.NativePath()).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::rename(QFile::encodeName(old.NativePath()).constData(), QFile::encodeName(file.NativePath()).constData())
            != 0) {
            // Left where it is, it is still the user's file: use it there.
            ErrorTrail::LogMessage(QStringLiteral("The file %1 could not be moved into %2: %3")
                                       .arg(old.NativePath(), folder.NativePath(), qt_error_string(errno)));
            return old;
        }
    }
    return file;
}

PreferencesStoredValue ReadPreferencesValue(const QString& key)
{
    const QString path = SystemPreferencesPath();
    if (path.isEmpty())
        return std::monostate {};
    QSettings store(path, QSettings::IniFormat);
    // An unreadable store answers like an absent key.
    if (store.status() != QSettings::NoError)
        return std::monostate {};
    const QVariant v = store.value(QStringLiteral("values/") + key);
    if (!v.isValid())
        return std::monostate {};
    return Decode(v.toString());
}

bool PreferencesValueAsBoolean(const PreferencesStoredValue& value, bool defaultValue)
{
    if (const bool* b = std::get_if<bool>(&value))
        return *b;
    // Any other text counts as true, an empty one included; the comparison ignores letter case.
    if (const QString* s = std::get_if<QString>(&value))
        return !(TextEquals(*s, u"false") || TextEquals(*s, u"no") || TextEquals(*s, u"0") || TextEquals(*s, u"off"));
    if (const PreferencesNumber* n = std::get_if<PreferencesNumber>(&value))
        return n->value != 0;
    return defaultValue;
}

QString PreferencesValueAsString(const PreferencesStoredValue& value, const QString& defaultValue)
{
    if (const bool* b = std::get_if<bool>(&value))
        return YesNoText(*b);
    if (const QString* s = std::get_if<QString>(&value))
        return *s;
    // A whole number prints without decimals, its value cut toward zero by the qint64 cast.
    if (const PreferencesNumber* n = std::get_if<PreferencesNumber>(&value))
        return n->isFloat ? FormatFloat(n->value) : QString::number(static_cast<qint64>(n->value));
    return defaultValue;
}

double PreferencesValueAsDouble(const PreferencesStoredValue& value, double defaultValue)
{
    if (const bool* b = std::get_if<bool>(&value))
        return *b ? 1 : 0;
    if (const QString* s = std::get_if<QString>(&value))
        return LeadingNumber(*s);
    if (const PreferencesNumber* n = std::get_if<PreferencesNumber>(&value))
        return n->isFloat ? n->value : static_cast<double>(static_cast<qint64>(n->value));
    return defaultValue;
}

QVariant GetPreferencesValue(const QString& key, const QVariant& defaultValue)
{
    // The default's type picks the converter; every numeric kind comes back as a double inside the
    // QVariant.
    const int kind = defaultValue.metaType().id();
    switch (kind) {
    case QMetaType::Bool:
        return PreferencesValueAsBoolean(ReadPreferencesValue(key), defaultValue.toBool());
    case QMetaType::QString:
        return PreferencesValueAsString(ReadPreferencesValue(key), defaultValue.toString());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return PreferencesValueAsDouble(ReadPreferencesValue(key), defaultValue.toDouble());
    default:
        // Any other type shows a message and returns the default without reading the store.
        ShowMessage(
            QStringLiteral("Unhandled Variant Type in GetPreferencesValue().\n\nType: ") + QString::number(kind));
        return defaultValue;
    }
}

void SetPreferencesValue(const QString& key, int kind, const QVariant& value)
{
    const QString path = SystemPreferencesPath();
    if (path.isEmpty())
        return;
    QString stored;
    switch (kind) {
    // Kind 0 is a boolean, 1 a text, 2 a number; an empty text leaves stored empty, which removes
    // the key.
    case 0:
        stored = value.toBool() ? QStringLiteral("b:true") : QStringLiteral("b:false");
        break;
    case 1:
        if (!value.toString().isEmpty())
            stored = QStringLiteral("s:") + value.toString();
        break;
    case 2:
        // Taken as a whole number to decide removal: values between -1 and 1
        // remove the key.
        if (static_cast<qint64>(value.toDouble()) != 0)
            stored = QStringLiteral("f:") + QString::number(value.toDouble(), 'g', 17);
        break;
    default:
        return;
    }
    // QSettings does not create the folder itself, so it is made before the write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings store(path, QSettings::IniFormat);
    if (stored.isEmpty())
        store.remove(QStringLiteral("values/") + key);
    else
        store.setValue(QStringLiteral("values/") + key, stored);
    store.sync();
}

namespace
{
// The store's keys, each with its default.
constexpr char kWarnLargeXML[] = "WarnLargeXML";
// Used when the key is absent or unreadable.
constexpr bool kWarnLargeXMLDefault = true;
constexpr char kSkipLargeFile[] = "SkipLargeFile";
constexpr bool kSkipLargeFileDefault = false;
} // namespace

bool WarnLargeXML() { return GetPreferencesValue(QString::fromLatin1(kWarnLargeXML), kWarnLargeXMLDefault).toBool(); }
void SetWarnLargeXML(bool warn) { SetPreferencesValue(QString::fromLatin1(kWarnLargeXML), 0, warn); }
bool SkipLargeFile()
{
    return GetPreferencesValue(QString::fromLatin1(kSkipLargeFile), kSkipLargeFileDefault).toBool();
}
void SetSkipLargeFile(bool skip) { SetPreferencesValue(QString::fromLatin1(kSkipLargeFile), 0, skip); }

FolderItem ProgramSettingsFile(const QString& name)
{
    // An empty name picks the default settings file name.
    return ProgramConfigFile(name.isEmpty() ? QString::fromLatin1(kDefaultSettingsName) : name);
}

} // namespace qv
