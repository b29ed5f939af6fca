// Damaged archives: the recovery scan over the local headers, data
// descriptors, and a bounded randomized-corruption run over the reader.
#include "ZipTestTools.h"
#include "zip/BinaryStream.h"
#include "zip/StringWriter.h"
#include "zip/ZipArchive.h"
#include "zip/ZipConfig.h"
#include "zip/ZipCrc.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
using namespace qv::test::zip;
using namespace qv::ZipBytes;

namespace
{

// An archive written by python into a pipe: every entry has flag bit 3,
// sizes 0 in its local header and a signed data descriptor after its data.
QByteArray streamedArchive(const QString& method, const QList<QPair<QString, QByteArray>>& entries)
{
    // Each entry's bytes go into a file in this folder, so the script reads binary data from disk
    // instead of embedding it in its own text. The folder lasts until python has run and this
    // function returns.
    QTemporaryDir dir;
    // %1 is the zipfile compression constant, such as ZIP_DEFLATED or ZIP_STORED.
    QString script = QStringLiteral("import sys, zipfile\n"
                                    "with zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.%1) as z:\n")
                         .arg(method);
    int n = 0;
    for (const auto& e : entries) {
        const QString file = dir.filePath(QString::number(n++));
        WriteAll(file, e.second);
        // Names and file paths are pasted between single quotes unescaped, so they must contain no
        // quote or backslash.
        script += QStringLiteral("    z.writestr('%1', open('%2', 'rb').read())\n").arg(e.first, file);
    }
    QProcess p;
    p.start("python3", { "-c", script });
    // The wait is bounded at 60 seconds; a nonzero exit reports python's error output.
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return p.readAllStandardOutput();
}

// Per entry: the raw encoded name, the CRC-32, and the compressed and uncompressed sizes.
struct Listing {
    QByteArray name;
    quint32 crc, csize, usize;
};

// Opens the bytes with recovery on or off and lists each entry. error and ok are filled even when
// opening fails, and in that case the list comes back empty.
std::vector<Listing> list(const QByteArray& bytes, bool recover, QString* error = nullptr, bool* ok = nullptr)
{
    ZipArchive a;
    const bool opened = a.Open(BinaryStream::FromBytes(bytes), false, QString(), recover, false);
    if (ok)
        *ok = opened;
    if (error)
        *error = a.ErrorMessage();
    std::vector<Listing> result;
    if (!opened)
        return result;
    // Entries are numbered from 1 to EntryCount.
    for (int i = 1; i <= a.EntryCount(); ++i) {
        const auto e = a.Entry(i);
        result.push_back({ e->z_origEncodedName(), e->Crc(), e->CompressedSize(), e->Size() });
    }
    // Every successful recovery open is expected to mark the archive corrupted, and none of these
    // archives may be writable.
    EXPECT_TRUE(a.IsCorrupted() || !recover);
    EXPECT_FALSE(a.IsWritable());
    return result;
}

} // namespace

