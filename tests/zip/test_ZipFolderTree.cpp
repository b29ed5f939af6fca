// The archive as a folder tree (built from archives python wrote, changed
// through the tree, read back by unzip, zipinfo and python) and archives
// written forward only into a sink that keeps nothing.
#include "ZipTestTools.h"
#include "framework/Exceptions.h"
#include "zip/BinaryStream.h"
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipConfig.h"
#include "zip/ZipCrc.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"
#include "zip/ZipSeqOutputStream.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
using namespace qv::test::zip;

namespace
{

// "name" for a file item, "name/" for a folder, with "*" when it carries an
// entry and "+n" for n previous versions; children in brackets.
QString Dump(const ZipFolderItem& item)
{
    // Builds the string depth-first, children in the order Children() returns them; "r.txt*+1"
    // means a file item carrying an entry and one previous version.
    QString s = item.Name();
    if (item.Directory())
        s += "/";
    if (item.Entry())
        s += "*";
    if (!item.PreviousVersions().empty())
        s += "+" + QString::number(item.PreviousVersions().size());
    QStringList children;
    for (const auto& c : item.Children())
        children << Dump(*c);
    if (!children.isEmpty())
        s += "[" + children.join(" ") + "]";
    return s;
}

// An archive python writes with these entries, in this order ("/" at the
// end: a folder entry).
QString PythonArchive(const QString& path, const QStringList& names)
{
    // The script gets the path and then each name as separate arguments; folder names get empty
    // data and every other name gets "data of <name>", which the length checks below rely on.
    Python(QStringLiteral(R"PY(
import sys, zipfile, warnings
warnings.simplefilter('ignore')
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for n in sys.argv[2:]:
        z.writestr(n, b'' if n.endswith('/') else ('data of ' + n).encode())
)PY"),
        QStringList { path } + names);
    // Returns the path it was given, so a call can sit directly where the path is needed.
    return path;
}

TEST(ZipFolderTree, IsBuiltFromTheEntryListInItsOrder)
{
    TempHome home;
    // The list is chosen to hit each merge rule: r.txt twice, "d/" after "d/f.txt", "Docs" and
    // "docs" differing only in case, the file "n" followed by "n/m", and "a/b/c.txt" needing
    // folders that have no entries.
    const QString path = PythonArchive(home.File("t.zip"),
        { "x/1.txt", "y/", "x/2.txt", "r.txt", "r.txt", "d/f.txt", "d/", "Docs/a.txt", "docs/b.txt", "n", "n/m",
            "a/b/c.txt" });
    ZipArchive a;
    ASSERT_TRUE(a.Open(FolderItem(path), false)) << a.ErrorMessage().toStdString();
    const std::shared_ptr<ZipFolderItem> root = a.Tree();
    // A second Tree() call returns the same root pointer rather than a new tree.
    EXPECT_EQ(a.Tree(), root); // kept
    // The expected tree: "Docs" keeps the first spelling, "n" became a folder that still carries
    // the file's entry, "a" and "b" have no "*" because no entry names them, and the folder entry
    // "d/" attaches to the folder that "d/f.txt" already created.
    EXPECT_EQ(Dump(*root), "/[x/[1.txt* 2.txt*] y/* r.txt*+1 d/*[f.txt*] Docs/[a.txt* b.txt*] n/*[m*] a/[b/[c.txt*]]]");
    // Counts top-level items only: x, y, r.txt, d, Docs, n, a.
    EXPECT_EQ(root->Count(), 7);
    // Item() is zero-based in tree order: 0 is x, 1 is y, 2 is r.txt, so 7 and -1 are out of range
    // and give nullptr.
    EXPECT_EQ(root->Item(2)->Name(), "r.txt");
    EXPECT_EQ(root->Item(7), nullptr);
    EXPECT_EQ(root->Item(-1), nullptr);
    // Child lookup ignores case, so both spellings reach the same item.
    EXPECT_EQ(root->Child("DOCS"), root->Child("docs"));
    EXPECT_TRUE(root->HasChild("Docs"));
    EXPECT_FALSE(root->HasChild("nothing"));

    const auto c = root->Child("a")->Child("b")->Child("c.txt");
    EXPECT_EQ(c->RawPath(), "a/b/c.txt");
    // An implied folder still gets a raw path, without the trailing slash.
    EXPECT_EQ(root->Child("a")->Child("b")->RawPath(), "a/b"); // an implied folder
    EXPECT_EQ(root->RawPath(), "");
    EXPECT_EQ(c->Parent()->Parent(), root->Child("a"));
    EXPECT_EQ(root->Parent(), nullptr);
    // An item's length is the size of its entry's data, here the 17 bytes of "data of a/b/c.txt".
    EXPECT_EQ(c->Length(), QByteArray("data of a/b/c.txt").size());
    EXPECT_TRUE(c->ModificationDate().has_value());
    EXPECT_EQ(root->Child("y")->Length(), 0);

    // The second r.txt is current, the first its previous version.
    const auto r = root->Child("r.txt");
    // Archive entry indexes are 1-based: x/1.txt is 1, y/ is 2, x/2.txt is 3, the first r.txt is 4
    // and the second is 5, so the later one is current.
    EXPECT_EQ(a.IndexOfEntry(r->Entry().get()), 5);
    EXPECT_EQ(a.IndexOfEntry(r->PreviousVersions()[0].get()), 4);

    // Totals: files only for sizes; every item for the count.
    qint64 bytes = 0;
    // Sums the data of all twelve entries, including both r.txt versions and the file n.
    for (int i = 1; i <= a.EntryCount(); ++i)
        bytes += a.Entry(i)->Size();
    // The tree total leaves out the older r.txt, since it is only a previous version, and the data
    // of n, whose item is now a folder.
    EXPECT_EQ(root->TotalItemLength(), bytes - QByteArray("data of r.txt").size() - QByteArray("data of n").size());
    // root, x with 2, y, r.txt, d with 1, Docs with 2, n with 1, a with b with 1
    EXPECT_EQ(root->TotalItemCount(), 1 + 3 + 1 + 1 + 2 + 3 + 2 + 3);
    // Only checks that compressed sizes are summed at all; the exact figure depends on python's
    // compression.
    EXPECT_GT(root->TotalCompressedBytes(), 0);

    QByteArray data;
    // Fills the buffer with the entry's data and reports success.
    EXPECT_TRUE(c->ExtractFileAsString(data));
    EXPECT_EQ(data, "data of a/b/c.txt");
    // A folder item without a file entry cannot be extracted as a string.
    EXPECT_FALSE(root->Child("x")->ExtractFileAsString(data));

    // A read-only archive refuses changes through the tree.
    EXPECT_EQ(root->CreateEmptyFolder("new"), nullptr);
    // A refused change leaves its reason on the item it was called on.
    EXPECT_FALSE(root->LastErrorMessage().isEmpty());
}

TEST(ZipFolderTree, ChangesReachTheArchiveAndOtherToolsReadThem)
{
    TempHome home;
    // The source tree supplies tree/text.txt, résumé.txt, empty-folder, sub/deeper/empty and
    // sub/noise.bin, which the checks below use.
    MakeSourceTree(home.Path(), false);
    WriteAll(home.File("single.txt"), "single file");
    // "Old" and "old" fall under one tree folder because lookup ignores case, so replacing "OLD"
    // below removes both entries.
    const QString path = PythonArchive(home.File("c.zip"), { "keep.txt", "Old/x.txt", "old/y.txt", "gone/z.txt" });
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        const auto root = a.Tree();
        // Creates a folder entry, which later shows up as "new/" in python's listing.
        const auto folder = root->CreateEmptyFolder("new");
        ASSERT_NE(folder, nullptr) << root->LastErrorMessage().toStdString();
        ASSERT_NE(folder->StoreStringAsFile("hello", "hello.txt", std::nullopt), nullptr);
        // An empty name makes the stored entry take the source file's name, single.txt.
        ASSERT_NE(folder->StoreFile(FolderItem(home.File("single.txt")), QString(), 0), nullptr);
        // A "/" inside the given name does not create a subfolder; the entry comes out as
        // "renamed-with slash".
        ASSERT_NE(folder->StoreFile(FolderItem(home.File("single.txt")), "renamed/with slash", 0), nullptr);
        // A store under an existing name replaces it with all its entries.
        ASSERT_NE(root->StoreStringAsFile("replaced", "OLD", std::nullopt), nullptr);
        // Stores the whole folder recursively, creating entries for folders and files.
        const auto tree = root->StoreFolderItem(FolderItem(home.File("tree")), true, 0, ZipArchive::KeepAliases);
        ASSERT_NE(tree, nullptr) << root->LastErrorMessage().toStdString();
        // Deletion by name also ignores case, so "GONE" removes gone/z.txt.
        EXPECT_TRUE(root->DeleteChild("GONE"));
        EXPECT_FALSE(root->DeleteChild("missing"));
        // Failed deletes record the missing name in the item's error message.
        EXPECT_EQ(root->LastErrorMessage(), "item not found: missing");
        EXPECT_TRUE(tree->Child("sub")->Child("noise.bin")->Delete());
        // After the delete, sub still carries its own folder entry, with deeper and its file empty
        // below it.
        EXPECT_EQ(Dump(*tree->Child("sub")), "sub/*[deeper/*[empty*]]");
        // StoreFile on a folder throws instead of returning nullptr.
        EXPECT_THROW(root->StoreFile(FolderItem(home.File("tree")), QString(), 0), RuntimeException);
        // An empty name for string data cannot fall back to a file name, so it throws.
        EXPECT_THROW(root->StoreStringAsFile("x", QString(), std::nullopt), RuntimeException);

        // The tree and a tree rebuilt from the archive agree.
        const QString changed = Dump(*root);
        // Tree(true) rebuilds from the entry list, so matching dumps mean every change above
        // updated both the tree and the entries.
        EXPECT_EQ(Dump(*a.Tree(true)), changed);
        // Close writes the changed archive; unzip and python then read the file from disk.
        ASSERT_TRUE(a.Close()) << a.ErrorMessage().toStdString();
    }
    ExpectUnzipAccepts(path);
    const QMap<QString, QByteArray> contents = PythonContents(path);
    EXPECT_EQ(contents.value("keep.txt"), "data of keep.txt");
    EXPECT_EQ(contents.value("OLD"), "replaced");
    EXPECT_FALSE(contents.contains("Old/x.txt"));
    EXPECT_FALSE(contents.contains("old/y.txt"));
    EXPECT_FALSE(contents.contains("gone/z.txt"));
    EXPECT_TRUE(contents.contains("new/"));
    EXPECT_EQ(contents.value("new/hello.txt"), "hello");
    EXPECT_EQ(contents.value("new/single.txt"), "single file");
    // Shows how the slash in the given name was stored.
    EXPECT_EQ(contents.value("new/renamed-with slash"), "single file");
    EXPECT_EQ(contents.value("tree/text.txt"), ReadAll(home.File("tree/text.txt")));
    EXPECT_TRUE(contents.contains("tree/sub/deeper/empty"));
    EXPECT_FALSE(contents.contains("tree/sub/noise.bin"));

