/*
 * Runs FolderItem against a fresh temporary folder for each test, covering nil items, the path
 * forms, child-name checks, creating, listing, copying, moving and deleting, links and file
 * identity, dates, permissions and owners, errno mapping, the special folders, and copies that run
 * out of space. A failed operation returns false and leaves its code in LastErrorCode on the item
 * that was used. Tests that need a second file system, such as /dev/shm or a tmpfs mount, skip
 * themselves when that file system is unavailable.
 */
#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using qv::test::ReadAll;
using qv::test::WriteAll;

namespace
{

// gtest builds a new fixture for every test, so each test gets its own empty QTemporaryDir, which
// is removed with it.
class FolderItemTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Each call builds a new item, so moving one item never changes what Root() returns later.
    FolderItem Root() const { return FolderItem(dir.path()); }
};

} // namespace

TEST_F(FolderItemTest, NilItemRaisesOnUse)
{
    // A nil item throws NilObjectException from Exists and Name instead of answering false or
    // empty; a null QString path also gives nil.
    FolderItem nil;
    EXPECT_TRUE(nil.IsNil());
    EXPECT_FALSE(nil);
    EXPECT_THROW(nil.Exists(), NilObjectException);
    EXPECT_THROW(nil.Name(), NilObjectException);
    EXPECT_TRUE(FolderItem(QString()).IsNil());
}

TEST_F(FolderItemTest, PathsNamesAndParents)
{
    const FolderItem root = Root();
    // The space and the apostrophe test the quoting in ShellPath and the percent-encoding in
    // URLPath.
    const FolderItem f = root.Child(QStringLiteral("a b's.txt"));
    EXPECT_EQ(f.Name(), QStringLiteral("a b's.txt"));
    EXPECT_EQ(f.DisplayName(), f.Name());
    EXPECT_EQ(f.NativePath(), dir.path() + QStringLiteral("/a b's.txt"));
    EXPECT_EQ(f.Parent(), root);
    // Each embedded quote becomes '\'' (close, escaped quote, reopen), so a b's.txt turns into
    // 'dir/a b'\''s.txt' inside one pair of single quotes.
    EXPECT_EQ(f.ShellPath(), u'\'' + dir.path() + QStringLiteral("/a b'\\''s.txt'"));
    EXPECT_TRUE(f.URLPath().startsWith(QStringLiteral("file:///")));
    // The space is encoded as %20 and the apostrophe is left as it is.
    EXPECT_TRUE(f.URLPath().endsWith(QStringLiteral("/a%20b's.txt")));
    EXPECT_FALSE(f.Exists());

    EXPECT_TRUE(FolderItem(QStringLiteral("/")).Parent().IsNil());
    EXPECT_EQ(FolderItem(QStringLiteral("/etc")).Parent().NativePath(), QStringLiteral("/"));
    // The path is cleaned lexically: "." is dropped and "b/.." cancels out, which leaves /a/c.
    EXPECT_EQ(FolderItem(QStringLiteral("/a/./b/../c")).NativePath(), QStringLiteral("/a/c"));

    // Child gives nil for an empty name, "." or "..", a slash, or more than 255 UTF-8 bytes. The
    // limit counts bytes: 127 two-byte characters make 254 and pass, while 128 make 256 and fail.
    struct {
        QString name;
        bool valid;
    } names[] = {
        { QStringLiteral(""), false },
        { QStringLiteral("."), false },
        { QStringLiteral(".."), false },
        { QStringLiteral("a/b"), false },
        { QString(255, u'x'), true },
        { QString(256, u'x'), false },
        { QString(127, QChar(0xE9)), true }, // 254 bytes of UTF-8
        { QString(128, QChar(0xE9)), false }, // 256 bytes
        { QStringLiteral(".hidden"), true },
    };
    for (const auto& n : names)
        EXPECT_EQ(!root.Child(n.name).IsNil(), n.valid) << n.name.size();
}

