// Reading archives made by independent tools (Info-ZIP zip, python3
// zipfile, 7z), checked entry by entry against python's own listing.
#include "ZipTestTools.h"
#include "framework/Exceptions.h"
#include "zip/BinaryStream.h"
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
using namespace qv::test::zip;
using namespace qv::ZipBytes;

namespace
{

// Checks every entry of our reading against python's listing.
void expectSameAsPython(const QString& archivePath)
{
    // python's listing gives one object per entry in directory order, with name, comment and extra
    // data as hex.
    const QJsonArray reference = PythonListing(archivePath);
    ZipArchive archive;
    // Opens read-only with the scan and AppleDouble pairing flags both off, so entries come
    // straight from the central directory.
    ASSERT_TRUE(archive.Open(FolderItem(archivePath), false, ZipArchive::EncodedAsUnicode(), false, false))
        << archive.ErrorMessage().toStdString();
    EXPECT_FALSE(archive.IsCorrupted());
    ASSERT_EQ(archive.EntryCount(), reference.size());
    for (int i = 1; i <= archive.EntryCount(); ++i) {
        const QJsonObject ref = reference[i - 1].toObject();
        const auto e = archive.Entry(i);
        // Names are compared as raw bytes, so any misdecoding shows.
        const QByteArray rawName = FromHex(ref["name"]);
        SCOPED_TRACE(rawName.toStdString());
        EXPECT_EQ(e->z_origEncodedName(), rawName);
        EXPECT_EQ(e->RawPath(), QString::fromUtf8(rawName));
        EXPECT_EQ(e->Size(), quint32(ref["size"].toInteger()));
        EXPECT_EQ(e->CompressedSize(), quint32(ref["csize"].toInteger()));
        EXPECT_EQ(e->Crc(), quint32(ref["crc"].toInteger()));
        EXPECT_EQ(e->CompressionMethod(), ref["method"].toInt());
        // z_Header is the central directory record: DOS time is at offset 12 and DOS date at 14.
        EXPECT_EQ(U16(e->z_Header(), 12), ref["dostime"].toInt());
        EXPECT_EQ(U16(e->z_Header(), 14), ref["dosdate"].toInt());
        EXPECT_EQ(quint32(e->ExternalFileAttributes()), quint32(ref["ext"].toInteger()));
        EXPECT_EQ(e->OSMadeBy(), ref["system"].toInt());
        EXPECT_EQ(e->z_origEncodedComment(), FromHex(ref["comment"]));
        // The extra field is compared byte for byte against python's.
        EXPECT_EQ(e->ExtraFieldInCentralDir()->AsData(), FromHex(ref["extra"]));
        EXPECT_EQ(e->IsDirectory(), rawName.endsWith('/'));
        // Reading the local extra field must succeed; the entry's error message is printed if it
        // fails.
        EXPECT_NE(e->ExtraField(), nullptr) << e->ErrorMessage().toStdString();
        // A lookup starting at entry 1 finds the entry itself, because these archives have no
        // duplicate names.
        EXPECT_EQ(archive.EntryIdxByRawPath(e->RawPath(), 1), i);
        EXPECT_EQ(archive.IndexOfEntry(e.get()), i);
        const auto t = e->Time();
        ASSERT_TRUE(t.has_value());
        const int dt = ref["dosdate"].toInt();
        // A DOS date keeps the year minus 1980 in bits 9 to 15 and the day in bits 0 to 4; for
        // 2009-03-15 that is (29 << 9) | (3 << 5) | 15.
        EXPECT_EQ(t->Year(), (dt >> 9) + 1980);
        EXPECT_EQ(t->Day(), dt & 31);
    }
    EXPECT_TRUE(archive.Close());
}

class ZipReading : public ::testing::Test
{
protected:
    // Each test gets a fresh source tree under its own temporary home.
    void SetUp() override { MakeSourceTree(home.Path(), false); }
    QString path(const QString& name) const { return home.File(name); }
    TempHome home;
};

} // namespace

