/*
 * Finds Thunderbird's address books and reads one of them into AddressBookContents. Files walks
 * several known Thunderbird home folders, reads each profiles.ini through profileFolders, and
 * lists every abook*.sqlite in each profile. Read opens a book with ReadOnlyDatabase and gathers
 * its properties table into one name-to-value map per card. It then reads mailing lists and their
 * cards when those tables exist, and builds one person per card, from the card's stored vCard
 * where it has one and from its plain properties otherwise. bookName labels the lists from the
 * profile's prefs.js, and a failed query refuses the whole file.
 */
#include "framework/addressbook/ThunderbirdAddressBook.h"

#include "framework/addressbook/ReadOnlyDatabase.h"
#include "framework/addressbook/VCardParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qv
{

namespace
{

// The people's ids use this prefix with the card id alone; list ids also include the file.
const QString kPrefix = QStringLiteral("thunderbird:");

// The profile folders a profiles.ini names, in its order.
QStringList profileFolders(const QString& base)
{
    QFile ini(QDir(base).filePath(QStringLiteral("profiles.ini")));
    if (!ini.open(QIODevice::ReadOnly))
        return {};
    QStringList folders;
    QString section;
    QString path;
    bool relative = true;
    // flush runs at each section header and once at the end, so the last section counts too.
    // Clearing path and relative keeps one section's keys from carrying into the next.
    auto flush = [&] {
        // Only sections whose names start with "Profile" (e.g. [Profile0], in any case) are used;
        // others such as [General] are ignored.
        if (section.startsWith(u"Profile", Qt::CaseInsensitive) && !path.isEmpty()) {
            // IsRelative=0 makes Path absolute; any other value, or no key, joins it to base, e.g.
            // Path=x.default under ~/.thunderbird gives ~/.thunderbird/x.default.
            const QString folder = relative ? QDir(base).filePath(path) : path;
            if (!folders.contains(folder))
                folders.append(folder);
        }
        path.clear();
        relative = true;
    };
    // Splitting on '\n' and trimming each line also drops a '\r' from Windows line ends.
    const QStringList lines = QString::fromUtf8(ini.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            flush();
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys match in any letter case; a later Path in the same section replaces an earlier one.
        if (key.compare(u"Path", Qt::CaseInsensitive) == 0)
            path = value;
        else if (key.compare(u"IsRelative", Qt::CaseInsensitive) == 0)
            relative = value != u"0";
    }
    flush();
    return folders;
}

// The book's name as Thunderbird shows it: the description that the
// profile's prefs.js gives the server whose filename is the book's, else
// the built-in names of the personal and collected books, else the file's
// name.
QString bookName(const QString& file)
{
    const QFileInfo info(file);
    QFile prefs(info.dir().filePath(QStringLiteral("prefs.js")));
    if (prefs.open(QIODevice::ReadOnly)) {
        // user_pref("ldap_2.servers.<key>.filename", "abook-1.sqlite");
        static const QRegularExpression pref(QStringLiteral(
            R"re(user_pref\("ldap_2\.servers\.([^".]+)\.(filename|description)",\s*"((?:[^"\\]|\\.)*)"\);)re"));
        QHash<QString, QString> filenames;
        QHash<QString, QString> descriptions;
        // At most 4 MiB of prefs.js is read.
        const QString text = QString::fromUtf8(prefs.read(4 * 1024 * 1024));
        // Capture 1 is the server key, 2 says filename or description, 3 is the raw text between
        // the quotes.
        for (auto it = pref.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A JavaScript string: \uXXXX and \<character> escapes.
            const QString written = m.captured(3);
            QString value;
            for (qsizetype i = 0; i < written.size(); ++i) {
                QChar c = written.at(i);
                // A backslash at the very end is kept as it is; any other escaped character is
                // taken literally, e.g. \" gives ".
                if (c == u'\\' && i + 1 < written.size()) {
                    c = written.at(++i);
                    bool hex = false;
                    if (c == u'u' && i + 4 < written.size()) {
                        const ushort code = written.mid(i + 1, 4).toUShort(&hex, 16);
                        if (hex) {
                            c = QChar(code);
                            i += 4;
                        }
                    }
                }
                value.append(c);
            }
            (m.captured(2) == u"filename" ? filenames : descriptions).insert(m.captured(1), value);
        }
        // The book's name is the description of a server whose filename equals this file's name,
        // if that description is not empty and does not start with "chrome:".
        for (auto it = filenames.cbegin(); it != filenames.cend(); ++it) {
            const QString description = descriptions.value(it.key());
            if (it.value() == info.fileName() && !description.isEmpty() && !description.startsWith(u"chrome:"))
                return SingleLineText(description);
        }
    }
    if (info.fileName() == u"abook.sqlite")
        return QStringLiteral("Personal Address Book");
    if (info.fileName() == u"history.sqlite")
        return QStringLiteral("Collected Addresses");
    return info.fileName();
}

} // namespace

