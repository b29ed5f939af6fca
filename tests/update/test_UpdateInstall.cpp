// The update road against the test HTTP server over TLS: a newer version
// offered, skipped and reminded; a download through a redirect chain with
// progress, verified by its signature (and refused when it does not
// verify), unpacked only when every entry stays in its top folder, and
// installed by an atomic swap that a kill cannot leave half done.
#include "UpdateTestTools.h"
#include "settings/Preferences.h"
#include "support/DesktopOpenerStandIn.h"
#include "ui/shell/menuMain.h"
#include "update/CheckVersionStrings.h"
#include "update/OnOpenVersionCheck.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateServices.h"
#include "update/UpdateSettings.h"
#include "update/WNDCheckNew.h"
#include "update/WNDDownloadUpdate.h"
#include "zip/ZipArchive.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;
using namespace qv::test;
using namespace qv::test::update;

namespace
{

// The list of files the program's install writes (as src/app/CMakeLists.txt
// does).
QByteArray Manifest(const QStringList& files)
{
    // The list names its own path as well, so the list file counts as one of the files the install
    // wrote; every line after the heading is a path relative to the program folder.
    return "# Quillvane installed files\n" + files.join('\n').toUtf8() + "\n" + UpdateInstaller::kManifestPath + "\n";
}

// The two files MakeProgram writes besides the list, in the order Manifest records them.
const QStringList kProgramFiles { "bin/quillvane", "share/quillvane/data.txt" };

// A program folder as its install leaves it: bin/quillvane prints its
// version, and the list of its files.
void MakeProgram(const QString& folder, const QString& version)
{
    QDir().mkpath(folder + "/bin");
    QDir().mkpath(folder + "/share/quillvane");
    // The script only echoes the version it was made with, so RunProgramIn can tell which program
    // a folder holds by what it prints.
    WriteAll(folder + "/bin/quillvane", "#!/bin/sh\necho " + version.toUtf8() + "\n");
    // Owner-only permissions with the execute bit, so RunProgram can start the script.
    QFile::setPermissions(folder + "/bin/quillvane", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The data file carries the version too, so a test can see whether the script and the data
    // come from the same install and not a mix of two.
    WriteAll(folder + "/share/quillvane/data.txt", "data of " + version.toUtf8());
    WriteAll(folder + "/" + UpdateInstaller::kManifestPath, Manifest(kProgramFiles));
}

// Every file and link below folder with its bytes (a link: its target), and
// every folder.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    // A QMap keeps the names sorted, so two snapshots compare equal only when they hold the same
    // names with the same contents.
    QMap<QString, QByteArray> items;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The name keeps its leading "/" relative to folder, e.g. "/bin/quillvane", so snapshots
        // of the same layout taken in different places compare equal.
        const QString name = info.filePath().mid(folder.size());
        // Links are tested before folders because isDir follows a link, and a link to a folder
        // must be recorded by its target and not walked as a folder.
        if (info.isSymLink())
            items[name] = "-> " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            items[name] = "(folder)";
        else
            items[name] = ReadAll(info.filePath());
    }
    return items;
}

QString RunProgramIn(const QString& folder)
{
    QByteArray out;
    // A non-zero exit or a failed start gives a text no version matches, so a broken install fails
    // any version comparison.
    if (RunProgram(folder + "/bin/quillvane", {}, &out) != 0)
        return "(does not run)";
    return QString::fromUtf8(out).trimmed();
}

// A ZIP archive python writes: each name with its data ("/" at the end: a
// folder; "->" in the data: a link with that target).
QByteArray PythonZip(const TempHome& home, const QList<QPair<QString, QByteArray>>& entries)
{
    // The archive is written into the temporary home, read back and deleted, so only its bytes
    // leave this function.
    const QString out = home.File("made.zip");
    // Python reads the output path as argv[1] and then name and data in pairs from argv[2]; the
    // fixed date means the bytes depend only on the entries, and create_system 3 makes the high 16
    // bits of external_attr a Unix mode: a link, a folder (with the DOS folder flag 0x10), or a
    // file that is executable only under a bin folder.
    QStringList args { "-c", R"PY(
import sys, zipfile, warnings
warnings.simplefilter('ignore')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(2, len(sys.argv), 2):
        name, data = sys.argv[i], sys.argv[i + 1].encode()
        info = zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6))
        info.create_system = 3
        if data.startswith(b'->'):
            info.external_attr = 0o120777 << 16
            data = data[2:]
        elif name.endswith('/'):
            info.external_attr = (0o40755 << 16) | 0x10
        else:
            info.external_attr = (0o100755 if '/bin/' in name else 0o100644) << 16
        z.writestr(info, data)
)PY",
        out };
    for (const auto& e : entries)
        args << e.first << QString::fromUtf8(e.second);
    QByteArray err;
    // A failing python fails the test with its error output, but the function still reads whatever
    // file was or was not written.
    EXPECT_EQ(RunProgram("python3", args, nullptr, &err), 0) << err.constData();
    const QByteArray bytes = ReadAll(out);
    QFile::remove(out);
    return bytes;
}

