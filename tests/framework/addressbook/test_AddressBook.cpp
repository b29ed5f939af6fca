/*
 * Tests the address book readers. VCardParser::Parse splits raw bytes into VCard records and
 * VCardParser::Person maps each record to an ABPerson with labelled emails, plus a uid, categories
 * and a count of cut values. ThunderbirdAddressBook, EvolutionAddressBook and VCardAddressBook
 * each read one source into AddressBookContents, which holds people and refusal messages.
 * ABAddressBook collects the books it finds under the temporary home, and a vCard file or folder
 * when one is given, into people, groups and refusals. Fixtures build the SQLite books, and
 * sqlite3 child processes hold locks or uncommitted rows while a read runs.
 */
#include "framework/addressbook/ABAddressBook.h"
#include "framework/addressbook/EvolutionAddressBook.h"
#include "framework/addressbook/ThunderbirdAddressBook.h"
#include "framework/addressbook/VCardAddressBook.h"
#include "framework/addressbook/VCardParser.h"

#include "support/AddressBookFixtures.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// Joins each email to address/label in stored order, so one list comparison checks the addresses,
// their labels and their order together.
QStringList Addresses(const ABPerson& p)
{
    QStringList out;
    for (const ABEmail& e : p.emails)
        out << e.address + u'/' + e.label;
    return out;
}

// Returns a pointer into book.people(); the first match wins, and the pointer is valid only while
// book lives.
const ABPerson* Find(const ABAddressBook& book, const QString& first)
{
    for (const ABPerson& p : book.people())
        if (p.firstName == first)
            return &p;
    return nullptr;
}

// SHA-256 of the file's bytes, used to show that a read changed no byte.
QByteArray Digest(const QString& file) { return QCryptographicHash::hash(ReadAll(file), QCryptographicHash::Sha256); }

// Every file of a folder with its size: a read must leave it as it was.
QStringList Listing(const QString& folder)
{
    QStringList out;
    // Hidden files are listed too, so a -wal, -shm or -journal file that an open of the database
    // creates changes the listing; name and size are joined with no separator.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        out << f.fileName() + QString::number(f.size());
    return out;
}

} // namespace

TEST(VCardParser, ReadsFoldedEncodedAndSeveralCards)
{
    // vCard 2.1 with quoted-printable Latin-1 over a soft line break, 3.0
    // with folded lines and escapes, 4.0 for a company; CR LF and LF mixed.
    const QByteArray data = "BEGIN:VCARD\r\n"
                            "VERSION:2.1\r\n"
                            "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=F6rg=\r\n"
                            "en\r\n"
                            "EMAIL;INTERNET;WORK:joerg@example.com\r\n"
                            "EMAIL;INTERNET:joerg.private@example.com\r\n"
                            "END:VCARD\r\n"
                            "BEGIN:VCARD\n"
                            "VERSION:3.0\n"
                            "UID:urn:uuid:0001\n"
                            "N:O'Neil;Ann;;;\n"
                            "FN:Ann O'Neil\n"
                            "EMAIL;TYPE=INTERNET,HOME,PREF:ann.o\n"
                            " neil@example.com\n"
                            "item1.EMAIL;TYPE=INTERNET:ann@club.example\n"
                            "item1.X-ABLabel:Club\n"
                            "item2.EMAIL:ann@school.example\n"
                            "item2.X-ABLabel:School\n"
                            "CATEGORIES:Friends,Chess\\, Go,friends\n"
                            "NOTE:line one\\nline two\n"
                            "END:VCARD\n"
                            "BEGIN:VCARD\r\n"
                            "VERSION:4.0\r\n"
                            "KIND:org\r\n"
                            "FN:Acme\r\n"
                            "ORG:Acme Ltd;Sales\r\n"
                            "EMAIL;PREF=1;TYPE=work:sales@acme.example\r\n"
                            "END:VCARD\r\n";
    const std::vector<VCard> cards = VCardParser::Parse(data);
    ASSERT_EQ(cards.size(), 3u);

    const VCardPerson a = VCardParser::Person(cards[0]);
    EXPECT_EQ(a.person.lastName, QStringLiteral("Müller"));
    EXPECT_EQ(a.person.firstName, QStringLiteral("Jörgen"));
    // A WORK type gives the label Work, and an EMAIL whose only type is INTERNET gives Other.
    EXPECT_EQ(Addresses(a.person), QStringList({ "joerg@example.com/Work", "joerg.private@example.com/Other" }));
    // A card with no UID leaves uid empty.
    EXPECT_TRUE(a.uid.isEmpty());

    const VCardPerson b = VCardParser::Person(cards[1]);
    EXPECT_EQ(b.uid, "urn:uuid:0001");
    EXPECT_EQ(b.person.firstName, "Ann");
    EXPECT_EQ(b.person.lastName, "O'Neil");
    EXPECT_EQ(b.person.flags, 0);
    EXPECT_EQ(Addresses(b.person),
        QStringList({ "ann.oneil@example.com/Home", "ann@club.example/Club", "ann@school.example/School" }));
    // Categories split on unescaped commas only, the escaped comma stays in "Chess, Go", and
    // Friends and friends are both kept.
    EXPECT_EQ(b.categories, QStringList({ "Friends", "Chess, Go", "friends" }));

    const VCardPerson c = VCardParser::Person(cards[2]);
    // KIND:org gives flags 1 where the 3.0 card above had 0, and only the first ORG component,
    // Acme Ltd, becomes organization.
    EXPECT_EQ(c.person.flags, 1);
    EXPECT_EQ(c.person.organization, "Acme Ltd");
    EXPECT_EQ(Addresses(c.person), QStringList({ "sales@acme.example/Work" }));
}

