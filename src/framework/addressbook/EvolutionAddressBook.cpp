/*
 * Finds Evolution's local address books and reads one of them into AddressBookContents. Files
 * lists each book folder's contacts.db. Read opens that file through ReadOnlyDatabase, picks the
 * folder tables that store uid and vcard columns, and parses each row's vCard. It hands people and
 * contact lists to SourceGroups, which turns categories and lists into groups only once the whole
 * book is read. bookName gives those groups the book's label. Once contents reports no room,
 * further cards are skipped, and a failed query records a refusal and stops the table loop.
 */
#include "framework/addressbook/EvolutionAddressBook.h"

#include "framework/addressbook/ReadOnlyDatabase.h"
#include "framework/addressbook/SourceGroups.h"
#include "framework/addressbook/VCardParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv
{

QStringList EvolutionAddressBook::Files(const QString& dataHome)
{
    const QDir root(QDir(dataHome).filePath(QStringLiteral("evolution/addressbook")));
    // Hidden is included so that a book folder whose name starts with a dot is still listed; the
    // Name sort sets the order of the books after "system".
    QStringList books = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // removeOne is true only if "system" was listed, so the built-in book is moved to the front
    // only when it exists.
    if (books.removeOne(QStringLiteral("system")))
        books.prepend(QStringLiteral("system"));
    QStringList files;
    for (const QString& book : books) {
        const QString file = QDir(root.filePath(book)).filePath(QStringLiteral("contacts.db"));
        // A folder without a contacts.db is skipped; one whose file exists but is unreadable is
        // still listed, and Read reports it.
        if (QFileInfo::exists(file))
            files.append(file);
    }
    return files;
}

namespace
{

// The book's name as Evolution shows it: the DisplayName of its source
// file (~/.config/evolution/sources/<book>.source; the built-in book is
// "system-address-book"), else "Personal" for the built-in book and the
// folder's name for another.
QString bookName(const QString& file)
{
    const QString folder = QFileInfo(file).dir().dirName();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString source = folder == u"system" ? QStringLiteral("system-address-book") : folder;
    QFile ini(QDir(config).filePath(QStringLiteral("evolution/sources/") + source + QStringLiteral(".source")));
    // An empty config path means there is no writable config location, and the fallback name is
    // used.
    if (!config.isEmpty() && ini.open(QIODevice::ReadOnly)) {
        bool dataSource = false;
        // Only the first 64 KiB is read. Each section header resets dataSource, so DisplayName
        // counts only inside [Data Source], and mid(12) drops the 12 characters of "DisplayName=".
        for (const QByteArray& raw : ini.read(64 * 1024).split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(u'['))
                dataSource = line == u"[Data Source]";
            else if (dataSource && line.startsWith(u"DisplayName="))
                return SingleLineText(line.mid(12).trimmed());
        }
    }
    return folder == u"system" ? QStringLiteral("Personal") : folder;
}

} // namespace

void EvolutionAddressBook::Read(AddressBookContents& contents) const
{
    ReadOnlyDatabase db(file_);
    // The book's contacts live in a table named after its folder, listed in
    // table folders ("folder_id" for a local book), each read once however
    // often it is named.
    QStringList tables;
    if (db.IsOpen() && db.HasTable(QStringLiteral("folders")))
        db.Query(QStringLiteral("SELECT DISTINCT folder_id FROM folders"), {}, [&](const QStringList& row) {
            if (!row.value(0).isEmpty())
                tables.append(row.value(0));
        });
    // The "folder_id" table is tried only when folders named no table.
    if (tables.isEmpty() && db.IsOpen() && db.HasTable(QStringLiteral("folder_id")))
        tables.append(QStringLiteral("folder_id"));
    // The open check comes after the lookups because every query on an unopened database returns
    // false, which leaves tables empty; the open error is then reported instead of "not an address
    // book".
    if (!db.IsOpen()) {
        contents.refusals.append(file_ + QStringLiteral(": ") + db.Error());
        return;
    }
    if (tables.isEmpty()) {
        contents.refusals.append(file_ + QStringLiteral(": It is not an address book database."));
        return;
    }

    // Group ids start from the file's StableId and '#', so groups of different books get different
    // ids.
    SourceGroups groups(StableId(QStringLiteral("evolution:"), file_) + u'#', bookName(file_));
    for (const QString& table : tables) {
        // A named table that is missing or lacks stored uid and vcard columns is skipped without a
        // refusal.
        if (!db.HasTable(table) || !db.HasStoredColumns(table, { QStringLiteral("uid"), QStringLiteral("vcard") }))
            continue;
        const QString from = ReadOnlyDatabase::QuotedIdentifier(table);
        // If the count gives no row, total stays 0 and no progress is reported for this table.
        qint64 total = 0;
        db.Query(QStringLiteral("SELECT count(*) FROM %1").arg(from), {},
            [&](const QStringList& row) { total = row.value(0).toLongLong(); });
        qint64 done = 0;
        bool full = false;
        const bool ok = db.Query(
            QStringLiteral("SELECT uid, vcard FROM %1 ORDER BY rowid").arg(from), {}, [&](const QStringList& row) {
                // done counts every row, skipped ones included; progress is reported every 256
                // rows, e.g. row 512 of 1024 reports 0.5.
                if (++done % 256 == 0 && total > 0)
                    contents.Progress(static_cast<double>(done) / static_cast<double>(total));
                // Once Room says no, full stays true, so Room is not asked again and later rows
                // only advance the progress.
                if (full || (full = !contents.Room(file_)))
                    return;
                const std::vector<VCard> cards = VCardParser::Parse(row.value(1).toUtf8());
                // A row whose vCard parses to nothing is skipped; only the first card in a row is
                // used.
                if (cards.empty())
                    return;
                VCardPerson card = VCardParser::Person(cards.front());
                contents.cutValues += card.cutValues;
                // The table's uid is the card's own; a list names its
                // members by it.
                if (!row.value(0).isEmpty())
                    card.uid = FieldText(row.value(0));
                if (card.isList) {
                    // A list without a UID is told apart by its row number within this table.
                    groups.AddList(card, QString::number(done));
                    return;
                }
                // The person's id comes from the uid alone, not from the file.
                card.person.uniqueId = StableId(QStringLiteral("evolution:"), card.uid);
                groups.AddPerson(card, card.person.uniqueId);
                contents.people.push_back(std::move(card.person));
            });
        // People added before the failure stay in contents; later tables are not read.
        if (!ok) {
            contents.refusals.append(file_ + QStringLiteral(": ") + db.Error());
            break;
        }
    }
    // Groups are moved out only after every table, so list members are resolved against all the
    // cards of the book.
    groups.MoveInto(contents.groups);
}

} // namespace qv