// Version 2.1 as its install leaves it, with more files when given; its list
// of files last.
QList<QPair<QString, QByteArray>> NewProgramEntries(
    const QString& top, const QList<QPair<QString, QByteArray>>& more = {})
{
    // Only the top folder and bin get folder entries and share does not, so the archive mixes
    // explicit folders with folders implied by file paths; share/link is a relative link to the
    // data file beside it.
    QList<QPair<QString, QByteArray>> entries { { top + "/", "" }, { top + "/bin/", "" },
        { top + "/bin/quillvane", "#!/bin/sh\necho 2.1\n" }, { top + "/share/quillvane/data.txt", "data of 2.1" },
        { top + "/share/link", "->quillvane/data.txt" } };
    // Listed paths are relative to the top folder, matching the form MakeProgram's list uses.
    QStringList listed { "bin/quillvane", "share/quillvane/data.txt", "share/link" };
    for (const auto& file : more) {
        entries << qMakePair(top + "/" + file.first, file.second);
        listed << file.first;
    }
    // The list goes last, so a caller can drop it with removeLast, as the unlisted-archive case
    // does.
    entries << qMakePair(top + "/" + UpdateInstaller::kManifestPath, Manifest(listed));
    return entries;
}

// Stands in for the desktop and the application; records what they were
// asked.
class UpdateRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The windows list themselves in the Window menu.
        menuMain::SetApplicationMenuBar(menuMain::Instance());
        saved_ = updateServices();
        UpdateServices& s = updateServices();
        s.LongVersion = [] { return QStringLiteral("2.0.1"); };
        s.DisplayName = [] { return QStringLiteral("Quillvane"); };
        s.DoForceUpdateOnCheck = [] { return false; };
        // Any https address is accepted and every other scheme is refused.
        s.OKToDownloadUpdate = [](const QString& url) { return url.startsWith("https://"); };
        // The lambda reads installed at each call, so a test that points installed at another
        // folder moves the program the update code sees with it.
        s.ApplicationFolder = [this] { return FolderItem(installed); };
        // Lets tests see that a check reached the application's own last-check setter, apart from
        // the Preferences value.
        s.SetSoftwareUpdateLastCheck = [this](double when) { lastCheck = when; };
        s.Quit = [this] { quitAsked = true; };
        installed = home.File("apps/quillvane");
        MakeProgram(installed, "2.0.1");
        Preferences::SetUpdateCACertificates(FixtureValue("ca", "ca_cert"));
        // The user answers the program's own question after a failed
        // download: its explanation is noted and "Download from Website"
        // pressed.
        answerer_.setInterval(10);
        QObject::connect(&answerer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            for (QAbstractButton* button : box->buttons())
                if (button->text() == "Download from Website") {
                    // Only the informative text of boxes with that button is recorded, so
                    // asked.size() counts failed downloads that were explained, and the texts let
                    // tests check the reason given.
                    asked << box->informativeText();
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
        });
        answerer_.start();
    }
    void TearDown() override
    {
        answerer_.stop();
        // Windows a test left open are closed, and the wait below lets them finish closing while
        // the test services are still in place, before saved_ is restored.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WNDCheckNew*>(w) || qobject_cast<WNDDownloadUpdate*>(w))
                w->close();
        RunUntil([] { return !WNDCheckNew::OpenInstance() && !WNDDownloadUpdate::OpenInstance(); });
        updateServices() = saved_;
    }

    // Serves a version list offering download (with its SHA-256, signature
    // and size when given) and points the settings at it.
    void OfferVersion(const QString& version, const QString& download = QString(), const QString& sha = QString(),
        const QString& signature = QString(), const QString& size = QString())
    {
        // An empty argument becomes an empty list, so the served version list has no download,
        // checksum, signature or size entry for it.
        const auto one = [](const QString& v) { return v.isEmpty() ? QStringList() : QStringList { v }; };
        const QString list = served.Put("list.plist",
            VersionList(version, one(download), one(sha), one(signature), "What is new in " + version, one(size)));
        // Later checks, from the menu or from CheckForUpdates, read this list.
        Preferences::SetUpdateVersionListURL(list);
    }

    // Downloads data, served as name, as version 2.1 (signed as such), with
    // the window until it has finished: ready to install, offering the
    // download, or closed after a failure.
    QPointer<WNDDownloadUpdate> Download(const QString& name, const QByteArray& data)
    {
        QPointer<WNDDownloadUpdate> w = WNDDownloadUpdate::Instance();
        // The arguments are the file's address, the product page offered after a failure, its
        // SHA-256, a signature for version 2.1, and that version.
        w->GetFile(served.Put(name, data), "https://example.test/product", key.Sha256(data),
            key.SignatureOf(data, "2.1"), "2.1");
        EXPECT_TRUE(RunUntil([&] {
            // The three ends named above: the window closed after a failure, the label reads ready
            // to install, or the button offers Show Download when the update is not installed;
            // RunUntil failing leaves w in whatever state it reached.
            return !w || w->TXTLabel->text() == CheckVersionStrings_kReadytoInstall()
                || w->PBMainButton->text() == "Show Download";
        }));
        return w;
    }

    // The signature the maker's commands in UpdateSignature.h make, run as
    // written there with openssl.
    QString SignWithOpenssl(const QByteArray& data, const QString& version)
    {
        // The key and the archive are written into the temporary home, and the script runs there
        // with the same file name the maker's commands use.
        WriteAll(home.File("maker.pem"), key.PrivateKeyPem());
        WriteAll(home.File("quillvane-2.1.zip"), data);
        // $1 is the home folder and $2 the version, with "sh" as $0; the message names the
        // product, the version and the archive's SHA-256, openssl signs it as given with -rawin,
        // and base64 -w0 prints the signature on a single line.
        const QString script
            = "cd \"$1\" && sha=$(sha256sum quillvane-2.1.zip | cut -d' ' -f1) && "
              "printf 'Quillvane update\\nproduct: Quillvane\\nversion: %s\\nsha256: %s\\n' \"$2\" "
              "\"$sha\" > message && openssl pkeyutl -sign -rawin -inkey maker.pem -in message | base64 -w0";
        QByteArray out, err;
        EXPECT_EQ(RunProgram("sh", { "-c", script, "sh", home.Path(), version }, &out, &err), 0) << err.constData();
        // The trailing newline base64 may print is trimmed away so the signature can be served as
        // a list value.
        return QString::fromLatin1(out).trimmed();
    }

    // The download folders left in the program's temporary folder.
    QStringList DownloadsLeft() const
    {
        QStringList left;
        // Searches the whole temporary home for folders named download-* or unpack-*, hidden ones
        // included, so a failure that leaves one anywhere shows up.
        QDirIterator it(
            home.Path(), { "download-*", "unpack-*" }, QDir::Dirs | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next();
        return left;
    }

    TempHome home;
    Served served;
    TestKey key;
    // Signatures made with key verify and signatures from any other TestKey do not, as the refused
    // cases below depend on.
    UpdateSettings::ScopedPublicKey useTestKey { key.PublicKey() };
    MessageRecorder messages;
    QString installed;
    QStringList asked;
    // The browser and the file manager: what they were asked to open.
    DesktopOpenerStandIn browser { 0 };
    double lastCheck = 0;
    // Set by the Quit service, which Install and Relaunch reaches.
    bool quitAsked = false;

private:
    UpdateServices saved_;
    QTimer answerer_;
};

