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

// Thunderbird's address book schema.
inline void CreateThunderbirdBook(const QString& file)
{
    RunSql(file,
        QStringLiteral("CREATE TABLE cards (uid TEXT PRIMARY KEY, localId INTEGER);"
                       "CREATE TABLE properties (card TEXT, name TEXT, value TEXT);"
                       "CREATE TABLE lists (uid TEXT PRIMARY KEY, localId INTEGER, name TEXT, nickName TEXT, "
                       "description TEXT);"
                       "CREATE TABLE list_cards (list TEXT, card TEXT, PRIMARY KEY(list, card));"
                       "CREATE INDEX properties_card ON properties(card);"
                       "CREATE INDEX properties_name ON properties(name);"
                       "PRAGMA user_version = 4;"));
}

// A card with its properties (name, value pairs).
inline void AddThunderbirdCard(const QString& file, const QString& uid, const QList<QPair<QString, QString>>& props)
{
    QString sql = QStringLiteral("INSERT INTO cards (uid, localId) VALUES (%1, (SELECT count(*) + 1 FROM cards));")
                      .arg(SqlText(uid));
    for (const auto& [name, value] : props)
        sql += QStringLiteral("INSERT INTO properties VALUES (%1, %2, %3);")
                   .arg(SqlText(uid), SqlText(name), SqlText(value));
    RunSql(file, sql);
}

inline void AddThunderbirdList(const QString& file, const QString& uid, const QString& name, const QStringList& cards)
{
    QString sql = QStringLiteral("INSERT INTO lists VALUES (%1, (SELECT count(*) + 1 FROM lists), %2, '', '');")
                      .arg(SqlText(uid), SqlText(name));
    for (const QString& card : cards)
        sql += QStringLiteral("INSERT INTO list_cards VALUES (%1, %2);").arg(SqlText(uid), SqlText(card));
    RunSql(file, sql);
}

// Evolution's local book "<XDG data>/evolution/addressbook/<book>/contacts.db"
// with its folders table and the "folder_id" table of contacts (uid,
// vcard); returns the file.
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
                              "0, %2);")
                   .arg(SqlText(uid), SqlText(vcard));
    RunSql(file, sql);
    return file;
}

} // namespace qv::test
