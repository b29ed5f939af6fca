/*
 * Tests for reading and saving XML files and for the stored preferences behind them. ReadXMLFile
 * is checked for its large-file guard, which asks through an installable prompt hook and can
 * remember the answer via WarnLargeXML and SkipLargeFile, and for how it reports missing,
 * unreadable and malformed files. SaveXMLFile, SaveXMLFileStreamed and SaveXMLText are checked to
 * replace a file whole, even when killed mid-write, and to leave no temporary files. The remaining
 * tests cover converting stored preference values by kind, removing keys, and moving configuration
 * files into one per-user folder. Each test runs inside a TempHome and records user messages with
 * MessageRecorder.
 */
#include "../support/TestSupport.h"
#include "model/LargeXMLPrompt.h"
#include "model/SystemPreferences.h"
#include "model/XMLFiles.h"
#include "model/XMLOut.h"
#include "util/TempFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv;
using namespace qv::test;

namespace
{

// A well-formed XML file of exactly size bytes.
QString MakeXmlFile(const QString& path, qint64 size)
{
    // The file is "<a>", then filler 'x' bytes, then "</a>", written in chunks of at most 1 MiB so
    // that tens of megabytes never sit in one buffer.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<a>");
    const QByteArray chunk(1 << 20, 'x');
    // The two tags take 3 + 4 = 7 bytes, so a size of 100 gives 93 filler bytes. A size below 7
    // skips the loop and leaves a 7-byte file, which makes the size check below fail.
    qint64 left = size - 7;
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, chunk.size());
        f.write(chunk.constData(), n);
        left -= n;
    }
    f.write("</a>");
    f.close();
    EXPECT_EQ(QFileInfo(path).size(), size);
    return path;
}

// Installs a prompt that records its questions and gives a fixed answer.
struct PromptRecorder {
    explicit PromptRecorder(LargeXMLAnswer answer)
    {
        // Keeps the hook it replaces so the destructor can put it back. Each question is recorded
        // as "name|size", for example "big.xml|50.0 MB".
        previous = SetLargeXMLPrompt([this, answer](const QString& name, const QString& size) {
            asked.append(name + QLatin1Char('|') + size);
            return answer;
        });
    }
    // Restoring on scope exit lets each block in a test install its own answer without affecting
    // later blocks or other tests.
    ~PromptRecorder() { SetLargeXMLPrompt(previous); }
    QStringList asked;
    LargeXMLPromptHook previous;
};

} // namespace