TEST(UpdateDownloadName, ComesFromTheLastPathSegmentOnly)
{
    // Only the last path segment decides the extension, and only a short, plain one is kept: a dot
    // in a folder name, a query string, an overlong extension, a percent-encoded slash, or a
    // character such as "!" all leave the name without one.
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        { "https://h.test/a/update.zip", "Quillvane Download.zip" },
        { "https://h.test/a/update.ZIP?x=1.exe", "Quillvane Download.ZIP" },
        { "https://h.test/a.b/update", "Quillvane Download" },
        { "https://h.test/update.verylongext", "Quillvane Download" },
        { "https://h.test/x.zip/..%2F..%2Fevil.sh", "Quillvane Download.sh" },
        { "https://h.test/x.a%2Fb", "Quillvane Download" },
        { "https://h.test/x.z!p", "Quillvane Download" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WNDDownloadUpdate::DownloadFileName(c.url), c.name) << c.url;
}

TEST_F(UpdateRoad, ArchivesWithEntriesOutsideTheirTopItemAreRefused)
{
    const struct {
        QList<QPair<QString, QByteArray>> entries;
        // An empty top marks an archive CheckArchive must refuse.
        QString top; // empty: refused
    } cases[] = {
        { NewProgramEntries("quillvane-2.1"), "quillvane-2.1" },
        // No folder entries: the first component of the first entry.
        { { { "app/bin/quillvane", "x" }, { "app/share/a", "y" } }, "app" },
        { { { "app/x", "x" }, { "../evil", "y" } }, "" },
        { { { "app/x", "x" }, { "app/../../evil", "y" } }, "" },
        { { { "/abs/x", "x" } }, "" },
        { { { "app/x", "x" }, { "other/y", "y" } }, "" },
        { { { "app/x", "x" }, { "app/l", "->../../outside" } }, "" },
        { { { "app/x", "x" }, { "app/l", "->/etc/passwd" } }, "" },
        { { { "app/sub/x", "x" }, { "app/sub/l", "->../x" } }, "app" },
    };
    for (const auto& c : cases) {
        const QString path = home.File("check.zip");
        WriteAll(path, PythonZip(home, c.entries));
        ZipArchive archive;
        // Each case overwrites check.zip, so each archive is opened fresh.
        ASSERT_TRUE(archive.Open(FolderItem(path), false));
        QString why;
        // The last entry names the case, since it usually holds the entry that escapes.
        EXPECT_EQ(UpdateInstaller::CheckArchive(archive, &why), c.top) << c.entries.last().first.toStdString();
        if (c.top.isEmpty()) {
            // Only refused cases have to fill in why, and the text must start with this phrase.
            EXPECT_TRUE(why.startsWith("The archive holds an entry outside its top folder")) << why.toStdString();
        }
    }
}

TEST_F(UpdateRoad, InstallSwapsAtomicallyAndAKillLeavesARunnableProgram)
{
    // Killed after each step: the installed folder runs, old or new, never
    // a mix.
    for (const char* killAt : { "staged", "swapped" }) {
        // For each step name the child is killed just after the installer reports that step, and
        // the parent checks what the kill left behind.
        SCOPED_TRACE(killAt);
        const QString fresh = home.File(QString("new-") + killAt);
        MakeProgram(fresh, "2.1");
        // The install runs in a forked child so SIGKILL ends only the child, as a killed update
        // would, while the test process carries on to inspect the folder.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UpdateInstaller::Install(fresh, installed, nullptr, [killAt](const char* step) {
                if (qstrcmp(step, killAt) == 0)
                    ::raise(SIGKILL);
            });
            // _exit ends the child without running the parent's destructors and exit handlers; if
            // the step is never reported the child ends here normally and the WIFSIGNALED check
            // below fails.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        const QString runs = RunProgramIn(installed);
        EXPECT_TRUE(runs == "2.0.1" || runs == "2.1") << runs.toStdString();
        // The data file must carry the same version the script prints, so a folder holding one
        // file from each install fails here.
        EXPECT_EQ(ReadAll(installed + "/share/quillvane/data.txt"), "data of " + runs.toUtf8());
        // A kill after "staged" must leave the old program and a kill after "swapped" the new one.
        EXPECT_EQ(runs, QString(killAt) == QLatin1String("staged") ? "2.0.1" : "2.1");
        // A fresh 2.0.1 folder is built beside the installed one and renamed into its place, so
        // the next step name starts from the old program again.
        MakeProgram(installed + "-reset", "2.0.1");
        QDir(installed).removeRecursively();
        QDir().rename(installed + "-reset", installed);
    }

    // A whole install: the new program under the old one's name, the old
    // one in the trash, nothing left beside it.
    const QString fresh = home.File("unpacked/quillvane-2.1");
    MakeProgram(fresh, "2.1");
    QString why;
    ASSERT_TRUE(UpdateInstaller::Install(fresh, installed, &why)) << why.toStdString();
    EXPECT_EQ(RunProgramIn(installed), "2.1");
    // The new folder is moved into place and not copied, so nothing of it is left where it was
    // unpacked.
    EXPECT_FALSE(QFileInfo::exists(fresh));
    QStringList beside = QDir(home.File("apps")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    beside.removeAll("quillvane");
    // Nothing left beside the program may have "update" in its name, as staging or backup folders
    // of the swap would.
    EXPECT_TRUE(beside.filter("update").isEmpty()) << beside.join(' ').toStdString();
    // A source folder that does not exist fails and leaves the installed 2.1 in place.
    EXPECT_FALSE(UpdateInstaller::Install(home.File("missing"), installed, &why));
    EXPECT_EQ(RunProgramIn(installed), "2.1");
}