TEST_F(ZipReading, InfoZipStoredAndDeflatedArchives)
{
    if (!HaveTool("zip"))
        GTEST_SKIP() << "Info-ZIP zip is missing";
    // -0 stores without compression, and -X leaves out extra file attributes, so this archive has
    // fewer extra fields than the next.
    Tool(home.Path(), "zip", { "-q", "-r", "-0", "-X", path("stored.zip"), "tree" });
    Tool(home.Path(), "zip", { "-q", "-r", "-9", path("deflated.zip"), "tree" }); // with extra fields
    expectSameAsPython(path("stored.zip"));
    expectSameAsPython(path("deflated.zip"));

    ZipArchive archive;
    ASSERT_TRUE(archive.Open(FolderItem(path("deflated.zip")), false));
    // Lookup ignores case, including accented letters, while Name() returns the spelling the
    // archive stored.
    const int idx = archive.EntryIdxByRawPath(QString::fromUtf8("tree/RÉSUMÉ.TXT"), 1);
    ASSERT_GT(idx, 0);
    EXPECT_EQ(archive.Entry(idx)->Name(), QString::fromUtf8("résumé.txt"));
    // A leading "/" in the lookup path is ignored, and a folder's Name() has no trailing slash.
    EXPECT_EQ(archive.Entry(archive.EntryIdxByRawPath("/tree/sub/", 1))->Name(), "sub");
    // Made-by system 3 is Unix.
    EXPECT_EQ(archive.Entry(archive.EntryIdxByRawPath("tree/sub/", 1))->OSMadeBy(), 3);
}

TEST_F(ZipReading, PythonArchiveWithCommentsAndDates)
{
    // The script covers archive and entry comments, two fixed dates, a UTF-8 Greek path and a
    // folder entry, made with mkdir when that method exists.
    const QString script = QStringLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.comment = b'archive comment'
    i = zipfile.ZipInfo('first.txt', date_time=(2009, 3, 15, 13, 36, 58))
    i.comment = b'entry comment'
    z.writestr(i, 'hello ' * 100)
    z.writestr(zipfile.ZipInfo('second.txt', date_time=(1999, 12, 31, 23, 59, 58)), b'x')
    z.writestr('ελληνικά/ω.txt', 'greek')
    z.mkdir('folder') if hasattr(z, 'mkdir') else z.writestr('folder/', b'')
)PY");
    Python(script, { path("py.zip") });
    expectSameAsPython(path("py.zip"));
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(FolderItem(path("py.zip")), false));
    EXPECT_EQ(archive.Comment(), "archive comment");
    EXPECT_EQ(archive.Entry(1)->Comment(), "entry comment");
    EXPECT_EQ(archive.Entry(2)->Comment(), "");
    EXPECT_EQ(archive.Entry(1)->Time()->SQLDateTime(), "2009-03-15 13:36:58");
    // DOS time stores seconds halved, so the dates use even seconds, which survive exactly.
    EXPECT_EQ(archive.Entry(2)->Time()->SQLDateTime(), "1999-12-31 23:59:58");
    // Path() splits the raw path into its components.
    EXPECT_EQ(archive.Entry(3)->Path(), (QStringList { QString::fromUtf8("ελληνικά"), QString::fromUtf8("ω.txt") }));
    // ArchiveSize is the size of the file opened.
    EXPECT_EQ(archive.ArchiveSize(), QFile(path("py.zip")).size());
}

TEST_F(ZipReading, SevenZipArchive)
{
    if (!HaveTool("7z"))
        GTEST_SKIP() << "7z is missing";
    Tool(home.Path(), "7z", { "a", "-tzip", "-bd", path("seven.zip"), "tree" });
    expectSameAsPython(path("seven.zip"));
}