TEST(VCardParser, LineBreaksAndNulNeverReachAField)
{
    // The escaped \n and \r\n in N and the quoted-printable =0D=0A in EMAIL all decode to line
    // breaks, each of which must end up as a single space in the person's fields.
    const QByteArray data = "BEGIN:VCARD\nVERSION:3.0\nN:Doe\\nBcc: x@evil.example;Jane\\r\\nX;;;\n"
                            "EMAIL;ENCODING=QUOTED-PRINTABLE:jane@example.com=0D=0ABcc: x@evil.example\n"
                            "END:VCARD\n"
                            "BEGIN:VCARD\nVERSION:3.0\nFN:No\\nName\nEND:VCARD\n";
    const std::vector<VCard> cards = VCardParser::Parse(data);
    ASSERT_EQ(cards.size(), 2u);
    const ABPerson p = VCardParser::Person(cards[0]).person;
    for (const QString& text : { p.firstName, p.lastName, p.emails.at(0).address }) {
        EXPECT_FALSE(text.contains(u'\r')) << text.toStdString();
        EXPECT_FALSE(text.contains(u'\n')) << text.toStdString();
    }
    EXPECT_EQ(p.lastName, "Doe Bcc: x@evil.example");
    EXPECT_EQ(p.emails.at(0).address, "jane@example.com Bcc: x@evil.example");
    // Without N the formatted name is the first name.
    EXPECT_EQ(VCardParser::Person(cards[1]).person.firstName, "No Name");
    // CR LF, a lone CR and a lone LF each become one space and NUL is dropped: "a\r\nb\rc\nd" +
    // NUL + "e" gives "a b c de".
    EXPECT_EQ(SingleLineText(QStringLiteral("a\r\nb\rc\nd") + QChar(0) + u'e'), "a b c de");
}

