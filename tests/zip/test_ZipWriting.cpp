// Writing archives: what we write, Info-ZIP unzip and zipinfo and python's
// zipfile read back; removing, replacing, compacting, marking and rolling
// back; sequential writing; a failed commit keeps the previous archive.
#include "ZipTestTools.h"
#include "framework/Exceptions.h"
#include "zip/BinaryStream.h"
#include "zip/StringReader.h"
#include "zip/StringWriter.h"
#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipSeqOutputStream.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
using namespace qv::test::zip;
using namespace qv::ZipBytes;

// Builds an archive from a file, a file under a chosen path, a folder with its contents and a
// link, and a memory stream with a non-ASCII name, then checks it with unzip, python's zipfile and
// a reopen.
TEST(ZipWriting, FilesFoldersLinksAndNamesReadBackByOtherTools)
{
    TempHome home;
    MakeSourceTree(home.Path(), true);
    const QString path = home.File("ours.zip");
    {
        ZipArchive a;
        // true opens for writing; the path does not exist yet, so the archive is created.
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        EXPECT_GE(a.AddItemToRoot(FolderItem(home.File("tree/text.txt")), 0, true), 1)
            << a.ErrorMessage().toStdString();
        EXPECT_GE(a.AddItemWithRawPath(FolderItem(home.File("tree/sub/noise.bin")), "stored/noise.bin", 0), 1);
        // Adding the folder itself gives a folder entry whose name ends in a slash.
        const int folder = a.AddItemToRoot(FolderItem(home.File("tree")), 0, true);
        ASSERT_GE(folder, 1);
        EXPECT_EQ(a.Entry(folder)->RawPath(), "tree/");
        // The "tree" prefix places the folder's contents beneath tree/.
        ASSERT_TRUE(a.AddFolderContents(FolderItem(home.File("tree")), "tree", 0, ZipArchive::KeepAliases, true))
            << a.ErrorMessage().toStdString();
        StringReader reader("made from memory");
        // The size 16 matches the 16 bytes of "made from memory"; the final false gives a stored
        // entry, checked below as method 0.
        EXPECT_GE(a.AddItemByStreams(&reader, 16, nullptr, 0, QByteArray(), QString::fromUtf8("mémoire.txt"), nullptr,
                      Date::FromDateTime(QDateTime(QDate(2009, 6, 15), QTime(14, 31, 7))), false),
            1);
        // Entry indexes start at 1.
        a.Entry(1)->SetComment("first entry");
        EXPECT_TRUE(a.SetComment(QStringLiteral("archive comment")));
        EXPECT_TRUE(a.Close()) << a.ErrorMessage().toStdString();
    }
    ExpectUnzipAccepts(path);
    QStringList order;
    QMap<QString, int> flags;
    // order and flags receive the names in archive order and each entry's general purpose flags.
    const auto contents = PythonContents(path, &order, &flags);
    EXPECT_EQ(contents["text.txt"], ReadAll(home.File("tree/text.txt")));
    EXPECT_EQ(contents["stored/noise.bin"], ReadAll(home.File("tree/sub/noise.bin")));
    EXPECT_EQ(contents["tree/sub/noise.bin"], ReadAll(home.File("tree/sub/noise.bin")));
    EXPECT_EQ(contents["tree/link-to-text"], "text.txt"); // a link is stored as its text
    EXPECT_EQ(contents[QString::fromUtf8("mémoire.txt")], "made from memory");
    EXPECT_TRUE(flags[QString::fromUtf8("mémoire.txt")] & 0x0800); // UTF-8 name marked
    // Bit 0x0800 is the ZIP flag for UTF-8 names; a plain ASCII name is written without it.
    EXPECT_FALSE(flags["text.txt"] & 0x0800);
    // The folder entry is written before its content.
    EXPECT_TRUE(order.indexOf("tree/sub/") < order.indexOf("tree/sub/noise.bin"));

    // unzip recreates the tree, links included.
    if (HaveTool("unzip")) {
        Tool(home.Path(), "unzip", { "-q", path, "-d", home.File("by-unzip") });
        QByteArray out;
        // diff -r with --no-dereference compares links as links, so the extracted tree must match
        // the source exactly.
        EXPECT_EQ(
            RunProgram("diff", { "-r", "--no-dereference", home.File("tree"), home.File("by-unzip/tree") }, &out), 0)
            << out.constData();
        EXPECT_TRUE(QFileInfo(home.File("by-unzip/tree/link-to-text")).isSymLink());
    }

    ZipArchive back;
    ASSERT_TRUE(back.Open(FolderItem(path), false));
    EXPECT_EQ(back.Comment(), "archive comment");
    EXPECT_EQ(back.Entry(1)->Comment(), "first entry");
    const auto memory = back.Entry(back.EntryIdxByRawPath(QString::fromUtf8("mémoire.txt"), 1));
    // Offsets 12 and 14 of the central directory record hold the DOS time and date; the time packs
    // hours, minutes and halved seconds into 5, 6 and 5 bits: 14*2048 + 31*32 + 7/2 = 29667.
    EXPECT_EQ(U16(memory->z_Header(), 12), 29667);
    EXPECT_EQ(U16(memory->z_Header(), 14), 15055);
    EXPECT_EQ(memory->CompressionMethod(), 0);
    // Method 8 is deflate; made-by system 3 is Unix, and the entry keeps the permission bits 0600.
    EXPECT_EQ(back.Entry(1)->CompressionMethod(), 8);
    EXPECT_EQ(back.Entry(1)->OSMadeBy(), 3);
    EXPECT_EQ(back.Entry(1)->UnixMode() & 0777, 0600);
    // Every entry must pass Verify after the reopen.
    for (int i = 1; i <= back.EntryCount(); ++i)
        EXPECT_TRUE(back.Entry(i)->Verify()) << back.Entry(i)->RawPath().toStdString();
}