TEST_F(ZipReading, ArchiveInMemoryAndAppleDoubleCompanions)
{
    const QString script = QStringLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for n in ['a.txt', '__MACOSX/', '__MACOSX/._a.txt', 'dir/', 'dir/x', '__MACOSX/dir/', '__MACOSX/dir/._x']:
        z.writestr(n, b'' if n.endswith('/') else n.encode())
)PY");
    Python(script, { path("ditto.zip") });
    // The archive is read from memory, not from a file.
    StringReader reader(ReadAll(path("ditto.zip")));
    ZipArchive archive;
    // The last argument turns on pairing of __MACOSX companions.
    ASSERT_TRUE(archive.Open(reader.bs, false, ZipArchive::EncodedAsUnicode(), false, true));
    EXPECT_TRUE(archive.UsesAppleDittoFormat());
    // The four __MACOSX entries are hidden, leaving three of the seven.
    EXPECT_EQ(archive.AllEntriesAsRawPaths(), (QStringList { "a.txt", "dir/", "dir/x" }));
    // Companions are matched by path: "__MACOSX/._a.txt" belongs to a.txt and "__MACOSX/dir/._x"
    // to dir/x, which is entry 3.
    EXPECT_EQ(archive.Entry(1)->AppleDoubleEntry()->RawPath(), "__MACOSX/._a.txt");
    EXPECT_EQ(archive.Entry(3)->AppleDoubleEntry()->RawPath(), "__MACOSX/dir/._x");
    // An archive opened from a stream has no file, so its size lookup throws.
    EXPECT_THROW(archive.ArchiveSize(), NilObjectException);
    archive.Close();

    ZipArchive plain;
    // Without pairing, all seven entries stay visible.
    ASSERT_TRUE(plain.Open(BinaryStream::FromBytes(ReadAll(path("ditto.zip"))), false, QString(), false, false));
    EXPECT_EQ(plain.EntryCount(), 7);
    EXPECT_FALSE(plain.UsesAppleDittoFormat());
}

