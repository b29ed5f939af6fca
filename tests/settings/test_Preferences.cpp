/*
 * Tests the Preferences store: loading, saving, the typed accessors, what happens with damaged,
 * unreadable or wrongly typed files, and a save killed part-way. The store is global to the
 * process, so the fixture resets it to null before and after each test and builds every path
 * inside a private home. Most tests write a file or set values, call Save and Load, and then read
 * back through the accessors. Messages meant for the user are caught by the recorder, while logged
 * faults are checked through ErrorTrail's recent messages.
 */
#include "settings/Preferences.h"
#include "settings/TransportableArray.h"
#include "settings/TransportableDictionary.h"
#include "settings/TransportableValue.h"
#include "support/TestSupport.h"
#include "util/ErrorTrail.h"
#include "util/TempFiles.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace qv;
using qv::test::MessageRecorder;
using qv::test::KillSaveMidWrite;
using qv::test::ReadAll;
using qv::test::RunProgram;
using qv::test::TempHome;
using qv::test::WriteAll;

namespace
{

// Fixture giving each test an empty store, a fresh home and a clean message record; the path
// helpers match where Preferences::File() points, as the first test checks.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this, a store left by the previous test would be what Load and Save see here.
        Preferences::SetStore(nullptr);
        // Checks read RecentMessages().value(0), so only this test's entries may be there.
        ErrorTrail::ClearRecentMessages();
    }
    void TearDown() override { Preferences::SetStore(nullptr); }
    QString Folder() const { return home.Path() + QStringLiteral("/config/Quillvane"); }
    QString FilePath() const { return Folder() + QStringLiteral("/com.orvintasoft.quillvanedata.xml"); }
    // A fresh home has no settings folder, so it is created before the bytes are written.
    void WriteFile(const QByteArray& bytes)
    {
        QDir().mkpath(Folder());
        WriteAll(FilePath(), bytes);
    }
    // Copies that Load sets aside when it rejects a file are named with ".damaged-" in them; this
    // pattern counts them.
    QStringList SetAside() const { return QDir(Folder()).entryList({ QStringLiteral("*.damaged-*") }, QDir::Files); }

    TempHome home;
    MessageRecorder messages;
};

} // namespace