TEST(AddressBook, ThunderbirdBooksOfEveryProfileWithTheirLists)
{
    TempHome home;
    // MakeThunderbirdProfile returns the profile folder inside the temporary home; Files finds
    // abook.sqlite and abook-1.sqlite there, in that order.
    const QString profile = MakeThunderbirdProfile(home.Path());
    const QString book = QDir(profile).filePath(QStringLiteral("abook.sqlite"));
    CreateThunderbirdBook(book);
    // Cards as Thunderbird writes them, and one of properties alone.
    AddThunderbirdCard(
        book, "c1", ThunderbirdPerson("c1", "Ann", "Lee", { { "", "ann@example.com" }, { "", "ann@home.example" } }));
    AddThunderbirdCard(book, "c2",
        ThunderbirdPerson("c2", "Bo", "Berg", { { "work", "bo@example.com" }, { "home", "bo@home.example" } }));
    // A card of properties alone, with no first or last name: DisplayName becomes the first name
    // and PrimaryEmail gets the label Primary.
    AddThunderbirdCard(book, "c3", { { "DisplayName", "Only Display" }, { "PrimaryEmail", "od@example.com" } });
    AddThunderbirdList(book, "l1", "Team", { "c2", "c1" });
    AddThunderbirdList(book, "l2", "Empty", {});
    // A second book of the same profile.
    const QString second = QDir(profile).filePath(QStringLiteral("abook-1.sqlite"));
    CreateThunderbirdBook(second);
    AddThunderbirdCard(second, "d1", ThunderbirdPerson("d1", "Cy", "", { { "", "cy@example.com" } }));

    EXPECT_EQ(ThunderbirdAddressBook::Files(home.Path()), QStringList({ book, second }));
    // Digest and listing are taken before ABAddressBook opens anything, so a write, a journal or a
    // temporary file made by the read shows up as a difference at the end.
    const QByteArray before = Digest(book);
    const QStringList listing = Listing(profile);

    const ABAddressBook ab;
    // Handle() is 1 here, against 0 for the empty home in NoBookAtAllAndBrokenSources.
    EXPECT_EQ(ab.Handle(), 1);
    EXPECT_TRUE(ab.Complete()) << ab.Refusals().join(u'\n').toStdString();
    ASSERT_EQ(ab.people().size(), 4u);
    const ABPerson* ann = Find(ab, "Ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->lastName, "Lee");
    EXPECT_EQ(ann->uniqueId, "thunderbird:c1");
    EXPECT_EQ(Addresses(*ann), QStringList({ "ann@example.com/Other", "ann@home.example/Other" }));
    const ABPerson* bo = Find(ab, "Bo");
    ASSERT_TRUE(bo);
    EXPECT_EQ(Addresses(*bo), QStringList({ "bo@example.com/Work", "bo@home.example/Home" }));
    const ABPerson* display = Find(ab, "Only Display");
    ASSERT_TRUE(display);
    EXPECT_EQ(Addresses(*display), QStringList({ "od@example.com/Primary" }));
    // Cards in the order they first appear.
    QStringList order;
    for (const ABPerson& p : ab.people())
        order << p.uniqueId;
    // People come in order of first appearance across books: all cards of abook.sqlite, then
    // abook-1.sqlite.
    EXPECT_EQ(order, QStringList({ "thunderbird:c1", "thunderbird:c2", "thunderbird:c3", "thunderbird:d1" }));
    // The list with no members still counts as a group, so there are 2.
    ASSERT_EQ(ab.groups().size(), 2u);
    EXPECT_EQ(ab.groups()[0].name, "Team");
    // members keeps the list's stored order, c2 before c1, not the order of people().
    const auto team = ab.members(ab.groups()[0]);
    ASSERT_EQ(team.size(), 2u);
    EXPECT_EQ(team[0].firstName, "Bo");
    EXPECT_EQ(team[1].firstName, "Ann");

    // Reading wrote nothing, not even a journal.
    EXPECT_EQ(Digest(book), before);
    EXPECT_EQ(Listing(profile), listing);
}

TEST(AddressBook, LockedDatabaseIsReadAsASnapshotOrRefused)
{
    TempHome home;
    const QString profile = MakeThunderbirdProfile(home.Path());
    const QString book = QDir(profile).filePath(QStringLiteral("abook.sqlite"));
    CreateThunderbirdBook(book);
    AddThunderbirdCard(book, "c1", ThunderbirdPerson("c1", "Ann", "", { { "", "ann@example.com" } }));

    // Thunderbird in the middle of a write: the reader sees the last
    // committed state.
    QProcess writer;
    // The sqlite3 child opens a write transaction with BEGIN IMMEDIATE and leaves it open; its
    // answer to SELECT 'ready' tells the test the lock is held before the read starts.
    writer.start(QStringLiteral("sqlite3"), { book });
    ASSERT_TRUE(writer.waitForStarted());
    writer.write("BEGIN IMMEDIATE; "
                 "INSERT INTO properties VALUES ('c2', 'PrimaryEmail', 'half@example.com');\n"
                 "SELECT 'ready';\n");
    ASSERT_TRUE(RunUntil([&] { return writer.waitForReadyRead(50) || writer.bytesAvailable() > 0; }));
    {
        // With the insert uncommitted, only c1 is seen; the half-written c2 row stays invisible.
        const ABAddressBook ab;
        EXPECT_TRUE(ab.Complete());
        ASSERT_EQ(ab.people().size(), 1u);
        EXPECT_EQ(ab.people()[0].firstName, "Ann");
    }
    // Committed, and holding the book exclusively: read from a copy, with
    // what was committed.
    writer.write("PRAGMA locking_mode = EXCLUSIVE; COMMIT; BEGIN EXCLUSIVE; SELECT 'locked';\n");
    ASSERT_TRUE(RunUntil([&] { return writer.readAll().contains("locked") || writer.waitForReadyRead(50); }));
    {
        const ABAddressBook ab;
        EXPECT_TRUE(ab.Complete()) << ab.Refusals().join(u'\n').toStdString();
        QStringList read;
        for (const ABPerson& p : ab.people())
            read << p.uniqueId + u' ' + Addresses(p).join(u',');
        EXPECT_EQ(
            read, QStringList({ "thunderbird:c1 ann@example.com/Other", "thunderbird:c2 half@example.com/Primary" }));
    }
    // Ending the transaction and quitting lets the child exit within the 10-second wait.
    writer.write("COMMIT;\n.quit\n");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(10000));

    // A book in rollback-journal mode held exclusively: refused, with the
    // reason.
    const QString old = QDir(profile).filePath(QStringLiteral("abook-1.sqlite"));
    // Made with RunSql alone, without CreateThunderbirdBook, this book stays in rollback-journal
    // mode, so with the lock held its rows cannot be read.
    RunSql(old,
        "CREATE TABLE properties (card TEXT, name TEXT, value TEXT);"
        "INSERT INTO properties VALUES ('c1', 'PrimaryEmail', 'old@example.com');");
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), { old });
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 'locked';\n");
    ASSERT_TRUE(RunUntil([&] { return holder.waitForReadyRead(50) || holder.bytesAvailable() > 0; }));
    {
        // Reading the single source directly gives no people and exactly one refusal that starts
        // with the path.
        ThunderbirdAddressBook source(old);
        AddressBookContents contents;
        source.Read(contents);
        EXPECT_TRUE(contents.people.empty());
        ASSERT_EQ(contents.refusals.size(), 1);
        EXPECT_TRUE(contents.refusals[0].startsWith(old + ": It is in use by its program."))
            << contents.refusals[0].toStdString();
    }
    holder.write("COMMIT;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
}

