// Extraction: entry data into streams, into the file system (trees compared
// with the sources made by zip, python and 7z), path and link safety, damage,
// limits, and the background thread's messages.
#include "ZipTestTools.h"
#include "framework/Exceptions.h"
#include "zip/BinaryStream.h"
#include "zip/FileWriter.h"
#include "zip/NixFolderItem.h"
#include "zip/StringWriter.h"
#include "zip/SymlinkReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipBinaryStreamReader.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"
#include "zip/ZipProgressNotifier.h"
#include "zip/ZipThread.h"
#include "zip/messenger.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv;
using namespace qv::test;
using namespace qv::test::zip;

namespace
{

QString makeFixture(const TempHome& home, const QString& kind) { return MakeFixture(home, kind); }

// Opens the archive at path with the same false second argument the compression test uses for its
// read-only archive, and with names taken as Unicode; mergeDitto goes to the last Open argument
// and is set only by the Macintosh test. A failed open becomes a test failure carrying the
// archive's error text, but the archive is still returned, so the caller's own checks fail after
// it.
std::shared_ptr<ZipArchive> openArchive(const QString& path, bool mergeDitto = false)
{
    auto a = std::make_shared<ZipArchive>();
    EXPECT_TRUE(a->Open(FolderItem(path), false, ZipArchive::EncodedAsUnicode(), false, mergeDitto))
        << a->ErrorMessage().toStdString();
    return a;
}

// Entries are numbered from 1 to EntryCount inclusive. The search compares RawPath exactly and
// returns the first match. It returns nullptr when no entry has that name, which expectExtracted
// turns into a failure.
std::shared_ptr<ZipEntry> entryNamed(ZipArchive& a, const QString& name)
{
    for (int i = 1; i <= a.EntryCount(); ++i)
        if (a.Entry(i)->RawPath() == name)
            return a.Entry(i);
    return nullptr;
}

// Extracts the entry named name below dest as a program extracting entry by
// entry does; expects it to succeed or be refused. Returns the entry's error.
QString expectExtracted(ZipArchive& archive, const QString& name, const QString& dest, bool accepted)
{
    // Labels every failure inside this call with the entry name, because the tests call this
    // helper in a loop over many cases.
    SCOPED_TRACE(name.toStdString());
    const auto e = entryNamed(archive, name);
    EXPECT_NE(e, nullptr);
    if (!e)
        return {};
    // MakeDestination itself can refuse a name by returning a Nil item; the NUL test shows this.
    // The short-circuit then skips Extract entirely, so the error message read below comes from
    // MakeDestination in that case and from Extract otherwise.
    const FolderItem target = e->MakeDestination(FolderItem(dest), false);
    const bool ok = !target.IsNil() && e->Extract(target, false, true, false, false);
    EXPECT_EQ(ok, accepted) << e->ErrorMessage().toStdString();
    return e->ErrorMessage();
}

// Returns the permission bits together with the set-user-id, set-group-id and sticky bits, with
// the file type removed. A regular file with st_mode 0100644 gives 0644.
int modeOf(const QString& path)
{
    struct stat st {
    };
    // lstat rather than stat, so a link reports its own mode and not its target's. A missing path
    // gives -1, so a file absent on one side can never match a file present on the other.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Records every message, in order.
struct Recorder : QObject, messenger {
    // One message as it arrived: its name and its untouched value.
    struct Message {
        QString name;
        QVariant value;
    };
    std::vector<Message> messages;
    // Accepts every message and keeps the order of arrival, so tests can compare whole sequences.
    bool SendMessage(const QString& name, const QVariant& value) override
    {
        messages.push_back({ name, value });
        return true;
    }
    // Leaves out ZipThread_Progress because the number of progress reports depends on sizes and
    // timing; the remaining names are what the tests compare as exact lists.
    QStringList Names() const
    {
        QStringList names;
        for (const auto& m : messages)
            if (m.name != "ZipThread_Progress")
                names << m.name;
        return names;
    }
    // Takes the first message with this name and reads its value as a FolderItem. An empty string
    // means no such message arrived.
    QString Path(const QString& name) const
    {
        for (const auto& m : messages)
            if (m.name == name)
                return m.value.value<FolderItem>().NativePath();
        return {};
    }
    // Returns an empty string when the message never arrived, so
    // EXPECT_EQ(Text("ZipThread_Error"), "") checks that no error was sent at all.
    QString Text(const QString& name) const
    {
        for (const auto& m : messages)
            if (m.name == name)
                return m.value.toString();
        return {};
    }
};

// Extracts the archive with the background thread; returns the messages.
std::unique_ptr<Recorder> unpack(
    const QString& archive, const QString& dest, qint64 limit = -1, bool abortAtOnce = false)
{
    // The recorder is returned to the caller and outlives the thread object, which is destroyed
    // when this function returns after Finished.
    auto recorder = std::make_unique<Recorder>();
    ZipThread thread;
    // A negative limit, the default of -1, leaves the thread's own extraction limit in place.
    if (limit >= 0)
        thread.SetExtractionLimit(limit);
    bool finished = false;
    // Finished only sets a flag; RunUntil is then expected to see the flag turn true.
    QObject::connect(&thread, &ZipThread::Finished, [&] { finished = true; });
    QDir().mkpath(dest);
    // Asked before the worker starts: a small archive could otherwise be
    // unpacked whole before the request arrives.
    if (abortAtOnce)
        thread.Abort();
    // The recorder is passed as a raw pointer while the unique_ptr keeps ownership here.
    thread.Decompress(openArchive(archive), FolderItem(dest), true, recorder.get());
    EXPECT_TRUE(RunUntil([&] { return finished; }));
    return recorder;
}

// Compares a source tree with its extracted copy: contents and link targets always, and modes and
// times only when modes is set.
void expectSameTree(const QString& source, const QString& extracted, bool modes)
{
    QByteArray out;
    // --no-dereference makes diff compare links as links, so a link extracted as a plain copy of
    // its target counts as a difference.
    EXPECT_EQ(RunProgram("diff", { "-r", "--no-dereference", source, extracted }, &out), 0) << out.constData();
    if (!modes)
        return;
    QDirIterator it(
        source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Maps each source path onto the extracted tree by swapping the prefix: with source
        // /h/tree, the path /h/tree/sub/x becomes extracted + "/sub/x".
        const QString other = extracted + path.mid(source.size());
        EXPECT_EQ(modeOf(path), modeOf(other)) << path.toStdString();
        const QFileInfo a(path), b(other);
        // Times are checked for regular files only. The 2-second tolerance covers the 2-second
        // resolution of zip's DOS timestamps.
        if (!a.isSymLink() && a.isFile()) {
            EXPECT_LE(std::abs(a.lastModified().secsTo(b.lastModified())), 2) << path.toStdString();
        }
    }
}

} // namespace

TEST(ZipExtraction, TreesFromIndependentToolsComeOutIdentical)
{
    TempHome home;
    MakeSourceTree(home.Path(), true);
    struct Case {
        QString name;
        QString program;
        QStringList args;
        bool modes;
    };
    std::vector<Case> cases;
    // The zip cases run only where the zip tool is installed. -y stores links as links, -X leaves
    // out the extra fields, and -0 stores without compression.
    if (HaveTool("zip")) {
        cases.push_back({ "zip-X", "zip", { "-q", "-r", "-y", "-X", home.File("a1.zip"), "tree" }, true });
        cases.push_back({ "zip", "zip", { "-q", "-r", "-y", home.File("a2.zip"), "tree" }, true });
        cases.push_back({ "zip-stored", "zip", { "-q", "-r", "-y", "-0", home.File("a3.zip"), "tree" }, true });
    }
    // -snl makes 7z store links as links. Its archives are compared without modes.
    if (HaveTool("7z"))
        cases.push_back({ "7z", "7z", { "a", "-tzip", "-bd", "-snl", home.File("a4.zip"), "tree" }, false });
    // The python case always runs. Its script writes the folders that are not links and every file
    // name, so files reached through links are stored as their contents.
    cases.push_back({ "python", "python3",
        { "-c",
            "import sys, zipfile, os\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    for root, dirs, files in os.walk('tree'):\n"
            "        for d in dirs:\n"
            "            p = os.path.join(root, d)\n"
            "            if not os.path.islink(p): z.write(p)\n"
            "        for f in files: z.write(os.path.join(root, f))\n",
            home.File("a5.zip") },
        false });
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Tool(home.Path(), c.program, c.args);
        const QString archive = home.File(QStringLiteral("a%1.zip").arg(++n));
        const QString dest = home.File("out-" + c.name);
        const auto messages = unpack(archive, dest);
        // Expects exactly start, finished and the top item, in that order; on failure the error
        // text is printed.
        EXPECT_EQ(messages->Names(), (QStringList { "Decompression_Started", "Uncompressed_Finished", "Uncompressed" }))
            << messages->Text("ZipThread_Error").toStdString();
        // The Uncompressed message names the top item, which is the destination plus the first
        // path component.
        EXPECT_EQ(messages->Path("Uncompressed"), dest + "/tree");
        if (c.name == "python") {
            // python follows links: compare with the tree it saw.
            QByteArray out;
            // Leaves out the folder link, which python's walk does not store as a link.
            EXPECT_EQ(RunProgram("diff", { "-r", "-x", "link-to-folder", home.File("tree"), dest + "/tree" }, &out), 0)
                << out.constData();
        } else {
            expectSameTree(home.File("tree"), dest + "/tree", c.modes);
        }
    }
}

