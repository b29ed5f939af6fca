// Sequential file and memory streams, checksums and the deflate engine.
#include "framework/Exceptions.h"
#include "support/TestSupport.h"
#include "zip/FileReader.h"
#include "zip/FileWriter.h"
#include "zip/StringReader.h"
#include "zip/StringWriter.h"
#include "zip/ZStream.h"
#include "zip/ZipCrc.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ReadAll;
using qv::test::TempHome;
using qv::test::WriteAll;

// Before Open the reader reports end of file and Read or Skip throw. A second Open keeps the
// position, Close can be called twice, and a later Open starts again at byte 0.
TEST(FileReader, ReadsInChunksAndStopsAtTheEnd)
{
    TempHome home;
    WriteAll(home.File("ten"), "0123456789");
    FileReader r(FolderItem(home.File("ten")));
    EXPECT_TRUE(r.AtEOF());
    EXPECT_THROW(r.Read(1), RuntimeException);
    EXPECT_THROW(r.Skip(1), RuntimeException);
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.Read(4), "0123");
    EXPECT_TRUE(r.Open()); // open again: nothing moves
    EXPECT_EQ(r.Read(4), "4567");
    // Only two bytes remain after eight, so asking for four returns "89", and the next read
    // returns empty rather than failing.
    EXPECT_EQ(r.Read(4), "89");
    EXPECT_EQ(r.Read(4), "");
    EXPECT_TRUE(r.AtEOF());
    r.Close();
    r.Close();
    ASSERT_TRUE(r.Open()); // reopened at the first byte
    // Skipping 11 of the 10 bytes fails without recording an error and without moving, so the next
    // read still returns "0".
    EXPECT_FALSE(r.Skip(11));
    EXPECT_FALSE(r.HadError());
    EXPECT_EQ(r.Read(1), "0");
    // After one byte has been read, nine more reach the end exactly, so the skip succeeds and
    // AtEOF turns true.
    EXPECT_TRUE(r.Skip(9));
    EXPECT_TRUE(r.AtEOF());
}

TEST(FileReader, MissingFileRecordsTheError)
{
    TempHome home;
    FileReader r(FolderItem(home.File("missing")));
    // Opening a missing file fails and leaves code -1 with fixed text; ClearError resets them to 0
    // and empty.
    EXPECT_FALSE(r.Open());
    int code = 0;
    QString text;
    r.GetErrorDescription(code, text);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(text, "open or read error");
    r.ClearError();
    r.GetErrorDescription(code, text);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(text.isEmpty());
}

TEST(FileWriter, WritesSkipsAndCutsPreallocatedSpace)
{
    TempHome home;
    const QString path = home.File("out");
    // The target starts with 100 bytes so the first block can show that Open truncates.
    WriteAll(path, QByteArray(100, 'x'));
    {
        FileWriter w { FolderItem(path) };
        // Closing a writer that was never opened still reports success.
        EXPECT_TRUE(w.Close()); // never opened
        ASSERT_TRUE(w.Open());
        EXPECT_TRUE(w.Close());
        EXPECT_EQ(ReadAll(path).size(), 0); // old content discarded
    }
    {
        FileWriter w { FolderItem(path) };
        ASSERT_TRUE(w.Open());
        w.Write("AB");
        // Skip moves the write position forward without writing data, and the gap reads back as
        // two zero bytes between "AB" and "CD".
        w.Skip(2);
        w.Write("CD");
        EXPECT_TRUE(w.Close());
        EXPECT_EQ(ReadAll(path), QByteArray("AB\0\0CD", 6));
    }
    {
        FileWriter w { FolderItem(path) };
        ASSERT_TRUE(w.Open());
        // Space is reserved for 1000 bytes but only 10 are written; Close succeeds and the file
        // ends at the 10 written bytes.
        w.PreAllocate(1000);
        w.Write(QByteArray(10, 'a'));
        EXPECT_TRUE(w.Close());
        EXPECT_EQ(ReadAll(path).size(), 10);
    }
    {
        FileWriter w { FolderItem(path) };
        ASSERT_TRUE(w.Open());
        w.PreAllocate(1000);
        w.Write(QByteArray(10, 'a'));
        // With a Flush between writing and closing, Flush and Close both report failure, yet the
        // file is still cut to the 10 written bytes.
        EXPECT_FALSE(w.Flush());
        EXPECT_FALSE(w.Close());
        EXPECT_EQ(ReadAll(path).size(), 10);
    }
    {
        FileWriter w { FolderItem(path) };
        ASSERT_TRUE(w.Open());
        w.PreAllocate(100);
        w.PreAllocate(50);
        w.Write(QByteArray(10, 'a'));
        EXPECT_FALSE(w.Close()); // only the last preallocation excuses the difference
        EXPECT_EQ(ReadAll(path).size(), 10);
    }
    // A writer that was never opened throws on Write and PreAllocate; Open then creates the file.
    FileWriter closed(FolderItem(home.File("new")));
    EXPECT_THROW(closed.Write("x"), RuntimeException);
    EXPECT_THROW(closed.PreAllocate(1), RuntimeException);
    ASSERT_TRUE(closed.Open());
    EXPECT_TRUE(QFile::exists(home.File("new")));
}