TEST(AddressBook, ReadingWritesNothingIntoTheProfile)
{
    const struct {
        const char* what;
        bool wal;
        bool liveLog; // the program runs, its recent rows in the -wal
    } cases[] = {
        { "WAL book after Thunderbird quit (empty -wal)", true, false },
        { "WAL book while Thunderbird runs", true, true },
        { "rollback-journal book", false, false },
    };
    // Each case gets its own TempHome, so the profile, the listings and the cache check start
    // anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const QString profile = MakeThunderbirdProfile(home.Path());
        const QString book = QDir(profile).filePath(QStringLiteral("abook.sqlite"));
        if (c.wal)
            CreateThunderbirdBook(book);
        else
            RunSql(book, "CREATE TABLE properties (card TEXT, name TEXT, value TEXT);");
        AddThunderbirdCard(book, "c1", ThunderbirdPerson("c1", "Ann", "", { { "", "ann@example.com" } }));
        QStringList expected { "Ann ann@example.com" };
        QProcess thunderbird;
        if (c.liveLog) {
            thunderbird.start(QStringLiteral("sqlite3"), { book });
            ASSERT_TRUE(thunderbird.waitForStarted());
            // wal_autocheckpoint = 0 keeps Bo's rows in the -wal file instead of copying them into
            // the main file, so the reader must take them from the log; the size check below
            // confirms the log holds data.
            thunderbird.write("PRAGMA wal_autocheckpoint = 0; "
                              "INSERT INTO properties VALUES ('c2', 'FirstName', 'Bo'), "
                              "('c2', 'PrimaryEmail', 'bo@example.com'); SELECT 'written';\n");
            ASSERT_TRUE(RunUntil([&] { return thunderbird.waitForReadyRead(50) || thunderbird.bytesAvailable() > 0; }));
            ASSERT_GT(QFileInfo(book + QStringLiteral("-wal")).size(), 0);
            expected << "Bo bo@example.com";
        } else if (c.wal) {
            // CloseThunderbirdBook leaves the WAL book as after its program quit, with the -wal
            // empty.
            CloseThunderbirdBook(book);
        }
        QStringList before;
        for (const QString& f : Listing(profile))
            before << f;
        QStringList digests;
        // Digests per file, beside the name-and-size listing, catch a write that keeps a file's
        // size.
        for (const QFileInfo& f : QDir(profile).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            digests << QString::fromLatin1(Digest(f.filePath()).toHex());

        const ABAddressBook ab;
        EXPECT_TRUE(ab.Complete()) << ab.Refusals().join(u'\n').toStdString();
        QStringList read;
        for (const ABPerson& p : ab.people())
            read << p.firstName + u' ' + p.emails.at(0).address;
        EXPECT_EQ(read, expected);

        EXPECT_EQ(Listing(profile), before);
        QStringList after;
        for (const QFileInfo& f : QDir(profile).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            after << QString::fromLatin1(Digest(f.filePath()).toHex());
        EXPECT_EQ(after, digests);
        // Nor is a copy left behind.
        const QString temporary = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/Quillvane/Temporary");
        EXPECT_TRUE(QDir(temporary).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

        if (c.liveLog) {
            // Quits the child only after every check, so the live -wal is in place during the
            // whole read.
            thunderbird.write(".quit\n");
            thunderbird.closeWriteChannel();
            ASSERT_TRUE(thunderbird.waitForFinished(10000));
        }
    }
}

TEST(AddressBook, EvolutionBookAndVCardFilesWithCategoryGroups)
{
    TempHome home;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The books use CRLF lines; Cy's Team and Di's team fall into one group because letter case is
    // ignored.
    const QString evo = MakeEvolutionBook(dataHome,
        { { "pas-id-1",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pas-id-1\r\nN:Cole;Cy;;;\r\nFN:Cy Cole\r\n"
              "EMAIL;X-EVOLUTION-UI-SLOT=1;TYPE=WORK:cy@work.example\r\nCATEGORIES:Team,Family\r\nEND:VCARD" },
            { "pas-id-2",
                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pas-id-2\r\nN:Dean;Di;;;\r\nEMAIL;TYPE=HOME:di@home.example\r\n"
                "CATEGORIES:team\r\nEND:VCARD" } });
    EXPECT_EQ(EvolutionAddressBook::Files(dataHome), QStringList({ evo }));

    const QString vcards = home.File(QStringLiteral("cards"));
    QDir().mkpath(vcards);
    WriteAll(QDir(vcards).filePath(QStringLiteral("a.vcf")),
        "BEGIN:VCARD\nVERSION:3.0\nN:Eve;Ed;;;\nEMAIL:ed@example.com\nCATEGORIES:Team\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:3.0\nUID:fixed-uid\nN:Fox;Flo;;;\nEMAIL:flo@example.com\nEND:VCARD\n");
    // The .txt file is passed over, so only a.vcf's two cards join the two from the data-home
    // book, four people in all.
    WriteAll(QDir(vcards).filePath(QStringLiteral("ignored.txt")), "BEGIN:VCARD\nN:No;One;;;\nEND:VCARD\n");

    const ABAddressBook ab(vcards);
    EXPECT_TRUE(ab.Complete()) << ab.Refusals().join(u'\n').toStdString();
    ASSERT_EQ(ab.people().size(), 4u);
    EXPECT_EQ(ab.people()[0].uniqueId, "evolution:pas-id-1");
    EXPECT_EQ(Addresses(ab.people()[0]), QStringList({ "cy@work.example/Work" }));
    // Ed has no UID, so his id is built from the canonical path of a.vcf and #1; Flo's UID is used
    // as it stands.
    EXPECT_EQ(ab.people()[2].uniqueId,
        QStringLiteral("vcard:%1#1")
            .arg(QFileInfo(QDir(vcards).filePath(QStringLiteral("a.vcf"))).canonicalFilePath()));
    EXPECT_EQ(ab.people()[3].uniqueId, "vcard:fixed-uid");
    // One group per category and source, letter case ignored; the vCard
    // folder's Team is a group of its own.
    QStringList names;
    for (const ABGroup& g : ab.groups())
        names << g.name + QString::number(g.members.size());
    // Team2 is Cy and Di, Family1 is Cy, and Team1 is Ed from the folder.
    EXPECT_EQ(names, QStringList({ "Team2", "Family1", "Team1" }));

    // A second read of the unchanged book gives the same identifiers.
    const ABAddressBook again(vcards);
    for (size_t i = 0; i < ab.people().size(); ++i)
        EXPECT_EQ(again.people()[i].uniqueId, ab.people()[i].uniqueId);
}

TEST(AddressBook, NoBookAtAllAndBrokenSources)
{
    TempHome home;
    // With nothing in the home, no source is found and Handle() is 0.
    EXPECT_EQ(ABAddressBook().Handle(), 0);

    // A file that is no database, and a missing vCard file.
    const QString profile = MakeThunderbirdProfile(home.Path());
    WriteAll(QDir(profile).filePath(QStringLiteral("abook.sqlite")), "this is not a database at all, not even close");
    // Handle() is 1 although both sources fail; the refusals come with the profile database first
    // and the vCard path second.
    const ABAddressBook ab(home.File(QStringLiteral("gone.vcf")));
    EXPECT_EQ(ab.Handle(), 1);
    EXPECT_FALSE(ab.Complete());
    ASSERT_EQ(ab.Refusals().size(), 2);
    EXPECT_TRUE(ab.Refusals()[0].endsWith("It is damaged or not an address book database."))
        << ab.Refusals()[0].toStdString();
    EXPECT_TRUE(ab.Refusals()[1].endsWith("The file does not exist.")) << ab.Refusals()[1].toStdString();
}

TEST(VCardParser, ANestedCardLeavesTheOuterCardWhole)
{
    // AGENT with an empty value is followed by a whole 2.1 card; its END:VCARD closes only the
    // inner card, so Olga keeps both addresses and only two cards are read.
    const QByteArray data = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Outer;Olga\r\nEMAIL:olga@example.com\r\n"
                            "AGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:Inner;Ivo\r\nEMAIL:ivo@example.com\r\n"
                            "END:VCARD\r\n"
                            "EMAIL;WORK:olga@work.example\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Next;Nia;;;\r\nEND:VCARD\r\n";
    const std::vector<VCard> cards = VCardParser::Parse(data);
    ASSERT_EQ(cards.size(), 2u);
    const ABPerson outer = VCardParser::Person(cards[0]).person;
    EXPECT_EQ(outer.firstName, "Olga");
    EXPECT_EQ(outer.lastName, "Outer");
    EXPECT_EQ(Addresses(outer), QStringList({ "olga@example.com/Other", "olga@work.example/Work" }));
    EXPECT_EQ(VCardParser::Person(cards[1]).person.firstName, "Nia");
}

TEST(VCardParser, ValuesLongerThanAFieldAreCutAndCounted)
{
    // 100 characters past kMaximumFieldCharacters: the last name and the single category are each
    // cut to the limit, and cutValues counts the two cuts.
    const QString name(kMaximumFieldCharacters + 100, u'n');
    const QByteArray data = "BEGIN:VCARD\nVERSION:3.0\nN:" + name.toUtf8() + ";Al;;;\nFN:Al\nEMAIL:al@example.com\n"
        + "CATEGORIES:" + name.toUtf8() + "\nEND:VCARD\n";
    const VCardPerson card = VCardParser::Person(VCardParser::Parse(data).at(0));
    EXPECT_EQ(card.person.lastName, name.left(kMaximumFieldCharacters));
    EXPECT_EQ(card.categories, QStringList({ name.left(kMaximumFieldCharacters) }));
    EXPECT_EQ(card.person.firstName, "Al");
    EXPECT_EQ(card.cutValues, 2);
}

namespace
{

// Builds a person card of the data-home book; FN is given name then family name, and more is
// inserted as it is before END, so it must end in CRLF itself.
QString EvolutionPersonCard(const QString& uid, const QString& family, const QString& given, const QString& address,
    const QString& more = QString())
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nN:%2;%3;;;\r\nFN:%3 %2\r\n"
                          "EMAIL;TYPE=HOME:%4\r\n%5END:VCARD")
        .arg(uid, family, given, address, more);
}

// Evolution's contact list "Book Club" as its data server stores it
// (folded, quoted member ids): Ada at the second of her addresses, Zoë,
// and an address typed into the list, which is no contact of the book.
QString BookClub()
{
    // The member ids must match those of Ada() and Zoe() exactly, since the members come back
    // carrying those cards' names and addresses.
    return EvolutionListCard(QStringLiteral("pas-id-list-0123456789abcdef"), QStringLiteral("Book Club"),
        { EvolutionListEntry(QStringLiteral("pas-id-ada-0123456789abcdef"), 1, QStringLiteral("Ada Lovelace"),
              QStringLiteral("ada@work.example")),
            EvolutionListEntry(QStringLiteral("pas-id-zoe-0123456789abcdef"), 0, QStringLiteral("Zoë Zürn"),
                QStringLiteral("zoe@example.com")),
            EvolutionListEntry(QString(), 0, QStringLiteral("Walk In"), QStringLiteral("walkin@example.org")) });
}

QString Ada()
{
    // Ada gets a HOME address from the template and a WORK address through more.
    return EvolutionPersonCard(QStringLiteral("pas-id-ada-0123456789abcdef"), QStringLiteral("Lovelace"),
        QStringLiteral("Ada"), QStringLiteral("ada@example.com"),
        QStringLiteral("EMAIL;TYPE=WORK:ada@work.example\r\n"));
}

QString Zoe()
{
    return EvolutionPersonCard(QStringLiteral("pas-id-zoe-0123456789abcdef"), QStringLiteral("Zürn"),
        QStringLiteral("Zoë"), QStringLiteral("zoe@example.com"));
}

} // namespace