TEST(ZipExtraction, NothingIsWrittenOutsideTheDestination)
{
    TempHome home;
    const QString archivePath = makeFixture(home, "slip");
    const QString dest = home.File("dest");
    const QString outside = home.File("outside");
    QDir().mkpath(dest);
    QDir().mkpath(outside);
    // Creates a link inside the destination that points outside it, so that an entry named pre/...
    // would be written through the link unless extraction refuses it.
    QFile::link(outside, dest + "/pre"); // a link that was there before

    auto archive = openArchive(archivePath);
    struct Case {
        QString name;
        bool ok;
    };
    // Each name is paired with whether extraction must succeed. Parent steps, absolute names and
    // writes through the existing link are refused, and so are links whose targets leave the
    // destination. Links that stay inside, set-id modes and modes from another host are accepted,
    // with their modes adjusted as checked below.
    const Case cases[] = {
        { "../evil-parent.txt", false },
        { "/tmp/evil-absolute.txt", false },
        { "a/../../evil-nested.txt", false },
        { "good/file.txt", true },
        { "pre/through-link.txt", false },
        { "escape-up", false },
        { "escape-abs", false },
        { "good/inner-link", true },
        { "good/up-link", true },
        { "self", true },
        { "self-escape", false },
        { "setid", true },
        { "other-host", true },
    };
    for (const Case& c : cases)
        expectExtracted(*archive, c.name, dest, c.ok);
    // The last entry's name contains a NUL character; MakeDestination alone refuses it and names
    // the cause in its message.
    const auto nul = archive->Entry(archive->EntryCount());
    EXPECT_TRUE(nul->MakeDestination(FolderItem(dest), false).IsNil());
    EXPECT_TRUE(nul->ErrorMessage().contains("NUL"));

    // Every refusal above must leave the folder that the old link points to empty.
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_FALSE(QFile::exists(home.File("evil-parent.txt")));
    EXPECT_FALSE(QFile::exists(home.File("evil-nested.txt")));
    EXPECT_FALSE(QFile::exists("/tmp/evil-absolute.txt"));
    // Reading through the accepted link must give the content it points to inside the destination.
    EXPECT_EQ(ReadAll(dest + "/good/inner-link"), "good");
    EXPECT_EQ(QFileInfo(dest + "/good/up-link").symLinkTarget(), dest + "/good/file.txt");
    EXPECT_EQ(modeOf(dest + "/setid"), 0755); // never set-id bits
    EXPECT_EQ(modeOf(dest + "/other-host") & 0111, 0111); // mode not trusted: made executable
    EXPECT_FALSE(QFileInfo::exists(dest + "/escape-up"));

    // The thread stops at the first refused entry, before any link is made.
    const QString dest2 = home.File("dest2");
    // A fresh destination, extracted by the background thread in archive order; the first entry is
    // already unsafe.
    const auto messages = unpack(archivePath, dest2);
    EXPECT_TRUE(messages->Text("ZipThread_Error").startsWith("Extraction of \"../evil-parent.txt\" failed: Unsafe"))
        << messages->Text("ZipThread_Error").toStdString();
    EXPECT_EQ(messages->Names().last(), "Error");
    EXPECT_FALSE(QFile::exists(home.File("evil-parent.txt")));
}