// Builds a three-entry archive, then exercises Mark and Rollback, a removal that leaves a gap,
// Compact, a second name for an entry's data and ReplaceEntry.
TEST(ZipWriting, RemoveReplaceCompactMarkAndRollback)
{
    TempHome home;
    const QString path = home.File("edit.zip");
    WriteAll(home.File("a"), QByteArray(20000, 'a'));
    WriteAll(home.File("b"), Noise(30000, 3));
    WriteAll(home.File("c"), "cccc");
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        for (const char* n : { "a", "b", "c" })
            ASSERT_GE(a.AddItemToRoot(FolderItem(home.File(n)), 0, true), 1);
        ASSERT_TRUE(a.Close());
    }
    const qint64 fullSize = QFileInfo(path).size();
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        a.Mark();
        // Entries added after Mark are dropped by Rollback: 4 entries go back to 3.
        ASSERT_GE(a.AddItemToRoot(FolderItem(home.File("c")), 0, true), 1);
        EXPECT_EQ(a.EntryCount(), 4);
        EXPECT_TRUE(a.Rollback());
        EXPECT_EQ(a.EntryCount(), 3);
        // The mark stays: the next store lands where the rolled-back one
        // did, and a second rollback returns to the same mark.
        ASSERT_EQ(a.AddItemToRoot(FolderItem(home.File("c")), 0, true), 4);
        // Offset of entry 4's local header, kept to show that the next store after a rollback
        // starts at the same place.
        const quint32 reused = U32(a.Entry(4)->z_Header(), ZipConfig::Hdr::LocalHeaderOffset);
        EXPECT_TRUE(a.Rollback());
        EXPECT_EQ(a.EntryCount(), 3);
        ASSERT_EQ(a.AddItemToRoot(FolderItem(home.File("b")), 0, true), 4);
        // Even with different content, b instead of c, the new entry's local header begins at the
        // reused offset.
        EXPECT_EQ(U32(a.Entry(4)->z_Header(), ZipConfig::Hdr::LocalHeaderOffset), reused);
        EXPECT_TRUE(a.Rollback());
        EXPECT_EQ(a.EntryCount(), 3);
        EXPECT_TRUE(a.RemoveEntry(2));
        EXPECT_FALSE(a.Rollback()); // removing ends the mark
        ASSERT_TRUE(a.Close());
    }
    ExpectUnzipAccepts(path);
    EXPECT_EQ(PythonContents(path).keys(), (QStringList { "a", "c" }));
    // Removing b drops it from the listing but keeps its bytes, so the file stays within 1000
    // bytes of its full size.
    EXPECT_GT(QFileInfo(path).size(), fullSize - 1000); // the gap is still there
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        // Compact closes the gap; the file then shrinks by more than 25000 bytes, the space taken
        // by b's 30000 bytes of noise.
        ASSERT_TRUE(a.Compact()) << a.ErrorMessage().toStdString();
        ASSERT_TRUE(a.Close());
    }
    ExpectUnzipAccepts(path);
    const auto compacted = PythonContents(path);
    EXPECT_EQ(compacted["a"], ReadAll(home.File("a")));
    EXPECT_EQ(compacted["c"], "cccc");
    EXPECT_LT(QFileInfo(path).size(), fullSize - 25000);

    // Replacing an entry with another archive's entry record, and a second
    // name for the data of an entry.
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        const auto c = a.Entry(2);
        // AddFakeDuplicate adds a third entry named c-again over c's data; it extracts to "cccc",
        // and c still passes Verify.
        EXPECT_EQ(a.AddFakeDuplicate(*c, "c-again", std::nullopt, nullptr), 3);
        ASSERT_TRUE(a.Close());
        ZipArchive back;
        ASSERT_TRUE(back.Open(FolderItem(path), false));
        ASSERT_EQ(back.EntryCount(), 3);
        EXPECT_EQ(back.Entry(3)->Extract(false), "cccc");
        EXPECT_TRUE(back.Entry(2)->Verify());
    }
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        // ReplaceEntry puts entry 2's record at index 1 and returns the record it replaced, here
        // a.
        const auto old = a.ReplaceEntry(1, a.Entry(2));
        EXPECT_EQ(old->RawPath(), "a");
        ASSERT_TRUE(a.Compact());
        ASSERT_TRUE(a.Close());
        ZipArchive back;
        ASSERT_TRUE(back.Open(FolderItem(path), false));
        // After compacting, the two entries named c and c-again all extract to "cccc".
        EXPECT_EQ(back.AllEntriesAsRawPaths(), (QStringList { "c", "c", "c-again" }));
        for (int i = 1; i <= back.EntryCount(); ++i)
            EXPECT_EQ(back.Entry(i)->Extract(false), "cccc");
    }
}