TEST_F(ZipReading, OpeningStatesAndMisuse)
{
    Python("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
           "    [z.writestr(n, n) for n in ['one', 'two', 'three']]\n",
        { path("three.zip") });
    const QByteArray bytes = ReadAll(path("three.zip"));

    ZipArchive a;
    // Entry access before opening throws.
    EXPECT_THROW(a.EntryCount(), RuntimeException);
    // Closing an archive that was never opened still succeeds.
    EXPECT_TRUE(a.Close());
    EXPECT_FALSE(a.Open(std::shared_ptr<BinaryStream>(), false, QString(), false, false));
    EXPECT_EQ(a.ErrorMessage(), "No stream specified");
    EXPECT_FALSE(a.Open(FolderItem(), false));
    EXPECT_EQ(a.ErrorMessage(), "No file specified");
    EXPECT_FALSE(a.Open(FolderItem(path("missing.zip")), false));
    EXPECT_EQ(a.ErrorMessage(), "Opening the archive file failed");
    WriteAll(path("empty.zip"), "");
    EXPECT_FALSE(a.Open(FolderItem(path("empty.zip")), false));
    EXPECT_EQ(a.ErrorMessage(), "File does not appear to be a Zip file ('PK' header missing)");
    // A script stub before the archive is rejected; the check needs "PK" at the very start.
    WriteAll(path("stub.zip"), "#!/bin/sh\nexit 0\n" + bytes);
    EXPECT_FALSE(a.Open(FolderItem(path("stub.zip")), false));
    EXPECT_EQ(a.ErrorMessage(), "File does not appear to be a Zip file ('PK' header missing)");
    EXPECT_FALSE(a.IsOpen());

    ASSERT_TRUE(a.Open(FolderItem(path("three.zip")), false));
    EXPECT_FALSE(a.IsWritable());
    // Opening again while open fails with the generic message and leaves the first open in place.
    EXPECT_FALSE(a.Open(FolderItem(path("three.zip")), false));
    EXPECT_EQ(a.ErrorMessage(), "Unexpected error (exception)");
    EXPECT_TRUE(a.IsOpen());
    EXPECT_EQ(a.EntryCount(), 3);
    // Entries are numbered 1 to EntryCount, so 0 and 4 throw.
    EXPECT_THROW(a.Entry(0), OutOfBoundsException);
    EXPECT_THROW(a.Entry(4), OutOfBoundsException);
    EXPECT_EQ(a.Entry(1)->RawPath(), "one");
    // The start index may be one past the last entry, which returns 0 for not found; 0 and 5
    // throw.
    EXPECT_EQ(a.EntryIdxByRawPath("two", 4), 0);
    EXPECT_THROW(a.EntryIdxByRawPath("two", 5), OutOfBoundsException);
    EXPECT_THROW(a.EntryIdxByRawPath("two", 0), OutOfBoundsException);
    // Lookup ignores a leading slash and letter case.
    EXPECT_EQ(a.EntryIdxByRawPath("/TWO", 1), 2);
    ZipArchive other;
    ASSERT_TRUE(other.Open(FolderItem(path("three.zip")), false));
    // An entry of another archive, like nullptr, is not found and gives 0.
    EXPECT_EQ(a.IndexOfEntry(other.Entry(1).get()), 0);
    EXPECT_EQ(a.IndexOfEntry(nullptr), 0);
    EXPECT_TRUE(a.Close());
    // A read-only open and close leaves the file byte for byte unchanged.
    EXPECT_EQ(ReadAll(path("three.zip")), bytes); // read-only: never written

    // A new archive: an empty stream, or a missing file opened writable.
    auto memory = BinaryStream::FromBytes(QByteArray(), true);
    ZipArchive fresh;
    ASSERT_TRUE(fresh.Open(memory, true, QString(), false, false));
    EXPECT_TRUE(fresh.IsWritable());
    EXPECT_EQ(fresh.EntryCount(), 0);
    EXPECT_TRUE(fresh.Close());
    // Closing writes an end record with every field zero.
    EXPECT_EQ(memory->MemoryData(), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    {
        // A missing file opened writable is created; destroying the object writes its end record.
        ZipArchive created;
        ASSERT_TRUE(created.Open(FolderItem(path("new.zip")), true));
        EXPECT_TRUE(created.IsWritable());
    }
    EXPECT_EQ(ReadAll(path("new.zip")).size(), 22);
    EXPECT_EQ(PythonListing(path("new.zip")).size(), 0);
}

TEST_F(ZipReading, WritableOpenRewritesTheSameDirectory)
{
    if (!HaveTool("zip"))
        GTEST_SKIP() << "Info-ZIP zip is missing";
    // -z takes the archive comment from standard input, here "a comment\n".
    Tool(home.Path(), "zip", { "-q", "-r", "-z", path("rw.zip"), "tree" }, "a comment\n");
    const QByteArray before = ReadAll(path("rw.zip"));
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(FolderItem(path("rw.zip")), true));
    EXPECT_TRUE(archive.IsWritable());
    EXPECT_TRUE(archive.Close());
    // A writable open and close with no changes rewrites the same bytes.
    EXPECT_EQ(ReadAll(path("rw.zip")), before);
    Tool(home.Path(), "unzip", { "-tq", path("rw.zip") });

    ZipArchive scanned;
    // Scanning local headers marks the archive as corrupted and drops write access, even though a
    // writable open was asked for.
    ASSERT_TRUE(scanned.Open(FolderItem(path("rw.zip")), true, QString(), true, false));
    EXPECT_TRUE(scanned.IsCorrupted());
    EXPECT_FALSE(scanned.IsWritable());
    const QJsonArray reference = PythonListing(path("rw.zip"));
    ASSERT_EQ(scanned.EntryCount(), reference.size());
    for (int i = 1; i <= scanned.EntryCount(); ++i) {
        EXPECT_EQ(scanned.Entry(i)->z_origEncodedName(), FromHex(reference[i - 1].toObject()["name"]));
        EXPECT_EQ(scanned.Entry(i)->Crc(), quint32(reference[i - 1].toObject()["crc"].toInteger()));
        // Scanning reads local headers, which carry no external attributes, so every entry gets 0.
        EXPECT_EQ(scanned.Entry(i)->ExternalFileAttributes(), 0);
    }
    scanned.Close();
    EXPECT_EQ(ReadAll(path("rw.zip")), before);
}

