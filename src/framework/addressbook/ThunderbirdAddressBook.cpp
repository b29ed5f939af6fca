#include "framework/addressbook/ThunderbirdAddressBook.h"

#include "framework/addressbook/ReadOnlyDatabase.h"
#include "framework/addressbook/VCardParser.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace qv
{

namespace
{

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
    auto flush = [&] {
        if (section.startsWith(u"Profile", Qt::CaseInsensitive) && !path.isEmpty()) {
            const QString folder = relative ? QDir(base).filePath(path) : path;
            if (!folders.contains(folder))
                folders.append(folder);
        }
        path.clear();
        relative = true;
    };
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
        if (key.compare(u"Path", Qt::CaseInsensitive) == 0)
            path = value;
        else if (key.compare(u"IsRelative", Qt::CaseInsensitive) == 0)
            relative = value != u"0";
    }
    flush();
    return folders;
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
        for (const QString& folder : profileFolders(base)) {
            const QDir dir(folder);
            // Unreadable files are listed too, so the user hears of them. The
            // personal address book comes first.
            QStringList names
                = dir.entryList({ QStringLiteral("abook*.sqlite") }, QDir::Files | QDir::Hidden, QDir::Name);
            if (names.removeOne(QStringLiteral("abook.sqlite")))
                names.prepend(QStringLiteral("abook.sqlite"));
            for (const QString& name : names) {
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
    if (!db.HasTable(QStringLiteral("cards")) || !db.HasTable(QStringLiteral("properties"))) {
        contents.refusals.append(file_ + QStringLiteral(": ")
            + (db.IsOpen() ? QStringLiteral("It is not an address book database.") : db.Error()));
        return;
    }
    QStringList order;
    QHash<QString, QHash<QString, QString>> properties;
    bool ok = db.Query(QStringLiteral("SELECT uid FROM cards ORDER BY rowid"), {}, [&](const QStringList& row) {
        if (!row.value(0).isEmpty() && !properties.contains(row.value(0))) {
            order.append(row.value(0));
            properties.insert(row.value(0), {});
        }
    });
    ok = ok && db.Query(QStringLiteral("SELECT card, name, value FROM properties"), {}, [&](const QStringList& row) {
        auto it = properties.find(row.value(0));
        if (it != properties.end())
            it->insert(row.value(1), row.value(2));
    });
    std::vector<ABGroup> groups;
    if (ok && db.HasTable(QStringLiteral("lists")) && db.HasTable(QStringLiteral("list_cards"))) {
        QHash<QString, size_t> listIndex;
        ok = db.Query(QStringLiteral("SELECT uid, name FROM lists ORDER BY rowid"), {}, [&](const QStringList& row) {
            listIndex.insert(row.value(0), groups.size());
            groups.push_back(ABGroup { SingleLineText(row.value(1)), {} });
        });
        ok = ok
            && db.Query(
                QStringLiteral("SELECT list, card FROM list_cards ORDER BY rowid"), {}, [&](const QStringList& row) {
                    auto it = listIndex.constFind(row.value(0));
                    if (it != listIndex.constEnd() && properties.contains(row.value(1)))
                        groups[*it].memberIds.append(kPrefix + row.value(1));
                });
    }
    if (!ok) {
        contents.refusals.append(file_ + QStringLiteral(": ") + db.Error());
        return;
    }

    for (const QString& uid : order) {
        const QHash<QString, QString>& p = properties[uid];
        ABPerson person;
        const QString vcard = p.value(QStringLiteral("_vCard"));
        if (!vcard.isEmpty()) {
            const std::vector<VCard> cards = VCardParser::Parse(vcard.toUtf8());
            if (!cards.empty())
                person = VCardParser::Person(cards.front()).person;
        }
        if (person.firstName.isEmpty() && person.lastName.isEmpty()) {
            person.firstName = SingleLineText(p.value(QStringLiteral("FirstName")));
            person.lastName = SingleLineText(p.value(QStringLiteral("LastName")));
            if (person.firstName.isEmpty() && person.lastName.isEmpty())
                person.firstName = SingleLineText(p.value(QStringLiteral("DisplayName")));
        }
        if (person.organization.isEmpty())
            person.organization = SingleLineText(p.value(QStringLiteral("Company")));
        if (person.emails.empty()) {
            const QString primary = SingleLineText(p.value(QStringLiteral("PrimaryEmail")).trimmed());
            const QString second = SingleLineText(p.value(QStringLiteral("SecondEmail")).trimmed());
            if (!primary.isEmpty())
                person.emails.push_back({ primary, QStringLiteral("Primary") });
            if (!second.isEmpty())
                person.emails.push_back({ second, QStringLiteral("Secondary") });
        }
        person.uniqueId = kPrefix + uid;
        contents.people.push_back(std::move(person));
    }
    for (ABGroup& g : groups)
        contents.groups.push_back(std::move(g));
}

} // namespace qv
