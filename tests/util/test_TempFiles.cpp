/*
 * Tests NewTempFile and ReplaceFileWithTemp. Temp files are made in a private folder of the
 * user's, and a replace moves the new content onto the destination while keeping the old file's
 * mode, owner, group and codes. It removes the temp and leaves no side files behind. On failure
 * the old file must stay intact and the temp must still go, with one message through the recorder
 * unless quiet, or the text handed back when a string is passed. The fixture supplies a private
 * home, a message recorder, a destination folder and counters for what is left over.
 */
#include "framework/Exceptions.h"
#include "support/TestSupport.h"
#include "util/ErrorTrail.h"
#include "util/FolderItemExtension.h"
#include "util/TempFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;
using qv::test::MessageRecorder;
using qv::test::ReadAll;
using qv::test::ReadOnlyFolder;
using qv::test::TempHome;
using qv::test::WriteAll;

namespace
{

class TempFilesTest : public ::testing::Test
{
protected:
    TempHome home;
    MessageRecorder messages;
    QTemporaryDir dir;

    FolderItem MakeTemp(const QByteArray& content)
    {
        FolderItem temp = NewTempFile();
        EXPECT_FALSE(temp.IsNil());
        WriteAll(temp.NativePath(), content);
        return temp;
    }

    // Counts files, hidden ones included, still in the "Quillvane" temporary folder; a successful
    // replace leaves none.
    int TempCount() const
    {
        return QDir(SpecialFolder::Temporary().Child(QStringLiteral("Quillvane")).NativePath())
            .entryList(QDir::Files | QDir::Hidden)
            .size();
    }

    // Counts ".qvsave-*" entries beside the destination; every case here expects none, whether the
    // replace succeeded or failed.
    int Leftovers() const { return QDir(dir.path()).entryList({ QStringLiteral(".qvsave-*") }, QDir::Hidden).size(); }
};

} // namespace

TEST_F(TempFilesTest, NewTempFileNamesAndPlace)
{
    // A name is the fixed prefix plus 20 lowercase letters or digits, then the requested suffix if
    // one was given; two calls give different names.
    const QRegularExpression plain(QStringLiteral("^VRXTemp-[a-z0-9]{20}$"));
    const QRegularExpression xml(QStringLiteral("^VRXTemp-[a-z0-9]{20}\\.xml$"));
    FolderItem a = NewTempFile();
    FolderItem b = NewTempFile(QStringLiteral(".xml"));
    ASSERT_FALSE(a.IsNil());
    ASSERT_FALSE(b.IsNil());
    EXPECT_TRUE(plain.match(a.Name()).hasMatch()) << a.Name().toStdString();
    EXPECT_TRUE(xml.match(b.Name()).hasMatch()) << b.Name().toStdString();
    EXPECT_NE(a.Name(), b.Name());

    // In a private folder of the user's own, never the shared /tmp; the file
    // is reserved at once, readable by the user only.
    const FolderItem folder = a.Parent();
    // The folder sits under the test's home with mode 0700, and the file already exists, empty and
    // with mode 0600, when the call returns.
    EXPECT_EQ(folder.Name(), QStringLiteral("Quillvane"));
    EXPECT_TRUE(folder.NativePath().startsWith(home.Path()));
    EXPECT_EQ(folder.Permissions(), 0700);
    EXPECT_TRUE(a.Exists());
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.Permissions(), 0600);
    EXPECT_TRUE(a.Delete());
    EXPECT_TRUE(b.Delete());
}