TEST_F(UpdateRoad, ANewerVersionIsOfferedSkippedAndReminded)
{
    OfferVersion("2.1");
    CheckForUpdatesFromMenu();
    // The check runs asynchronously, so the window is waited for rather than expected right away.
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() != nullptr; }));
    WNDCheckNew* w = WNDCheckNew::OpenInstance();
    EXPECT_EQ(w->windowTitle(), "Software Update");
    EXPECT_EQ(w->StaticText1->text(), "A new version of Quillvane is available");
    EXPECT_EQ(
        w->TxtINfo->text(), "Quillvane 2.1 is now available (you have 2.0.1). Would you like to download it now?");
    EXPECT_EQ(w->EditField1->toPlainText(), "What is new in 2.1");
    EXPECT_TRUE(w->PBRemindMeLater->isVisible());
    // A check from the menu records its time in the preferences too.
    EXPECT_NE(Preferences::LastUpdateCheck(), 0);

    // Remind Me Later stores nothing: the next check offers it again.
    QTest::mouseClick(w->PBRemindMeLater, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() == nullptr; }));
    EXPECT_FALSE(Preferences::VersionSkipped("2.1"));
    // The check offers 2.1 again, which shows Remind Me Later stored no skip; the application's
    // own last-check setter is reached as well.
    CheckForUpdates(true);
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() != nullptr; }));
    EXPECT_NE(lastCheck, 0);

    // Skip: the start-up check and Check Now show nothing for it, the menu
    // item still offers it.
    QTest::mouseClick(WNDCheckNew::OpenInstance()->PBSkipThisVersion, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() == nullptr; }));
    EXPECT_TRUE(Preferences::VersionSkipped("2.1"));
    // Clearing the time makes the wait below end only once this check has recorded its own.
    Preferences::SetLastUpdateCheck(0);
    CheckForUpdates(true);
    ASSERT_TRUE(RunUntil([] { return Preferences::LastUpdateCheck() != 0; }));
    EXPECT_EQ(WNDCheckNew::OpenInstance(), nullptr);
    // A skipped version yields neither a window nor a message.
    EXPECT_TRUE(messages.Messages().empty());
    CheckForUpdatesFromMenu();
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() != nullptr; }));

    // Up to date, and a failure: one message each.
    OfferVersion("2.0.1");
    CheckForUpdates(true);
    ASSERT_TRUE(RunUntil([&] { return messages.Messages().size() == 1; }));
    EXPECT_EQ(messages.Messages()[0].message,
        "Your copy is up to date!\n\nQuillvane 2.0.1 is currently the newest version available.");
    // The test server answers this path with status 500, so the check fails.
    Preferences::SetUpdateVersionListURL(FixtureValue("http", "tls_base_url") + "/status/500");
    CheckForUpdates(true);
    ASSERT_TRUE(RunUntil([&] { return messages.Messages().size() == 2; }));
    EXPECT_EQ(messages.Messages()[1].message,
        "An error occurred while trying to check for updates\n\nCheck your internet connection and try again later");
    // The start-up check shows nothing.
    Preferences::SetLastUpdateCheck(0);
    // The list still fails, but a start-up check reports nothing, so the count stays at the two
    // messages above.
    CheckForUpdates(false);
    ASSERT_TRUE(RunUntil([] { return Preferences::LastUpdateCheck() != 0; }));
    EXPECT_EQ(messages.Messages().size(), 2u);
}

