// Extra fields, entry records, header structures and the archive's shared
// name handling.
#include "framework/Exceptions.h"
#include "zip/BinaryStream.h"
#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::ZipBytes;

namespace
{
// Little-endian 16-bit value, the byte order of every ZIP field; le32 below does the same for 32
// bits.
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// A Unix extra block: id 0x5855, data size 8, then access and modification times as 32-bit values.
QByteArray unixBlock(quint32 acc, quint32 mod) { return le16(0x5855) + le16(8) + le32(acc) + le32(mod); }
// A Macintosh block whose data starts with "ZPIT". The 0x2605 form adds a length-prefixed name
// before type and creator; the other form has type and creator only. The size field counts only
// the data after the 4-byte id and size.
QByteArray macBlock(quint16 id, const QByteArray& name, const QByteArray& type, const QByteArray& creator)
{
    QByteArray data = "ZPIT";
    if (id == 0x2605)
        data += char(name.size()) + name;
    data += type + creator;
    return le16(id) + le16(quint16(data.size())) + data;
}

// Entries hold the shared state and the state holds its entries: a test
// that builds a bare state empties it at the end, as an archive does.
struct StateGuard {
    std::shared_ptr<ZipArchiveData> d = std::make_shared<ZipArchiveData>();
    // Breaks the cycle of shared pointers between state and entries so both can be freed.
    ~StateGuard() { d->TruncateEntries(0); }
};

// The empty header gives a 46-byte zero-filled central header, as HeaderFieldsAndSetters checks.
std::shared_ptr<ZipEntry> entryNamed(
    const std::shared_ptr<ZipArchiveData>& d, const QByteArray& name, QByteArray header = QByteArray())
{
    return std::make_shared<ZipEntry>(d, header, name, nullptr, QByteArray());
}
} // namespace

TEST(ZipExtraField, ReadsMacintoshAndUnixBlocks)
{
    auto d = std::make_shared<ZipArchiveData>();
    QByteArray type, creator;
    QString name;
    qint32 acc = 0, mod = 0;

    // An empty extra field has no blocks, so every query fails.
    ZipExtraField empty(d, "");
    EXPECT_TRUE(empty.AsData().isEmpty());
    EXPECT_FALSE(empty.GetTypeCreatorName(type, creator, name));
    EXPECT_FALSE(empty.GetUnixTimes(acc, mod));
    EXPECT_FALSE(empty.IsUnixType1Only());

    // A lone Unix block counts as type 1 only. An access time of 0 makes GetUnixTimes fail
    // although the block is still recognized, and any other block beside it removes the
    // type-1-only status.
    ZipExtraField ux(d, unixBlock(100, 200));
    EXPECT_TRUE(ux.IsUnixType1Only());
    ASSERT_TRUE(ux.GetUnixTimes(acc, mod));
    EXPECT_EQ(acc, 100);
    EXPECT_EQ(mod, 200);
    ZipExtraField uxNoAccess(d, unixBlock(0, 200));
    EXPECT_TRUE(uxNoAccess.IsUnixType1Only());
    EXPECT_FALSE(uxNoAccess.GetUnixTimes(acc, mod));
    ZipExtraField uxShared(d, unixBlock(100, 200) + macBlock(0x2705, "", "TEXT", "ttxt"));
    EXPECT_FALSE(uxShared.IsUnixType1Only());

    ZipExtraField shortForm(d, macBlock(0x2705, "", "TEXT", "ttxt"));
    ASSERT_TRUE(shortForm.GetTypeCreatorName(type, creator, name));
    EXPECT_EQ(type, "TEXT");
    EXPECT_EQ(creator, "ttxt");
    EXPECT_TRUE(name.isEmpty());

    // A long-form block of data size exactly 12 is found, but unusable.
    ZipExtraField tooShort(d, le16(0x2605) + le16(12) + "ZPIT" + QByteArray(8, 'x'));
    EXPECT_FALSE(tooShort.GetTypeCreatorName(type, creator, name));

    // With both forms present, the results come from the 0x2605 block, which is the second one
    // here.
    ZipExtraField two(d, macBlock(0x2705, "", "AAAA", "aaaa") + macBlock(0x2605, "Résumé", "BBBB", "bbbb"));
    ASSERT_TRUE(two.GetTypeCreatorName(type, creator, name));
    EXPECT_EQ(type, "BBBB");
    EXPECT_EQ(name, QString::fromUtf8("Résumé"));

    // A following block whose size runs past the end is ignored, and the valid block before it is
    // still read.
    ZipExtraField overrun(d, macBlock(0x2705, "", "CCCC", "cccc") + le16(0x1234) + le16(500) + "xy");
    ASSERT_TRUE(overrun.GetTypeCreatorName(type, creator, name));
    EXPECT_EQ(type, "CCCC");

    // With a zero-size unknown block in front, the Mac block behind it is not found, and type is
    // left as it was.
    ZipExtraField hidden(d, le16(0x1234) + le16(0) + macBlock(0x2705, "", "DDDD", "dddd"));
    type.clear();
    EXPECT_FALSE(hidden.GetTypeCreatorName(type, creator, name));
    EXPECT_TRUE(type.isEmpty());

    // A name length pointing past the block is refused, never read outside.
    QByteArray lying = macBlock(0x2605, "abc", "EEEE", "eeee");
    // Byte 8 is the name length, after id, size and "ZPIT"; 200 points far beyond the block.
    lying[8] = char(200);
    ZipExtraField liar(d, lying);
    EXPECT_FALSE(liar.GetTypeCreatorName(type, creator, name));
}