    // Extracted through the tree, the folder comes out as stored.
    ZipArchive a;
    // Reopened read-only; extracting needs no write access to the archive.
    ASSERT_TRUE(a.Open(FolderItem(path), false));
    const auto root = a.Tree();
    const QString out = home.File("out");
    // "out" does not exist yet; the folder's contents land directly inside it, not under out/tree.
    ASSERT_TRUE(root->Child("tree")->ExtractInto(FolderItem(out))) << root->LastErrorMessage().toStdString();
    EXPECT_EQ(ReadAll(out + "/text.txt"), ReadAll(home.File("tree/text.txt")));
    EXPECT_EQ(ReadAll(out + QString::fromUtf8("/résumé.txt")), "accents");
    EXPECT_TRUE(QFileInfo(out + "/empty-folder").isDir());
    EXPECT_TRUE(QFileInfo(out + "/sub/deeper/empty").isFile());
    // A file item extracts to the exact path it is given.
    ASSERT_TRUE(root->Child("keep.txt")->ExtractInto(FolderItem(home.File("k.txt"))));
    EXPECT_EQ(ReadAll(home.File("k.txt")), "data of keep.txt");
    // Onto a file where a folder is needed.
    EXPECT_FALSE(root->Child("new")->ExtractInto(FolderItem(home.File("k.txt"))));
    // The failure reason is kept on the item that was asked to extract.
    EXPECT_TRUE(
        root->Child("new")->LastErrorMessage().startsWith("destination exists but is not a folder as required: "));
}