TEST_F(UpdateRoad, AVerifiedDownloadIsInstalledThroughARedirectChain)
{
    // With a file that does not compress to nothing, so the download takes
    // several pieces.
    QByteArray noise;
    // A fixed seed gives the same 100000 characters each run; each is '!' plus a value from 0 to
    // 89, so every character is printable (from '!' to 'z') and passes through PythonZip's text
    // arguments, and the data barely compresses.
    quint32 seed = 12345;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += char('!' + (seed >> 16) % 90);
    }
    const QList<QPair<QString, QByteArray>> entries
        = NewProgramEntries("quillvane-2.1", { { QStringLiteral("share/quillvane/noise.txt"), noise } });
    const QByteArray zip = PythonZip(home, entries);
    // Over 50 KiB, so the progress bar sees several values before the download ends.
    ASSERT_GT(zip.size(), 50 * 1024);
    const QString file = served.Put("quillvane-2.1.zip", zip);
    // The list names a .zip address that redirects twice.
    served.Put("hop2.zip", "", "302\nLocation: " + file.toUtf8() + "\n");
    const QString start = served.Put("hop1.zip", "", "301\nLocation: hop2.zip\n"); // relative

    // Install Update in the new-version window starts the download.
    OfferVersion("2.1", start, key.Sha256(zip), SignWithOpenssl(zip, "2.1"), QString::number(zip.size()));
    CheckForUpdatesFromMenu();
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() != nullptr; }));
    // The download window Install Update uses, watched from the start: the
    // bar (in KiB) while the file arrives.
    QPointer<WNDDownloadUpdate> w = WNDDownloadUpdate::Instance();
    QList<int> downloadValues;
    int downloadMaximum = -1;
    // The window is the connection's context, so the lambda stops being called once the window is
    // gone; only values during downloading with a real maximum are kept, which leaves out the
    // final 1 of 1.
    QObject::connect(w->PBTransfer, &QProgressBar::valueChanged, w, [&](int value) {
        // (At the end the bar is set full, as 1 of 1.)
        if (w->TXTLabel->text() == CheckVersionStrings_kDownloadingUpdate() && w->PBTransfer->maximum() > 1) {
            downloadValues << value;
            downloadMaximum = w->PBTransfer->maximum();
        }
    });
    // The click starts the download in the window taken above.
    QTest::mouseClick(WNDCheckNew::OpenInstance()->PBGetUpdate, Qt::LeftButton);
    ASSERT_EQ(WNDDownloadUpdate::OpenInstance(), w.data());
    EXPECT_EQ(w->windowTitle(), "Updating Quillvane");
    ASSERT_TRUE(RunUntil([&] { return !w || w->TXTLabel->text() == CheckVersionStrings_kReadytoInstall(); }))
        << asked.join('|').toStdString();
    ASSERT_TRUE(w);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    ASSERT_FALSE(downloadValues.isEmpty());
    // The bar counts in KiB with one more unit than whole KiB: a 100500-byte file gives 100500 /
    // 1024 = 98, so the maximum is 99 and the last value seen while downloading is 98.
    EXPECT_EQ(downloadMaximum, int(zip.size() / 1024 + 1));
    EXPECT_TRUE(std::is_sorted(downloadValues.begin(), downloadValues.end()));
    EXPECT_EQ(downloadValues.last(), int(zip.size() / 1024));
    EXPECT_EQ(RunProgramIn(installed), "2.1");
    // The relative link from the archive now resolves to the data file inside the installed
    // folder.
    EXPECT_EQ(QFileInfo(installed + "/share/link").symLinkTarget(), installed + "/share/quillvane/data.txt");
    EXPECT_EQ(w->PBMainButton->text(), "Install and Relaunch");
    EXPECT_TRUE(w->txtTransfer->isHidden());
    // The old program went to the trash.
    QDirIterator trash(home.Path(), { "*quillvane*" }, QDir::Dirs | QDir::Hidden, QDirIterator::Subdirectories);
    bool trashed = false;
    while (trash.hasNext()) {
        const QString path = trash.next();
        if (path.contains("/Trash/files/") && RunProgramIn(path) == "2.0.1")
            trashed = true;
    }
    EXPECT_TRUE(trashed);
    // After a finished install the main button asks the application to quit by way of the Quit
    // service.
    QTest::mouseClick(w->PBMainButton, Qt::LeftButton);
    EXPECT_TRUE(quitAsked);
}

