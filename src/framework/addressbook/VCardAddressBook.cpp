#include "framework/addressbook/VCardAddressBook.h"

#include "framework/addressbook/CategoryGroups.h"
#include "framework/addressbook/VCardParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv
{

void VCardAddressBook::Read(AddressBookContents& contents) const
{
    const QFileInfo info(path_);
    QStringList files;
    if (info.isDir()) {
        const QDir dir(path_);
        for (const QString& name : dir.entryList(
                 { QStringLiteral("*.vcf"), QStringLiteral("*.vcard") }, QDir::Files | QDir::Hidden, QDir::Name))
            files.append(dir.filePath(name));
    } else if (info.exists()) {
        files.append(path_);
    } else {
        contents.refusals.append(path_ + QStringLiteral(": The file does not exist."));
        return;
    }

    CategoryGroups groups;
    for (const QString& path : files) {
        QFile file(path);
        if (QFileInfo(path).size() > kMaximumFileBytes) {
            contents.refusals.append(path + QStringLiteral(": It is too large to be an address book."));
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            contents.refusals.append(path + QStringLiteral(": You do not have permission to read it."));
            continue;
        }
        const std::vector<VCard> cards = VCardParser::Parse(file.readAll());
        const QString canonical = QFileInfo(path).canonicalFilePath();
        for (size_t i = 0; i < cards.size(); ++i) {
            VCardPerson card = VCardParser::Person(cards[i]);
            card.person.uniqueId = card.uid.isEmpty() ? QStringLiteral("vcard:%1#%2").arg(canonical).arg(i + 1)
                                                      : QStringLiteral("vcard:") + card.uid;
            groups.Add(card.person.uniqueId, card.categories);
            contents.people.push_back(std::move(card.person));
        }
    }
    groups.MoveInto(contents.groups);
}

} // namespace qv