TEST(ZipFolderTree, ExtractIntoNeverLeavesTheDestination)
{
    TempHome home;
    const QString outside = home.File("outside");
    // A folder outside every destination; it must stay empty to show that no write escaped.
    QDir().mkpath(outside);

    // Names that climb out or start at the root are refused, not thrown at.
    const QString slip = PythonArchive(home.File("slip.zip"), { "inside/file.txt", "../evil.txt", "/abs/x.txt" });
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(slip), false));
        const auto root = a.Tree();
        bool ok = true;
        // dest exists but dest/in does not, so "../evil.txt" would land in dest if it were
        // followed.
        QDir().mkpath(home.File("dest"));
        // A refused name makes the call return false without throwing.
        EXPECT_NO_THROW(ok = root->ExtractInto(FolderItem(home.File("dest/in"))));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(QFileInfo::exists(home.File("dest/evil.txt")));
        EXPECT_FALSE(QFileInfo::exists(home.File("dest/in/evil.txt")));
        EXPECT_FALSE(QFileInfo::exists("/abs/x.txt"));
        QStringList refused;
        // Collects the children that recorded a failure.
        for (const auto& child : root->Children())
            if (!child->LastErrorMessage().isEmpty())
                refused << child->LastErrorMessage();
        // Exactly one top-level child carries a refusal; the dump is printed if that fails.
        EXPECT_EQ(refused.size(), 1) << Dump(*root).toStdString();
        EXPECT_TRUE(refused.value(0).startsWith("Unsafe path in archive: ")) << refused.join('|').toStdString();
        // The item asked says why as well.
        EXPECT_EQ(root->LastErrorMessage(), refused.value(0));
    }

    // A link already in the destination is not followed.
    const QString deep = PythonArchive(home.File("deep.zip"), { "top/inside/file.txt" });
    // Prepares dest2/top/inside as a link to the outside folder before extracting.
    const QString dest = home.File("dest2");
    QDir().mkpath(dest + "/top");
    ASSERT_TRUE(QFile::link(outside, dest + "/top/inside"));
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(deep), false));
        const auto root = a.Tree();
        // The item top/inside needs a folder, but the destination already holds a link at that
        // path, so extraction is refused.
        EXPECT_FALSE(root->ExtractInto(FolderItem(dest)));
        const QString refused = root->LastErrorMessage();
        EXPECT_TRUE(refused.startsWith("destination exists but is not a folder as required: "))
            << refused.toStdString();
        // Extracting the top item directly into dest2/top meets the same link and is refused too.
        EXPECT_FALSE(root->Child("top")->ExtractInto(FolderItem(dest + "/top")));
        // The refusal is recorded on top and inside alike, with the same text as on the root.
        for (const auto& item : { root->Child("top"), root->Child("top")->Child("inside") })
            EXPECT_EQ(item->LastErrorMessage(), refused);
        // No file reached the link target.
        EXPECT_TRUE(QDir(outside).isEmpty());

        // The destination the caller names may itself be a link.
        QDir().mkpath(home.File("real"));
        ASSERT_TRUE(QFile::link(home.File("real"), home.File("named-link")));
        // Here the link is the destination itself, not a path inside it, so extraction goes
        // through it and writes into real.
        EXPECT_TRUE(root->ExtractInto(FolderItem(home.File("named-link"))))
            << root->Child("top")->LastErrorMessage().toStdString();
        EXPECT_EQ(ReadAll(home.File("real/top/inside/file.txt")), "data of top/inside/file.txt");
    }
}