TEST(ZipExtraField, BuildsMacintoshBlocks)
{
    // "seven!!" has 7 bytes: 4 id/size + 4 "ZPIT" + 1 length + 7 name + 4 type + 4 creator = 24,
    // so the data size is 20.
    const QByteArray longForm = ZipExtraField::BuildMacBlock("TYPE", "CRTR", "seven!!");
    EXPECT_EQ(longForm.size(), 24);
    EXPECT_EQ(U16(longForm, 0), 0x2605);
    EXPECT_EQ(U16(longForm, 2), 20);
    EXPECT_EQ(longForm[8], 7);
    // With no name the short form is used: 4 + 4 + 4 + 4 = 16 bytes, data size 12.
    const QByteArray shortForm = ZipExtraField::BuildMacBlock("TYPE", "CRTR", "");
    EXPECT_EQ(shortForm.size(), 16);
    EXPECT_EQ(U16(shortForm, 0), 0x2705);
    EXPECT_EQ(U16(shortForm, 2), 12);
    QByteArray type, creator;
    QString name;
    // A null archive state is enough for parsing a block.
    ZipExtraField parsed(nullptr, longForm);
    ASSERT_TRUE(parsed.GetTypeCreatorName(type, creator, name));
    EXPECT_EQ(name, "seven!!");
    EXPECT_EQ(creator, "CRTR");
    // The 300-byte name is cut to 255 so its length fits one byte: 4 + 4 + 1 + 255 + 4 + 4 = 272 =
    // 256 + 16.
    EXPECT_EQ(ZipExtraField::BuildMacBlock("T", "C", QByteArray(300, 'n')).size(), 256 + 16);
}