// An archive opened with false refuses every change, while size calculations still work.
TEST(ZipWriting, ReadOnlyArchivesRefuseChangesAndSizesAreCounted)
{
    TempHome home;
    WriteAll(home.File("f"), QByteArray(1000, 'f'));
    QDir().mkpath(home.File("d/e"));
    WriteAll(home.File("d/x"), QByteArray(10, 'x'));
    WriteAll(home.File("d/e/y"), QByteArray(20, 'y'));
    WriteAll(home.File("d/.hidden"), QByteArray(5, 'h'));
    const QString path = home.File("ro.zip");
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        // Closing right after creating leaves an empty archive to reopen read-only.
        ASSERT_TRUE(a.Close());
    }
    ZipArchive a;
    ASSERT_TRUE(a.Open(FolderItem(path), false));
    // The refused add returns 0 and sets the message checked below.
    EXPECT_EQ(a.AddItemToRoot(FolderItem(home.File("f")), 0, true), 0);
    EXPECT_EQ(a.ErrorMessage(), "Archive was opened read-only");
    EXPECT_FALSE(a.AddFolderContents(FolderItem(home.File("d")), "", 0, ZipArchive::KeepAliases, true));
    EXPECT_FALSE(a.SetComment(QByteArray("x")));
    EXPECT_FALSE(a.Flush());
    EXPECT_FALSE(a.Compact());
    EXPECT_EQ(a.CalcItemSize(FolderItem(home.File("f")), 0), 1000);
    // With 2 the count is a 128-byte header plus the 1000 data bytes rounded up to a multiple of
    // 128, 1024, the same padding the MacBinary test below shows.
    EXPECT_EQ(a.CalcItemSize(FolderItem(home.File("f")), 2), 128 + 1024);
    // true counts d/.hidden: 10 + 20 + 5 = 35; false leaves it out: 10 + 20 = 30.
    EXPECT_EQ(a.CalcFolderSize(FolderItem(home.File("d")), 0, ZipArchive::KeepAliases, true), 35);
    EXPECT_EQ(a.CalcFolderSize(FolderItem(home.File("d")), 0, ZipArchive::KeepAliases, false), 30);
}