TEST_F(PreferencesTest, FirstRunGivesDefaultsAndSavesAnEmptyStore)
{
    EXPECT_EQ(Preferences::File().NativePath(), FilePath());
    Preferences::Load();
    // With no file, Load creates no store at all.
    EXPECT_FALSE(Preferences::Store());
    Preferences::Save(); // nothing was ever created: nothing is written
    EXPECT_FALSE(QFileInfo::exists(FilePath()));

    // Calling a getter creates an empty store (Store() is no longer null just below), but the
    // default it returns is not added to it.
    EXPECT_EQ(Preferences::LastUpdateCheck(), 0.0);
    EXPECT_EQ(Preferences::UpdateProductPageURL(), QStringLiteral("https://www.orvintasoft.com/"));
    EXPECT_EQ(Preferences::Store()->Count(), 0); // defaults are not stored
    Preferences::Save();
    const QByteArray saved = ReadAll(FilePath());
    EXPECT_TRUE(saved.contains("<TransportableItem><dictionary")) << saved.toStdString();
    // 0x0077 covers the read, write and execute bits for group and others in Qt's permission
    // flags; none may be set on the file or its folder.
    EXPECT_EQ(QFileInfo(FilePath()).permissions() & 0x0077, 0) << "readable by others";
    EXPECT_EQ(QFileInfo(Folder()).permissions() & 0x0077, 0);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PreferencesTest, TypedValuesSaveAndLoad)
{
    // XML markup characters, quotes and multi-byte UTF-8 in one version text, to show that
    // escaping and encoding survive the round trip.
    const QString odd = QString::fromUtf8("2.1.4 <&>\"' \xc3\xa9\xf0\x9f\x99\x82");
    // A default of (-1, -1) means a result of (800, 600) can only come from the store.
    const QSize none(-1, -1);
    Preferences::SetMainWindowSize(QSize(800, 600));
    // Many significant digits, to show the double is not rounded when written.
    Preferences::SetLastUpdateCheck(3.8912345678901e9);
    Preferences::SetVersionSkipped(odd);
    Preferences::SetAddressBookVCardPath(QStringLiteral(" line\r\nbreak "));
    // Skipping one version text does not skip a shorter version that happens to be its prefix;
    // each version is its own key.
    EXPECT_FALSE(Preferences::VersionSkipped(QStringLiteral("2.1")));

    // An item of another kind gives the default; setting replaces the kind.
    Preferences::Store()->SetValue(QStringLiteral("SendMail_Width"), std::make_shared<TransportableString>("wide"));
    // A string where the geometry expects an integer, and an integer where a string is expected.
    Preferences::Store()->SetValue(QStringLiteral("CrashReportServer"), std::make_shared<TransportableInteger>(5));
    // One wrongly typed part is enough to make the whole rectangle fall back to the default passed
    // in.
    EXPECT_EQ(Preferences::SendMailGeometry(QRect(1, 2, 3, 4)), QRect(1, 2, 3, 4));
    EXPECT_EQ(Preferences::CrashReportServer(), QString());
    Preferences::SetSendMailGeometry(QRect(10, 20, 300, 200));
    EXPECT_EQ(Preferences::SendMailGeometry(QRect()), QRect(10, 20, 300, 200));

    Preferences::Save();
    // Load replaces the store in memory with the file's contents, so this value must not survive.
    Preferences::SetMainWindowSize(QSize(1, 1)); // replaced by the next Load
    Preferences::Load();
    EXPECT_EQ(Preferences::MainWindowSize(none), QSize(800, 600));
    EXPECT_EQ(Preferences::LastUpdateCheck(), 3.8912345678901e9);
    EXPECT_TRUE(Preferences::VersionSkipped(odd));
    EXPECT_EQ(Preferences::AddressBookVCardPath(), QStringLiteral(" line\r\nbreak "));
    EXPECT_EQ(Preferences::SendMailGeometry(QRect()), QRect(10, 20, 300, 200));

    // The file is well-formed XML to an independent reader, with one item a key.
    QByteArray out;
    QByteArray err;
    // Prints, for each dictionary item, its first child's text (the key) and the tag of its second
    // child (the kind of value).
    const QString reader = QStringLiteral("import sys,xml.etree.ElementTree as E\n"
                                          "d=E.parse(sys.argv[1]).getroot().find('dictionary')\n"
                                          "for i in d: print(i[0].text + '=' + i[1].tag)\n");
    ASSERT_EQ(RunProgram(QStringLiteral("python3"), { QStringLiteral("-c"), reader, FilePath() }, &out, &err), 0)
        << err.toStdString();
    EXPECT_TRUE(out.contains("Main_Window_Height=integer\nMain_Window_Width=integer\nLast_Update_Check=double\n"))
        << out.toStdString();
    // xmllint --noout exits with 0 only for well-formed XML.
    EXPECT_EQ(RunProgram(QStringLiteral("xmllint"), { QStringLiteral("--noout"), FilePath() }), 0);

    // With no file, Load leaves the store alone.
    QFile::remove(FilePath());
    // When the file is missing, Load leaves the store already held in memory as it was and tells
    // the user nothing.
    Preferences::Load();
    EXPECT_EQ(Preferences::MainWindowSize(none), QSize(800, 600));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PreferencesTest, KindsThePreferencesDoNotStoreReadAsDefaults)
{
    // int64 and color are valid kinds, but none of the typed accessors reads them.
    WriteFile("<?xml version=\"1.0\"?><TransportableItem><dictionary>"
              "<item><key>Last_Update_Check</key><int64>12</int64></item>"
              "<item><key>c</key><color>1,2,3</color></item>"
              "</dictionary></TransportableItem>");
    Preferences::Load();
    ASSERT_TRUE(Preferences::Store());
    // Both items are kept even though no accessor uses them.
    EXPECT_EQ(Preferences::Store()->Count(), 2);
    // Last_Update_Check holds an int64, not a double, so the getter gives its default of 0.
    EXPECT_EQ(Preferences::LastUpdateCheck(), 0);
    Preferences::Save(); // kept as they were
    Preferences::SetStore(nullptr);
    Preferences::Load();
    // After a save and a reload, the item still has its int64 kind; it was not converted.
    EXPECT_EQ(Preferences::Store()->Value(QStringLiteral("Last_Update_Check"))->Type(), TransportableItem::kTypeInt64);
}