TEST(ZipEntryRecord, SplitsNamesIntoPathComponents)
{
    auto d = std::make_shared<ZipArchiveData>();
    // Rows show the splitting rules. A trailing slash marks a folder and is dropped, and "." is
    // dropped except as the last component. Empty components and ".." stay, ":" becomes "-", and a
    // backslash is no separator. z_hasDittoName is set for a "._" file and for anything under
    // __MACOSX in that exact case, but not for a "._" folder.
    struct Case {
        const char* name;
        QStringList path;
        bool folder;
        bool ditto;
    };
    const Case cases[] = {
        { "dir/sub/", { "dir", "sub" }, true, false },
        { "dir/sub", { "dir", "sub" }, false, false },
        { "a/./b", { "a", "b" }, false, false },
        { "./a", { "a" }, false, false },
        { "a/.", { "a", "." }, false, false },
        { "/abs/x", { "", "abs", "x" }, false, false },
        { "a//b", { "a", "", "b" }, false, false },
        { "a:b/c", { "a-b", "c" }, false, false },
        { "../x", { "..", "x" }, false, false },
        { "a\\b", { "a\\b" }, false, false },
        { "", {}, false, false },
        { "dir/._file", { "dir", "._file" }, false, true },
        { "._file", { "._file" }, false, true },
        { "__MACOSX/", { "__MACOSX" }, true, true },
        { "__MACOSX/dir/._file", { "__MACOSX", "dir", "._file" }, false, true },
        { "__macosx/dir/file", { "__macosx", "dir", "file" }, false, false },
        { "._dir/", { "._dir" }, true, false },
    };
    for (const Case& c : cases) {
        auto e = entryNamed(d, c.name);
        EXPECT_EQ(e->Path(), c.path) << c.name;
        EXPECT_EQ(e->IsDirectory(), c.folder) << c.name;
        EXPECT_EQ(e->z_hasDittoName, c.ditto) << c.name;
        EXPECT_EQ(e->RawPath(), QString::fromUtf8(c.name));
    }
    // An empty name has no last component, so Name throws; a null state is refused in the
    // constructor.
    EXPECT_THROW(entryNamed(d, "")->Name(), OutOfBoundsException);
    EXPECT_EQ(entryNamed(d, "x/y/z.txt")->Name(), "z.txt");
    EXPECT_THROW(ZipEntry(nullptr, QByteArray(), "a", nullptr, QByteArray()), NilObjectException);
}

TEST(ZipEntryRecord, HeaderFieldsAndSetters)
{
    auto d = std::make_shared<ZipArchiveData>();
    auto e = entryNamed(d, "f");
    // A new entry's header is 46 zero bytes, the size of a central directory header, and its
    // central extra field is empty and locked.
    EXPECT_EQ(e->z_Header(), QByteArray(46, '\0'));
    EXPECT_TRUE(e->ExtraFieldInCentralDir()->IsLocked());
    EXPECT_TRUE(e->ExtraFieldInCentralDir()->AsData().isEmpty());

    // h is a reference, so Time and the setters see the bytes the test writes.
    QByteArray& h = e->z_Header();
    // Offset 12 holds the DOS time and 14 the date. 0x6C9D is hour 13, minute 36, seconds 29×2 =
    // 58; 0x3A6F is year 1980+29, month 3, day 15.
    SetU16(h, 12, 0x6C9D);
    SetU16(h, 14, 0x3A6F);
    auto t = e->Time();
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->SQLDateTime(), "2009-03-15 13:36:58");
    SetU16(h, 12, 0);
    SetU16(h, 14, 0);
    EXPECT_FALSE(e->Time().has_value());
    SetU16(h, 12, 0x001F); // 62 seconds carry into the next minute
    SetU16(h, 14, 0x3A6F);
    EXPECT_EQ(e->Time()->SQLDateTime(), "2009-03-15 00:01:02");

    // Offset 36 holds the internal attributes. SetTextFileFlag changes only bit 0, so bit 1
    // survives.
    SetU16(h, 36, 0x0002);
    e->SetTextFileFlag(true);
    EXPECT_EQ(U16(h, 36), 0x0003);
    e->SetTextFileFlag(false);
    EXPECT_EQ(U16(h, 36), 0x0002);

    // Offset 4 is "version made by". The OS goes in the high byte, and the low byte 0x14 is kept.
    SetU16(h, 4, 0x0014);
    e->SetOSMadeBy(3);
    EXPECT_EQ(U16(h, 4), 0x0314);
    EXPECT_EQ(e->OSMadeBy(), 3);

    // Offset 10 is the method and offset 8 the flags. Methods 0 and 8 can be extracted and 12
    // cannot, flag bit 0 blocks extraction, and a folder entry cannot be extracted.
    SetU16(h, 10, 8);
    EXPECT_TRUE(e->CanExtract());
    SetU16(h, 10, 0);
    EXPECT_TRUE(e->CanExtract());
    SetU16(h, 10, 12);
    EXPECT_FALSE(e->CanExtract());
    SetU16(h, 10, 8);
    SetU16(h, 8, 1);
    EXPECT_FALSE(e->CanExtract());
    EXPECT_FALSE(entryNamed(d, "dir/")->CanExtract());

    e->SetExternalFileAttributes(-2);
    EXPECT_EQ(e->ExternalFileAttributes(), -2);

    // With no archive behind the state, ExtraField is null and ErrorMessage reports the archive
    // closed.
    EXPECT_EQ(e->ExtraField(), nullptr);
    EXPECT_EQ(e->ErrorMessage(), "Archive is closed");

    // dirty is cleared first so the last check proves the setter marked the state changed. Offset
    // 30 is the extra field length, which a null field resets to 0.
    d->dirty = false;
    SetU16(h, 30, 7);
    e->SetExtraFieldInCentralDir(nullptr);
    EXPECT_EQ(U16(h, 30), 0);
    EXPECT_TRUE(e->ExtraFieldInCentralDir()->IsLocked());
    EXPECT_TRUE(d->dirty);
}