TEST(ZipRecovery, CentralDirectoryCutOff)
{
    if (!HaveTool("zip"))
        GTEST_SKIP() << "Info-ZIP zip is missing";
    TempHome home;
    QDir().mkpath(home.File("t/d"));
    WriteAll(home.File("t/a.txt"), QByteArray(5000, 'a'));
    WriteAll(home.File("t/d/b.bin"), Noise(3000, 1));
    Tool(home.Path(), "zip", { "-q", "-r", home.File("whole.zip"), "t" });
    const QByteArray whole = ReadAll(home.File("whole.zip"));
    const QJsonArray reference = PythonListing(home.File("whole.zip"));
    // Cutting at the first central directory signature leaves only local headers and data, so the
    // reader has nothing but those to scan.
    const QByteArray cut = whole.left(whole.indexOf(QByteArray("PK\x01\x02", 4)));

    QString error;
    bool ok = true;
    list(cut, false, &error, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Central Directory not found; probably a damaged Zip file");

    const auto recovered = list(cut, true, &error, &ok);
    ASSERT_TRUE(ok) << error.toStdString();
    ASSERT_EQ(int(recovered.size()), reference.size());
    for (size_t i = 0; i < recovered.size(); ++i) {
        const QJsonObject ref = reference[int(i)].toObject();
        EXPECT_EQ(recovered[i].name, FromHex(ref["name"]));
        EXPECT_EQ(recovered[i].crc, quint32(ref["crc"].toInteger()));
        EXPECT_EQ(recovered[i].csize, quint32(ref["csize"].toInteger()));
    }

    // Cut inside the last entry's data: its local header sizes are kept.
    const qsizetype lastHeader = whole.indexOf("t/d/b.bin") - 30;
    // The name follows the 30-byte local header, so subtracting 30 finds that header. Keeping 300
    // bytes past it ends the stream inside the 3000 incompressible bytes.
    const auto truncated = list(whole.left(lastHeader + 300), true, nullptr, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(truncated.back().name, "t/d/b.bin");
    EXPECT_EQ(truncated.back().csize, quint32(reference.last().toObject()["csize"].toInteger()));

    // Garbage in front: not taken for an archive at all.
    list(Noise(100, 2) + whole, true, &error, &ok);
    // Noise in front of the first signature fails the opening check even with recovery on.
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "File does not appear to be a Zip file ('PK' header missing)");

    // At most 30 bytes: no entry, but the archive opens.
    EXPECT_TRUE(list(whole.left(30), true, nullptr, &ok).empty());
    // Exactly one local header's length still opens, with an empty listing.
    EXPECT_TRUE(ok);
}

TEST(ZipRecovery, DataDescriptorsGiveSizesAndCrc)
{
    const QByteArray data1 = Noise(300000, 3); // spans more than one search window
    const QByteArray data2 = "second entry";
    // Deflated and stored data both end at a descriptor, and the scan must find it for either.
    for (const QString method : { "ZIP_DEFLATED", "ZIP_STORED" }) {
        SCOPED_TRACE(method.toStdString());
        const QByteArray zip = streamedArchive(method, { { "one.bin", data1 }, { "two.txt", data2 } });
        // Offset 6 of the first local header holds the general-purpose flags. Bit 3 (value 8)
        // marks a data descriptor; without it, this test would not exercise descriptors at all.
        ASSERT_TRUE(U16(zip, 6) & 8) << "python wrote no data descriptor";
        const QByteArray noDirectory = zip.left(zip.indexOf(QByteArray("PK\x01\x02", 4)));
        bool ok = false;
        const auto entries = list(noDirectory, true, nullptr, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].crc, ZipCrc::Crc32(data1));
        EXPECT_EQ(entries[0].usize, quint32(data1.size()));
        EXPECT_EQ(entries[1].crc, ZipCrc::Crc32(data2));
        EXPECT_EQ(entries[1].usize, quint32(data2.size()));

        // The last descriptor is missing: the entry takes the rest of the
        // stream and its size is marked unknown.
        const qsizetype lastDescriptor = noDirectory.lastIndexOf(QByteArray("PK\x07\x08", 4));
        // Cutting at the last descriptor signature removes that descriptor. The reader gives
        // 0xFFFFFFFF for the size it cannot know.
        const auto cut = list(noDirectory.left(lastDescriptor), true, nullptr, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(cut.size(), 2u);
        EXPECT_EQ(cut[1].usize, 0xFFFFFFFFu);
    }
}

TEST(ZipRecovery, FalseDescriptorInsideStoredDataIsUndone)
{
    // Stored data that looks like a descriptor followed by a local header.
    QByteArray fakeHeader(30, '\0');
    // A local header with version 20, flag bit 3 and a name length of 4, matching the "fake" that
    // follows it.
    SetU32(fakeHeader, 0, 0x04034B50);
    SetU16(fakeHeader, 4, 20);
    SetU16(fakeHeader, 6, 8);
    SetU16(fakeHeader, 26, 4);
    // The stored entry contains a descriptor signature, 12 descriptor bytes and a fake header. The
    // scan may first take this spot as the entry's end and must undo that, so the entry keeps all
    // of tricky, as the size and CRC checks require.
    const QByteArray tricky
        = "AAAA" + QByteArray("PK\x07\x08", 4) + QByteArray(12, '\x11') + fakeHeader + "fake" + "tail of the real data";
    const QByteArray zip = streamedArchive("ZIP_STORED", { { "real", tricky }, { "next", "n" } });
    // The data is cut at the central directory when python wrote one; otherwise the whole stream
    // is kept.
    const QByteArray noDirectory = zip.left(
        zip.lastIndexOf(QByteArray("PK\x01\x02", 4)) > 0 ? zip.indexOf(QByteArray("PK\x01\x02", 4)) : zip.size());
    bool ok = false;
    const auto entries = list(noDirectory, true, nullptr, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "real");
    EXPECT_EQ(entries[0].usize, quint32(tricky.size()));
    EXPECT_EQ(entries[0].crc, ZipCrc::Crc32(tricky));
    EXPECT_EQ(entries[1].name, "next");
}

namespace
{
// Asks for an abort in every progress report. During the recovery scan no entry is passed, and
// done never exceeds total.
struct AbortingMonitor : ZipProgressNotifier {
    int reports = 0;
    void ZipFileError(const FolderItem&, int, const QString&, bool&) override { }
    void ZipFileStarting(const FolderItem&, bool&) override { }
    void ZipProgress(ZipEntry* entry, qint64 total, qint64 done, bool& abort) override
    {
        EXPECT_EQ(entry, nullptr);
        EXPECT_LE(done, total);
        ++reports;
        abort = true;
    }
};
} // namespace

TEST(ZipRecovery, ScanReportsProgressAndHonoursAbort)
{
    const QByteArray zip = streamedArchive("ZIP_DEFLATED", { { "a", "aaaa" }, { "b", "bbbb" } });
    AbortingMonitor monitor;
    ZipArchive a;
    a.SetProgressMonitor(&monitor);
    // The aborted scan makes Open fail without an error message, leaving the archive closed but
    // marked corrupted.
    EXPECT_FALSE(a.Open(BinaryStream::FromBytes(zip), false, QString(), true, false));
    EXPECT_TRUE(a.ErrorMessage().isEmpty());
    EXPECT_TRUE(a.IsCorrupted());
    EXPECT_FALSE(a.IsOpen());
    // At least three reports are expected even though each one asks to abort.
    EXPECT_GE(monitor.reports, 3);
}

// Seeded random damage (flipped bytes, cuts, inserted and removed spans,
// changed directory fields) over archives of three tools: the reader must
// answer every one, in both modes, without crashing or looping.
TEST(ZipCorruption, RandomDamageNeverCrashesOrHangs)
{
    // seeds holds the undamaged archives. The zip and 7z ones join only when those tools are
    // installed.
    TempHome home;
    std::vector<QByteArray> seeds;
    seeds.push_back(
        streamedArchive("ZIP_DEFLATED", { { "d/one", Noise(2000, 5) }, { "d/two", QByteArray(3000, 'x') } }));
    // The __MACOSX/._ name gives the damage an AppleDouble companion to work on, and "PK" inside
    // stored data is a false signature for the scan.
    seeds.push_back(streamedArchive("ZIP_STORED", { { "__MACOSX/._s", "meta" }, { "s", "stored data PK" } }));
    QDir().mkpath(home.File("t/sub"));
    WriteAll(home.File("t/a.txt"), QByteArray(4000, 'q'));
    WriteAll(home.File("t/sub/b"), Noise(500, 6));
    if (HaveTool("zip")) {
        Tool(home.Path(), "zip", { "-q", "-r", home.File("z.zip"), "t" });
        seeds.push_back(ReadAll(home.File("z.zip")));
    }
    if (HaveTool("7z")) {
        Tool(home.Path(), "7z", { "a", "-tzip", "-bd", home.File("s.zip"), "t" });
        seeds.push_back(ReadAll(home.File("s.zip")));
    }

    // A fixed seed makes every run apply the same damage, so a failure repeats.
    QRandomGenerator rng(20240611);
    int opened = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray b = seeds[rng.bounded(int(seeds.size()))];
        // One to four edits per round, stopping early once a cut has emptied the bytes.
        const int edits = 1 + rng.bounded(4);
        for (int k = 0; k < edits && !b.isEmpty(); ++k) {
            // Half of the damage lands in the directory and end record.
            const int tailStart = std::max(0, int(b.size()) - 200);
            const int at
                = rng.bounded(2) ? tailStart + rng.bounded(int(b.size()) - tailStart) : rng.bounded(int(b.size()));
            // Five kinds of edit: overwrite one byte, cut at that point, insert 1 to 40 noise
            // bytes, remove 1 to 40 bytes, or write a 32-bit value (all ones half the time) where
            // four bytes fit.
            switch (rng.bounded(5)) {
            case 0:
                b[at] = char(rng.bounded(256));
                break;
            case 1:
                b.truncate(at);
                break;
            case 2:
                b.insert(at, Noise(1 + rng.bounded(40), rng.generate()));
                break;
            case 3:
                b.remove(at, 1 + rng.bounded(40));
                break;
            default:
                if (at + 4 <= b.size())
                    SetU32(b, at, rng.bounded(2) ? 0xFFFFFFFFu : rng.generate());
            }
        }
        if (b.size() >= 4 && rng.bounded(4) == 0)
            b.replace(0, 4, QByteArray("PK\x03\x04", 4)); // get past the first test more often
        for (bool recover : { false, true }) {
            ZipArchive a;
            // The fifth Open argument is chosen at random, so both of its settings meet damaged
            // data.
            if (!a.Open(BinaryStream::FromBytes(b), false, QString(), recover, rng.bounded(2) == 0))
                continue;
            ++opened;
            // Each accessor, lookup, Verify and Extract is called only to show that it returns on
            // damaged input; the results are ignored.
            for (int i = 1; i <= a.EntryCount(); ++i) {
                const auto e = a.Entry(i);
                e->ExtraField();
                e->Time();
                e->Path();
                QByteArray type, creator;
                QString name;
                e->ExtraFieldInCentralDir()->GetTypeCreatorName(type, creator, name);
                a.EntryIdxByRawPath(e->RawPath(), 1);
                e->Verify();
                QByteArray macHeader;
                StringWriter data, rsrc;
                e->Extract(true, &data, &rsrc, macHeader);
            }
        }
    }
    // More than 100 opens out of 3000 attempts shows that the damage did not stop every archive at
    // the first checks.
    EXPECT_GT(opened, 100); // the run reached past the first checks
}