TEST_F(PreferencesTest, DamagedFileIsSetAsideAndStartUpGoesOn)
{
    // Covers empty, truncated and binary input, a root that is not a dictionary, an item with no
    // key, a color with too few parts, an empty root, arrays holding unknown or nested date
    // elements, and 100000 levels of nested arrays.
    const QByteArray damaged[] = {
        "",
        "<TransportableItem><dictionary><item><key>a</key>",
        "\x00\x01garbage",
        "<TransportableItem><string>lone text</string></TransportableItem>",
        "<TransportableItem><date>2020</date></TransportableItem>",
        "<TransportableItem><dictionary><item><integer>1</integer></item></dictionary></TransportableItem>",
        "<TransportableItem><dictionary><item><key>c</key><color>1,2</color></item></dictionary></TransportableItem>",
        "<TransportableItem/>",
        // Accepted once, it made every later save fail.
        "<TransportableItem><dictionary><item><key>a</key><array><x/></array></item></dictionary></TransportableItem>",
        "<TransportableItem><dictionary><item><key>a</key><array><string>x</string><array><date/></array></array>"
        "</item></dictionary></TransportableItem>",
        "<TransportableItem>" + QByteArray("<array>").repeated(100000) + QByteArray("</array>").repeated(100000)
            + "</TransportableItem>",
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        // Copies set aside by earlier cases are removed so that exactly one is counted for this
        // input.
        for (const QString& f : SetAside())
            QFile::remove(Folder() + u'/' + f);
        // Each case starts with no store, so the check that Load leaves none means something.
        Preferences::SetStore(nullptr);
        WriteFile(bytes);

        // Load must not throw. It moves the file aside, keeping the bytes as they were, leaves no
        // store, and logs to ErrorTrail instead of telling the user.
        EXPECT_NO_THROW(Preferences::Load());
        EXPECT_FALSE(Preferences::Store());
        EXPECT_FALSE(QFileInfo::exists(FilePath()));
        const QStringList aside = SetAside();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(ReadAll(Folder() + u'/' + aside[0]), bytes);
        EXPECT_TRUE(ErrorTrail::RecentMessages().value(0).startsWith(QStringLiteral("Preferences.Load:")));

        // The run goes on with an empty store, and a save keeps the damaged copy.
        EXPECT_EQ(Preferences::MainWindowSize(QSize(640, 480)), QSize(640, 480));
        Preferences::SetMainWindowSize(QSize(900, 700));
        Preferences::Save();
        // Saving the new store writes a fresh file and leaves the set-aside copy byte for byte as
        // it was.
        EXPECT_EQ(ReadAll(Folder() + u'/' + aside[0]), bytes);
        Preferences::SetStore(nullptr);
        Preferences::Load();
        EXPECT_EQ(Preferences::MainWindowSize(QSize()), QSize(900, 700));
    }
    EXPECT_TRUE(messages.Messages().empty());
}

// A save killed part-way (a kill, a crash, a power cut) leaves the file as
// the last whole save wrote it; the temporary file the killed save was
// writing is removed by the next save.
TEST_F(PreferencesTest, ASaveKilledPartWayLeavesTheFileWholeAndItsTemporaryGoes)
{
    // A first, whole save gives the bytes a killed save must not spoil.
    Preferences::Load();
    Preferences::SetLastUpdateCheck(1000);
    ASSERT_TRUE(Preferences::Save());
    const QByteArray before = ReadAll(FilePath());

    // A large store: its write takes a while.
    Preferences::SetLastUpdateCheck(2000);
    // 8 × 1024 × 1024 = 8388608 characters, so the write takes long enough to be stopped in the
    // middle.
    Preferences::SetAddressBookVCardPath(QString(8 * 1024 * 1024, QLatin1Char('v')));
    const QString temporaries = TempFilesFolder().NativePath();
    // Runs the save, kills it while it is writing, and returns the names of the files it left in
    // the temporaries folder.
    const QStringList left = KillSaveMidWrite([] { Preferences::Save(); }, temporaries);
    ASSERT_FALSE(left.isEmpty());

    // The file holds one whole save: the last good one, or the killed
    // process's own earlier one.
    const QByteArray after = ReadAll(FilePath());
    // If the file changed, the new bytes must be a complete save: they load with both new values,
    // never a partial file.
    if (after != before) {
        Preferences::SetStore(nullptr);
        Preferences::Load();
        EXPECT_EQ(Preferences::LastUpdateCheck(), 2000);
        EXPECT_EQ(Preferences::AddressBookVCardPath().size(), 8 * 1024 * 1024);
    }
    // A file that loads cleanly is never set aside.
    EXPECT_TRUE(SetAside().isEmpty());

    Preferences::SetStore(nullptr);
    Preferences::Load();
    Preferences::SetLastUpdateCheck(3000);
    // The next successful save removes every temporary left by the killed one, including hidden
    // files.
    ASSERT_TRUE(Preferences::Save());
    for (const QString& name : left)
        EXPECT_FALSE(QFileInfo::exists(temporaries + u'/' + name)) << name.toStdString();
    EXPECT_TRUE(QDir(temporaries).entryList(QDir::Files | QDir::Hidden).isEmpty());
    Preferences::SetStore(nullptr);
    Preferences::Load();
    EXPECT_EQ(Preferences::LastUpdateCheck(), 3000);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PreferencesTest, UnreadableFileAndUnwritableStoreKeepTheOldFile)
{
    // A folder where the file should be cannot be read.
    QDir().mkpath(FilePath());
    Preferences::Load();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(
        messages.Messages()[0].message.startsWith(QStringLiteral("Error: Could not read preferences file.\n\n")));
    // Removes the folder so the next part starts with an ordinary file.
    QDir().rmdir(FilePath());
    messages.Clear();

    // A store that cannot be written (an array entry left absent) leaves the
    // old file byte-identical.
    const QByteArray old = "<TransportableItem><dictionary><item><key>a</key><array><string>x</string>"
                           "</array></item></dictionary></TransportableItem>";
    WriteFile(old);
    Preferences::Load();
    ASSERT_TRUE(Preferences::Store());
    auto array = std::dynamic_pointer_cast<TransportableArray>(Preferences::Store()->Value(QStringLiteral("a")));
    ASSERT_TRUE(array);
    // A null entry in the array cannot be written.
    array->Append(nullptr);
    // Save must not throw. The old file keeps its exact bytes, and the fault goes to ErrorTrail
    // under "Preferences.Save:".
    EXPECT_NO_THROW(Preferences::Save());
    EXPECT_EQ(ReadAll(FilePath()), old);
    EXPECT_TRUE(ErrorTrail::RecentMessages().value(0).startsWith(QStringLiteral("Preferences.Save:")));
}

