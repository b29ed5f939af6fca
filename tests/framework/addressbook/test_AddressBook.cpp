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
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

QStringList Addresses(const ABPerson& p)
{
    QStringList out;
    for (const ABEmail& e : p.emails)
        out << e.address + u'/' + e.label;
    return out;
}

const ABPerson* Find(const ABAddressBook& book, const QString& first)
{
    for (const ABPerson& p : book.people())
        if (p.firstName == first)
            return &p;
    return nullptr;
}

QByteArray Digest(const QString& file) { return QCryptographicHash::hash(ReadAll(file), QCryptographicHash::Sha256); }

// Every file of a folder with its size: a read must leave it as it was.
QStringList Listing(const QString& folder)
{
    QStringList out;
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
    EXPECT_EQ(Addresses(a.person), QStringList({ "joerg@example.com/Work", "joerg.private@example.com/Other" }));
    EXPECT_TRUE(a.uid.isEmpty());

    const VCardPerson b = VCardParser::Person(cards[1]);
    EXPECT_EQ(b.uid, "urn:uuid:0001");
    EXPECT_EQ(b.person.firstName, "Ann");
    EXPECT_EQ(b.person.lastName, "O'Neil");
    EXPECT_EQ(b.person.flags, 0);
    EXPECT_EQ(Addresses(b.person),
        QStringList({ "ann.oneil@example.com/Home", "ann@club.example/Club", "ann@school.example/School" }));
    EXPECT_EQ(b.categories, QStringList({ "Friends", "Chess, Go", "friends" }));

    const VCardPerson c = VCardParser::Person(cards[2]);
    EXPECT_EQ(c.person.flags, 1);
    EXPECT_EQ(c.person.organization, "Acme Ltd");
    EXPECT_EQ(Addresses(c.person), QStringList({ "sales@acme.example/Work" }));
}

TEST(VCardParser, LineBreaksAndNulNeverReachAField)
{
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
    EXPECT_EQ(SingleLineText(QStringLiteral("a\r\nb\rc\nd") + QChar(0) + u'e'), "a b c de");
}

TEST(AddressBook, ThunderbirdBooksOfEveryProfileWithTheirLists)
{
    TempHome home;
    const QString profile = MakeThunderbirdProfile(home.Path());
    const QString book = QDir(profile).filePath(QStringLiteral("abook.sqlite"));
    CreateThunderbirdBook(book);
    // Cards as Thunderbird writes them, and one of properties alone.
    AddThunderbirdCard(
        book, "c1", ThunderbirdPerson("c1", "Ann", "Lee", { { "", "ann@example.com" }, { "", "ann@home.example" } }));
    AddThunderbirdCard(book, "c2",
        ThunderbirdPerson("c2", "Bo", "Berg", { { "work", "bo@example.com" }, { "home", "bo@home.example" } }));
    AddThunderbirdCard(book, "c3", { { "DisplayName", "Only Display" }, { "PrimaryEmail", "od@example.com" } });
    AddThunderbirdList(book, "l1", "Team", { "c2", "c1" });
    AddThunderbirdList(book, "l2", "Empty", {});
    // A second book of the same profile.
    const QString second = QDir(profile).filePath(QStringLiteral("abook-1.sqlite"));
    CreateThunderbirdBook(second);
    AddThunderbirdCard(second, "d1", ThunderbirdPerson("d1", "Cy", "", { { "", "cy@example.com" } }));

    EXPECT_EQ(ThunderbirdAddressBook::Files(home.Path()), QStringList({ book, second }));
    const QByteArray before = Digest(book);
    const QStringList listing = Listing(profile);

    const ABAddressBook ab;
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
    EXPECT_EQ(order, QStringList({ "thunderbird:c1", "thunderbird:c2", "thunderbird:c3", "thunderbird:d1" }));
    ASSERT_EQ(ab.groups().size(), 2u);
    EXPECT_EQ(ab.groups()[0].name, "Team");
    const auto team = ab.members(ab.groups()[0]);
    ASSERT_EQ(team.size(), 2u);
    EXPECT_EQ(team[0]->firstName, "Bo");
    EXPECT_EQ(team[1]->firstName, "Ann");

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
    writer.start(QStringLiteral("sqlite3"), { book });
    ASSERT_TRUE(writer.waitForStarted());
    writer.write("BEGIN IMMEDIATE; "
                 "INSERT INTO properties VALUES ('c2', 'PrimaryEmail', 'half@example.com');\n"
                 "SELECT 'ready';\n");
    ASSERT_TRUE(RunUntil([&] { return writer.waitForReadyRead(50) || writer.bytesAvailable() > 0; }));
    {
        const ABAddressBook ab;
        EXPECT_TRUE(ab.Complete());
        ASSERT_EQ(ab.people().size(), 1u);
        EXPECT_EQ(ab.people()[0].firstName, "Ann");
    }
    // Holding it exclusively (committing): refused, with the reason.
    writer.write("PRAGMA locking_mode = EXCLUSIVE; COMMIT; BEGIN EXCLUSIVE; SELECT 'locked';\n");
    ASSERT_TRUE(RunUntil([&] { return writer.readAll().contains("locked") || writer.waitForReadyRead(50); }));
    {
        ThunderbirdAddressBook source(book);
        AddressBookContents contents;
        source.Read(contents);
        EXPECT_TRUE(contents.people.empty());
        ASSERT_EQ(contents.refusals.size(), 1);
        EXPECT_TRUE(contents.refusals[0].startsWith(book + ": It is in use by its program."))
            << contents.refusals[0].toStdString();
    }
    writer.write("COMMIT;\n.quit\n");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(10000));
}