TEST_F(FolderItemTest, CreateListCopyMoveDelete)
{
    FolderItem root = Root();
    FolderItem sub = root.Child(QStringLiteral("sub"));
    ASSERT_TRUE(sub.CreateAsFolder());
    EXPECT_TRUE(sub.Directory());
    // A second create fails, and EEXIST maps to InvalidName, as ErrnoMapping confirms.
    EXPECT_FALSE(sub.CreateAsFolder());
    EXPECT_EQ(sub.LastErrorCode(), FileError::InvalidName); // already there

    WriteAll(root.Child(QStringLiteral("b.txt")).NativePath(), "bee");
    WriteAll(root.Child(QStringLiteral(".a")).NativePath(), "hidden");
    // Count includes hidden entries. Item is 1-based and sorted by name, so ".a" comes before
    // "b.txt" and "sub", and 0 or Count()+1 gives nil.
    ASSERT_EQ(root.Count(), 3);
    EXPECT_EQ(root.Item(1).Name(), QStringLiteral(".a"));
    EXPECT_FALSE(root.Item(1).Visible());
    EXPECT_EQ(root.Item(2).Name(), QStringLiteral("b.txt"));
    EXPECT_EQ(root.Item(3).Name(), QStringLiteral("sub"));
    EXPECT_TRUE(root.Item(0).IsNil());
    EXPECT_TRUE(root.Item(4).IsNil());

    FolderItem b = root.Child(QStringLiteral("b.txt"));
    EXPECT_EQ(b.Length(), 3);
    // The mode is set before the copy so the next checks can show that the copy carries 0640 as
    // well.
    ASSERT_TRUE(b.SetPermissions(0640));
    ASSERT_TRUE(b.CopyFileTo(sub)); // into the folder, same name
    const FolderItem copy = sub.Child(QStringLiteral("b.txt"));
    EXPECT_EQ(ReadAll(copy.NativePath()), QByteArray("bee"));
    EXPECT_EQ(copy.Permissions(), 0640);

    // When the target is not a folder, MoveFileTo renames, and the moved item then points at its
    // new place.
    ASSERT_TRUE(b.MoveFileTo(sub.Child(QStringLiteral("c.txt")))); // new name
    EXPECT_EQ(b.Name(), QStringLiteral("c.txt"));
    EXPECT_FALSE(root.Child(QStringLiteral("b.txt")).Exists());

    // A target folder that does not exist.
    EXPECT_FALSE(b.CopyFileTo(root.Child(QStringLiteral("nope")).Child(QStringLiteral("x"))));
    // The error is recorded on the source item b, not on the target.
    EXPECT_EQ(b.LastErrorCode(), FileError::DestDoesNotExist);

    // A non-empty folder refuses Delete with FileInUse; DeleteRecursive empties it first, and a
    // later Delete finds nothing and reports FileNotFound.
    EXPECT_FALSE(sub.Delete());
    EXPECT_EQ(sub.LastErrorCode(), FileError::FileInUse); // not empty
    EXPECT_TRUE(sub.DeleteRecursive());
    EXPECT_FALSE(sub.Exists());
    EXPECT_FALSE(sub.Delete());
    EXPECT_EQ(sub.LastErrorCode(), FileError::FileNotFound);
}