TEST(ZipFolderTree, NeedsAnOpenArchiveThatStillExists)
{
    TempHome home;
    const QString path = PythonArchive(home.File("l.zip"), { "f.txt" });
    ZipArchive closed;
    // An archive that was never opened has no tree and throws.
    EXPECT_THROW(closed.Tree(), RuntimeException);

    std::shared_ptr<ZipFolderItem> root;
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true));
        // The root is kept after the archive object goes out of scope.
        root = a.Tree();
    }
    // The archive is gone: the tree can still be looked at, not changed.
    EXPECT_EQ(root->Count(), 1);
    // Changes need the archive object, so after it is destroyed they throw NilObjectException.
    EXPECT_THROW(root->CreateEmptyFolder("x"), NilObjectException);
}

// ---- sequential output ----

TEST(ZipSeqOutput, HandsEveryPieceToTheHandlerAndCountsWhatItTook)
{
    TempHome home;
    WriteAll(home.File("five"), "12345");
    QByteArray sink;
    int closes = 0;
    // The first handler receives each piece and returns true to accept it; the second counts the
    // calls that end the stream.
    ZipSeqOutputStream stream(
        [&](const QByteArray& data) {
            sink += data;
            return true;
        },
        [&] { ++closes; });
    ZipArchive a;
    ASSERT_TRUE(a.OpenForSequentialWriting(stream, ZipArchive::EncodedAsUnicode()));
    // A second open on an already open archive fails with the generic message.
    EXPECT_FALSE(a.OpenForSequentialWriting(stream, ZipArchive::EncodedAsUnicode()));
    EXPECT_EQ(a.ErrorMessage(), "Unexpected error (exception)");
    // Returns the new entry's index, 1.
    EXPECT_EQ(a.AddItemToRoot(FolderItem(home.File("five")), 0, false), 1) << a.ErrorMessage().toStdString();
    // Deflating needs the stream read back.
    EXPECT_EQ(a.AddItemWithRawPath(FolderItem(home.File("five")), "deflated", 0), -2);
    // The failed add is reported, yet Close below still succeeds, and the output holds only the
    // entry "five".
    EXPECT_EQ(a.ErrorMessage(), "An unexpected error occured while storing an item");
    ASSERT_TRUE(a.Close());
    // Closing the archive ends the stream exactly once.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(stream.SeqStreamHadError());
    // The length counts every byte handed to the handler.
    EXPECT_EQ(stream.SeqStreamLength(), quint64(sink.size()));

    using namespace qv::ZipBytes;
    // The stream starts with the local header signature.
    EXPECT_EQ(U32(sink, 0), 0x04034b50u);
    // Flag bit 3 is set: CRC and sizes follow the data in a descriptor, because the header cannot
    // be rewritten once sent.
    EXPECT_EQ(U16(sink, 6) & 8, 8);
    // The local header has 30 fixed bytes, so the name starts at 30 and the stored data at 30 + 4
    // = 34.
    EXPECT_EQ(sink.mid(30, 4), "five");
    EXPECT_EQ(sink.mid(34, 5), "12345");
    // The first central directory record; it must come after the local data.
    const qsizetype central = sink.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    // The central record holds the CRC at offset 16 and the local header offset at 42.
    EXPECT_EQ(U32(sink, central + 16), ZipCrc::Crc32("12345"));
    EXPECT_EQ(U32(sink, central + 42), 0u); // local header at 0
    // Exactly one central record (46 fixed bytes plus the 4-byte name) followed by the 22-byte end
    // record, so the failed add left no record behind.
    EXPECT_EQ(sink.size() - central, 46 + 4 + 22);
    WriteAll(home.File("seq.zip"), sink);
    ExpectUnzipAccepts(home.File("seq.zip"));
    EXPECT_EQ(PythonContents(home.File("seq.zip")).value("five"), "12345");

    // Numbers are little-endian pieces of their own.
    QByteArray pieces;
    // Hex-dumps each piece with a space, so separate calls stay visible.
    ZipSeqOutputStream numbers([&](const QByteArray& d) {
        pieces += d.toHex() + " ";
        return true;
    });
    numbers.Stream()->WriteUInt16(0x1234);
    numbers.Stream()->WriteUInt32(0x04034b50);
    // 0x1234 arrives as "3412", low byte first, and each number is its own call.
    EXPECT_EQ(pieces, "3412 504b0304 ");
    // There is no length to set, so SetLength returns true without writing anything.
    EXPECT_TRUE(numbers.Stream()->SetLength(100)); // no length to set: nothing written
    // The length counts the 2 + 4 bytes written so far.
    EXPECT_EQ(numbers.SeqStreamLength(), 6u);
}

