/*
 * Tests the file-name and path helpers: trimming and replacing extensions within a 255-byte UTF-8
 * limit, building child items from path components, and finding support and resource files. It
 * also covers converting items to and from save text, paths and file URLs, collecting a folder's
 * files, home-relative display paths and file identity. Most tests build real files under a
 * QTemporaryDir or a TempHome, so the helpers work against an actual file system. Folder listings
 * are compared in order, as relative paths, through Names.
 */
#include "support/TestSupport.h"
#include "util/FileHelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv;
using qv::test::TempHome;
using qv::test::WriteAll;

namespace
{

// Turns the collected items into paths relative to root, keeping their order, so a whole listing
// can be checked against one QStringList; items outside root come out with a leading "../".
QStringList Names(const std::vector<FolderItem>& items, const QString& root)
{
    QStringList out;
    for (const FolderItem& i : items)
        out << QDir(root).relativeFilePath(i.NativePath());
    return out;
}

} // namespace

TEST(FileHelpers, RemoveAndReplaceExtension)
{
    // Each case pairs a name with what RemoveFileExtension must give: only the last dot counts, a
    // trailing dot is dropped, and a dot that is the first character does not start an extension.
    struct {
        const char* name;
        const char* removed;
    } cases[] = {
        { "report.qvb", "report" },
        { "archive.tar.gz", "archive.tar" },
        { "name.", "name" },
        { ".profile", ".profile" },
        { ".config.xml", ".config" },
        { "plain", "plain" },
        { "", "" },
        { "a.b.c", "a.b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveFileExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.removed)) << c.name;

    EXPECT_EQ(ReplaceFileExtension(QStringLiteral("report.txt"), QStringLiteral(".qvb")), QStringLiteral("report.qvb"));
    // 300 characters exceed the limit, so the stem is cut to leave room: beside ".qvb" (4 bytes)
    // it keeps 251 characters, 255 in all, and with no extension all 255 stay.
    const QString longName(300, u'n');
    const QString replaced = ReplaceFileExtension(longName, QStringLiteral(".qvb"));
    EXPECT_EQ(replaced, QString(251, u'n') + QStringLiteral(".qvb"));
    EXPECT_EQ(ReplaceFileExtension(longName, QString()), QString(255, u'n'));

    // The limit is 255 bytes of UTF-8, and a character is never split.
    const QString accented(200, QChar(0xE9)); // 400 bytes
    // At 2 bytes each, the 251 bytes left beside ".qvb" hold 125 characters (250 bytes); a 126th
    // would need 252 and overflow.
    const QString cut = ReplaceFileExtension(accented, QStringLiteral(".qvb"));
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_EQ(cut, QString(125, QChar(0xE9)) + QStringLiteral(".qvb"));
    QString emoji;
    for (int i = 0; i < 100; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x93\xA7"); // 4 bytes, 2 UTF-16 units
    // 63 four-byte characters fill 252 bytes and a 64th would need 256; a cut made by UTF-16 units
    // could leave half a surrogate pair at the end, which the last check rules out.
    const QString cutEmoji = ReplaceFileExtension(emoji, QString());
    EXPECT_EQ(cutEmoji.toUtf8().size(), 252);
    EXPECT_FALSE(cutEmoji.back().isHighSurrogate());
}

TEST(FileHelpers, SuggestedSaveName)
{
    // A suggested name obeys the same limit: the stem is shortened and the extension kept, and a
    // short name passes unchanged.
    EXPECT_EQ(SuggestedSaveName(QString(300, u'x') + QStringLiteral(".qvb")), QString(251, u'x') + ".qvb");
    EXPECT_EQ(SuggestedSaveName(QString(300, u'x')), QString(255, u'x'));
    EXPECT_EQ(SuggestedSaveName(QStringLiteral("Untitled.qvb")), QStringLiteral("Untitled.qvb"));
}

TEST(FileHelpers, ChildByPath)
{
    QTemporaryDir dir;
    const FolderItem root(dir.path());
    QDir(dir.path()).mkdir(QStringLiteral("a"));
    // Only the final component may be missing: "b" does not exist and still yields an item, while
    // a missing "x" before it, a nil root or a ".." step yields nil, and an empty list returns the
    // root itself.
    const FolderItem ab = ChildByPath(root, { QStringLiteral("a"), QStringLiteral("b") });
    ASSERT_FALSE(ab.IsNil());
    EXPECT_EQ(ab.NativePath(), dir.filePath(QStringLiteral("a/b")));
    EXPECT_FALSE(ab.Exists());
    EXPECT_TRUE(ChildByPath(root, { QStringLiteral("x"), QStringLiteral("b") }).IsNil());
    EXPECT_TRUE(ChildByPath(FolderItem(), { QStringLiteral("a") }).IsNil());
    EXPECT_EQ(ChildByPath(root, {}), root);
    EXPECT_TRUE(ChildByPath(root, { QStringLiteral("..") }).IsNil());
    // A component holding a slash is not split into two steps, so nothing is found even though "a"
    // exists.
    EXPECT_TRUE(ExistingChild(root, { QStringLiteral("a/b") }).IsNil());
}

TEST(FileHelpers, SupportOrResourceFile)
{
    // With the test's own home, the "Quillvane" folder under its data folder starts out missing,
    // so the first lookup returns nil.
    TempHome home;
    // Support files: below the user's data folder's "Quillvane".
    EXPECT_TRUE(SupportOrResourceFile(true, { QStringLiteral("x.txt") }).IsNil()); // folder missing
    QDir(home.File(QStringLiteral("data"))).mkpath(QStringLiteral("Quillvane"));
    const FolderItem support = SupportOrResourceFile(true, { QStringLiteral("x.txt") });
    EXPECT_EQ(support.NativePath(), home.File(QStringLiteral("data/Quillvane/x.txt")));

    // Resources: below the installed data folder only.
    QTemporaryDir data;
    // The override points resource lookups at a temporary folder; it is unset at the end so that
    // later tests see the normal location.
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(data.path()));
    QDir(data.path()).mkpath(QStringLiteral("imgGeneral"));
    WriteAll(data.filePath(QStringLiteral("imgGeneral/pic.png")), "png");
    const FolderItem pic = SupportOrResourceFile(false, { QStringLiteral("imgGeneral"), QStringLiteral("pic.png") });
    EXPECT_TRUE(pic.Exists());
    EXPECT_EQ(pic.NativePath(), data.filePath(QStringLiteral("imgGeneral/pic.png")));
    // A ".." step would leave the data folder and is refused; once the override names a folder
    // that does not exist, even a plain name gives nil.
    EXPECT_TRUE(SupportOrResourceFile(false, { QStringLiteral(".."), QStringLiteral("etc") }).IsNil());
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(data.path() + QStringLiteral("/missing")));
    EXPECT_TRUE(SupportOrResourceFile(false, { QStringLiteral("pic.png") }).IsNil());
    qunsetenv("QV_DATA_DIR_OVERRIDE");
}

TEST(FileHelpers, SaveInfoAndPathOrURL)
{
    QTemporaryDir dir;
    const FolderItem f(dir.filePath(QStringLiteral("my doc.qvb")));
    EXPECT_EQ(SaveInfoText(FolderItem()), QString());
    // Save text reads back to the same item; given a base folder, the text is relative to it, here
    // the bare file name with its space kept as is.
    const QString info = SaveInfoText(f);
    EXPECT_EQ(FolderItemFromPathOrURL(info), f);
    const QString relative = SaveInfoText(f, FolderItem(dir.path()));
    EXPECT_EQ(relative, QStringLiteral("my doc.qvb"));
    EXPECT_EQ(FolderItemFromSaveInfo(relative, FolderItem(dir.path())), f);

    EXPECT_TRUE(FolderItemFromPathOrURL(QString()).IsNil());
    EXPECT_EQ(FolderItemFromPathOrURL(f.URLPath()), f);
    // The scheme matches regardless of case and percent escapes are decoded; a relative path or a
    // non-file URL gives nil.
    EXPECT_EQ(FolderItemFromPathOrURL(QStringLiteral("FILE:///tmp/a%20b")).NativePath(), QStringLiteral("/tmp/a b"));
    EXPECT_TRUE(FolderItemFromPathOrURL(QStringLiteral("relative/path")).IsNil());
    EXPECT_TRUE(FolderItemFromPathOrURL(QStringLiteral("http://example.com/x")).IsNil());
}

TEST(FileHelpers, CollectFolderFiles)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("top"));
    QDir(dir.path()).mkpath(QStringLiteral("top/sub"));
    WriteAll(root + QStringLiteral("/file.txt"), "v");
    WriteAll(root + QStringLiteral("/.hidden"), "h");
    WriteAll(root + QStringLiteral("/sub/inner.txt"), "i");
    const FolderItem top(root);

    std::vector<FolderItem> out;
    // As these checks show, the flags after the list are: take hidden entries, take folders (the
    // start folder itself appears as ".") and keep links as links; with all three false only
    // visible plain files come back.
    CollectFolderFiles(top, out, false, false, false);
    EXPECT_EQ(Names(out, root), (QStringList { QStringLiteral("file.txt"), QStringLiteral("sub/inner.txt") }));

    out.clear();
    CollectFolderFiles(top, out, false, true, false);
    EXPECT_EQ(Names(out, root),
        (QStringList {
            QStringLiteral("."), QStringLiteral("file.txt"), QStringLiteral("sub"), QStringLiteral("sub/inner.txt") }));

    out.clear();
    CollectFolderFiles(top, out, true, false, false);
    EXPECT_EQ(Names(out, root),
        (QStringList { QStringLiteral(".hidden"), QStringLiteral("file.txt"), QStringLiteral("sub/inner.txt") }));

    // Links: to a file followed, to a folder dropped; kept as they are with
    // keepAliases, and a link cycle never loops.
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    WriteAll(outside, "o");
    // Without keepAliases the file link is reported as its target, which lies outside root, and
    // the folder link is dropped, so the loop back to top is never walked.
    ASSERT_TRUE(FolderItem(root + QStringLiteral("/sub/file-link")).CreateSymlink(outside));
    ASSERT_TRUE(FolderItem(root + QStringLiteral("/sub/loop")).CreateSymlink(root));
    out.clear();
    CollectFolderFiles(top, out, false, false, false);
    EXPECT_EQ(Names(out, root),
        (QStringList {
            QStringLiteral("file.txt"), QStringLiteral("../outside.txt"), QStringLiteral("sub/inner.txt") }));
    out.clear();
    // With keepAliases both links are listed under their own paths; the folder link is not
    // entered.
    CollectFolderFiles(top, out, false, false, true);
    EXPECT_EQ(Names(out, root),
        (QStringList { QStringLiteral("file.txt"), QStringLiteral("sub/file-link"), QStringLiteral("sub/inner.txt"),
            QStringLiteral("sub/loop") }));

    // A starting folder reached through a link is entered, never listed as
    // if it were a file.
    const QString viaLink = dir.filePath(QStringLiteral("via-link"));
    ASSERT_TRUE(FolderItem(viaLink).CreateSymlink(root + QStringLiteral("/sub")));
    // Entries are reported under the path the walk began from, so names are relative to viaLink
    // and match a listing of sub itself.
    for (const bool keep : { false, true }) {
        out.clear();
        CollectFolderFiles(FolderItem(viaLink), out, false, false, keep);
        QStringList expected { QStringLiteral("file-link"), QStringLiteral("inner.txt"), QStringLiteral("loop") };
        if (!keep)
            expected = { QStringLiteral("../outside.txt"), QStringLiteral("inner.txt") };
        EXPECT_EQ(Names(out, viaLink), expected) << keep;
    }

    out.clear();
    // A start folder that does not exist and a nil item both add nothing, whatever the flags.
    CollectFolderFiles(FolderItem(dir.filePath(QStringLiteral(".dot"))), out, false, false, false);
    CollectFolderFiles(FolderItem(), out, true, true, true);
    EXPECT_TRUE(out.empty());
}