TEST(FileWriter, AFullDiskIsNeverReportedAsSuccess)
{
    // /dev/full can be opened but fails every write with no space left, which gives a full disk
    // without filling a real one.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    FileWriter w { FolderItem("/dev/full") };
    w.Open();
    // Clearing after Open drops anything Open recorded, so the failure and text checked below come
    // from the write.
    w.ClearError();
    EXPECT_FALSE(w.Write(QByteArray(4096, 'z')));
    EXPECT_FALSE(w.Close());
    int code = 0;
    QString text;
    w.GetErrorDescription(code, text);
    EXPECT_EQ(text, "open or write error");
}

TEST(StringReader, ReadsItsBytesOnce)
{
    StringReader r("abcde");
    EXPECT_TRUE(r.Open());
    EXPECT_EQ(r.Read(3), "abc");
    EXPECT_EQ(r.Read(3), "de");
    EXPECT_EQ(r.Read(3), "");
    EXPECT_TRUE(r.AtEOF());
    r.Close();
    // Once closed, a StringReader throws on Read and also on Open, so its bytes can be read
    // through only once.
    EXPECT_THROW(r.Read(1), RuntimeException);
    EXPECT_THROW(r.Open(), NilObjectException);
    StringReader empty("");
    // An empty reader is at end from the start and returns empty reads.
    EXPECT_TRUE(empty.AtEOF());
    EXPECT_EQ(empty.Read(5), "");
}

TEST(StringWriter, GrowsByHalfAndTrimsAtClose)
{
    StringWriter w;
    // Write before Open throws.
    EXPECT_THROW(w.Write("x"), RuntimeException);
    w.Open();
    w.Close();
    EXPECT_EQ(w.WrittenData().size(), 0);

    w.Open();
    w.Write(QByteArray(10, 'a'));
    // A small write leaves the starting capacity the test expects, 65636, not the written size.
    EXPECT_EQ(w.Capacity(), 65636);
    w.Close();
    EXPECT_EQ(w.WrittenData(), QByteArray(10, 'a'));

    StringWriter big;
    big.Open();
    big.Write(QByteArray(100000, 'b'));
    // A first write larger than the starting capacity gets a buffer of exactly its size.
    EXPECT_EQ(big.Capacity(), 100000);
    StringWriter exact;
    exact.Open();
    exact.Write(QByteArray(200000, 'c'));
    // One byte past a full 200000-byte buffer grows it by half: 200000 + 100000 = 300000.
    exact.Write("d");
    EXPECT_EQ(exact.Capacity(), 300000);

    StringWriter pre;
    pre.Open();
    // PreAllocate sets the capacity to 5000, below the default starting size, and Close trims the
    // data to the 10 bytes written.
    pre.PreAllocate(5000);
    pre.Write(QByteArray(10, 'e'));
    EXPECT_EQ(pre.Capacity(), 5000);
    pre.Close();
    EXPECT_EQ(pre.WrittenData().size(), 10);

    StringWriter again;
    again.Open();
    again.Write("xyz");
    // Opening again discards "xyz", so only "q" remains.
    again.Open();
    again.Write("q");
    again.Close();
    EXPECT_EQ(again.WrittenData(), "q");
}