// Every link made in the destination, followed now, ends inside it.
void expectLinksStayInside(const QString& dest)
{
    // Canonical, so that links in dest's own path, for example a temporary folder that is itself a
    // link, resolve the same way as the link targets compared below.
    const QString root = QFileInfo(dest).canonicalFilePath();
    QDirIterator it(dest, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.isSymLink())
            continue;
        // Empty when the link's target does not exist; a dangling link is accepted because
        // following it leaves nothing to escape into.
        const QString target = info.canonicalFilePath();
        // Appending "/" keeps a sibling such as dest-other from passing as inside dest.
        EXPECT_TRUE(target.isEmpty() || target == root || target.startsWith(root + "/"))
            << info.filePath().toStdString() << " -> " << target.toStdString();
    }
}

TEST(ZipExtraction, LinkChainsCannotLeaveTheDestination)
{
    TempHome home;
    const QString archivePath = makeFixture(home, "chain");
    const QString dest = home.File("dest");
    QDir().mkpath(dest);
    auto archive = openArchive(archivePath);
    struct Case {
        QString name;
        bool ok;
    };
    // In archive order, as a program extracting entry by entry does.
    const Case cases[] = {
        { "l1", false }, // "x/..": x may still become a link
        { "x", true }, // "." alone stays inside
        { "l2", false }, // ".." after a component that is not a folder
        { "file.txt", true }, { "sub/inner.txt", true }, { "through-real-folder", true }, // ".." after a real folder
    };
    // Every refusal here must come from the link check and not from some other error.
    for (const Case& c : cases) {
        const QString error = expectExtracted(*archive, c.name, dest, c.ok);
        if (!c.ok)
            EXPECT_TRUE(error.startsWith("Symbolic link points outside the destination folder")) << error.toStdString();
    }
    // The refused link must not exist even in part.
    EXPECT_FALSE(QFileInfo(dest + "/l1").isSymLink());
    // A link that goes up out of a real folder and back down to a file inside is accepted, and
    // reading it gives that file.
    EXPECT_EQ(ReadAll(dest + "/through-real-folder"), "file");
    expectLinksStayInside(dest);

    // The background thread refuses the chain too and leaves no escaping link.
    const QString dest2 = home.File("dest2");
    // The thread must refuse l1 too, and every link it leaves in dest2 must still resolve inside.
    const auto messages = unpack(archivePath, dest2);
    EXPECT_TRUE(messages->Text("ZipThread_Error").startsWith("Extraction of \"l1\" failed: Symbolic link points"))
        << messages->Text("ZipThread_Error").toStdString();
    expectLinksStayInside(dest2);
}