TEST(ZipEntryRecord, DosTimeRoundTrip)
{
    const Date date = Date::FromDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    quint16 t = 0, dt = 0;
    // The time has even seconds and lies within the DOS date range, so the conversion back is
    // exact.
    ZipEntry::DateToDos(date, t, dt);
    auto d = std::make_shared<ZipArchiveData>();
    auto e = entryNamed(d, "f");
    SetU16(e->z_Header(), 12, t);
    SetU16(e->z_Header(), 14, dt);
    EXPECT_EQ(*e->Time(), date);
}

TEST(ZipEntryRecord, UTCOffsetFollowsTheLocalZone)
{
    // TZ is saved and restored because tzset changes the process-wide zone that other tests rely
    // on.
    const QByteArray saved = qgetenv("TZ");
    // POSIX TZ offsets are written west-positive: IST-5:30 is 5:30 ahead of UTC (+330 minutes),
    // and BRT3 is 3 hours behind (-180).
    qputenv("TZ", "IST-5:30");
    tzset();
    EXPECT_EQ(ZipEntry::UTCOffsetInMinutes(), 330);
    qputenv("TZ", "BRT3");
    tzset();
    EXPECT_EQ(ZipEntry::UTCOffsetInMinutes(), -180);
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

TEST(ZipConfig, LocalHeaderToCentralHeader)
{
    QByteArray image(30, '\0');
    // A 30-byte local header: signature, version needed 20, flags 0, method 8, and zeros for the
    // rest.
    image.replace(0, 10, QByteArray("\x50\x4B\x03\x04\x14\x00\x00\x00\x08\x00", 10));
    const auto s = ZipConfig::ShortFileHeader::FromBytes(image);
    EXPECT_EQ(s.signature, 0x04034B50u);
    EXPECT_EQ(s.versionNeeded, 20);
    EXPECT_EQ(s.compressionMethod, 8);
    EXPECT_EQ(s.ToBytes(), image);
    ZipConfig::LongFileHeader l;
    l.signature = s.signature;
    l.versionNeeded = s.versionNeeded;
    l.compressionMethod = s.compressionMethod;
    const QByteArray longImage = l.ToBytes();
    // The central header has "version made by" before "version needed", so the same values sit two
    // bytes later. The last 14 bytes from offset 32 stay zero.
    EXPECT_EQ(longImage.left(12), QByteArray("\x50\x4B\x03\x04\x00\x00\x14\x00\x00\x00\x08\x00", 12));
    EXPECT_EQ(longImage.mid(32), QByteArray(14, '\0'));
    EXPECT_EQ(ZipConfig::LongFileHeader::FromBytes(longImage).ToBytes(), longImage);
}

TEST(ZipArchiveData, NamesAndEncodings)
{
    ZipArchiveData d;
    // Both the default and an empty encoding mean UTF-8.
    EXPECT_EQ(d.ArchiveEncoding(), "UTF-8");
    EXPECT_EQ(d.EntryCount(), 0);
    d.setArchiveEncoding(QString());
    EXPECT_EQ(d.ArchiveEncoding(), "UTF-8");
    EXPECT_EQ(d.encodeForZip(QString::fromUtf8("é")), QByteArray("\xC3\xA9"));
    // Code page 437 stores é as the single byte 0x82.
    d.setArchiveEncoding(ZipArchive::EncodedAsDOSLatinUS());
    EXPECT_EQ(d.encodeForZip(QString::fromUtf8("é")), QByteArray("\x82"));
    // Characters of code page 437 that Windows ANSI lacks are kept.
    EXPECT_EQ(d.encodeForZip(QString::fromUtf8("Ω")), QByteArray("\xEA"));
    EXPECT_EQ(d.decodeFromZip("\x82\xEA"), QString::fromUtf8("éΩ"));
    d.setArchiveEncoding(ZipArchive::EncodedAsMacDefault());
    EXPECT_EQ(d.decodeFromZip("\x8E"), QString::fromUtf8("é"));

    // cleanName turns both slashes into "-" but keeps ":", unlike path splitting, which turns ":"
    // into "-".
    EXPECT_EQ(ZipArchiveData::cleanName("a/b\\c:d"), "a-b-c:d");
    // Gives the 1-based position of the last match, counting overlapping matches ("aa" in "aaaa"
    // at 3), or 0 when there is none.
    EXPECT_EQ(ZipArchiveData::lastInStr("/._a/._b", "/._"), 5);
    EXPECT_EQ(ZipArchiveData::lastInStr("aaaa", "aa"), 3);
    EXPECT_EQ(ZipArchiveData::lastInStr("abc", "x"), 0);
    // shiftLeft16 keeps 32 bits, so the high half is lost and 0x8000 lands in the sign bit.
    // shiftRight16 shifts as unsigned, so -1 gives 65535.
    EXPECT_EQ(ZipArchiveData::shiftLeft16(0x00010002), 0x00020000);
    EXPECT_EQ(ZipArchiveData::shiftLeft16(0x8000), qint32(0x80000000));
    EXPECT_EQ(ZipArchiveData::shiftRight16(0x12345678), 0x1234);
    EXPECT_EQ(ZipArchiveData::shiftRight16(-1), 65535);

    // A name may contain ":" but neither slash. RawPath joins components with "/" after turning
    // slashes inside them into "-".
    EXPECT_TRUE(ZipArchive::IsValidName("a:b"));
    EXPECT_FALSE(ZipArchive::IsValidName("a/b"));
    EXPECT_FALSE(ZipArchive::IsValidName("a\\b"));
    EXPECT_EQ(ZipArchive::RawPath(QStringList { "x/y", "z\\w" }), "x-y/z-w");
}

TEST(ZipArchiveData, LookupIgnoresCaseAndStartsWhereAsked)
{
    StateGuard guard;
    auto d = guard.d;
    d->AppendEntry(entryNamed(d, "README.TXT"));
    d->AppendEntry(entryNamed(d, "other"));
    d->AppendEntry(entryNamed(d, "readme.txt"));
    // lookup ignores letter case, starts at the given 1-based index, and returns 0 when nothing
    // matches from there on.
    EXPECT_EQ(d->lookup("readme.txt", 1), 1);
    EXPECT_EQ(d->lookup("readme.txt", 2), 3);
    EXPECT_EQ(d->lookup("readme.txt", 4), 0);
    EXPECT_EQ(d->lookup("missing", 1), 0);
    d->RemoveEntryAt(1); // the index follows the list
    EXPECT_EQ(d->lookup("readme.txt", 1), 2);
    // A replaced entry is found under its new name.
    d->ReplaceEntryAt(1, entryNamed(d, "Readme.txt"));
    EXPECT_EQ(d->lookup("readme.txt", 1), 1);
    d->TruncateEntries(0);
    EXPECT_EQ(d->lookup("readme.txt", 1), 0);
    // SameRawPath also ignores letter case.
    EXPECT_TRUE(entryNamed(d, "Dir/File")->SameRawPath("dir/file"));
}

TEST(ZipArchiveData, FakeDuplicatesAreToldByFlagBit3)
{
    ZipArchiveData d;
    struct Case {
        quint16 central;
        int local;
        bool fake;
    };
    // Fake only when the central flags have bit 3 and the local flags lack it. Bit 0x0800 plays no
    // part, and a negative local value gives false.
    const Case cases[] = { { 0x0008, 0x0000, true }, { 0x0808, 0x0800, true }, { 0x0008, 0x0008, false },
        { 0x0000, 0x0000, false }, { 0x0800, 0x0000, false }, { 0x0008, -2, false } };
    for (const Case& c : cases) {
        QByteArray h(46, '\0');
        SetU16(h, 8, c.central);
        EXPECT_EQ(d.isFakeEntry(h, c.local), c.fake) << c.central << " " << c.local;
    }
}

namespace
{
// Runs the pairing over entries with these names; returns the names left.
QStringList merged(const std::shared_ptr<ZipArchiveData>& d, const QList<QByteArray>& names)
{
    d->TruncateEntries(0);
    QHash<QByteArray, std::shared_ptr<ZipEntry>> index;
    for (const QByteArray& n : names) {
        auto e = entryNamed(d, n);
        d->AppendEntry(e);
        // Folders are keyed without their trailing slash.
        index.insert(n.endsWith('/') ? n.chopped(1) : n, e);
    }
    d->mergeDittoEntries(index);
    QStringList left;
    for (int i = 1; i <= d->EntryCount(); ++i)
        left.append(d->EntryAt(i)->RawPath());
    return left;
}
} // namespace

TEST(ZipArchiveData, PairsAppleDoubleCompanions)
{
    // Two states: one is reused by merged across cases, and a fresh one shows dittoFormat stays
    // false when no pair forms.
    StateGuard guard, freshGuard;
    auto d = guard.d;
    // The companion is attached to a.txt, and both it and the __MACOSX/ folder leave the list.
    EXPECT_EQ(merged(d, { "a.txt", "__MACOSX/", "__MACOSX/._a.txt" }), QStringList { "a.txt" });
    EXPECT_EQ(d->EntryAt(1)->AppleDoubleEntry()->RawPath(), "__MACOSX/._a.txt");
    EXPECT_TRUE(d->EntryAt(1)->AppleDoubleEntry()->IsAppleDoubleCompanion());
    EXPECT_TRUE(d->dittoFormat);

    // Folder companions pair too: __MACOSX/._dir goes with dir/, and __MACOSX/dir/._x with dir/x.
    EXPECT_EQ(merged(d, { "dir/", "dir/x", "__MACOSX/", "__MACOSX/dir/", "__MACOSX/dir/._x", "__MACOSX/._dir" }),
        (QStringList { "dir/", "dir/x" }));
    EXPECT_EQ(d->EntryAt(1)->AppleDoubleEntry()->RawPath(), "__MACOSX/._dir");
    EXPECT_EQ(d->EntryAt(2)->AppleDoubleEntry()->RawPath(), "__MACOSX/dir/._x");

    auto fresh = freshGuard.d;
    // With nothing to pair, the __MACOSX/ folder is dropped but the unpaired ._gone and readme
    // stay.
    EXPECT_EQ(merged(fresh, { "__MACOSX/", "__MACOSX/._gone", "__MACOSX/readme" }),
        (QStringList { "__MACOSX/._gone", "__MACOSX/readme" }));
    EXPECT_FALSE(fresh->dittoFormat);

    // A plain "._a" beside "a" stays an entry of its own; only the __MACOSX/ copy is paired.
    EXPECT_EQ(merged(d, { "a", "._a", "__MACOSX/._a" }), (QStringList { "a", "._a" }));
    EXPECT_EQ(d->EntryAt(1)->AppleDoubleEntry()->RawPath(), "__MACOSX/._a");

    // With a lower-case __macosx folder, the companion still leaves the list, but the folder
    // itself stays.
    EXPECT_EQ(merged(d, { "a", "__macosx/", "__macosx/._a" }), (QStringList { "a", "__macosx/" }));
}