TEST(XMLFiles, LargeFileGuardAndRememberedAnswers)
{
    TempHome home;
    MessageRecorder messages;
    // By the test's own comment, "exact" is exactly the guard's limit, so it loads without a
    // question. "big" is one byte over and triggers the prompt. "small" is far below the limit.
    const FolderItem exact(MakeXmlFile(home.File(QStringLiteral("exact.xml")), 52428800));
    const FolderItem big(MakeXmlFile(home.File(QStringLiteral("big.xml")), 52428801));
    const FolderItem small(MakeXmlFile(home.File(QStringLiteral("small.xml")), 100));
    XMLFileOutcome outcome {};

    {
        // Answer "load", not remembered: only the over-limit file asks, and it still loads with
        // outcome Loaded.
        PromptRecorder prompt({ true, false });
        EXPECT_TRUE(ReadXMLFile(exact, true, &outcome).Exists());
        EXPECT_TRUE(prompt.asked.isEmpty()); // exactly the limit: no question
        EXPECT_TRUE(ReadXMLFile(big, true, &outcome).Exists());
        EXPECT_EQ(outcome, XMLFileOutcome::Loaded);
        EXPECT_EQ(prompt.asked, QStringList { QStringLiteral("big.xml|50.0 MB") });
    }
    {
        // An answer that is not remembered stores nothing, so each read asks again. Two reads give
        // two questions, and both are skipped.
        PromptRecorder prompt({ false, false }); // No, not remembered: asked every time
        EXPECT_FALSE(ReadXMLFile(big, true, &outcome).Exists());
        EXPECT_EQ(outcome, XMLFileOutcome::Skipped);
        EXPECT_FALSE(ReadXMLFile(big, true).Exists());
        EXPECT_EQ(prompt.asked.size(), 2);
    }
    {
        // The remembered "no" is stored: WarnLargeXML turns false and SkipLargeFile true. The
        // second read of big is skipped without asking, and small is never affected.
        PromptRecorder prompt({ false, true }); // No, remembered
        EXPECT_FALSE(ReadXMLFile(big, true).Exists());
        EXPECT_FALSE(WarnLargeXML());
        EXPECT_TRUE(SkipLargeFile());
        EXPECT_FALSE(ReadXMLFile(big, true, &outcome).Exists());
        EXPECT_EQ(outcome, XMLFileOutcome::Skipped);
        EXPECT_TRUE(ReadXMLFile(small, true).Exists());
        EXPECT_EQ(prompt.asked.size(), 1);
    }
    {
        // Turning warnings back on makes the guard ask again despite the remembered skip.
        // Remembering "yes" then clears SkipLargeFile, so the second read loads silently.
        SetWarnLargeXML(true);
        PromptRecorder prompt({ true, true }); // Yes, remembered
        EXPECT_TRUE(ReadXMLFile(big, true).Exists());
        EXPECT_TRUE(ReadXMLFile(big, true).Exists());
        EXPECT_EQ(prompt.asked.size(), 1);
        EXPECT_FALSE(SkipLargeFile());
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(XMLFiles, LargeFileWithoutPromptIsDeclinedAndTold)
{
    TempHome home;
    MessageRecorder messages;
    // An empty hook means nobody can be asked. The read is declined, and a single message naming
    // the file is shown instead. The old hook is kept so it can be restored at the end.
    const LargeXMLPromptHook saved = SetLargeXMLPrompt({});
    const FolderItem big(MakeXmlFile(home.File(QStringLiteral("big.xml")), 52428801));
    XMLFileOutcome outcome {};
    EXPECT_FALSE(ReadXMLFile(big, true, &outcome).Exists());
    EXPECT_EQ(outcome, XMLFileOutcome::Skipped);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("big.xml")));
    // A remembered "load" still applies without anyone to ask.
    SetWarnLargeXML(false);
    // With warnings off and no remembered skip, the guard never consults the missing prompt and
    // the file loads.
    EXPECT_TRUE(ReadXMLFile(big, true).Exists());
    SetLargeXMLPrompt(saved);
}

TEST(XMLFiles, ReadFailuresAndMessages)
{
    TempHome home;
    MessageRecorder messages;
    XMLFileOutcome outcome {};
    // A nil item and a path that does not exist both count as Missing. Neither produces a message
    // even with reporting on, so absent optional files stay silent.
    EXPECT_FALSE(ReadXMLFile(FolderItem(), true, &outcome).Exists());
    EXPECT_EQ(outcome, XMLFileOutcome::Missing);
    EXPECT_FALSE(ReadXMLFile(FolderItem(home.File(QStringLiteral("none.xml"))), true, &outcome).Exists());
    EXPECT_EQ(outcome, XMLFileOutcome::Missing);
    EXPECT_TRUE(messages.Messages().empty());

    const QString bad = home.File(QStringLiteral("bad.xml"));
    WriteAll(bad, "<a><b></a>");
    // With reporting off, the second argument false, a malformed file yields Failed and no
    // message. With reporting on it yields exactly one message.
    EXPECT_FALSE(ReadXMLFile(FolderItem(bad), false, &outcome).Exists());
    EXPECT_EQ(outcome, XMLFileOutcome::Failed);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(ReadXMLFile(FolderItem(bad), true).Exists());
    ASSERT_EQ(messages.Messages().size(), 1u);
    const QString text = messages.Messages()[0].message;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The file \"bad.xml\" could not be read.\n\n"))) << text.toStdString();
    // The message ends with a numeric error code, matched by pattern rather than by exact value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Error Code:\\d+$")).match(text).hasMatch()) << text.toStdString();

    messages.Clear();
    EXPECT_FALSE(ParseXMLString(QStringLiteral("<a>"), false).Exists());
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(ParseXMLString(QStringLiteral("<a>"), true).Exists());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.startsWith(QStringLiteral("The string could not be parsed as XML.")));

    // A folder where a file is expected is unreadable, not missing.
    QDir(home.Path()).mkdir(QStringLiteral("dir.xml"));
    // A directory named like the file exists but cannot be parsed, so the outcome is Failed rather
    // than Missing.
    EXPECT_FALSE(ReadXMLFile(FolderItem(home.File(QStringLiteral("dir.xml"))), false, &outcome).Exists());
    EXPECT_EQ(outcome, XMLFileOutcome::Failed);
}