TEST(AddressBook, AnEvolutionContactListHoldsEveryEntryAtTheAddressItMails)
{
    TempHome home;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Checks the premise that the list card really contains a folded line, CRLF followed by a
    // space.
    ASSERT_TRUE(BookClub().contains(QStringLiteral("\r\n ")));
    MakeEvolutionBook(dataHome,
        { { "pas-id-list-0123456789abcdef", BookClub() }, { "pas-id-ada-0123456789abcdef", Ada() },
            { "pas-id-zoe-0123456789abcdef", Zoe() } });
    // The same book exported by Evolution as one vCard file.
    const QString exported = home.File(QStringLiteral("contacts.vcf"));
    // Cards are separated by blank lines in the exported file.
    WriteAll(exported, (BookClub() + QStringLiteral("\r\n\r\n") + Ada() + QStringLiteral("\r\n\r\n") + Zoe()).toUtf8());

    const ABAddressBook ab(exported);
    EXPECT_TRUE(ab.Complete()) << ab.Refusals().join(u'\n').toStdString();
    QStringList people;
    for (const ABPerson& p : ab.people())
        people << p.uniqueId + u' ' + p.firstName + u' ' + p.lastName + u' ' + Addresses(p).join(u',');
    // Each person appears once per source, and the list card yields no person; ids are evolution:
    // or vcard: followed by the card's UID.
    EXPECT_EQ(people,
        QStringList({ "evolution:pas-id-ada-0123456789abcdef Ada Lovelace ada@example.com/Home,ada@work.example/Work",
            QStringLiteral("evolution:pas-id-zoe-0123456789abcdef Zoë Zürn zoe@example.com/Home"),
            "vcard:pas-id-ada-0123456789abcdef Ada Lovelace ada@example.com/Home,ada@work.example/Work",
            QStringLiteral("vcard:pas-id-zoe-0123456789abcdef Zoë Zürn zoe@example.com/Home") }));
    ASSERT_EQ(ab.groups().size(), 2u);
    for (const ABGroup& group : ab.groups()) {
        SCOPED_TRACE(group.id.toStdString());
        EXPECT_EQ(group.name, "Book Club");
        EXPECT_EQ(group.kind, "contact list");
        QStringList members;
        for (const ABPerson& p : ab.members(group))
            members << p.firstName + u' ' + Addresses(p).join(u',');
        // In the list, the address the entry mails comes first (Ada's Work before her Home), and
        // Walk In, who has no card, is a member labelled Other.
        EXPECT_EQ(members,
            QStringList({ "Ada ada@work.example/Work,ada@example.com/Home", QStringLiteral("Zoë zoe@example.com/Home"),
                "Walk In walkin@example.org/Other" }));
        const ABPerson walkIn = ab.members(group).at(2);
        // The walk-in member has no card id of its own, so its id starts with the group's id.
        EXPECT_TRUE(walkIn.uniqueId.startsWith(group.id)) << walkIn.uniqueId.toStdString();
    }
    // The data-home group takes the book name Personal and the file group takes the file name;
    // their ids differ although name and members match.
    EXPECT_EQ(ab.groups()[0].book, "Personal");
    EXPECT_EQ(ab.groups()[1].book, "contacts.vcf");
    EXPECT_NE(ab.groups()[0].id, ab.groups()[1].id);
}