TEST(ZipExtraction, DifferentNamesNeverBecomeOneFile)
{
    TempHome home;
    // Names in code page 437 and KOI8-R, not valid UTF-8 and without the
    // UTF-8 flag, are read as code page 437: each stays its own file.
    const QString archivePath = makeFixture(home, "merge");
    auto archive = openArchive(archivePath);
    QStringList names;
    for (int i = 1; i <= archive->EntryCount(); ++i)
        names << archive->Entry(i)->RawPath();
    // Four distinct names in archive order; decoding must not fold any two of them into the same
    // string.
    EXPECT_EQ(names,
        (QStringList { QString::fromUtf8("café.txt"), QString::fromUtf8("cafè.txt"), QString::fromUtf8("─┴.txt"),
            QString::fromUtf8("╬┼.txt") }));
    // Closed before the background thread opens the archive again from the same path.
    archive->Close();
    const QString dest = home.File("dest");
    const auto messages = unpack(archivePath, dest);
    EXPECT_EQ(messages->Text("ZipThread_Error"), "");
    EXPECT_EQ(ReadAll(dest + QString::fromUtf8("/café.txt")), "acute");
    EXPECT_EQ(ReadAll(dest + QString::fromUtf8("/cafè.txt")), "grave");
    EXPECT_EQ(ReadAll(dest + QString::fromUtf8("/─┴.txt")), "da");
    EXPECT_EQ(ReadAll(dest + QString::fromUtf8("/╬┼.txt")), "ne");

    // "a:b.txt" is written as "a-b.txt": the real "a-b.txt" after it is
    // refused rather than written over it.
    const QString colonDest = home.File("colon");
    // The fixture's "a:b.txt" comes out as "a-b.txt", so the later real "a-b.txt" collides with it
    // and is refused. The first file's content survives.
    const auto refused = unpack(makeFixture(home, "colon"), colonDest);
    EXPECT_EQ(refused->Text("ZipThread_Error"),
        "Extraction of \"a-b.txt\" failed: another entry of the archive was already unpacked to the same name");
    EXPECT_EQ(ReadAll(colonDest + "/a-b.txt"), "colon");
}