TEST(FileHelpers, HomeRelativePathAndIdentity)
{
    TempHome home;
    const FolderItem inHome(home.File(QStringLiteral("docs/x.qvb")));
    // With the second argument false the full native path comes back; with it true, a path inside
    // home is shortened to "~/".
    EXPECT_EQ(HomeRelativePath(inHome, false), inHome.NativePath());
    EXPECT_EQ(HomeRelativePath(inHome, true), QStringLiteral("~/docs/x.qvb"));
    const FolderItem sibling(home.Path() + QStringLiteral("x/y")); // shares the prefix only
    // Matching the string prefix alone is not enough: the sibling shares only the home folder's
    // name and keeps its full path.
    EXPECT_EQ(HomeRelativePath(sibling, true), sibling.NativePath());
    EXPECT_EQ(HomeRelativePath(FolderItem(), true), QString());

    QTemporaryDir dir;
    const FolderItem a(dir.filePath(QStringLiteral("A.qvb")));
    const FolderItem lower(dir.filePath(QStringLiteral("a.qvb")));
    WriteAll(a.NativePath(), "A");
    WriteAll(lower.NativePath(), "a");
    // Both files exist side by side, so names must not be compared without regard to case.
    EXPECT_FALSE(IsSameFile(a, lower)); // two files that differ in case only
    // A nil item never matches, not even another nil item, while a "./" step in an otherwise equal
    // path does.
    EXPECT_FALSE(IsSameFile(a, FolderItem()));
    EXPECT_FALSE(IsSameFile(FolderItem(), FolderItem()));
    EXPECT_TRUE(IsSameFile(a, FolderItem(dir.filePath(QStringLiteral("./A.qvb")))));

    FolderItem sym(dir.filePath(QStringLiteral("sym")));
    ASSERT_TRUE(sym.CreateSymlink(a.NativePath()));
    // Identity goes beyond the path: a symlink matches its target, and so does a hard link made
    // with link(2).
    EXPECT_TRUE(IsSameFile(sym, a));
    const QString hard = dir.filePath(QStringLiteral("hard"));
    ASSERT_EQ(::link(QFile::encodeName(a.NativePath()).constData(), QFile::encodeName(hard).constData()), 0);
    EXPECT_TRUE(IsSameFile(FolderItem(hard), a));
}