TEST(AddressBook, EvolutionBookAndVCardFilesWithCategoryGroups)
{
    TempHome home;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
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
    WriteAll(QDir(vcards).filePath(QStringLiteral("ignored.txt")), "BEGIN:VCARD\nN:No;One;;;\nEND:VCARD\n");

    const ABAddressBook ab(vcards);
    EXPECT_TRUE(ab.Complete()) << ab.Refusals().join(u'\n').toStdString();
    ASSERT_EQ(ab.people().size(), 4u);
    EXPECT_EQ(ab.people()[0].uniqueId, "evolution:pas-id-1");
    EXPECT_EQ(Addresses(ab.people()[0]), QStringList({ "cy@work.example/Work" }));
    EXPECT_EQ(ab.people()[2].uniqueId,
        QStringLiteral("vcard:%1#1")
            .arg(QFileInfo(QDir(vcards).filePath(QStringLiteral("a.vcf"))).canonicalFilePath()));
    EXPECT_EQ(ab.people()[3].uniqueId, "vcard:fixed-uid");
    // One group per category and source, letter case ignored; the vCard
    // folder's Team is a group of its own.
    QStringList names;
    for (const ABGroup& g : ab.groups())
        names << g.name + QString::number(g.memberIds.size());
    EXPECT_EQ(names, QStringList({ "Team2", "Family1", "Team1" }));

    // A second read of the unchanged book gives the same identifiers.
    const ABAddressBook again(vcards);
    for (size_t i = 0; i < ab.people().size(); ++i)
        EXPECT_EQ(again.people()[i].uniqueId, ab.people()[i].uniqueId);
}

TEST(AddressBook, NoBookAtAllAndBrokenSources)
{
    TempHome home;
    EXPECT_EQ(ABAddressBook().Handle(), 0);

    // A file that is no database, and a missing vCard file.
    const QString profile = MakeThunderbirdProfile(home.Path());
    WriteAll(QDir(profile).filePath(QStringLiteral("abook.sqlite")), "this is not a database at all, not even close");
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

// Evolution's contact list of Ada and Zoe, as its data server stores it
// and as its own vCard export writes it: Ada's entry names her card, Zoe's
// (an encoded display name) names her card too, and a third entry holds
// an address alone that matches nobody's card.
QString EvolutionListCard()
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pas-id-list\r\nFN:Friends\r\nN:;Friends;;;\r\n"
                          "X-EVOLUTION-LIST:TRUE\r\nX-EVOLUTION-LIST-SHOW-ADDRESSES:FALSE\r\n"
                          "EMAIL;X-EVOLUTION-DEST-CONTACT-UID=pas-id-ada;X-EVOLUTION-DEST-EMAIL-NUM=0;"
                          "X-EVOLUTION-DEST-HTML-MAIL=FALSE;X-EVOLUTION-DEST-NAME=Ada Lovelace;"
                          "X-EVOLUTION-DEST-EMAIL=ada@example.com:Ada Lovelace <ada@example.com>\r\n"
                          "EMAIL;X-EVOLUTION-DEST-CONTACT-UID=pas-id-zoe;X-EVOLUTION-DEST-EMAIL-NUM=0;"
                          "X-EVOLUTION-DEST-HTML-MAIL=FALSE:=?ISO-8859-1?Q?Zo=EB_Z=FCrn?= <zoe@example.com>\r\n"
                          "EMAIL;X-EVOLUTION-DEST-HTML-MAIL=FALSE:Stranger <stranger@example.com>\r\n"
                          "END:VCARD");
}

QString EvolutionPersonCard(const QString& uid, const QString& family, const QString& given, const QString& address)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nN:%2;%3;;;\r\nFN:%3 %2\r\n"
                          "EMAIL;TYPE=HOME:%4\r\nEND:VCARD")
        .arg(uid, family, given, address);
}

} // namespace