QStringList ThunderbirdAddressBook::Files(const QString& home)
{
    const QDir h(home);
    const QStringList bases
        = { h.filePath(QStringLiteral(".thunderbird")), h.filePath(QStringLiteral(".mozilla-thunderbird")),
              h.filePath(QStringLiteral(".var/app/org.mozilla.Thunderbird/.thunderbird")),
              h.filePath(QStringLiteral("snap/thunderbird/common/.thunderbird")) };
    QStringList files;
    for (const QString& base : bases) {
        // A base without a readable profiles.ini gives no folders and adds nothing.
        for (const QString& folder : profileFolders(base)) {
            const QDir dir(folder);
            // Unreadable files are listed too, so the user hears of them. The
            // personal address book comes first.
            QStringList names
                = dir.entryList({ QStringLiteral("abook*.sqlite") }, QDir::Files | QDir::Hidden, QDir::Name);
            if (names.removeOne(QStringLiteral("abook.sqlite")))
                names.prepend(QStringLiteral("abook.sqlite"));
            for (const QString& name : names) {
                // cleanPath and the contains check list a file only once, even when two bases lead
                // to the same profile.
                const QString file = QDir::cleanPath(dir.filePath(name));
                if (!files.contains(file))
                    files.append(file);
            }
        }
    }
    return files;
}