TEST_F(UpdateRoad, UnverifiedOrUnsafeDownloadsAreNeverInstalled)
{
    const QByteArray good = PythonZip(home, NewProgramEntries("quillvane-2.1"));
    const QString goodUrl = served.Put("good.zip", good);
    TestKey otherKey;
    QByteArray tampered = good;
    // Flipping the lowest bit of the middle byte changes the SHA-256 while the list still gives
    // the good file's checksum and signature.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 1);
    const QString tamperedUrl = served.Put("tampered.zip", tampered);
    QList<QPair<QString, QByteArray>> slipEntries = NewProgramEntries("quillvane-2.1");
    slipEntries.append(qMakePair(QStringLiteral("../escaped.txt"), QByteArray("evil")));
    const QByteArray slip = PythonZip(home, slipEntries);
    const QString slipUrl = served.Put("slip.zip", slip);

    const struct {
        const char* what;
        QString url;
        QString sha;
        QString signature;
        const char* because;
    } cases[] = {
        { "signed by another key", goodUrl, key.Sha256(good), otherKey.SignatureOf(good, "2.1"),
            "signature does not verify" },
        { "changed on the way", tamperedUrl, key.Sha256(good), key.SignatureOf(good, "2.1"), "SHA-256 differs" },
        { "a \"../\" entry", slipUrl, key.Sha256(slip), key.SignatureOf(slip, "2.1"), "outside its top folder" },
        { "a server error", FixtureValue("http", "tls_base_url") + "/status/404", key.Sha256(good),
            key.SignatureOf(good, "2.1"), "The server answered 404" },
        { "an untrusted server", FixtureValue("http", "untrusted_base_url") + "/files/" + served.name + "/good.zip",
            key.Sha256(good), key.SignatureOf(good, "2.1"), "" },
        // The signature names what the file is: another version or product
        // does not verify.
        { "signed as another version", goodUrl, key.Sha256(good), key.SignatureOf(good, "0.1"),
            "signature does not verify for Quillvane 2.1" },
        { "signed for another product", goodUrl, key.Sha256(good), key.SignatureOf(good, "2.1", "Other"),
            "signature does not verify" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        browser.Clear();
        QPointer<WNDDownloadUpdate> w = WNDDownloadUpdate::Instance();
        w->GetFile(c.url, "https://example.test/product", c.sha, c.signature, "2.1");
        // Every case must close the window, whatever step it fails at.
        ASSERT_TRUE(RunUntil([&] { return !w; }));
        ASSERT_EQ(asked.size(), 1); // one failure, one dialog
        EXPECT_TRUE(asked[0].contains(c.because)) << asked[0].toStdString();
        EXPECT_EQ(browser.OpenedWhenAnswered(), QStringList { "https://example.test/product" });
        EXPECT_EQ(RunProgramIn(installed), "2.0.1");
        EXPECT_FALSE(QFileInfo::exists(home.File("apps/escaped.txt")));
        // A refused download leaves no download or unpack folder behind.
        EXPECT_EQ(DownloadsLeft(), QStringList());
    }

    // A signed archive of a version not newer than the running 2.0.1, even
    // where the list claims a newer one.
    for (const char* version : { "2.0.1", "2.0" }) {
        asked.clear();
        QPointer<WNDDownloadUpdate> w = WNDDownloadUpdate::Instance();
        w->GetFile(goodUrl, "https://example.test/product", key.Sha256(good), key.SignatureOf(good, version), version);
        ASSERT_TRUE(RunUntil([&] { return !w; }));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains("not newer than the running version 2.0.1")) << asked[0].toStdString();
        EXPECT_EQ(RunProgramIn(installed), "2.0.1");
    }
    asked.clear();
    browser.Clear();
    // The list offers 9.9 but the signature is made for 0.1, so the file does not verify for the
    // version the list names, and the message names 9.9.
    OfferVersion("9.9", goodUrl, key.Sha256(good), key.SignatureOf(good, "0.1"));
    CheckForUpdatesFromMenu();
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() != nullptr; }));
    QTest::mouseClick(WNDCheckNew::OpenInstance()->PBGetUpdate, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return asked.size() == 1; }));
    EXPECT_TRUE(asked[0].contains("signature does not verify for Quillvane 9.9")) << asked[0].toStdString();
    EXPECT_EQ(RunProgramIn(installed), "2.0.1");
    // Both windows must be gone before the browser is checked, since the product page is opened
    // when the dialog is answered.
    ASSERT_TRUE(RunUntil([] { return !WNDDownloadUpdate::OpenInstance() && !WNDCheckNew::OpenInstance(); }));
    EXPECT_EQ(browser.OpenedWhenAnswered(), QStringList { "https://example.test/product" });

    // A list without a checksum or a signature: Install Update says why
    // nothing is downloaded, and offers the product page.
    const struct {
        QString sha;
        QString signature;
        const char* because;
    } unsigned_[] = {
        { key.Sha256(good), "", "offers Quillvane 2.1 with no signature for its download" },
        { "", key.SignatureOf(good, "2.1"), "offers Quillvane 2.1 with no checksum for its download" },
        { "", "", "offers Quillvane 2.1 with no checksum and no signature for its download" },
    };
    for (const auto& c : unsigned_) {
        SCOPED_TRACE(c.because);
        asked.clear();
        browser.Clear();
        OfferVersion("2.1", goodUrl, c.sha, c.signature);
        CheckForUpdatesFromMenu();
        ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() != nullptr; }));
        QTest::mouseClick(WNDCheckNew::OpenInstance()->PBGetUpdate, Qt::LeftButton);
        ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() == nullptr; }));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(c.because)) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains("cannot make sure the download is the maker's own and does not install it"))
            << asked[0].toStdString();
        EXPECT_EQ(WNDDownloadUpdate::OpenInstance(), nullptr);
        EXPECT_EQ(browser.OpenedWhenAnswered(), QStringList { "https://example.test/product" });
        EXPECT_EQ(RunProgramIn(installed), "2.0.1");
    }

    // A disk image is shown in its folder, never opened.
    const QByteArray image("not really a disk image");
    browser.Clear();
    QPointer<WNDDownloadUpdate> w = WNDDownloadUpdate::Instance();
    w->GetFile(served.Put("update.dmg", image), "", key.Sha256(image), key.SignatureOf(image, "2.1"), "2.1");
    ASSERT_TRUE(RunUntil([&] { return !w; }));
    const QStringList shown = browser.OpenedWhenAnswered();
    ASSERT_EQ(shown.size(), 1);
    // The file keeps the name DownloadFileName gives it.
    EXPECT_EQ(ReadAll(shown[0] + "/Quillvane Download.dmg"), image);
    // The mask covers every group and other permission, so the folder holding the download must be
    // open to its owner only.
    EXPECT_EQ(QFileInfo(shown[0]).permissions() & 0x0077, 0);
}