TEST(AddressBook, AnEvolutionContactListIsAGroupOfTheContactsItNames)
{
    TempHome home;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    MakeEvolutionBook(dataHome,
        { { "pas-id-list", EvolutionListCard() },
            { "pas-id-ada", EvolutionPersonCard("pas-id-ada", "Lovelace", "Ada", "ada@example.com") },
            { "pas-id-zoe",
                EvolutionPersonCard(
                    "pas-id-zoe", QStringLiteral("Zürn"), QStringLiteral("Zoë"), "zoe@example.com") } });
    // The same book exported by Evolution as one vCard file.
    const QString exported = home.File(QStringLiteral("contacts.vcf"));
    WriteAll(exported,
        (EvolutionListCard() + QStringLiteral("\r\n\r\n")
            + EvolutionPersonCard("pas-id-ada", "Lovelace", "Ada", "ada@example.com") + QStringLiteral("\r\n\r\n")
            + EvolutionPersonCard("pas-id-zoe", QStringLiteral("Zürn"), QStringLiteral("Zoë"), "zoe@example.com"))
            .toUtf8());

    const ABAddressBook ab(exported);
    EXPECT_TRUE(ab.Complete()) << ab.Refusals().join(u'\n').toStdString();
    QStringList people;
    for (const ABPerson& p : ab.people())
        people << p.uniqueId + u' ' + p.firstName + u' ' + p.lastName + u' ' + Addresses(p).join(u',');
    EXPECT_EQ(people,
        QStringList({ "evolution:pas-id-ada Ada Lovelace ada@example.com/Home",
            QStringLiteral("evolution:pas-id-zoe Zoë Zürn zoe@example.com/Home"),
            "vcard:pas-id-ada Ada Lovelace ada@example.com/Home",
            QStringLiteral("vcard:pas-id-zoe Zoë Zürn zoe@example.com/Home") }));
    ASSERT_EQ(ab.groups().size(), 2u);
    for (const ABGroup& group : ab.groups()) {
        EXPECT_EQ(group.name, "Friends");
        QStringList members;
        for (const ABPerson* p : ab.members(group))
            members << p->firstName;
        EXPECT_EQ(members, QStringList({ "Ada", QStringLiteral("Zoë") }));
    }
}

TEST(AddressBook, HostileDatabasesAndPathsAreReadOnceOrRefused)
{
    TempHome home;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The folders table names the one table of contacts many times over.
    const QString evo = MakeEvolutionBook(
        dataHome, { { "pas-id-1", EvolutionPersonCard("pas-id-1", "Cole", "Cy", "cy@example.com") } });
    RunSql(evo,
        "CREATE TABLE many (n); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 20000) "
        "INSERT INTO many SELECT n FROM c; ALTER TABLE folders RENAME TO folders_old; "
        "CREATE TABLE folders (folder_id TEXT); INSERT INTO folders SELECT 'folder_id' FROM many;");
    // A Thunderbird book of a few kilobytes whose values are huge, and one
    // whose values are stored but too large.
    const QString profile = MakeThunderbirdProfile(home.Path());
    const QString book = QDir(profile).filePath(QStringLiteral("abook.sqlite"));
    RunSql(book,
        "CREATE TABLE properties (card TEXT, name TEXT, v TEXT, "
        "value TEXT GENERATED ALWAYS AS (printf('%.*c', 40000000, 'x')) VIRTUAL);"
        "INSERT INTO properties (card, name, v) VALUES ('c1', 'FirstName', ''), ('c1', 'LastName', ''), "
        "('c1', 'PrimaryEmail', '');");
    EXPECT_LT(QFileInfo(book).size(), 64 * 1024);
    const QString large = QDir(profile).filePath(QStringLiteral("abook-1.sqlite"));
    CreateThunderbirdBook(large);
    RunSql(large, "INSERT INTO properties VALUES ('c1', 'FirstName', zeroblob(17 * 1024 * 1024));");

    const ABAddressBook ab;
    ASSERT_EQ(ab.people().size(), 1u);
    EXPECT_EQ(ab.people()[0].firstName, "Cy");
    EXPECT_EQ(ab.Refusals(),
        QStringList({ book + ": It is not an address book database.",
            large + ": It holds a value too large for an address book (more than 16 MB)." }));

    // A vCard "file" that is a pipe, or a link to an endless device.
    const QString fifo = home.File(QStringLiteral("pipe.vcf"));
    ASSERT_EQ(RunProgram(QStringLiteral("mkfifo"), { fifo }), 0);
    const QString zero = home.File(QStringLiteral("zero.vcf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& path : { fifo, zero }) {
        AddressBookContents contents;
        VCardAddressBook(path).Read(contents);
        EXPECT_TRUE(contents.people.empty());
        EXPECT_EQ(contents.refusals, QStringList({ path + ": It is not a file." }));
    }
}