TEST(ZipExtraction, DamageIsFoundAndOldFilesSurvive)
{
    TempHome home;
    const QString path = makeFixture(home, "stored");
    QByteArray bytes = ReadAll(path);
    // Targets a byte 40 bytes past the start of the marker text, inside the entry's stored data.
    // XOR with 0x20 flips one bit, so the CRC no longer matches while sizes and headers stay
    // intact.
    const qsizetype at = bytes.indexOf("stored data that will be damaged") + 40;
    bytes[at] = char(bytes[at] ^ 0x20);
    WriteAll(home.File("damaged.zip"), bytes);

    auto good = openArchive(path);
    EXPECT_TRUE(good->Entry(1)->Verify());
    auto damaged = openArchive(home.File("damaged.zip"));
    EXPECT_FALSE(damaged->Entry(1)->Verify());
    EXPECT_EQ(damaged->Entry(1)->ErrorMessage(), "Damaged");
    // Only entry 1 is damaged; entry 3 must still verify.
    EXPECT_TRUE(damaged->Entry(3)->Verify());

    // A failed extraction leaves the file that was there as it was.
    const QString dest = home.File("d");
    QDir().mkpath(dest);
    WriteAll(dest + "/a.txt", "old content");
    const auto e = damaged->Entry(1);
    // The default Extract fails on the CRC and must neither replace the existing a.txt nor leave
    // any temporary file beside it.
    EXPECT_FALSE(e->Extract(e->MakeDestination(FolderItem(dest), false)));
    EXPECT_EQ(ReadAll(dest + "/a.txt"), "old content");
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "a.txt" });
    // keepDamaged keeps the damaged bytes, still reporting the failure.
    EXPECT_FALSE(e->Extract(e->MakeDestination(FolderItem(dest), false), false, false, true, false));
    EXPECT_EQ(ReadAll(dest + "/a.txt").size(), e->Size());
    // A good extraction replaces it.
    const auto g = good->Entry(1);
    EXPECT_TRUE(g->Extract(g->MakeDestination(FolderItem(dest), false)));
    // Extract(false) returns the entry's bytes in memory, so the file on disk must equal them.
    EXPECT_EQ(ReadAll(dest + "/a.txt"), g->Extract(false));

    // Refusals change nothing.
    QDir().mkpath(dest + "/x.txt");
    WriteAll(dest + "/dir", "a file where a folder goes");
    EXPECT_FALSE(good->Entry(2)->Extract(FolderItem(dest + "/dir")));
    EXPECT_EQ(good->Entry(2)->ErrorMessage(),
        "Archive entry is a folder but a file exists at the destination already. Won't replace that.");
    EXPECT_FALSE(good->Entry(1)->Extract(FolderItem(dest + "/x.txt")));
    EXPECT_TRUE(QFileInfo(dest + "/x.txt").isDir());
    EXPECT_FALSE(good->Entry(1)->Extract(FolderItem()));
    EXPECT_EQ(good->Entry(1)->ErrorMessage(), "No destination given");
    // With no destination and the verify flag set, the data is only checked, so no error about the
    // missing destination arises.
    EXPECT_TRUE(good->Entry(1)->Extract(FolderItem(), false, false, true, false)); // verify only
}

TEST(ZipExtraction, ZipBombsAndLyingSizesAreStopped)
{
    TempHome home;
    const QString bomb = makeFixture(home, "bomb");
    const QString dest = home.File("dest");
    // Limit of 1 MiB (1024 × 1024 bytes); the bomb expands past it, the run stops, and the
    // destination stays empty.
    const auto messages = unpack(bomb, dest, 1024 * 1024);
    EXPECT_TRUE(messages->Text("ZipThread_Error").contains("more than the limit"))
        << messages->Text("ZipThread_Error").toStdString();
    EXPECT_TRUE(QDir(dest).isEmpty());

    const QString liar = makeFixture(home, "lying");
    auto archive = openArchive(liar);
    const auto e = archive->Entry(1);
    // The entry declares 1000 bytes but its data decodes to more or to something different, which
    // Extract reports as "File corrupted".
    EXPECT_EQ(e->Size(), 1000u);
    EXPECT_TRUE(e->Extract(false).isNull());
    EXPECT_EQ(e->ErrorMessage(), "File corrupted");
    StringWriter out;
    QByteArray header;
    EXPECT_FALSE(e->Extract(false, &out, nullptr, header));
    // Streaming out stops at the declared size even though extraction fails.
    EXPECT_LE(out.WrittenData().size(), 1000); // never more than declared
    EXPECT_FALSE(e->Extract(e->MakeDestination(FolderItem(dest), false)));
    EXPECT_FALSE(QFile::exists(dest + "/liar"));
    const auto stored = archive->Entry(2);
    // The stored entry reads only its declared bytes, and their CRC does not match.
    EXPECT_FALSE(stored->Verify()); // only the declared bytes are read, and their CRC is wrong
    EXPECT_EQ(stored->ErrorMessage(), "Damaged");
}