void ThunderbirdAddressBook::Read(AddressBookContents& contents) const
{
    ReadOnlyDatabase db(file_);
    if (!db.IsOpen()) {
        contents.refusals.append(file_ + QStringLiteral(": ") + db.Error());
        return;
    }
    // A failure inside these checks closes the database, so the message below tells a failed query
    // from a database without the table.
    if (!db.HasTable(QStringLiteral("properties"))
        || !db.HasStoredColumns(QStringLiteral("properties"),
            { QStringLiteral("card"), QStringLiteral("name"), QStringLiteral("value") })) {
        contents.refusals.append(file_ + QStringLiteral(": ")
            + (db.IsOpen() ? QStringLiteral("It is not an address book database.") : db.Error()));
        return;
    }
    // A card is the properties that share its id, in the order the cards
    // first appear; the table is read once.
    QStringList order;
    QHash<QString, QHash<QString, QString>> properties;
    bool full = false;
    bool ok = db.Query(
        QStringLiteral("SELECT card, name, value FROM properties ORDER BY rowid"), {}, [&](const QStringList& row) {
            const QString& card = row.value(0);
            if (card.isEmpty())
                return;
            auto it = properties.find(card);
            if (it == properties.end()) {
                // The limit counts people already in contents plus cards gathered here. Only a new
                // card id is refused, so rows of cards already gathered are still recorded.
                if (full
                    || contents.people.size() + static_cast<size_t>(order.size())
                        >= AddressBookContents::kMaximumPeople) {
                    full = true;
                    return;
                }
                order.append(card);
                it = properties.insert(card, {});
            }
            // If a card repeats a property name, the last row's value is kept.
            it->insert(row.value(1), row.value(2));
        });
    std::vector<ABGroup> groups;
    const QString listPrefix = StableId(kPrefix, file_) + QStringLiteral("#list:");
    const QString book = bookName(file_);
    // Lists are read only when both tables and their stored columns exist; without them the book
    // simply has no groups.
    if (ok && db.HasTable(QStringLiteral("lists")) && db.HasTable(QStringLiteral("list_cards"))
        && db.HasStoredColumns(QStringLiteral("lists"), { QStringLiteral("uid"), QStringLiteral("name") })
        && db.HasStoredColumns(QStringLiteral("list_cards"), { QStringLiteral("list"), QStringLiteral("card") })) {
        QHash<QString, size_t> listIndex;
        ok = db.Query(QStringLiteral("SELECT uid, name FROM lists ORDER BY rowid"), {}, [&](const QStringList& row) {
            // A repeated list uid is ignored, so the first row's name is kept.
            if (listIndex.contains(row.value(0)))
                return;
            listIndex.insert(row.value(0), groups.size());
            ABGroup group;
            group.id = StableId(listPrefix, row.value(0));
            group.name = FieldText(row.value(1), &contents.cutValues);
            group.book = book;
            group.kind = QStringLiteral("mailing list");
            groups.push_back(std::move(group));
        });
        // The && skips list_cards once reading the lists has failed.
        ok = ok
            && db.Query(
                QStringLiteral("SELECT list, card FROM list_cards ORDER BY rowid"), {}, [&](const QStringList& row) {
                    auto it = listIndex.constFind(row.value(0));
                    // A member is kept only if its list is known and its card was gathered, so
                    // cards left out by the limit are never members. Its id is made the same way
                    // as the person's id below, so the two match.
                    if (it != listIndex.constEnd() && properties.contains(row.value(1)))
                        groups[*it].members.push_back({ StableId(kPrefix, row.value(1)), QString(), -1, QString() });
                });
    }
    // Any failure refuses the whole file: no people have been added yet.
    if (!ok) {
        contents.refusals.append(file_ + QStringLiteral(": ") + db.Error());
        return;
    }

    auto field = [&contents](const QString& text) { return FieldText(text, &contents.cutValues); };
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString& uid = order.at(i);
        const QHash<QString, QString>& p = properties[uid];
        ABPerson person;
        const QString vcard = p.value(QStringLiteral("_vCard"));
        // The stored vCard is used first; the plain properties below only fill in what it left
        // empty.
        if (!vcard.isEmpty()) {
            const std::vector<VCard> cards = VCardParser::Parse(vcard.toUtf8());
            if (!cards.empty()) {
                VCardPerson card = VCardParser::Person(cards.front());
                contents.cutValues += card.cutValues;
                person = std::move(card.person);
            }
        }
        if (person.firstName.isEmpty() && person.lastName.isEmpty()) {
            person.firstName = field(p.value(QStringLiteral("FirstName")));
            person.lastName = field(p.value(QStringLiteral("LastName")));
            if (person.firstName.isEmpty() && person.lastName.isEmpty())
                person.firstName = field(p.value(QStringLiteral("DisplayName")));
        }
        if (person.organization.isEmpty())
            person.organization = field(p.value(QStringLiteral("Company")));
        // The plain address properties are used only when the vCard gave no email at all.
        if (person.emails.empty()) {
            const QString primary = field(p.value(QStringLiteral("PrimaryEmail")).trimmed());
            const QString second = field(p.value(QStringLiteral("SecondEmail")).trimmed());
            if (!primary.isEmpty())
                person.emails.push_back({ primary, QStringLiteral("Primary") });
            if (!second.isEmpty())
                person.emails.push_back({ second, QStringLiteral("Secondary") });
        }
        person.uniqueId = StableId(kPrefix, uid);
        contents.people.push_back(std::move(person));
        // Progress is reported for cards 0, 256, 512 and so on; with 1000 cards that is 0, 0.256,
        // 0.512 and 0.768.
        if (i % 256 == 0)
            contents.Progress(static_cast<double>(i) / static_cast<double>(order.size()));
    }
    for (ABGroup& g : groups)
        contents.groups.push_back(std::move(g));
    // Room is called only when cards were left out, after this file's people are added; its result
    // is not needed here.
    if (full)
        contents.Room(file_);
}

} // namespace qv