TEST(StringWriter, StopsAtItsLimit)
{
    // With a limit of 100 the first 60 bytes fit and the second 60 would reach 120, so that Write,
    // a Skip of 1000 and the Close all report failure; only "at most 100 bytes kept" is pinned.
    StringWriter w(100);
    w.Open();
    EXPECT_TRUE(w.Write(QByteArray(60, 'a')));
    EXPECT_FALSE(w.Write(QByteArray(60, 'a')));
    EXPECT_FALSE(w.Skip(1000));
    EXPECT_FALSE(w.Close());
    EXPECT_LE(w.WrittenData().size(), 100);
}

TEST(ZipCrc, KnownCheckValues)
{
    const QByteArray check("123456789");
    // 0xCBF43926 is the standard CRC-32 check value for "123456789".
    EXPECT_EQ(ZipCrc::Crc32(check), 0xCBF43926u);
    // Passing the CRC of the first four bytes as the start value continues it over the other five,
    // giving the same result as one pass.
    EXPECT_EQ(ZipCrc::Crc32(check.mid(4), ZipCrc::Crc32(check.left(4))), 0xCBF43926u);
    // The two numbers are offset and count; 0x31C3 is the CRC-16/XMODEM check value for the same
    // string.
    EXPECT_EQ(ZipCrc::Crc16(check, 0, 9), 0x31C3); // XMODEM
    // Counting 100 from offset 5 is clipped to the four bytes left, matching the CRC of those four
    // alone.
    EXPECT_EQ(ZipCrc::Crc16(check, 5, 100), ZipCrc::Crc16(check.mid(5), 0, 4)); // never past the end
}

namespace
{
// Feeds ZStream from memory through IStreamReader and never reports an error.
struct BytesReader : IStreamReader {
    QByteArray data;
    qsizetype pos = 0;
    QByteArray Read(int count) override
    {
        // At most 7 bytes per call, so the inflater must join its compressed input across many
        // reads.
        const QByteArray b = data.mid(pos, std::min(count, 7)); // small reads on purpose
        pos += b.size();
        return b;
    }
    int LastError() override { return 0; }
};
// Collects everything ZStream writes, in order.
struct BytesWriter : IStreamWriter {
    QByteArray data;
    void Write(const QByteArray& b) override { data += b; }
    int LastError() override { return 0; }
};

// Inflates a whole gzip member from memory in 1000-byte reads until a read comes back empty, and
// hands back the stream's error value through error.
QByteArray inflateAll(const QByteArray& member, int& error)
{
    BytesReader r;
    r.data = member;
    ZStream z(false, nullptr, &r);
    QByteArray out;
    // The bound of 100000 reads caps the loop if reads never come back empty.
    for (int i = 0; i < 100000; ++i) {
        const QByteArray b = z.Read(1000);
        out += b;
        if (b.isEmpty())
            break;
    }
    error = z.ErrorValue();
    return out;
}
} // namespace

TEST(ZStream, RoundTripAndDamage)
{
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += QByteArray::number(QRandomGenerator(7).bounded(1000) + i) + " words ";
    BytesWriter w;
    {
        ZStream z(true, &w, nullptr);
        // Writing in two pieces checks that compression carries on across calls; Finish ends the
        // member.
        ASSERT_TRUE(z.Write(text.left(1000)));
        ASSERT_TRUE(z.Write(text.mid(1000)));
        ASSERT_TRUE(z.Finish());
    }
    // The output starts with the gzip magic bytes 1F 8B and method 8, deflate.
    ASSERT_EQ(w.data.left(3), QByteArray("\x1F\x8B\x08"));
    int error = 0;
    EXPECT_EQ(inflateAll(w.data, error), text);
    // 1 is the value expected after a complete, intact member.
    EXPECT_EQ(error, 1);

    // Half the member ends inside the deflate data, so the stream reports -1.
    inflateAll(w.data.left(w.data.size() / 2), error);
    EXPECT_EQ(error, -1); // Incomplete

    QByteArray badTrailer = w.data;
    // The gzip trailer is a CRC-32 followed by a four-byte length, so the byte six from the end
    // lies inside the CRC; flipping bits there leaves the data intact but fails the check.
    badTrailer[badTrailer.size() - 6] = char(badTrailer[badTrailer.size() - 6] ^ 0x55); // CRC
    inflateAll(badTrailer, error);
    EXPECT_EQ(error, -3); // Damaged
}