TEST(ZipExtraction, MacintoshMetadata)
{
    TempHome home;
    const QString path = makeFixture(home, "mac");
    // Merging is on, so the resource forks and metadata stored beside the entries are joined to
    // the entries they belong to.
    auto archive = openArchive(path, true);
    ASSERT_TRUE(archive->UsesAppleDittoFormat());

    const auto mb = entryNamed(*archive, "macbinary.bin");
    StringWriter data, rsrc;
    QByteArray header;
    // Decoded extraction splits the entry into data fork and resource fork and fills header with a
    // 128-byte MacBinary header.
    ASSERT_TRUE(mb->Extract(true, &data, &rsrc, header)) << mb->ErrorMessage().toStdString();
    EXPECT_EQ(data.WrittenData(), QByteArray("the data fork ").repeated(20));
    EXPECT_EQ(rsrc.WrittenData(), QByteArray("RSRC").repeated(50));
    ASSERT_EQ(header.size(), 128);
    // In a MacBinary header the four-byte type and the four-byte creator start at offset 65.
    EXPECT_EQ(header.mid(65, 8), "TEXTttxt");
    EXPECT_EQ(mb->z_MBHdrLevel(header), 3);
    QByteArray only;
    // Gives the same header without writing either fork.
    EXPECT_TRUE(mb->GetMacBinaryHeader(only));
    EXPECT_EQ(only, header);
    // Without decoding, the entry comes out whole, MacBinary header and forks included.
    EXPECT_EQ(mb->Extract(false).size(), mb->Size()); // undecoded: the whole entry

    const auto plain = entryNamed(*archive, "plain.txt");
    StringWriter data2, rsrc2;
    // A plain entry still gets a header, built here from its metadata and its separately stored
    // resource fork.
    ASSERT_TRUE(plain->Extract(true, &data2, &rsrc2, header)) << plain->ErrorMessage().toStdString();
    EXPECT_EQ(data2.WrittenData(), "plain text, no metadata");
    EXPECT_EQ(rsrc2.WrittenData(), "small fork");
    EXPECT_EQ(header.mid(65, 8), "TYPECRTR");
    // Offset 83 holds the big-endian data fork length, which must equal the plain entry's size.
    EXPECT_EQ(ZipBytes::BE32(header, 83), plain->Size());

    const auto shortEntry = entryNamed(*archive, "short.bin");
    StringWriter data3;
    ASSERT_TRUE(shortEntry->Extract(true, &data3, nullptr, header));
    // 127 bytes are too few for a 128-byte header, so the data passes unchanged and the header
    // from the previous call is cleared.
    EXPECT_EQ(data3.WrittenData(), QByteArray(127, 'x'));
    EXPECT_TRUE(header.isEmpty());

    // Into the file system: type and creator land in extended attributes
    // where the file system keeps them.
    const QString dest = home.File("dest");
    QDir().mkpath(dest);
    ASSERT_TRUE(mb->Extract(mb->MakeDestination(FolderItem(dest), false)));
    EXPECT_EQ(ReadAll(dest + "/macbinary.bin"), data.WrittenData());
    FolderItem extracted(dest + "/macbinary.bin");
    // The type code is checked only where the file system keeps extended attributes; elsewhere
    // TypeCode is empty and the check is skipped.
    if (!extracted.TypeCode().isEmpty()) {
        EXPECT_EQ(extracted.TypeCode(), "TEXT");
    }
}

namespace
{
// A progress monitor that records every (total, done) report and answers each one with abortAt.
struct CountingMonitor : ZipProgressNotifier {
    std::vector<std::pair<qint64, qint64>> reports;
    bool abortAt = false;
    void ZipFileError(const FolderItem&, int, const QString&, bool&) override { }
    void ZipFileStarting(const FolderItem&, bool&) override { }
    // Writing abort on every call means setting abortAt stops the next operation at its first
    // report.
    void ZipProgress(ZipEntry*, qint64 total, qint64 done, bool& abort) override
    {
        reports.emplace_back(total, done);
        abort = abortAt;
    }
};
} // namespace

TEST(ZipExtraction, ProgressReportsAndAbort)
{
    TempHome home;
    auto archive = openArchive(makeFixture(home, "stored"));
    CountingMonitor monitor;
    archive->SetProgressMonitor(&monitor);
    EXPECT_TRUE(archive->Entry(1)->Verify());
    // Verifying a stored entry gives exactly two reports: one at the start with done 0, and one at
    // the end with done equal to total.
    ASSERT_EQ(monitor.reports.size(), 2u);
    EXPECT_EQ(monitor.reports[0].second, 0);
    EXPECT_EQ(monitor.reports[1].second, monitor.reports[1].first);
    monitor.reports.clear();
    // A folder entry has no data, so extracting it makes no reports.
    EXPECT_TRUE(archive->Entry(2)->Extract(FolderItem(home.File("folder"))));
    EXPECT_TRUE(monitor.reports.empty());

    monitor.abortAt = true;
    EXPECT_FALSE(archive->Entry(1)->Verify());
    EXPECT_EQ(archive->Entry(1)->ErrorMessage(), "Aborted");
    // Detached before the local monitor goes out of scope, since the archive is held through a
    // shared pointer.
    archive->SetProgressMonitor(nullptr);

    if (HaveTool("zip")) {
        MakeSourceTree(home.Path(), true);
        Tool(home.Path(), "zip", { "-q", "-r", home.File("tree.zip"), "tree" });
        // abortAtOnce requests the abort before Decompress, so even a small archive fails with
        // "Aborted".
        const auto messages = unpack(home.File("tree.zip"), home.File("aborted"), -1, true);
        EXPECT_TRUE(messages->Text("ZipThread_Error").endsWith("failed: Aborted"))
            << messages->Text("ZipThread_Error").toStdString();
    }
}