TEST_F(UpdateRoad, OnlyAFolderHoldingTheProgramAloneIsReplaced)
{
    const QByteArray zip = PythonZip(home, NewProgramEntries("quillvane-2.1"));
    // Files of other programs and of the user, of kinds that share a prefix with the program; none
    // of them is in its list of files.
    const auto others = [](const QString& prefix) {
        WriteAll(prefix + "/bin/other-program", "#!/bin/sh\necho other\n");
        QDir().mkpath(prefix + "/share/keyrings");
        WriteAll(prefix + "/share/keyrings/login.keyring", "the desktop keyring");
        QDir().mkpath(prefix + "/lib/python3/site-packages/pkg");
        WriteAll(prefix + "/lib/python3/site-packages/pkg/__init__.py", "x = 1\n");
        QDir().mkpath(prefix + "/share/Quillvane");
        WriteAll(prefix + "/share/Quillvane/Quillvane History", "the history database");
    };
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        const char* because;
    } cases[] = {
        // Installed as ~/.local/bin/quillvane: the folder above bin is shared.
        { "a shared prefix",
            [&](const QString& prefix) {
                MakeProgram(prefix, "2.0.1");
                others(prefix);
            },
            "the program did not install" },
        // A package manager's installation: no list of the program's own.
        { "no list of the program's files",
            [&](const QString& prefix) {
                MakeProgram(prefix, "2.0.1");
                QFile::remove(prefix + "/" + UpdateInstaller::kManifestPath);
            },
            "has no list of the program's files" },
        { "an empty folder of another program",
            [&](const QString& prefix) {
                MakeProgram(prefix, "2.0.1");
                QDir().mkpath(prefix + "/lib/games");
            },
            "holds a folder the program did not install: lib" },
        { "a list naming files outside",
            [&](const QString& prefix) {
                MakeProgram(prefix, "2.0.1");
                others(prefix);
                WriteAll(prefix + "/" + UpdateInstaller::kManifestPath,
                    Manifest({ "bin/quillvane", "share/quillvane/data.txt", "../keyrings/login.keyring" }));
            },
            "names a path outside it" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own caseN folder with the program in prefix under it, so
        // Snapshot(around) also covers anything written beside the program folder.
        const QString around = home.File(QString("case%1").arg(++n));
        installed = around + "/prefix";
        c.make(installed);
        const QMap<QString, QByteArray> before = Snapshot(around);

        // The window says why and offers the verified download instead.
        QPointer<WNDDownloadUpdate> w = Download("quillvane-2.1.zip", zip);
        ASSERT_TRUE(w);
        EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
        EXPECT_EQ(w->TXTLabel->text(), "The update is downloaded and verified");
        EXPECT_TRUE(w->txtTransfer->text().contains(c.because)) << w->txtTransfer->text().toStdString();
        // Nothing of it is clipped: the labels wrap, the window grows, the
        // button fits its caption below them.
        const QRect inside = w->centralWidget()->rect();
        for (QLabel* label : { w->TXTLabel, w->txtTransfer }) {
            EXPECT_TRUE(label->isVisible());
            // A label at least as tall as its wrapped text needs shows all of it.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            EXPECT_TRUE(inside.contains(label->geometry())) << label->text().toStdString();
        }
        EXPECT_GE(w->PBMainButton->width(), w->PBMainButton->sizeHint().width());
        EXPECT_TRUE(inside.contains(w->PBMainButton->geometry()));
        EXPECT_FALSE(w->PBMainButton->geometry().intersects(w->txtTransfer->geometry()));
        EXPECT_GT(w->centralWidget()->height(), 111);

        // Its full path is given, selectable, and "Show Download" opens its
        // folder.
        const QString kept = w->txtDownloadPath->text();
        EXPECT_TRUE(w->txtDownloadPath->isVisible());
        EXPECT_TRUE(w->txtDownloadPath->isReadOnly());
        EXPECT_TRUE(inside.contains(w->txtDownloadPath->geometry()));
        EXPECT_FALSE(w->txtDownloadPath->geometry().intersects(w->txtTransfer->geometry()));
        EXPECT_FALSE(w->txtDownloadPath->geometry().intersects(w->PBMainButton->geometry()));
        EXPECT_EQ(ReadAll(kept), zip);
        browser.Clear();
        QTest::mouseClick(w->PBMainButton, Qt::LeftButton);
        ASSERT_TRUE(RunUntil([&] { return !w; }));
        // Show Download opens the folder that holds the download, not the file itself.
        EXPECT_EQ(browser.OpenedWhenAnswered(), QStringList { QFileInfo(kept).absolutePath() });
        EXPECT_EQ(ReadAll(kept), zip);
        // Every file in and beside the folder is as it was.
        EXPECT_EQ(Snapshot(around), before);
        EXPECT_EQ(RunProgramIn(installed), "2.0.1");

        // Nor does the installer itself take it.
        const QString fresh = home.File(QString("fresh%1/quillvane-2.1").arg(n));
        MakeProgram(fresh, "2.1");
        QString why;
        EXPECT_FALSE(UpdateInstaller::Install(fresh, installed, &why));
        EXPECT_TRUE(why.contains(c.because)) << why.toStdString();
        EXPECT_EQ(Snapshot(around), before);
    }

    // An archive whose program lacks its list of files is not installed
    // either: the next update could not tell it from a shared folder.
    installed = home.File("apps/quillvane");
    QList<QPair<QString, QByteArray>> unlisted = NewProgramEntries("quillvane-2.1");
    // Drops the archive's list of files, which NewProgramEntries always puts last.
    unlisted.removeLast();
    const QMap<QString, QByteArray> before = Snapshot(home.File("apps"));
    // The downloads kept by the cases above stay; this refusal must add none of its own.
    const QStringList kept = DownloadsLeft(); // the downloads offered above
    QPointer<WNDDownloadUpdate> w = Download("unlisted.zip", PythonZip(home, unlisted));
    // A null window means the failure closed it and was explained in a dialog.
    EXPECT_FALSE(w);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("has no list of the program's files")) << asked[0].toStdString();
    EXPECT_EQ(Snapshot(home.File("apps")), before);
    EXPECT_EQ(DownloadsLeft(), kept);
}