TEST(ZipWriting, MacBinaryEntriesRoundTrip)
{
    TempHome home;
    const QString path = home.File("mb.zip");
    ZipArchive a;
    ASSERT_TRUE(a.Open(FolderItem(path), true));
    const QByteArray data(300, 'd');
    const QByteArray rsrc(70, 'r');
    // The header records 300 data bytes and 70 resource bytes with the given name, type and
    // creator, and must be 128 bytes.
    const QByteArray header = a.MakeMacBinaryHeader(300, 70, "Mac Name", "TEXT", "ttxt", std::nullopt, std::nullopt);
    ASSERT_EQ(header.size(), 128);
    StringReader dataReader(data), rsrcReader(rsrc);
    const int index = a.AddItemByStreams(&dataReader, 300, &rsrcReader, 70, header, "mb.bin", nullptr, std::nullopt);
    ASSERT_GE(index, 1) << a.ErrorMessage().toStdString();
    // The entry holds the header and both forks, each fork padded to a multiple of 128: 128 + 384
    // (from 300) + 128 (from 70).
    EXPECT_EQ(a.Entry(index)->Size(), 128u + 384 + 128);
    const QByteArray wrong = a.MakeMacBinaryHeader(301, 70, "Mac Name", "TEXT", "ttxt", std::nullopt, std::nullopt);
    StringReader again(data);
    // A header announcing 301 data bytes with a 300-byte stream is refused with -2.
    EXPECT_EQ(a.AddItemByStreams(&again, 300, nullptr, 0, wrong, "bad", nullptr, std::nullopt), -2);
    // No streams and an empty name give -50.
    EXPECT_EQ(a.AddItemByStreams(nullptr, 0, nullptr, 0, QByteArray(), "", nullptr, std::nullopt), -50);
    ASSERT_TRUE(a.Close());
    ExpectUnzipAccepts(path);

    ZipArchive back;
    ASSERT_TRUE(back.Open(FolderItem(path), false));
    QByteArray macHeader;
    StringWriter dataOut, rsrcOut;
    // Extract with true splits the entry back into the two forks and the header.
    ASSERT_TRUE(back.Entry(1)->Extract(true, &dataOut, &rsrcOut, macHeader));
    EXPECT_EQ(dataOut.WrittenData(), data);
    EXPECT_EQ(rsrcOut.WrittenData(), rsrc);
    // In MacBinary the file type sits at offset 65 and the creator right after it.
    EXPECT_EQ(macHeader.mid(65, 8), "TEXTttxt");
}

// Writes stored entries to a forward-only memory stream, then checks the bytes with unzip and
// python.
TEST(ZipWriting, SequentialWritingGoesForwardOnly)
{
    auto stream = BinaryStream::FromBytes(QByteArray(), true);
    ZipArchive a;
    ASSERT_TRUE(a.OpenForSequentialWriting(stream, ZipArchive::EncodedAsUnicode()));
    EXPECT_TRUE(a.IsWritable());
    StringReader one("first entry data"), two("second");
    EXPECT_EQ(a.AddItemByStreams(&one, 16, nullptr, 0, QByteArray(), "one.txt", nullptr, std::nullopt, false), 1);
    StringReader deflated("refused");
    // Deflating is refused in this mode with -2 and takes no index, so the next entry becomes 2.
    EXPECT_EQ(a.AddItemByStreams(&deflated, 7, nullptr, 0, QByteArray(), "no.txt", nullptr, std::nullopt, true), -2);
    EXPECT_EQ(a.AddItemByStreams(&two, 6, nullptr, 0, QByteArray(), "dir/two.txt", nullptr, std::nullopt, false), 2);
    ASSERT_TRUE(a.Close()) << a.ErrorMessage().toStdString();
    TempHome home;
    WriteAll(home.File("seq.zip"), stream->MemoryData());
    // Offset 6 of the first local header is the flag word; bit 8 means CRC and sizes follow the
    // data in a data descriptor, as a stream that cannot seek back writes them.
    EXPECT_TRUE(U16(stream->MemoryData(), 6) & 8);
    ExpectUnzipAccepts(home.File("seq.zip"));
    const auto contents = PythonContents(home.File("seq.zip"));
    EXPECT_EQ(contents["one.txt"], "first entry data");
    EXPECT_EQ(contents["dir/two.txt"], "second");
}

namespace
{
// count zero bytes, handed out in the pieces asked for.
class Zeros : public SeqDataInputStream
{
public:
    // Hands out count zero bytes in total.
    explicit Zeros(qint64 count)
        : left_(count)
    {
    }
    void ClearError() override { }
    void Close() override { }
    bool AtEOF() override { return left_ == 0; }
    void GetErrorDescription(int& code, QString& text) override
    {
        code = 0;
        text.clear();
    }
    bool HadError() override { return false; }
    bool Open() override { return true; }
    QByteArray Read(int count) override
    {
        // The piece is clipped to what is left, so the last read may be short and later reads are
        // empty.
        const int n = int(std::min<qint64>(count, left_));
        left_ -= n;
        // The zero buffer only grows, so memory stays at the largest piece asked for, not the
        // whole count.
        if (piece_.size() < n)
            piece_ = QByteArray(n, '\0');
        return piece_.left(n);
    }
    bool Skip(quint64 count) override
    {
        // A skip beyond what is left fails and moves nothing.
        if (count > quint64(left_))
            return false;
        left_ -= qint64(count);
        return true;
    }

private:
    qint64 left_;
    QByteArray piece_;
};
} // namespace