TEST(ZipExtraction, EmptyArchiveIsAnErrorAndTopItemIsTheFirstComponent)
{
    TempHome home;
    const auto empty = unpack(makeFixture(home, "empty"), home.File("e"));
    // An empty archive sends an error and no Uncompressed message.
    EXPECT_EQ(empty->Names(), (QStringList { "Decompression_Started", "ZipThread_Error", "Error" }));
    EXPECT_EQ(empty->Text("ZipThread_Error"), "The archive is empty");

    // No folder entries at all: the top item is still the first folder.
    Python("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
           "    z.writestr('top/deep/file.txt', 'x')\n    z.writestr('top/other', 'y')\n",
        { home.File("flat.zip") });
    const auto flat = unpack(home.File("flat.zip"), home.File("f"));
    EXPECT_EQ(flat->Path("Uncompressed"), home.File("f") + "/top");
    EXPECT_EQ(ReadAll(home.File("f/top/deep/file.txt")), "x");
}

TEST(ZipExtraction, NoMessageAfterTheMessengerIsGone)
{
    TempHome home;
    // The raw pointer is taken before the owner is reset, so the thread holds a pointer to a
    // recorder that is then destroyed.
    auto recorder = std::make_unique<Recorder>();
    Recorder* raw = recorder.get();
    ZipThread thread;
    bool finished = false;
    QObject::connect(&thread, &ZipThread::Finished, [&] { finished = true; });
    thread.Decompress(openArchive(makeFixture(home, "stored")), FolderItem(home.Path()), false, raw);
    // The recorder is destroyed while the worker may still be running. The test then waits only
    // for Finished, so any later message sent to the freed recorder would show up as a crash.
    recorder.reset(); // the window goes away
    EXPECT_TRUE(RunUntil([&] { return finished; }));
}

TEST(ZipCompression, ItemsAreAddedOnTheWorkerAndTheArchiveClosed)
{
    TempHome home;
    MakeSourceTree(home.Path(), false);
    // A file named mimetype, added first, must come out as the first entry, stored.
    WriteAll(home.File("mimetype"), "application/epub+zip");
    const QString path = home.File("packed.zip");
    auto archive = std::make_shared<ZipArchive>();
    ASSERT_TRUE(archive->Open(FolderItem(path), true));
    Recorder recorder;
    ZipThread thread;
    bool finished = false;
    QObject::connect(&thread, &ZipThread::Finished, [&] { finished = true; });
    // Items are added in list order: mimetype, then the whole tree.
    thread.Compress(archive, { FolderItem(home.File("mimetype")), FolderItem(home.File("tree")) }, 0,
        ZipArchive::KeepAliases, false, &recorder);
    ASSERT_TRUE(RunUntil([&] { return finished; }));
    EXPECT_EQ(recorder.Names(), (QStringList { "Compression_Started", "ZipThread_Finished" }))
        << recorder.Text("ZipThread_Error").toStdString();
    // ZipThread_Finished carries the folder that holds the new archive.
    EXPECT_EQ(recorder.Path("ZipThread_Finished"), home.Path());
    // The thread closes the archive once the run is done.
    EXPECT_FALSE(archive->IsOpen());
    ExpectUnzipAccepts(path);
    const QMap<QString, QByteArray> contents = PythonContents(path);
    EXPECT_EQ(contents.value("mimetype"), "application/epub+zip");
    EXPECT_EQ(contents.value("tree/text.txt"), ReadAll(home.File("tree/text.txt")));
    // Empty folders in the tree are written as entries too.
    EXPECT_TRUE(contents.contains("tree/sub/deeper/empty"));
    ZipArchive back;
    ASSERT_TRUE(back.Open(FolderItem(path), false));
    EXPECT_EQ(back.Entry(1)->RawPath(), "mimetype");
    // Method 0 is stored and method 8 is deflate; only mimetype stays stored.
    EXPECT_EQ(back.Entry(1)->CompressionMethod(), 0); // stored, first, as e-book readers need
    EXPECT_EQ(back.Entry(back.EntryIdxByRawPath("tree/text.txt"))->CompressionMethod(), 8);

    // An archive that cannot be written: the run fails.
    auto readOnly = std::make_shared<ZipArchive>();
    // Opened with false, so it cannot be written and the run must end with an error.
    ASSERT_TRUE(readOnly->Open(FolderItem(path), false));
    Recorder refused;
    ZipThread second;
    finished = false;
    QObject::connect(&second, &ZipThread::Finished, [&] { finished = true; });
    second.Compress(readOnly, { FolderItem(home.File("mimetype")) }, 0, ZipArchive::KeepAliases, false, &refused);
    ASSERT_TRUE(RunUntil([&] { return finished; }));
    EXPECT_EQ(refused.Names(), (QStringList { "Compression_Started", "ZipThread_Error", "Error" }));
    EXPECT_FALSE(refused.Text("ZipThread_Error").isEmpty());
}