// A folder copied into itself, one of its subfolders, or through a link to
// one, is refused before anything is copied; a sibling whose name merely
// starts the same is fine.
TEST_F(FolderItemTest, FolderIsNeverCopiedIntoItsOwnSubtree)
{
    FolderItem root = Root();
    FolderItem top = root.Child(QStringLiteral("top"));
    ASSERT_TRUE(top.CreateAsFolder());
    FolderItem inner = top.Child(QStringLiteral("inner"));
    ASSERT_TRUE(inner.CreateAsFolder());
    WriteAll(inner.Child(QStringLiteral("f.txt")).NativePath(), "f");
    // The link points into top's subtree, so a copy aimed through it must also count as a copy
    // into top.
    ASSERT_EQ(::symlink(inner.NativePath().toUtf8().constData(),
                  root.Child(QStringLiteral("link-to-inner")).NativePath().toUtf8().constData()),
        0);
    // The targets are top itself, a direct subfolder, a path inside that does not exist yet, and
    // the link.
    const FolderItem targets[]
        = { top, inner, inner.Child(QStringLiteral("copy")), root.Child(QStringLiteral("link-to-inner")) };
    for (const FolderItem& target : targets) {
        EXPECT_FALSE(top.CopyFileTo(target)) << target.NativePath().toStdString();
        EXPECT_EQ(top.LastErrorCode(), FileError::InvalidName);
    }
    // Inner still holds only f.txt, so no part of any refused copy was written.
    EXPECT_EQ(inner.Count(), 1); // nothing was copied
    // "top2" begins with "top", so a plain string-prefix test would wrongly refuse it; the copy
    // must instead land as top2/top/inner/f.txt.
    FolderItem sibling = root.Child(QStringLiteral("top2"));
    ASSERT_TRUE(sibling.CreateAsFolder());
    EXPECT_TRUE(top.CopyFileTo(sibling));
    EXPECT_EQ(ReadAll(sibling.Child(QStringLiteral("top"))
                          .Child(QStringLiteral("inner"))
                          .Child(QStringLiteral("f.txt"))
                          .NativePath()),
        QByteArray("f"));
}

TEST_F(FolderItemTest, MoveAcrossFileSystems)
{
    // /dev/shm is a tmpfs on Linux; the test folder normally is not.
    QTemporaryDir shm(QStringLiteral("/dev/shm/qvtest-XXXXXX"));
    if (!shm.isValid())
        GTEST_SKIP() << "no /dev/shm";
    struct stat a, b;
    ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(shm.path()).constData(), &b), 0);
    // A plain rename fails across devices, so the test only means something when the two st_dev
    // values differ.
    if (a.st_dev == b.st_dev)
        GTEST_SKIP() << "same device";
    FolderItem f = Root().Child(QStringLiteral("m.txt"));
    WriteAll(f.NativePath(), "moved");
    // Moving into a folder keeps the name, and f now refers to the file under shm.
    ASSERT_TRUE(f.MoveFileTo(FolderItem(shm.path())));
    EXPECT_EQ(ReadAll(f.NativePath()), QByteArray("moved"));
    EXPECT_FALSE(Root().Child(QStringLiteral("m.txt")).Exists());
}

TEST_F(FolderItemTest, LinksAndIdentity)
{
    const FolderItem root = Root();
    const FolderItem target = root.Child(QStringLiteral("target.txt"));
    WriteAll(target.NativePath(), "x");
    // TrueChild keeps the link itself, whereas Child resolves it, as the check below shows.
    FolderItem link = root.TrueChild(QStringLiteral("link.txt"));
    ASSERT_TRUE(link.CreateSymlink(target.NativePath()));
    EXPECT_TRUE(link.IsSymlink());
    EXPECT_TRUE(link.IsAlias());
    EXPECT_EQ(root.Child(QStringLiteral("link.txt")), target); // resolved
    // SameFileAs compares the underlying file, so both the symlink and the hard link match the
    // target.
    EXPECT_TRUE(link.SameFileAs(target));

    FolderItem hard = root.Child(QStringLiteral("hard.txt"));
    ASSERT_EQ(
        ::link(QFile::encodeName(target.NativePath()).constData(), QFile::encodeName(hard.NativePath()).constData()),
        0);
    EXPECT_TRUE(hard.SameFileAs(target));

    const FolderItem upper = root.Child(QStringLiteral("TARGET.txt"));
    EXPECT_FALSE(upper.SameFileAs(target)); // names are case-sensitive
    // Comparing with a nil item answers false instead of throwing.
    EXPECT_FALSE(target.SameFileAs(FolderItem()));

    FolderItem dangling = root.TrueChild(QStringLiteral("dangling"));
    ASSERT_TRUE(dangling.CreateSymlink(root.Child(QStringLiteral("missing")).NativePath()));
    // Exists reports on the dangling link itself, not on the missing file it names.
    EXPECT_TRUE(dangling.Exists());
    // The four entries are target.txt, link.txt, hard.txt and dangling.
    EXPECT_EQ(root.Count(), 4);
    // Item resolves links and gives nil for a broken one; TrueItem does not.
    int broken = 0;
    // Entries are found through TrueItem because Item gives nil for the broken link, which has no
    // name to match.
    for (int i = 1; i <= root.Count(); ++i) {
        if (root.TrueItem(i).Name() == u"dangling") {
            EXPECT_TRUE(root.Item(i).IsNil());
            ++broken;
        }
    }
    EXPECT_EQ(broken, 1);
}