// A file that is there but cannot be read is never replaced by a store that
// did not come from it: the user was told, and Save leaves the file alone.
TEST_F(PreferencesTest, FileThatCouldNotBeReadIsNotOverwritten)
{
    // Each case creates an unreadable entry at the file's path with make and checks with unchanged
    // that Save left that entry in place.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        std::function<bool(const QString&)> unchanged;
    } cases[] = {
        { "open fails (a link to itself)", [](const QString& path) { QFile::link(path, path); },
            [](const QString& path) {
                // A symbolic link that points to itself, so opening it fails.
                return QFileInfo(path).isSymLink() && QFileInfo(path).symLinkTarget() == path;
            } },
        { "read fails (a folder)", [](const QString& path) { QDir().mkpath(path); },
            [](const QString& path) { return QFileInfo(path).isDir(); } },
        // Neither a device that never ends nor a pipe nobody writes to holds
        // the start-up, and neither is replaced.
        { "a link to a device", [](const QString& path) { QFile::link(QStringLiteral("/dev/zero"), path); },
            [](const QString& path) { return QFileInfo(path).symLinkTarget() == QStringLiteral("/dev/zero"); } },
        { "a pipe", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
            [](const QString& path) {
                struct stat st;
                // lstat does not follow links, so this checks the pipe at the path itself.
                return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
            } },
        { "over the size limit",
            [](const QString& path) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("<TransportableItem><dictionary>");
                // One byte past 52428800 (50 × 1024 × 1024), the limit the case name refers to;
                // resizing leaves the file sparse.
                ASSERT_TRUE(f.resize(52428800 + 1)); // sparse: costs no disk
            },
            [](const QString& path) { return QFileInfo(path).size() == 52428800 + 1; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(Folder());
        QFile::remove(FilePath());
        // The path is cleared first, because creating a link or a pipe fails when something is
        // already there.
        c.make(FilePath());
        Preferences::SetStore(nullptr);
        messages.Clear();
        ErrorTrail::ClearRecentMessages();

        Preferences::Load();
        // Load tells the user once. The Save that follows adds no message for the user, only an
        // ErrorTrail entry saying the file could not be read at start-up.
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_TRUE(
            messages.Messages()[0].message.startsWith(QStringLiteral("Error: Could not read preferences file.")));
        Preferences::SetMainWindowSize(QSize(900, 700));
        Preferences::Save();
        EXPECT_TRUE(c.unchanged(FilePath()));
        EXPECT_EQ(messages.Messages().size(), 1u);
        EXPECT_TRUE(ErrorTrail::RecentMessages().value(0).contains(QStringLiteral("could not be read at start-up")));

        // Once the file reads again, saving works as before.
        QFile::remove(FilePath());
        QDir().rmdir(FilePath());
        Preferences::Load();
        Preferences::Save();
        Preferences::SetStore(nullptr);
        Preferences::Load();
        EXPECT_EQ(Preferences::MainWindowSize(QSize()), QSize(900, 700));
    }
}