TEST(ZipStreamsForExtraction, SymlinkReaderAndItems)
{
    TempHome home;
    WriteAll(home.File("plain"), "x");
    // The link's target text is "twelve-bytes", 12 characters, and it does not need to exist.
    QFile::link("twelve-bytes", home.File("link"));
    SymlinkReader reader { NixFolderItem(home.File("link")) };
    ASSERT_TRUE(reader.Open());
    // Skipping 5 leaves 7 characters. Skipping 8 then fails, and the next read shows the position
    // did not move.
    EXPECT_TRUE(reader.Skip(5));
    EXPECT_FALSE(reader.Skip(8));
    EXPECT_EQ(reader.Read(100), "e-bytes");
    EXPECT_TRUE(reader.AtEOF());
    SymlinkReader notALink { NixFolderItem(home.File("plain")) };
    EXPECT_FALSE(notALink.Open());
    EXPECT_TRUE(notALink.HadError());
    // Reading from a reader that failed to open throws instead of returning empty data.
    EXPECT_THROW(notALink.Read(1), RuntimeException);

    NixFolderItem link(home.File("link"));
    EXPECT_TRUE(link.IsSymlink());
    // 0xF000 masks the file type bits; 0xA000 is the link type.
    EXPECT_EQ(link.UnixStatMode() & 0xF000, 0xA000);
    NixFolderItem plain(home.File("plain"));
    // The value includes the regular-file type bits 0100000; UnixPermissions returns only 04755,
    // set-user-id included.
    EXPECT_TRUE(plain.SetUnixPermissions(0104755));
    EXPECT_EQ(plain.UnixPermissions(), 04755);
    // "./plain" is the same item as plain. A Nil item or a different item is not the same.
    EXPECT_TRUE(NixFolderItem::SameFolderItem(plain, FolderItem(home.File("./plain"))));
    EXPECT_FALSE(NixFolderItem::SameFolderItem(plain, FolderItem()));
    EXPECT_FALSE(NixFolderItem::SameFolderItem(link, plain));
    NixFolderItem fresh(home.File("new-link"));
    EXPECT_FALSE(fresh.IsSymlink());
    EXPECT_TRUE(fresh.CreateSymlink("plain"));
    EXPECT_TRUE(fresh.IsSymlink());
    // A second CreateSymlink fails because the link already exists.
    EXPECT_FALSE(fresh.CreateSymlink("plain"));
    EXPECT_TRUE(fresh.Delete());
    // Delete removes only the link and leaves its target in place.
    EXPECT_TRUE(QFile::exists(home.File("plain")));

    auto stream = BinaryStream::FromBytes("0123456789");
    // With length 0 the reader yields the prefix, then no stream bytes, then the suffix: 10 + 0 +
    // 8 = 18 bytes.
    ZipBinaryStreamReader r(*stream, 0, "PREFIXPREF", "SUFFIX!!");
    EXPECT_EQ(r.Read(3), "PRE");
    // The 7 prefix bytes left plus the 8 suffix bytes give 15 bytes.
    EXPECT_EQ(r.Read(100), "FIXPREFSUFFIX!!");
    // A read past the end returns nothing and sets LastError.
    EXPECT_EQ(r.Read(1), "");
    EXPECT_EQ(r.LastError(), -39);
    EXPECT_TRUE(r.AtEOF());
    ZipBinaryStreamReader withData(*stream, 4, "P", "S");
    EXPECT_EQ(withData.Read(0), "");
    // With length 4 the reader yields "P", the first 4 stream bytes, then "S". The earlier Read(0)
    // takes nothing.
    EXPECT_EQ(withData.Read(100), "P0123S");
}
