#pragma once

// Address books on disk in their programs' own formats, written with the
// sqlite3 command-line tool, for the address-book tests.

#include "support/TestSupport.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace qv::test
{

// A text as an SQL string literal.
inline QString SqlText(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

inline void RunSql(const QString& database, const QString& sql)
{
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(RunProgram(QStringLiteral("sqlite3"), { database, sql }, &out, &err), 0) << err.constData();
}

// A Thunderbird profile "<home>/.thunderbird/<name>" listed in
// profiles.ini (relative path); returns its folder.
inline QString MakeThunderbirdProfile(const QString& home, const QString& name = QStringLiteral("q1w2e3.default"))
{
    const QString base = QDir(home).filePath(QStringLiteral(".thunderbird"));
    QDir().mkpath(QDir(base).filePath(name));
    WriteAll(QDir(base).filePath(QStringLiteral("profiles.ini")),
        QStringLiteral("[Install4F96D1932A9F858E]\nDefault=%1\nLocked=1\n\n[Profile0]\nName=default\nIsRelative=1\n"
                       "Path=%1\nDefault=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n")
            .arg(name)
            .toUtf8());
    return QDir(base).filePath(name);
}

// Thunderbird's address book as a current Thunderbird writes it: schema
// version 4 in WAL mode, no table of cards (a card is the properties that
// share its id), mailing lists in lists and list_cards.
inline void CreateThunderbirdBook(const QString& file)
{
    RunSql(file,
        QStringLiteral("PRAGMA journal_mode = WAL;"
                       "CREATE TABLE properties (card TEXT, name TEXT, value TEXT);"
                       "CREATE TABLE lists (uid TEXT PRIMARY KEY, name TEXT, nickName TEXT, description TEXT);"
                       "CREATE TABLE list_cards (list TEXT, card TEXT, PRIMARY KEY(list, card));"
                       "CREATE INDEX properties_card ON properties(card);"
                       "CREATE INDEX properties_name ON properties(name);"
                       "PRAGMA user_version = 4;"));
}

// Thunderbird quitting: it leaves an empty -wal file beside each book.
inline void CloseThunderbirdBook(const QString& file) { WriteAll(file + QStringLiteral("-wal"), QByteArray()); }

// The names the user gave the profile's books, as Thunderbird keeps them
// in prefs.js: (file name, description) pairs; the personal book has none
// unless renamed.
inline void NameThunderbirdBooks(const QString& profile, const QList<QPair<QString, QString>>& books)
{
    QString prefs = QStringLiteral("// Mozilla User Preferences\n\n");
    int n = 0;
    for (const auto& [file, description] : books) {
        const QString key = QStringLiteral("book%1").arg(++n);
        prefs += QStringLiteral("user_pref(\"ldap_2.servers.%1.description\", \"%2\");\n"
                                "user_pref(\"ldap_2.servers.%1.filename\", \"%3\");\n")
                     .arg(key, description, file);
    }
    WriteAll(QDir(profile).filePath(QStringLiteral("prefs.js")), prefs.toUtf8());
}

// A card given by its properties (name, value pairs).
inline void AddThunderbirdCard(const QString& file, const QString& uid, const QList<QPair<QString, QString>>& props)
{
    QString sql;
    for (const auto& [name, value] : props)
        sql += QStringLiteral("INSERT INTO properties VALUES (%1, %2, %3);")
                   .arg(SqlText(uid), SqlText(name), SqlText(value));
    RunSql(file, sql);
}

// One e-mail address of a Thunderbird card: its type ("work", "home", or
// none) and the address.
struct ThunderbirdEmail {
    QString type;
    QString address;
};

// The properties Thunderbird writes for a person: the whole vCard (4.0, the
// first address preferred) and the properties derived from it.
inline QList<QPair<QString, QString>> ThunderbirdPerson(const QString& uid, const QString& first, const QString& last,
    const QList<ThunderbirdEmail>& emails, const QString& extraLines = QString())
{
    const QString display = (first + u' ' + last).trimmed();
    QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:4.0\r\n");
    for (int i = 0; i < emails.size(); ++i) {
        card += QStringLiteral("EMAIL");
        if (i == 0)
            card += QStringLiteral(";PREF=1");
        if (!emails[i].type.isEmpty())
            card += QStringLiteral(";TYPE=") + emails[i].type;
        card += u':' + emails[i].address + QStringLiteral("\r\n");
    }
    card += QStringLiteral("FN:%1\r\nN:%2;%3;;;\r\n").arg(display, last, first) + extraLines
        + QStringLiteral("UID:%1\r\nEND:VCARD\r\n").arg(uid);
    QList<QPair<QString, QString>> props { { QStringLiteral("_vCard"), card },
        { QStringLiteral("DisplayName"), display }, { QStringLiteral("FirstName"), first },
        { QStringLiteral("LastName"), last } };
    if (!emails.isEmpty())
        props.append({ QStringLiteral("PrimaryEmail"), emails[0].address });
    if (emails.size() > 1)
        props.append({ QStringLiteral("SecondEmail"), emails[1].address });
    props.append({ QStringLiteral("LastModifiedDate"), QStringLiteral("1765700000") });
    return props;
}

inline void AddThunderbirdList(const QString& file, const QString& uid, const QString& name, const QStringList& cards)
{
    QString sql = QStringLiteral("INSERT INTO lists VALUES (%1, %2, '', '');").arg(SqlText(uid), SqlText(name));
    for (const QString& card : cards)
        sql += QStringLiteral("INSERT INTO list_cards VALUES (%1, %2);").arg(SqlText(uid), SqlText(card));
    RunSql(file, sql);
}

// vCard text (lines ending in CR LF) folded as Evolution's data server
// writes it: every line longer than 75 octets is broken after 75 octets,
// wherever that falls (inside a parameter too, never inside a character),
// each continuation starting with a space.
inline QString FoldVCard(const QString& text)
{
    QByteArray out;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const QByteArray bytes = line.toUtf8();
        int taken = 0;
        int room = 75;
        for (qsizetype i = 0; i < bytes.size();) {
            qsizetype next = i + 1;
            while (next < bytes.size() && (static_cast<unsigned char>(bytes.at(next)) & 0xC0) == 0x80)
                ++next;
            if (taken + (next - i) > room) {
                out += "\r\n ";
                taken = 0;
                room = 74;
            }
            out += bytes.mid(i, next - i);
            taken += static_cast<int>(next - i);
            i = next;
        }
        out += "\r\n";
    }
    out.chop(2);
    return QString::fromUtf8(out);
}

// One entry of an Evolution contact list as the data server stores it: a
// member that is a contact of the book (its UID, which of its addresses
// the list mails, its name) or, with contactUid empty, an address typed
// into the list; quoted parameter values. Unfolded.
inline QString EvolutionListEntry(const QString& contactUid, int emailNum, const QString& name, const QString& address)
{
    if (contactUid.isEmpty())
        return QStringLiteral("EMAIL;X-EVOLUTION-DEST-HTML-MAIL=FALSE:%1 <%2>\r\n").arg(name, address);
    return QStringLiteral("EMAIL;X-EVOLUTION-DEST-CONTACT-UID=\"%1\";X-EVOLUTION-DEST-EMAIL-NUM=%2;"
                          "X-EVOLUTION-DEST-HTML-MAIL=FALSE;X-EVOLUTION-DEST-NAME=\"%3\";"
                          "X-EVOLUTION-DEST-EMAIL=\"%4\":%3 <%4>\r\n")
        .arg(contactUid)
        .arg(emailNum)
        .arg(name, address);
}

// An Evolution contact list card holding these entries, folded.
inline QString EvolutionListCard(const QString& uid, const QString& name, const QStringList& entries)
{
    return FoldVCard(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:;%2;;;\r\n"
                                    "X-EVOLUTION-FILE-AS:%2\r\nX-EVOLUTION-LIST:TRUE\r\n"
                                    "X-EVOLUTION-LIST-SHOW-ADDRESSES:FALSE\r\n")
                         .arg(uid, name)
        + entries.join(QString()) + QStringLiteral("END:VCARD"));
}