TEST_F(ZipReading, AWritableOpenKeepsAppleDoubleCompanions)
{
    const QString archive = MakeFixture(home, "companions");
    const QByteArray before = ReadAll(archive);
    {
        ZipArchive a;
        // The writable open keeps all three entries, with no companion attached to entry 1.
        ASSERT_TRUE(a.Open(FolderItem(archive), true)); // companions paired when reading
        EXPECT_EQ(a.EntryCount(), 3);
        EXPECT_EQ(a.Entry(1)->AppleDoubleEntry(), nullptr);
        EXPECT_TRUE(a.Close());
    }
    // Opening writable and closing without changes leaves the companions exactly as they were.
    EXPECT_EQ(ReadAll(archive), before);
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(FolderItem(archive), true));
        StringReader more("more");
        ASSERT_EQ(a.AddItemByStreams(&more, 4, nullptr, 0, QByteArray(), "b.txt", nullptr, std::nullopt, false), 4);
        EXPECT_TRUE(a.Close());
    }
    // QMap keys are sorted, so the __MACOSX entries come first.
    EXPECT_EQ(PythonContents(archive).keys(), (QStringList { "__MACOSX/", "__MACOSX/._a.txt", "a.txt", "b.txt" }));
    ZipArchive reading;
    ASSERT_TRUE(reading.Open(FolderItem(archive), false));
    // Read-only, the companions are paired and hidden, leaving a.txt and b.txt.
    EXPECT_EQ(reading.EntryCount(), 2);
    ASSERT_NE(reading.Entry(1)->AppleDoubleEntry(), nullptr);
    EXPECT_EQ(reading.Entry(1)->AppleDoubleEntry()->RawPath(), "__MACOSX/._a.txt");
}