TEST_F(FolderItemTest, DatesPermissionsOwnerAndCodes)
{
    FolderItem f = Root().Child(QStringLiteral("d.txt"));
    // Before the file exists there is no date, and Permissions answers -1.
    EXPECT_FALSE(f.ModificationDate().has_value());
    EXPECT_EQ(f.Permissions(), -1);
    WriteAll(f.NativePath(), "d");
    ASSERT_TRUE(f.ModificationDate().has_value());
    ASSERT_TRUE(f.CreationDate().has_value());
    // A new file's date must fall within 5 seconds of now.
    EXPECT_LE(std::abs(f.ModificationDate()->TotalSeconds() - Date::Now().TotalSeconds()), 5.0);

    const Date when = Date::FromSQLDateTime(QStringLiteral("2020-02-03 04:05:06")).value();
    ASSERT_TRUE(f.SetModificationDate(when));
    // The date set is read back exactly, to the second.
    EXPECT_EQ(f.ModificationDate()->TotalSeconds(), when.TotalSeconds());

    ASSERT_TRUE(f.SetPermissions(0604));
    EXPECT_EQ(f.Permissions(), 0604);
    EXPECT_FALSE(f.Owner().isEmpty());
    EXPECT_FALSE(f.Group().isEmpty());
    // Setting the current owner or group needs no privilege and succeeds; an unknown user name
    // fails.
    EXPECT_TRUE(f.SetOwner(f.Owner()));
    EXPECT_TRUE(f.SetGroup(f.Group()));
    EXPECT_FALSE(f.SetOwner(QStringLiteral("no such user here")));

    // Type/creator codes live in extended attributes where the file system
    // has them; elsewhere they are absent.
    if (f.SetTypeCode(QStringLiteral("XML?"))) {
        EXPECT_TRUE(f.SetCreatorCode(QStringLiteral("QVEC")));
        EXPECT_EQ(f.TypeCode(), QStringLiteral("XML?"));
        EXPECT_EQ(f.CreatorCode(), QStringLiteral("QVEC"));
        // An empty string removes the type code.
        EXPECT_TRUE(f.SetTypeCode(QString()));
        EXPECT_TRUE(f.TypeCode().isEmpty());
    } else {
        EXPECT_TRUE(f.TypeCode().isEmpty());
        // When the file system has no extended attributes, the failed set leaves a nonzero code.
        EXPECT_NE(f.LastErrorCode(), 0);
    }
}

TEST_F(FolderItemTest, ErrnoMapping)
{
    // Several errnos fold into one code. Any errno without a mapping gives -1000 minus itself, so
    // EIO, which is 5 on Linux, yields -1005.
    struct {
        int err;
        int code;
    } cases[] = {
        { 0, FileError::None },
        { ENOENT, FileError::FileNotFound },
        { EACCES, FileError::AccessDenied },
        { EPERM, FileError::AccessDenied },
        { ENOMEM, FileError::NotEnoughMemory },
        { EBUSY, FileError::FileInUse },
        { EEXIST, FileError::InvalidName },
        { ENAMETOOLONG, FileError::InvalidName },
        { ENOSPC, FileError::DiskFull },
        { EDQUOT, FileError::DiskFull },
        { EFBIG, FileError::DiskFull },
        { EIO, -1000 - EIO },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileError::FromErrno(c.err), c.code) << c.err;
}