TEST(XMLFiles, SaveIsAtomicAndReportsFailures)
{
    TempHome home;
    MessageRecorder messages;
    pugi::xml_document doc;
    doc.append_child("root").append_child("v").append_child(pugi::node_pcdata).set_value("1");

    FolderItem nil;
    // For SaveXMLFile the third argument true means silent. Here it is false, yet a nil
    // destination still fails without telling the user.
    EXPECT_FALSE(SaveXMLFile(&doc, nil, false));
    EXPECT_TRUE(messages.Messages().empty());

    const QString path = home.File(QStringLiteral("s.xml"));
    FolderItem dest(path);
    ASSERT_TRUE(SaveXMLFile(&doc, dest, false, QStringLiteral("XML?"), QStringLiteral("QVEC")));
    // Group and other read bits must both be clear on the saved file, so the result is readable by
    // its owner only.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(ReadXMLFile(FolderItem(path), false).GetInteger(QStringLiteral("v"), 0), 1);
    const QByteArray before = ReadAll(path);

    // A failed write leaves the old file byte-identical and tells the user.
    EXPECT_FALSE(SaveXMLFile(nullptr, dest, false));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("\"s.xml\" to be saved due to an XML error.\n\nPlease inform Orvinta Software of this error."));
    EXPECT_EQ(ReadAll(path), before);
    messages.Clear();
    // The same failure with the quiet flag set gives no message at all.
    EXPECT_FALSE(SaveXMLFile(nullptr, dest, true));
    EXPECT_TRUE(messages.Messages().empty());

    // A destination whose folder is missing fails and writes nothing.
    FolderItem nowhere(home.File(QStringLiteral("missing/s.xml")));
    // The save fails before any file appears at the destination. The scan below then checks that
    // no file whose path contains "VRXTemp" remains anywhere under the home, hidden files and
    // subfolders included.
    EXPECT_FALSE(SaveXMLFile(&doc, nowhere, true));
    EXPECT_FALSE(QFileInfo::exists(home.File(QStringLiteral("missing/s.xml"))));
    // No temporary file is left behind anywhere in the private home.
    QStringList leftovers;
    for (QDirIterator it(home.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString f = it.next();
        if (f.contains(QStringLiteral("VRXTemp")))
            leftovers << f;
    }
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u',').toStdString();
}