TEST(ZipWriting, SequentialWritingRefusesTheFourGigabyteLimitBeforeWriting)
{
    // A sink that keeps nothing: the archive is only counted.
    ZipSeqOutputStream counting;
    ZipArchive a;
    ASSERT_TRUE(a.OpenForSequentialWriting(counting, QString()));
    Zeros first(0x7FFFFFFF);
    ASSERT_EQ(a.AddItemByStreams(&first, 0x7FFFFFFF, nullptr, 0, QByteArray(), "1", nullptr, std::nullopt, false), 1);
    const quint64 afterFirst = counting.SeqStreamLength();
    // A 30-byte local header, the one-byte name, the stored data and a 16-byte data descriptor.
    EXPECT_EQ(afterFirst, 30u + 1 + 0x7FFFFFFFu + 16);

    // The second would end past 4 GiB: nothing of it reaches the sink.
    Zeros second(0x7FFFFFFF);
    // afterFirst is 0x7FFFFFFF + 47; another entry of the same size would bring the total to
    // 0xFFFFFFFE + 94, past 0xFFFFFFFF, so it is refused with -2 before any byte is written.
    EXPECT_EQ(a.AddItemByStreams(&second, 0x7FFFFFFF, nullptr, 0, QByteArray(), "2", nullptr, std::nullopt, false), -2);
    EXPECT_EQ(a.ErrorMessage(), "The archive would exceed the Zip size limit of 4 GB");
    EXPECT_EQ(counting.SeqStreamLength(), afterFirst);

    // What still fits goes on, and the archive ends with a sound directory.
    Zeros small(10);
    ASSERT_EQ(a.AddItemByStreams(&small, 10, nullptr, 0, QByteArray(), "3", nullptr, std::nullopt, false), 2);
    ASSERT_TRUE(a.Close()) << a.ErrorMessage().toStdString();
    // Entry 3 adds 30 + 1 + 10 + 16, the central directory two 46-byte records with one-byte
    // names, and the end record 22 bytes; the refused entry is absent.
    EXPECT_EQ(counting.SeqStreamLength(), afterFirst + 30 + 1 + 10 + 16 + 2 * (46 + 1) + 22);
}

// A commit that fails leaves the archive byte-for-byte as before and no extra file behind; Flush
// commits while the archive stays open.
TEST(ZipWriting, AFailedCommitKeepsThePreviousArchive)
{
    TempHome home;
    const QString path = home.File("keep.zip");
    WriteAll(home.File("f"), "content");
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        ASSERT_GE(a.AddItemToRoot(FolderItem(home.File("f")), 0, true), 1);
        ASSERT_TRUE(a.Close());
    }
    const QByteArray before = ReadAll(path);
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(path), true)) << a.ErrorMessage().toStdString();
        ASSERT_GE(a.AddItemWithRawPath(FolderItem(home.File("f")), "second", 0), 1);
        // The end record stores the comment length in 16 bits, so 70000 cannot be written;
        // SetComment still accepts it and the failure shows at Close.
        ASSERT_TRUE(a.SetComment(QByteArray(70000, 'c'))); // beyond what the end record can hold
        EXPECT_FALSE(a.Close());
        EXPECT_TRUE(a.ErrorMessage().contains("comment"));
    }
    EXPECT_EQ(ReadAll(path), before);
    // No file whose name contains ".keep.zip", hidden ones included, is left in the folder.
    EXPECT_EQ(QDir(home.Path()).entryList(QDir::Files | QDir::Hidden).filter(".keep.zip").size(), 0);
    ExpectUnzipAccepts(path);

    // Flush commits and keeps the archive open for more.
    ZipArchive a;
    ASSERT_TRUE(a.Open(FolderItem(path), true));
    ASSERT_GE(a.AddItemWithRawPath(FolderItem(home.File("f")), "after-flush", 0), 1);
    ASSERT_TRUE(a.Flush());
    // After Flush the file on disk is already a complete archive for unzip.
    ExpectUnzipAccepts(path);
    ASSERT_GE(a.AddItemWithRawPath(FolderItem(home.File("f")), "last", 0), 1);
    ASSERT_TRUE(a.Close());
    // The "second" entry from the failed commit is absent; f, after-flush and last remain.
    EXPECT_EQ(PythonContents(path).keys(), (QStringList { "after-flush", "f", "last" }));
}