TEST(AddressBook, HostileDatabasesAndPathsAreReadOnceOrRefused)
{
    TempHome home;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The folders table names the one table of contacts many times over.
    const QString evo = MakeEvolutionBook(
        dataHome, { { "pas-id-1", EvolutionPersonCard("pas-id-1", "Cole", "Cy", "cy@example.com") } });
    // The new folders table holds 20000 rows that all name folder_id, yet Cy must come back once:
    // people() has exactly 1 entry.
    RunSql(evo,
        "CREATE TABLE many (n); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 20000) "
        "INSERT INTO many SELECT n FROM c; ALTER TABLE folders RENAME TO folders_old; "
        "CREATE TABLE folders (folder_id TEXT); INSERT INTO folders SELECT 'folder_id' FROM many;");
    // A Thunderbird book of a few kilobytes whose values are huge, and one
    // whose values are stored but too large.
    const QString profile = MakeThunderbirdProfile(home.Path());
    const QString book = QDir(profile).filePath(QStringLiteral("abook.sqlite"));
    // value is a generated column that yields a string of 40,000,000 characters for each row while
    // the file stays under 64 KiB; the book is refused as not an address book database.
    RunSql(book,
        "CREATE TABLE properties (card TEXT, name TEXT, v TEXT, "
        "value TEXT GENERATED ALWAYS AS (printf('%.*c', 40000000, 'x')) VIRTUAL);"
        "INSERT INTO properties (card, name, v) VALUES ('c1', 'FirstName', ''), ('c1', 'LastName', ''), "
        "('c1', 'PrimaryEmail', '');");
    EXPECT_LT(QFileInfo(book).size(), 64 * 1024);
    const QString large = QDir(profile).filePath(QStringLiteral("abook-1.sqlite"));
    CreateThunderbirdBook(large);
    // A 17 MiB zeroblob is over the 16 MB limit named in the expected refusal.
    RunSql(large, "INSERT INTO properties VALUES ('c1', 'FirstName', zeroblob(17 * 1024 * 1024));");

    const ABAddressBook ab;
    ASSERT_EQ(ab.people().size(), 1u);
    EXPECT_EQ(ab.people()[0].firstName, "Cy");
    // Refusals keep source order, abook.sqlite before abook-1.sqlite, and the data-home book is
    // not refused.
    EXPECT_EQ(ab.Refusals(),
        QStringList({ book + ": It is not an address book database.",
            large + ": It holds a value too large for an address book (more than 16 MB)." }));

    // A vCard "file" that is a pipe, or a link to an endless device.
    const QString fifo = home.File(QStringLiteral("pipe.vcf"));
    ASSERT_EQ(RunProgram(QStringLiteral("mkfifo"), { fifo }), 0);
    const QString zero = home.File(QStringLiteral("zero.vcf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // A FIFO would block a plain read and /dev/zero never ends; both are refused as not a file, so
    // the test returns instead of hanging.
    for (const QString& path : { fifo, zero }) {
        AddressBookContents contents;
        VCardAddressBook(path).Read(contents);
        EXPECT_TRUE(contents.people.empty());
        EXPECT_EQ(contents.refusals, QStringList({ path + ": It is not a file." }));
    }
}

TEST(VCardParser, ACardLeftOpenEndsWhereTheNextCardBegins)
{
    // card(name) is 5 lines, BEGIN, VERSION, FN, EMAIL and END, or 4 without END; the line numbers
    // in the problems follow from that: A is 1 to 5, B 6 to 10, open C 11 to 14, and D begins on
    // 15.
    auto card = [](const char* name, bool end = true) {
        return QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + name + "\r\nEMAIL:" + QByteArray(name).toLower()
            + "@example.com\r\n" + (end ? "END:VCARD\r\n" : "");
    };
    const QByteArray agent = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Olga\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\n"
                             "FN:Ivo\r\nEND:VCARD\r\nEMAIL:olga@example.com\r\nEND:VCARD\r\n";
    const QByteArray agentLeftOpen = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Olga\r\nAGENT:\r\nBEGIN:VCARD\r\n"
                                     "VERSION:2.1\r\nFN:Ivo\r\n";
    const struct {
        const char* what;
        QByteArray data;
        QStringList names;
        QStringList problems;
    } cases[] = {
        { "the third of five without its end", card("A") + card("B") + card("C", false) + card("D") + card("E"),
            { "A", "B", "C", "D", "E" },
            { "The card that begins on line 11 has no END:VCARD; it was read up to line 15, where the next card "
              "begins." } },
        { "the last without its end", card("A") + card("B", false), { "A", "B" },
            { "The card that begins on line 6 has no END:VCARD; it was read to the end of the file (line 10)." } },
        { "an AGENT's card is no card of the book", agent + card("N"), { "Olga", "N" }, {} },
        { "an AGENT's card left open", agentLeftOpen + card("N"), { "Olga", "N" },
            { "The card that begins on line 1 has no END:VCARD; it was read up to line 8, where the next card "
              "begins." } },
        { "vCard 3 writes an AGENT's card in its value",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Olga\r\n"
            "AGENT:BEGIN:VCARD\\nFN:Ivo\\nEND:VCARD\r\nEND:VCARD\r\n"
                + card("N"),
            { "Olga", "N" }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList problems;
        QStringList names;
        for (const VCard& v : VCardParser::Parse(c.data, &problems))
            names << VCardParser::Person(v).person.firstName;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(problems, c.problems);
    }

    // In a file of the book: every card read, the damage said.
    TempHome home;
    const QString file = home.File(QStringLiteral("cards.vcf"));
    // Through VCardAddressBook the same problem becomes a refusal prefixed with the file path,
    // while all four people still come through.
    WriteAll(file, card("A") + card("B") + card("C", false) + card("D"));
    AddressBookContents contents;
    VCardAddressBook(file).Read(contents);
    EXPECT_EQ(contents.people.size(), 4u);
    EXPECT_EQ(contents.refusals,
        QStringList({ file
            + ": The card that begins on line 11 has no END:VCARD; it was read up to line 15, where the next card "
              "begins." }));
}

TEST(VCardParser, AddressesNamesAndLabelsAsTheBooksShowThem)
{
    const struct {
        const char* what;
        QByteArray lines;
        QString first;
        QString last;
        QStringList addresses;
    } cases[] = {
        { "display form", "EMAIL:Walk In <walkin@example.org>", "Walk In", "", { "walkin@example.org/Other" } },
        { "display form with an encoded name (vCard 2.1 export)",
            "EMAIL;INTERNET:=?UTF-8?Q?=E6=9D=8E=E9=9B=B7?= <lilei@example.org>", QStringLiteral("李雷"), "",
            { "lilei@example.org/Other" } },
        { "a quoted name", "N:Doe;Jane;;;\r\nEMAIL;TYPE=work:\"Doe, Jane\" <jane@example.org>", "Jane", "Doe",
            { "jane@example.org/Work" } },
        { "a company card without a name", "ORG:Widgets GmbH;Sales\r\nEMAIL:info@widgets.example", "Widgets GmbH", "",
            { "info@widgets.example/Other" } },
        { "vCard 4 types quoted as one list", "FN:Al\r\nEMAIL;TYPE=\"work,voice\":al@example.com", "Al", "",
            { "al@example.com/Work" } },
        { "the known type counts, wherever it stands", "FN:Al\r\nEMAIL;TYPE=voice,internet,HOME:al@example.com", "Al",
            "", { "al@example.com/Home" } },
        { "no type but technical ones", "FN:Al\r\nEMAIL;TYPE=INTERNET;TYPE=PREF:al@example.com", "Al", "",
            { "al@example.com/Other" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<VCard> cards
            = VCardParser::Parse("BEGIN:VCARD\r\nVERSION:3.0\r\n" + c.lines + "\r\nEND:VCARD\r\n");
        ASSERT_EQ(cards.size(), 1u);
        const ABPerson p = VCardParser::Person(cards[0]).person;
        EXPECT_EQ(p.firstName, c.first);
        EXPECT_EQ(p.lastName, c.last);
        EXPECT_EQ(Addresses(p), c.addresses);
    }
}

TEST(VCardParser, TellsHowFarItIsWhileItParses)
{
    QByteArray data;
    // 20000 cards give the parser room for many progress calls; the values must start below 0.05,
    // never fall, and end at exactly 1.0.
    for (int i = 0; i < 20000; ++i)
        data += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + QByteArray::number(i) + "\r\nEMAIL:p"
            + QByteArray::number(i) + "@example.com\r\nEND:VCARD\r\n";
    std::vector<double> told;
    const std::vector<VCard> cards = VCardParser::Parse(data, nullptr, [&](double f) { told.push_back(f); });
    ASSERT_EQ(cards.size(), 20000u);
    // Steadily, from near the start to the whole.
    ASSERT_GE(told.size(), 20u);
    EXPECT_LT(told.front(), 0.05);
    EXPECT_EQ(told.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

TEST(AddressBook, ACardIdWithALineBreakGivesAnIdWithout)
{
    TempHome home;
    const QString profile = MakeThunderbirdProfile(home.Path());
    const QString book = QDir(profile).filePath(QStringLiteral("abook.sqlite"));
    CreateThunderbirdBook(book);
    // Turning the line break into a space, as SingleLineText does, would make these two ids equal;
    // the test requires them to differ.
    AddThunderbirdCard(book, "odd\nid", { { "FirstName", "Odd" }, { "PrimaryEmail", "odd@example.com" } });
    AddThunderbirdCard(book, "odd id", { { "FirstName", "Spaced" }, { "PrimaryEmail", "spaced@example.com" } });
    // The list names its member by the id that has the line break, and that member must still be
    // found.
    AddThunderbirdList(book, "l1", "Odd ones", { "odd\nid" });
    CloseThunderbirdBook(book);

    const ABAddressBook ab;
    ASSERT_EQ(ab.people().size(), 2u);
    for (const ABPerson& p : ab.people()) {
        EXPECT_FALSE(p.uniqueId.contains(u'\n')) << p.uniqueId.toStdString();
        EXPECT_FALSE(p.uniqueId.contains(u'\r')) << p.uniqueId.toStdString();
    }
    EXPECT_NE(ab.people()[0].uniqueId, ab.people()[1].uniqueId);
    ASSERT_EQ(ab.groups().size(), 1u);
    const std::vector<ABPerson> members = ab.members(ab.groups()[0]);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].firstName, "Odd");
}