TEST_F(TempFilesTest, NewTempFileRefusesAForeignFolder)
{
    // Something else in the folder's place (here a link) is not used.
    FolderItem folder = SpecialFolder::Temporary().TrueChild(QStringLiteral("Quillvane"));
    // With a link in the folder's place, NewTempFile returns nil and writes nothing into the
    // folder the link points to.
    ASSERT_TRUE(folder.CreateSymlink(dir.path()));
    EXPECT_TRUE(NewTempFile().IsNil());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(TempFilesTest, ReplaceOntoNewDestination)
{
    FolderItem temp = MakeTemp("new content");
    FolderItem dest(dir.filePath(QStringLiteral("doc.xml")));
    // The third argument is quiet; here it is false, yet nothing is shown because the replace
    // succeeds. A destination that did not exist before gets mode 0600.
    ASSERT_TRUE(ReplaceFileWithTemp(temp, dest, false));
    EXPECT_EQ(ReadAll(dest.NativePath()), QByteArray("new content"));
    EXPECT_EQ(dest.Permissions(), 0600); // user data: private by default
    EXPECT_FALSE(temp.Exists());
    EXPECT_EQ(TempCount(), 0);
    EXPECT_EQ(Leftovers(), 0);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(TempFilesTest, ReplaceKeepsModeAndCodes)
{
    FolderItem dest(dir.filePath(QStringLiteral("doc.xml")));
    WriteAll(dest.NativePath(), "old");
    ASSERT_TRUE(dest.SetPermissions(0644));
    // Where the codes cannot be set, the code checks are skipped and only mode, owner and group
    // are compared.
    const bool codes = dest.SetTypeCode(QStringLiteral("XML?")); // false where no xattrs

    FolderItem temp = MakeTemp("newer");
    if (codes) {
        ASSERT_TRUE(temp.SetCreatorCode(QStringLiteral("QVEC")));
    }
    const QString owner = dest.Owner();
    const QString group = dest.Group();
    // The type code stays that of the old file while the creator code set on the temp is kept, and
    // mode 0644 survives in place of the temp's 0600.
    ASSERT_TRUE(ReplaceFileWithTemp(temp, dest, true));
    EXPECT_EQ(ReadAll(dest.NativePath()), QByteArray("newer"));
    EXPECT_EQ(dest.Permissions(), 0644);
    EXPECT_EQ(dest.Owner(), owner);
    EXPECT_EQ(dest.Group(), group);
    if (codes) {
        EXPECT_EQ(dest.TypeCode(), QStringLiteral("XML?")); // kept from the old file
        EXPECT_EQ(dest.CreatorCode(), QStringLiteral("QVEC"));
    }
}

TEST_F(TempFilesTest, ReplaceKeepsForeignOwnerWhenPermitted)
{
    // Only root can give a file away, so the test is skipped otherwise; the uid, gid and mode set
    // on the old file must all survive the replace.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file away";
    FolderItem dest(dir.filePath(QStringLiteral("owned.xml")));
    WriteAll(dest.NativePath(), "old");
    ASSERT_EQ(::chown(QFile::encodeName(dest.NativePath()).constData(), 65534, 65534), 0);
    ASSERT_TRUE(dest.SetPermissions(0640));
    FolderItem temp = MakeTemp("newer");
    ASSERT_TRUE(ReplaceFileWithTemp(temp, dest, true));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dest.NativePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TempFilesTest, ReplaceThroughALinkKeepsTheLink)
{
    FolderItem real(dir.filePath(QStringLiteral("real.xml")));
    WriteAll(real.NativePath(), "old");
    FolderItem link(dir.filePath(QStringLiteral("link.xml")));
    ASSERT_TRUE(link.CreateSymlink(real.NativePath()));
    FolderItem temp = MakeTemp("via link");
    // Replacing through a link writes into the file it points to and leaves the link itself in
    // place.
    ASSERT_TRUE(ReplaceFileWithTemp(temp, link, true));
    EXPECT_TRUE(link.IsSymlink());
    EXPECT_EQ(ReadAll(real.NativePath()), QByteArray("via link"));
}

TEST_F(TempFilesTest, FailureInAReadOnlyFolderLeavesEverythingAndTellsOnce)
{
    const QString ro = dir.filePath(QStringLiteral("ro"));
    QDir(dir.path()).mkdir(QStringLiteral("ro"));
    FolderItem dest(ro + QStringLiteral("/doc.xml"));
    WriteAll(dest.NativePath(), "old");
    // While the guard holds, the old file cannot be removed from ro, so the replace fails: the old
    // content stays, the temp is still removed and exactly one message is shown.
    ReadOnlyFolder guard(ro);
    if (!guard.ok)
        GTEST_SKIP() << "cannot make a read-only folder here";
    FolderItem temp = MakeTemp("new");
    EXPECT_FALSE(ReplaceFileWithTemp(temp, dest, false));
    EXPECT_EQ(ReadAll(dest.NativePath()), QByteArray("old"));
    EXPECT_FALSE(temp.Exists());
    ASSERT_EQ(messages.Messages().size(), 1u);
    const QString text = messages.Messages()[0].message + messages.Messages()[0].explanation;
    EXPECT_TRUE(text.contains(QStringLiteral("Failed to delete pre-existing destination file.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Access Denied (Code 102).")));
}

TEST_F(TempFilesTest, MissingTempFailsAndShowsOneMessageUnlessQuiet)
{
    FolderItem dest(dir.filePath(QStringLiteral("doc.xml")));
    WriteAll(dest.NativePath(), "old");
    QString shown;
    // The quiet pass runs first, so shown holds the non-quiet pass's text when the second loop
    // starts; each pass uses a temp name that was never created.
    for (const bool quiet : { true, false }) {
        messages.Clear();
        FolderItem temp(dir.filePath(QStringLiteral("gone")));
        EXPECT_FALSE(ReplaceFileWithTemp(temp, dest, quiet));
        EXPECT_EQ(ReadAll(dest.NativePath()), QByteArray("old"));
        EXPECT_EQ(Leftovers(), 0);
        ASSERT_EQ(messages.Messages().size(), quiet ? 0u : 1u);
        if (!quiet) {
            shown = messages.Messages()[0].message;
            const QString text = shown + messages.Messages()[0].explanation;
            EXPECT_TRUE(text.contains(QStringLiteral("Failed to copy temporary file to destination file.")));
            EXPECT_TRUE(text.contains(QStringLiteral("File Not Found (Code 101).")));
            EXPECT_TRUE(text.contains(dest.NativePath()));
        }
    }
    // A caller off the user-interface thread gets the same text back instead.
    for (const bool quiet : { true, false }) {
        messages.Clear();
        FolderItem temp(dir.filePath(QStringLiteral("gone")));
        QString handed;
        // Given a string, the call puts the message there and shows nothing, and the text is the
        // same whether or not quiet is set.
        EXPECT_FALSE(ReplaceFileWithTemp(temp, dest, quiet, &handed));
        EXPECT_TRUE(messages.Messages().empty());
        EXPECT_EQ(handed, shown);
    }
}

TEST_F(TempFilesTest, NilArgumentsRaise)
{
    FolderItem nil;
    FolderItem temp = MakeTemp("x");
    FolderItem root(QStringLiteral("/"));
    // A nil destination or a nil temp throws NilObjectException, and so does the root folder as
    // destination.
    EXPECT_THROW(ReplaceFileWithTemp(temp, nil, true), NilObjectException);
    EXPECT_THROW(ReplaceFileWithTemp(nil, temp, true), NilObjectException);
    EXPECT_THROW(ReplaceFileWithTemp(temp, root, true), NilObjectException);
}

// A full disk: the destination lives on a 64 KiB tmpfs (or, where mounting is
// not allowed, the write runs in a child limited by RLIMIT_FSIZE). The old
// file must come out byte-identical.
TEST_F(TempFilesTest, FullDiskLeavesOldFileByteIdentical)
{
    // The old bytes follow a varying pattern, so any partial overwrite or truncation shows up in
    // the final comparison; the 256 KiB temp cannot fit in 64 KiB.
    QByteArray old(8000, '\0');
    for (int i = 0; i < old.size(); ++i)
        old[i] = static_cast<char>(i * 7 + 3);
    const QByteArray big(256 * 1024, 'N');

    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QDir(dir.path()).mkdir(QStringLiteral("small"));
    const bool mounted = ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") == 0;

    FolderItem dest(mountPoint + QStringLiteral("/doc.xml"));
    WriteAll(dest.NativePath(), old);
    ASSERT_EQ(ReadAll(dest.NativePath()), old);
    dest.SetPermissions(0640);
    FolderItem temp = MakeTemp(big);

    if (mounted) {
        EXPECT_FALSE(ReplaceFileWithTemp(temp, dest, false));
        ASSERT_EQ(messages.Messages().size(), 1u);
        const QString text = messages.Messages()[0].message + messages.Messages()[0].explanation;
        EXPECT_TRUE(text.contains(QStringLiteral("No space left on disk (Code -34)."))) << text.toStdString();
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing
            // the child. _exit skips the test framework's teardown, and the exit status is 0 only
            // when the replace returned false.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = { 64 * 1024, 64 * 1024 };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            FolderItem t = temp;
            FolderItem d = dest;
            ::_exit(ReplaceFileWithTemp(t, d, true) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0); // the replacement reported failure
    }
    // Either way the old bytes and mode 0640 must remain, doc.xml must be the only entry and the
    // temp must be gone.
    EXPECT_EQ(ReadAll(dest.NativePath()), old);
    EXPECT_EQ(dest.Permissions(), 0640);
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("doc.xml") });
    EXPECT_FALSE(temp.Exists());
    // MNT_DETACH unmounts even while the mount is still busy, so the temporary folder can then be
    // removed.
    if (mounted)
        ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
}

TEST_F(TempFilesTest, TempThatCannotBeDeletedStillSucceedsAndLogs)
{
    FolderItem temp = MakeTemp("content");
    // With the temp's folder read-only, the temp cannot be deleted after its content reaches the
    // destination, yet the replace still counts as a success.
    ReadOnlyFolder guard(temp.Parent().NativePath());
    if (!guard.ok)
        GTEST_SKIP() << "cannot make a read-only folder here";
    // The log is cleared first so that it holds only what this replace records; that failure goes
    // to the log and not to the user.
    ErrorTrail::ClearRecentMessages();
    FolderItem dest(dir.filePath(QStringLiteral("doc.xml")));
    EXPECT_TRUE(ReplaceFileWithTemp(temp, dest, false));
    EXPECT_EQ(ReadAll(dest.NativePath()), QByteArray("content"));
    EXPECT_EQ(dest.Permissions(), 0600);
    ASSERT_FALSE(ErrorTrail::RecentMessages().isEmpty());
    EXPECT_TRUE(ErrorTrail::RecentMessages().first().startsWith(QStringLiteral("Failed to delete temp file: ")));
    EXPECT_TRUE(messages.Messages().empty());
}