TEST(ZipSeqOutput, EmptyArchivesCountingOnlyAndRefusedWrites)
{
    QByteArray sink;
    {
        ZipSeqOutputStream stream([&](const QByteArray& d) {
            sink += d;
            return true;
        });
        ZipArchive a;
        // An empty encoding string is accepted here.
        ASSERT_TRUE(a.OpenForSequentialWriting(stream, QString()));
        // Nothing added, so only the end record is written.
        ASSERT_TRUE(a.Close());
    }
    // An empty archive is just the 22-byte end record.
    ASSERT_EQ(sink.size(), 22);
    EXPECT_EQ(sink.left(4), QByteArray("PK\x05\x06", 4));

    // No handler: every byte counts, nothing is kept.
    ZipSeqOutputStream counting;
    {
        ZipArchive a;
        ASSERT_TRUE(a.OpenForSequentialWriting(counting, QString()));
        StringReader data("0123456789");
        // The data is given as a reader of known length 10 under the name "ten", with no date; it
        // returns entry index 1.
        EXPECT_EQ(a.AddItemByStreams(&data, 10, nullptr, 0, QByteArray(), "ten", nullptr, std::nullopt, false), 1);
        ASSERT_TRUE(a.Close());
    }
    // The lower bound is local header 30 + name 3 + data 10 + central record 46 + name 3 + end
    // record 22; the descriptor adds more, so the total is at least that sum.
    EXPECT_GT(counting.SeqStreamLength(), 30u + 3 + 10 + 46 + 3 + 22 - 1);

    // A sink that refuses once.
    int calls = 0;
    quint64 taken = 0;
    // Refuses the third piece only; every other piece is added to taken.
    ZipSeqOutputStream refusing([&](const QByteArray& d) {
        if (++calls == 3)
            return false;
        taken += quint64(d.size());
        return true;
    });
    ZipArchive a;
    ASSERT_TRUE(a.OpenForSequentialWriting(refusing, QString()));
    StringReader data("0123456789");
    // A refused piece fails the add with -2.
    EXPECT_EQ(a.AddItemByStreams(&data, 10, nullptr, 0, QByteArray(), "ten", nullptr, std::nullopt, false), -2);
    EXPECT_EQ(a.ErrorMessage(), "Write error, the archived item may be corrupted");
    // The error stays recorded on the stream after the refusal.
    EXPECT_TRUE(refusing.SeqStreamHadError());
    // A refused piece is not counted, so the length equals what the handler took.
    EXPECT_EQ(refusing.SeqStreamLength(), taken);
}

} // namespace