// A save killed part-way (a kill, a crash) leaves the file as the last whole
// save wrote it, whichever way the document is written; the temporary file
// the killed save was writing goes with the next save.
TEST(XMLFiles, ASaveKilledPartWayLeavesTheFileWholeAndItsTemporaryGoes)
{
    TempHome home;
    MessageRecorder messages;
    // A 16 MiB value makes each save run long enough to be killed part-way.
    const std::string big(16 * 1024 * 1024, 'b');
    auto writeDocument = [](XMLOut& out, const std::string& value) {
        out.Open("root");
        out.Value("v", value);
        out.Close();
    };
    const struct Way {
        const char* what;
        std::function<bool(FolderItem&, const std::string&)> save;
    } ways[] = {
        { "a tree",
            [](FolderItem& dest, const std::string& value) {
                pugi::xml_document doc;
                doc.append_child("root").append_child("v").append_child(pugi::node_pcdata).set_value(value.c_str());
                return SaveXMLFile(&doc, dest, true);
            } },
        { "streamed",
            [&](FolderItem& dest, const std::string& value) {
                return SaveXMLFileStreamed([&](XMLOut& out) { writeDocument(out, value); }, dest);
            } },
        { "text",
            [](FolderItem& dest, const std::string& value) {
                return SaveXMLText(QByteArray("<root><v>") + QByteArray::fromStdString(value) + "</v></root>", dest);
            } },
    };
    // All three ways of saving share this temporary folder, so after each good save it must be
    // empty.
    const QString temporaries = TempFilesFolder().NativePath();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        const QString path = home.File(QString::fromLatin1(way.what) + QStringLiteral(".xml"));
        FolderItem dest(path);
        ASSERT_TRUE(way.save(dest, "old"));

        // Runs a save of the large value and stops it mid-write. The returned list must be
        // non-empty, which shows a temporary file was really left behind and the kill was not too
        // late.
        const QStringList left = KillSaveMidWrite(
            [&] {
                FolderItem again(path);
                way.save(again, big);
            },
            temporaries);
        ASSERT_FALSE(left.isEmpty());
        const QString value = ReadXMLFile(FolderItem(path), false).GetRawString(QStringLiteral("v"), QString());
        // The kill may land after the replacing step, so either the old value or the whole large
        // value is allowed. A truncated mix of the two never is.
        EXPECT_TRUE(value == QLatin1String("old") || value.size() == static_cast<qsizetype>(big.size()))
            << value.left(20).toStdString();

        // The next complete save must remove the temporary file the killed save left, as well as
        // write "new".
        ASSERT_TRUE(way.save(dest, "new"));
        EXPECT_TRUE(QDir(temporaries).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(temporaries).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
        EXPECT_EQ(
            ReadXMLFile(FolderItem(path), false).GetRawString(QStringLiteral("v"), QString()), QStringLiteral("new"));
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(SystemPreferences, ConversionsByDefaultKind)
{
    struct Case {
        PreferencesStoredValue stored;
        bool asBool;
        QString asText;
        double asDouble;
    } cases[] = {
        { QStringLiteral("oFF"), false, QStringLiteral("oFF"), 0 },
        { QStringLiteral("No"), false, QStringLiteral("No"), 0 },
        { QString(), true, QString(), 0 },
        { QStringLiteral("12abc"), true, QStringLiteral("12abc"), 12 },
        { PreferencesNumber { 2.5, true }, true, QStringLiteral("2.5"), 2.5 },
        { PreferencesNumber { 7, false }, true, QStringLiteral("7"), 7 },
        { PreferencesNumber { 3, true }, true, QStringLiteral("3.0"), 3 },
        { PreferencesNumber { 0, false }, false, QStringLiteral("0"), 0 },
        { true, true, QStringLiteral("Yes"), 1 },
        { false, false, QStringLiteral("No"), 0 },
    };
    // Passing the opposite of the expected boolean as the default means a conversion that just
    // fell back to the default fails the check. Per the cases, "oFF" and "No" are false in any
    // case, the empty string is true, a leading number is read from "12abc", and a number flagged
    // true keeps a decimal in its text (3 becomes "3.0").
    for (const Case& c : cases) {
        EXPECT_EQ(PreferencesValueAsBoolean(c.stored, !c.asBool), c.asBool) << c.asText.toStdString();
        EXPECT_EQ(PreferencesValueAsString(c.stored, QStringLiteral("d")), c.asText);
        EXPECT_DOUBLE_EQ(PreferencesValueAsDouble(c.stored, -1), c.asDouble) << c.asText.toStdString();
    }
    const PreferencesStoredValue absent;
    EXPECT_TRUE(PreferencesValueAsBoolean(absent, true));
    EXPECT_EQ(PreferencesValueAsString(absent, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_DOUBLE_EQ(PreferencesValueAsDouble(absent, 4), 4);
}

TEST(SystemPreferences, StoreKeepsKindsAndRemovesKeys)
{
    TempHome home;
    MessageRecorder messages;
    // An integer default still comes back as a Double, so callers get one numeric kind however
    // they asked.
    const QVariant intDefault = GetPreferencesValue(QStringLiteral("n"), 10);
    EXPECT_EQ(intDefault.metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(intDefault.toDouble(), 10);

    // The second argument picks the kind: 0 for a boolean, 1 for text, 2 for a number. The text
    // holds '=', brackets, ';' and quotes to show that it round-trips unchanged.
    SetPreferencesValue(QStringLiteral("flag"), 0, true);
    SetPreferencesValue(QStringLiteral("text"), 1, QStringLiteral("hello = [world]; \"x\""));
    SetPreferencesValue(QStringLiteral("num"), 2, 2.5);
    EXPECT_TRUE(GetPreferencesValue(QStringLiteral("flag"), false).toBool());
    EXPECT_EQ(GetPreferencesValue(QStringLiteral("flag"), QString()).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(
        GetPreferencesValue(QStringLiteral("text"), QString()).toString(), QStringLiteral("hello = [world]; \"x\""));
    EXPECT_EQ(GetPreferencesValue(QStringLiteral("num"), QString()).toString(), QStringLiteral("2.5"));

    // Storing empty text or the number 0 removes the key, so later reads return the caller's
    // default ("d", 5).
    SetPreferencesValue(QStringLiteral("text"), 1, QString());
    SetPreferencesValue(QStringLiteral("num"), 2, 0);
    // An unknown kind changes nothing, so the earlier true is still read back.
    SetPreferencesValue(QStringLiteral("flag"), 7, false); // unknown kind: nothing
    EXPECT_EQ(GetPreferencesValue(QStringLiteral("text"), QStringLiteral("d")).toString(), QStringLiteral("d"));
    EXPECT_DOUBLE_EQ(GetPreferencesValue(QStringLiteral("num"), 5.0).toDouble(), 5);
    EXPECT_TRUE(GetPreferencesValue(QStringLiteral("flag"), false).toBool());

    EXPECT_TRUE(messages.Messages().empty());
    // A default of a type the getter does not handle is returned as given, and one "Unhandled
    // Variant Type" message is shown.
    EXPECT_EQ(GetPreferencesValue(QStringLiteral("flag"), QVariant(QDate(2020, 1, 1))).toDate(), QDate(2020, 1, 1));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.startsWith(
        QStringLiteral("Unhandled Variant Type in GetPreferencesValue().\n\nType: ")));

    // Everything lives below the user's own configuration folder.
    EXPECT_TRUE(SystemPreferencesPath().startsWith(home.Path()));
}

TEST(SystemPreferences, SettingsFileIsPerUserOnly)
{
    TempHome home;
    // With no name given, the default settings file name is used. Any other name is placed the
    // same way under the home.
    const FolderItem file = ProgramSettingsFile();
    ASSERT_FALSE(file.IsNil());
    EXPECT_EQ(file.Name(), QStringLiteral("com.orvintasoft.quillvane.xml"));
    EXPECT_TRUE(file.NativePath().startsWith(home.Path())) << file.NativePath().toStdString();
    EXPECT_EQ(ProgramSettingsFile(QStringLiteral("other.xml")).Name(), QStringLiteral("other.xml"));
}

// Every configuration file of the program sits in one private folder; files
// an earlier version left directly in the configuration folder move there
// once, and never over a file already there.
TEST(SystemPreferences, ConfigurationFilesLiveInTheProgramsOwnFolder)
{
    TempHome home;
    const QString config = home.File(QStringLiteral("config"));
    const QString own = config + QStringLiteral("/Quillvane");
    QDir().mkpath(config);
    WriteAll(config + QStringLiteral("/com.orvintasoft.quillvane.xml"), "<old-settings/>");
    WriteAll(config + QStringLiteral("/com.orvintasoft.quillvane.conf"), "[values]\nWarnLargeXML=b:false\n");

    EXPECT_EQ(ProgramSettingsFile().NativePath(), own + QStringLiteral("/com.orvintasoft.quillvane.xml"));
    EXPECT_EQ(SystemPreferencesPath(), own + QStringLiteral("/com.orvintasoft.quillvane.conf"));
    // The private folder must be created with mode 0700, giving only its owner access.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(ReadAll(own + QStringLiteral("/com.orvintasoft.quillvane.xml")), QByteArray("<old-settings/>"));
    // The moved preferences file still holds WarnLargeXML=b:false, so the setting reads false
    // after the move. The old configuration folder is then left with no files.
    EXPECT_FALSE(WarnLargeXML()); // moved, still read
    EXPECT_EQ(QDir(config).entryList(QDir::Files | QDir::Hidden), QStringList());

    // An old file turning up again is left alone: the moved one is the user's.
    WriteAll(config + QStringLiteral("/com.orvintasoft.quillvane.xml"), "<stale/>");
    // Finding the settings file moves nothing again: the moved copy stays, and the stale file in
    // the old place is left untouched.
    EXPECT_EQ(ReadAll(ProgramSettingsFile().NativePath()), QByteArray("<old-settings/>"));
    EXPECT_EQ(ReadAll(config + QStringLiteral("/com.orvintasoft.quillvane.xml")), QByteArray("<stale/>"));

    // A new preference write goes to the private folder and never recreates the preferences file
    // in the old place.
    SetSkipLargeFile(true);
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/com.orvintasoft.quillvane.conf")));
    EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral("/com.orvintasoft.quillvane.conf")));
}