TEST_F(FolderItemTest, SpecialFolders)
{
    // TempHome redirects the home folder, so every special folder below is built under
    // home.Path().
    qv::test::TempHome home;
    const FolderItem temp = SpecialFolder::Temporary();
    ASSERT_FALSE(temp.IsNil());
    EXPECT_TRUE(temp.Directory());
    EXPECT_TRUE(temp.NativePath().startsWith(home.Path()));
    // Both the temporary folder and its parent are held at owner-only 0700.
    EXPECT_EQ(temp.Permissions(), 0700);
    EXPECT_EQ(temp.Parent().Permissions(), 0700);

    // Each call makes a new 0600 file inside Temporary, so two calls never return the same item.
    FolderItem scratch = GetTemporaryFolderItem();
    ASSERT_FALSE(scratch.IsNil());
    EXPECT_EQ(scratch.Parent(), temp);
    EXPECT_EQ(scratch.Permissions(), 0600);
    EXPECT_NE(GetTemporaryFolderItem(), scratch);
    ASSERT_TRUE(scratch.Delete());

    // A loosened folder is tightened again; a link in its place is refused.
    ASSERT_TRUE(FolderItem(temp).SetPermissions(0755));
    EXPECT_EQ(SpecialFolder::Temporary().Permissions(), 0700);
    FolderItem t = temp;
    ASSERT_TRUE(t.DeleteRecursive());
    // The folder is swapped for a link to home, and Temporary then answers nil instead of
    // following it.
    ASSERT_TRUE(t.CreateSymlink(home.Path()));
    EXPECT_TRUE(SpecialFolder::Temporary().IsNil());

    EXPECT_EQ(SpecialFolder::ApplicationData().NativePath(), home.File(QStringLiteral("data")));
    EXPECT_EQ(SpecialFolder::Preferences().NativePath(), home.File(QStringLiteral("config")));
    EXPECT_EQ(SpecialFolder::Trash().NativePath(), home.File(QStringLiteral("data/Trash")));
    // The home path is compared after cleanPath, which normalises forms such as a trailing slash.
    EXPECT_EQ(SpecialFolder::UserHome().NativePath(), QDir::cleanPath(home.Path()));
}

// A copy or a move across file systems that runs out of space leaves an
// existing target, and the source, as they were.
TEST_F(FolderItemTest, FailedCopyKeepsTheTargetItReplaces)
{
    const QString small = dir.filePath(QStringLiteral("small"));
    QDir().mkpath(small);
    // Mounting needs privilege, so the test skips wherever mount fails.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // The 8000-byte target fits in the 64 KB file system, while the 256 KB source cannot.
    const QByteArray old(8000, 'o');
    const QByteArray big(256 * 1024, 'N');
    const QString target = small + QStringLiteral("/doc.txt");
    WriteAll(target, old);
    FolderItem source = Root().Child(QStringLiteral("doc.txt"));
    WriteAll(source.NativePath(), big);

    struct Case {
        const char* what;
        // A member pointer lets the copy and the move run through the same checks.
        bool (FolderItem::*op)(const FolderItem&);
    } cases[] = { { "copy", &FolderItem::CopyFileTo }, { "move", &FolderItem::MoveFileTo } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh item is used for each case, so a move cannot repoint the source used by later
        // cases.
        FolderItem item = source;
        EXPECT_FALSE((item.*c.op)(FolderItem(small)));
        EXPECT_EQ(item.LastErrorCode(), FileError::DiskFull);
        EXPECT_EQ(ReadAll(target), old);
        EXPECT_EQ(ReadAll(source.NativePath()), big);
        // Only doc.txt remains, so a failed attempt leaves no partial or temporary file behind.
        EXPECT_EQ(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("doc.txt") });
    }

    // A copy that fits replaces the target.
    WriteAll(source.NativePath(), "new");
    // A copy that fits overwrites the existing doc.txt in place.
    EXPECT_TRUE(source.CopyFileTo(FolderItem(small)));
    EXPECT_EQ(ReadAll(target), QByteArray("new"));
    ::umount2(QFile::encodeName(small).constData(), MNT_DETACH);
}