TEST_F(ZipReading, VersionNeededIsReadFromItsLowByte)
{
    struct Case {
        const char* kind;
        bool opens;
    };
    // The high byte names the host system (3: Unix), as 7-Zip and others set it.
    const Case cases[] = { { "version_unix20", true }, { "version_unix21", false }, { "version_dos45", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString archive = MakeFixture(home, c.kind);
        // Each fixture is opened both from the central directory and by scanning.
        for (const bool scan : { false, true }) {
            ZipArchive a;
            const bool ok = a.Open(FolderItem(archive), false, QString(), scan, false);
            // Only the central directory open must report the outcome; a scan may succeed with no
            // entries.
            if (!scan) {
                EXPECT_EQ(ok, c.opens) << a.ErrorMessage().toStdString();
                if (!c.opens)
                    EXPECT_TRUE(a.ErrorMessage().startsWith("Archive was written in a newer format"));
            }
            // The recovery walk stops at a newer entry.
            EXPECT_EQ(ok ? a.EntryCount() : 0, c.opens ? 1 : 0);
            if (ok && c.opens)
                EXPECT_EQ(a.Entry(1)->Extract(false), "version");
        }
    }
}

namespace
{
// The archive with its end record's field at offset (from the record) set.
QByteArray patchEnd(QByteArray zip, int offset, quint32 value, int width)
{
    // The search runs from the end, so the archive's own end record is found even if the data
    // holds the signature earlier.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (width == 2)
        SetU16(zip, end + offset, quint16(value));
    else
        SetU32(zip, end + offset, value);
    return zip;
}

// Returns "" on success, otherwise the error message; the count is -1 when the open fails.
QString openError(const QByteArray& bytes, bool* corrupted = nullptr, int* count = nullptr)
{
    ZipArchive a;
    const bool ok = a.Open(BinaryStream::FromBytes(bytes), false, QString(), false, false);
    if (corrupted)
        *corrupted = a.IsCorrupted();
    if (count)
        *count = ok ? a.EntryCount() : -1;
    return ok ? QString() : a.ErrorMessage();
}
} // namespace

TEST_F(ZipReading, EndRecordAndDirectoryChecks)
{
    const QString script = QStringLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for n in ['a', 'b', 'c']:
        z.writestr(n, n * 10)
    z.comment = sys.argv[2].encode() * int(sys.argv[3])
)PY");
    // argv[2] is repeated argv[3] times to form the comment: none here, 65535 "x" (the largest
    // comment) below.
    Python(script, { path("abc.zip"), "", "0" });
    Python(script, { path("long-comment.zip"), "x", "65535" });
    const QByteArray abc = ReadAll(path("abc.zip"));

    bool corrupted = false;
    int count = 0;
    // The largest possible comment still lets the end record be found.
    EXPECT_EQ(openError(ReadAll(path("long-comment.zip")), nullptr, &count), "");
    EXPECT_EQ(count, 3);
    // 65561 trailing bytes put the end record 65583 bytes from the end, beyond the 22 + 65535
    // bytes a maximal comment allows, so the search fails.
    EXPECT_EQ(openError(abc + QByteArray(65561, 'g'), &corrupted),
        "Central Directory not found; probably a damaged Zip file");
    EXPECT_TRUE(corrupted);
    EXPECT_EQ(openError(abc + QByteArray(1000, 'g')), ""); // trailing garbage within the window
    // Offset 8 is the entry count on this disk; 1 against a total of 3 is read as a multi-disk
    // archive.
    EXPECT_EQ(openError(patchEnd(abc, 8, 1, 2)),
        "This is part of a multi-segment archive, which is not supported by the ZipArchive class");
    // Offset 4 is the disk number; a nonzero value is refused the same way.
    EXPECT_EQ(openError(patchEnd(abc, 4, 1, 2)),
        "This is part of a multi-segment archive, which is not supported by the ZipArchive class");
    // Offset 12 is the directory size; 92 does not match the three records.
    EXPECT_EQ(openError(patchEnd(abc, 12, 92, 4), &corrupted), "Central Directory is corrupted.");
    EXPECT_TRUE(corrupted);
    // A size with the top bit set is refused too.
    EXPECT_EQ(openError(patchEnd(abc, 12, 0x80000000u, 4)), "Central Directory is corrupted.");
    // Offset 16 is the directory's start offset; 0 points at a local header, not a directory
    // record.
    EXPECT_EQ(openError(patchEnd(abc, 16, 0, 4), &corrupted), "Central Directory is corrupted");
    EXPECT_TRUE(corrupted);
    // The end record announces 2 entries, the directory holds 3.
    EXPECT_EQ(openError(patchEnd(patchEnd(abc, 8, 2, 2), 10, 2, 2), &corrupted, &count), "");
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(corrupted);

    QByteArray newer = abc;
    const qsizetype dir = newer.indexOf(QByteArray("PK\x01\x02", 4));
    // Offset 6 of a central record is "version needed"; 20 is accepted and 21 refused.
    SetU16(newer, dir + 6, 20);
    EXPECT_EQ(openError(newer), "");
    SetU16(newer, dir + 6, 21);
    EXPECT_EQ(openError(newer),
        "Archive was written in a newer format than what this software supports (it supports up to v2.0 "
        "archives)");

    // A comment holding an end record signature 22 or more bytes before the
    // end: that position is taken as the end record.
    QByteArray fake = abc;
    fake.chop(2); // comment length field
    // The comment length becomes 0x1A, 26 bytes: a signature plus 22 zeros. That signature lies
    // nearer the end than the real one, so it is taken as the end record, and it announces 0
    // entries.
    fake += QByteArray("\x1A\x00", 2) + "PK\x05\x06" + QByteArray(22, '\0');
    EXPECT_EQ(openError(fake, nullptr, &count), "");
    EXPECT_EQ(count, 0);

    // A lone 22-byte end record opens as an empty archive.
    EXPECT_EQ(openError(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), nullptr, &count), "");
    EXPECT_EQ(count, 0);
}