// A Preferences file saved by an earlier version reads back through the
// typed accessors under the keys it was written with, and is written back
// with the same keys.
TEST_F(PreferencesTest, FileOfAnEarlierVersionReadsThroughTheAccessors)
{
    // Keys as an earlier version wrote them: size and geometry stored as separate integers, and a
    // skipped version stored as a boolean under "SkipVersion-" followed by the version.
    const QByteArray old = "<?xml version=\"1.0\"?><TransportableItem><dictionary>"
                           "<item><key>Last_Update_Check</key><double>3891234567.5</double></item>"
                           "<item><key>SkipVersion-2.1</key><boolean>true</boolean></item>"
                           "<item><key>Main_Window_Width</key><integer>820</integer></item>"
                           "<item><key>Main_Window_Height</key><integer>610</integer></item>"
                           "<item><key>SendMail_Left</key><integer>11</integer></item>"
                           "<item><key>SendMail_Top</key><integer>22</integer></item>"
                           "<item><key>SendMail_Width</key><integer>333</integer></item>"
                           "<item><key>SendMail_Height</key><integer>444</integer></item>"
                           "<item><key>AddressBookVCardPath</key><string>/home/u/cards.vcf</string></item>"
                           "<item><key>CrashReportServer</key><string>https://crash.example.test</string></item>"
                           "<item><key>SubscribeServiceURL</key><string>https://sub.example.test</string></item>"
                           "<item><key>SubscribeServiceCACertificates</key><string>/etc/sub.pem</string></item>"
                           "<item><key>UpdateVersionListURL</key><string>https://up.example.test/l</string></item>"
                           "<item><key>UpdateProductPageURL</key><string>https://up.example.test/p</string></item>"
                           "<item><key>UpdateCACertificates</key><string>/etc/up.pem</string></item>"
                           "</dictionary></TransportableItem>";
    WriteFile(old);
    // The first pass reads the earlier version's file and the second reads our own save of it, so
    // both reading and writing keep the old keys.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written by the earlier version" : "after a save of ours");
        Preferences::SetStore(nullptr);
        Preferences::Load();
        EXPECT_EQ(Preferences::LastUpdateCheck(), 3891234567.5);
        EXPECT_TRUE(Preferences::VersionSkipped(QStringLiteral("2.1")));
        EXPECT_FALSE(Preferences::VersionSkipped(QStringLiteral("2.2")));
        EXPECT_EQ(Preferences::MainWindowSize(QSize()), QSize(820, 610));
        EXPECT_EQ(Preferences::SendMailGeometry(QRect()), QRect(11, 22, 333, 444));
        EXPECT_EQ(Preferences::AddressBookVCardPath(), QStringLiteral("/home/u/cards.vcf"));
        EXPECT_EQ(Preferences::CrashReportServer(), QStringLiteral("https://crash.example.test"));
        EXPECT_EQ(Preferences::SubscribeServiceURL(), QStringLiteral("https://sub.example.test"));
        EXPECT_EQ(Preferences::SubscribeServiceCACertificates(), QStringLiteral("/etc/sub.pem"));
        EXPECT_EQ(Preferences::UpdateVersionListURL(), QStringLiteral("https://up.example.test/l"));
        EXPECT_EQ(Preferences::UpdateProductPageURL(), QStringLiteral("https://up.example.test/p"));
        EXPECT_EQ(Preferences::UpdateCACertificates(), QStringLiteral("/etc/up.pem"));
        // Setting what is already held changes nothing; the save keeps every key.
        const TransportableItemRef held = Preferences::Store()->Value(QStringLiteral("SendMail_Left"));
        Preferences::SetSendMailGeometry(Preferences::SendMailGeometry(QRect()));
        EXPECT_EQ(Preferences::Store()->Value(QStringLiteral("SendMail_Left")), held);
        Preferences::Save();
    }
    const QByteArray saved = ReadAll(FilePath());
    // Every key of the earlier file must still be in what was saved.
    for (const char* key : { "Last_Update_Check", "SkipVersion-2.1", "Main_Window_Width", "Main_Window_Height",
             "SendMail_Left", "SendMail_Top", "SendMail_Width", "SendMail_Height", "AddressBookVCardPath",
             "CrashReportServer", "SubscribeServiceURL", "SubscribeServiceCACertificates", "UpdateVersionListURL",
             "UpdateProductPageURL", "UpdateCACertificates" })
        EXPECT_TRUE(saved.contains("<key>" + QByteArray(key) + "</key>")) << key;
    EXPECT_TRUE(messages.Messages().empty());
}
