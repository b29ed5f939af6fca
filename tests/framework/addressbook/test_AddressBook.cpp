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
    // An older card (properties only) and a newer one (a whole vCard).
    AddThunderbirdCard(book, "c1",
        { { "FirstName", "Ann" }, { "LastName", "Lee" }, { "DisplayName", "Ann Lee" },
            { "PrimaryEmail", "ann@example.com" }, { "SecondEmail", "ann@home.example" } });
    AddThunderbirdCard(book, "c2",
        { { "_vCard",
              "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Berg;Bo;;;\r\nEMAIL;TYPE=work:bo@example.com\r\n"
              "EMAIL;TYPE=home:bo@home.example\r\nUID:c2\r\nEND:VCARD\r\n" },
            { "PrimaryEmail", "bo@example.com" }, { "DisplayName", "Bo Berg" } });
    AddThunderbirdCard(book, "c3", { { "DisplayName", "Only Display" }, { "PrimaryEmail", "od@example.com" } });
    AddThunderbirdList(book, "l1", "Team", { "c2", "c1" });
    AddThunderbirdList(book, "l2", "Empty", {});
    // A second book of the same profile.
    const QString second = QDir(profile).filePath(QStringLiteral("abook-1.sqlite"));
    CreateThunderbirdBook(second);
    AddThunderbirdCard(second, "d1", { { "FirstName", "Cy" }, { "PrimaryEmail", "cy@example.com" } });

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
    EXPECT_EQ(Addresses(*ann), QStringList({ "ann@example.com/Primary", "ann@home.example/Secondary" }));
    const ABPerson* bo = Find(ab, "Bo");
    ASSERT_TRUE(bo);
    EXPECT_EQ(Addresses(*bo), QStringList({ "bo@example.com/Work", "bo@home.example/Home" }));
    ASSERT_TRUE(Find(ab, "Only Display"));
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
    AddThunderbirdCard(book, "c1", { { "FirstName", "Ann" }, { "PrimaryEmail", "ann@example.com" } });

    // Thunderbird in the middle of a write: the reader sees the last
    // committed state.
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"), { book });
    ASSERT_TRUE(writer.waitForStarted());
    writer.write("BEGIN IMMEDIATE; INSERT INTO cards VALUES ('c2', 2); "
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