// "Show Download" on a desktop whose file manager cannot show the folder,
// or that has no opener at all: the user is told, with the folder and the
// download's full path.
TEST_F(UpdateRoad, ShowDownloadSaysWhereTheDownloadIsWhenTheDesktopCannotShowIt)
{
    const QByteArray zip = PythonZip(home, NewProgramEntries("quillvane-2.1"));
    // A package manager's installation, which the update does not replace.
    QFile::remove(installed + "/" + UpdateInstaller::kManifestPath);
    // Two desktops: one whose opener fails to show the folder and one with no opener at all.
    for (const int opener : { 3, int(DesktopOpenerStandIn::kNoOpener) }) {
        SCOPED_TRACE(opener);
        QPointer<WNDDownloadUpdate> w = Download("quillvane-2.1.zip", zip);
        ASSERT_TRUE(w);
        const QString kept = w->txtDownloadPath->text();
        EXPECT_EQ(ReadAll(kept), zip);
        messages.Clear();
        {
            DesktopOpenerStandIn desktop(opener);
            QTest::mouseClick(w->PBMainButton, Qt::LeftButton);
            ASSERT_TRUE(RunUntil([&] { return !w && !messages.Messages().empty(); }));
            // With no opener nothing is asked; otherwise the folder holding the download is asked
            // for and fails.
            EXPECT_EQ(desktop.OpenedWhenAnswered(),
                opener == DesktopOpenerStandIn::kNoOpener ? QStringList()
                                                          : QStringList { QFileInfo(kept).absolutePath() });
        }
        ASSERT_EQ(messages.Messages().size(), 1u);
        const MessageBoxRequest& m = messages.Messages()[0];
        // The message names the folder and the explanation the full path, so the user can still
        // find the download.
        EXPECT_TRUE(m.message.contains("The folder \"" + QFileInfo(kept).absolutePath() + "\" could not be opened"))
            << m.message.toStdString();
        EXPECT_TRUE(m.explanation.contains(kept)) << m.explanation.toStdString();
        EXPECT_EQ(ReadAll(kept), zip);
    }
}

TEST_F(UpdateRoad, OversizedEndlessAndTricklingDownloadsEndAndLeaveNothing)
{
    // 5000 bytes is 4 K in the messages, since 5000 / 1024 = 4 in whole K.
    const QByteArray body(5000, 'z');
    const QString base = FixtureValue("http", "tls_base_url");
    const struct {
        const char* what;
        QString url;
        qint64 listedSize;
        qint64 cap;
        int deadlineMs;
        const char* because; // empty: the time-out message
    } cases[] = {
        { "longer than the list says", served.Put("big.zip", body), 1000, WNDDownloadUpdate::kMaximumDownloadBytes,
            WNDDownloadUpdate::kDownloadDeadlineMs, "is larger (4 K) than an update" },
        { "a stated length over the cap", served.Put("big.zip", body), -1, 1000, WNDDownloadUpdate::kDownloadDeadlineMs,
            "is larger (4 K) than an update" },
        { "an endless body", base + "/slow?chunks=10000000&ms=0", -1, 100000, WNDDownloadUpdate::kDownloadDeadlineMs,
            "grew larger than an update of Quillvane can be (97 K)" },
        { "a body that trickles in", base + "/slow?chunks=100000&ms=100", -1, WNDDownloadUpdate::kMaximumDownloadBytes,
            1500, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        // The message count before the case, so the time-out case can check that exactly one
        // message was added.
        const size_t shown = messages.Messages().size();
        QPointer<WNDDownloadUpdate> w = WNDDownloadUpdate::Instance();
        // The cap and the deadline are per-window fields, set before GetFile starts the download.
        w->MaximumDownloadBytes = c.cap;
        w->DownloadDeadlineMs = c.deadlineMs;
        w->GetFile(
            c.url, "https://example.test/product", key.Sha256(body), key.SignatureOf(body, "2.1"), "2.1", c.listedSize);
        ASSERT_TRUE(RunUntil([&] { return !w; }));
        // A non-empty because marks a failure explained in a dialog; an empty one marks a time-out
        // shown as a plain message without a dialog.
        if (*c.because) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].contains(c.because)) << asked[0].toStdString();
        } else {
            EXPECT_TRUE(asked.isEmpty());
            ASSERT_EQ(messages.Messages().size(), shown + 1);
            EXPECT_EQ(messages.Messages().back().message, CheckVersionStrings_kTimoutWhileDownloading());
        }
        // Every way a download ends leaves no download or unpack folder and the program as it was.
        EXPECT_EQ(DownloadsLeft(), QStringList());
        EXPECT_EQ(RunProgramIn(installed), "2.0.1");
    }
}

TEST_F(UpdateRoad, ADownloadFromAnotherServerIsExplainedAndOffersTheProductPage)
{
    const QByteArray zip = PythonZip(home, NewProgramEntries("quillvane-2.1"));
    const QString elsewhere = "https://127.0.0.1:1/quillvane-2.1.zip";
    updateServices().OKToDownloadUpdate = [](const QString&) { return false; };
    OfferVersion("2.1", elsewhere, key.Sha256(zip), key.SignatureOf(zip, "2.1"));
    CheckForUpdatesFromMenu();
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() != nullptr; }));
    QTest::mouseClick(WNDCheckNew::OpenInstance()->PBGetUpdate, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() == nullptr; }));
    ASSERT_EQ(asked.size(), 1);
    // The message names the list's host and port, taken here from the list's address so the
    // expected text follows whatever port the test server uses.
    const QUrl list(Preferences::UpdateVersionListURL());
    EXPECT_TRUE(asked[0].contains("only over https from the server that published the version list (localhost:"
        + QString::number(list.port()) + ")"))
        << asked[0].toStdString();
    // The refused address is named in the message, and the product page is offered in its place.
    EXPECT_TRUE(asked[0].contains(elsewhere));
    EXPECT_EQ(browser.OpenedWhenAnswered(), QStringList { "https://example.test/product" });
    EXPECT_EQ(WNDDownloadUpdate::OpenInstance(), nullptr);
    EXPECT_EQ(RunProgramIn(installed), "2.0.1");
}

} // namespace