// Evolution's local book "<XDG data>/evolution/addressbook/<book>/contacts.db"
// with its folders table and the "folder_id" table of contacts (uid,
// vcard, is_list 1 for a contact list); returns the file.
inline QString MakeEvolutionBook(const QString& dataHome, const QList<QPair<QString, QString>>& contacts,
    const QString& book = QStringLiteral("system"))
{
    const QString dir = QDir(dataHome).filePath(QStringLiteral("evolution/addressbook/") + book);
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("contacts.db"));
    QString sql = QStringLiteral(
        "CREATE TABLE keys (key TEXT PRIMARY KEY, value TEXT, folder_id TEXT);"
        "CREATE TABLE folders (folder_id TEXT PRIMARY KEY, version INTEGER, multivalues TEXT, lc_collate TEXT, "
        "countrycode VARCHAR(2));"
        "INSERT INTO folders VALUES ('folder_id', 12, 'email;UNICODE_SORTKEY', 'en_US.UTF-8', 'US');"
        "CREATE TABLE 'folder_id' (uid TEXT PRIMARY KEY, Rev TEXT, file_as TEXT, file_as_localized TEXT, "
        "nickname TEXT, full_name TEXT, given_name TEXT, family_name TEXT, email_1 TEXT, is_list INTEGER, "
        "vcard TEXT, bdata TEXT);");
    for (const auto& [uid, vcard] : contacts)
        sql += QStringLiteral("INSERT INTO 'folder_id' (uid, Rev, is_list, vcard) VALUES (%1, '2026-01-01T00:00:00Z', "
                              "%2, %3);")
                   .arg(SqlText(uid), vcard.contains(QStringLiteral("X-EVOLUTION-LIST:TRUE")) ? "1" : "0",
                       SqlText(vcard));
    RunSql(file, sql);
    return file;
}

} // namespace qv::test
