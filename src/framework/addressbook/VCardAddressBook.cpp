#include "framework/addressbook/VCardAddressBook.h"

#include "framework/addressbook/SourceGroups.h"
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

    SourceGroups groups;
    bool full = false;
    for (qsizetype f = 0; f < files.size() && !full; ++f) {
        const QString& path = files.at(f);
        // Only a regular file (reached directly or through links) is read:
        // a pipe would block the reading for ever, a device never end.
        if (!QFileInfo(path).isFile()) {
            contents.refusals.append(path + QStringLiteral(": It is not a file."));
            continue;
        }
        QFile file(path);
        if (QFileInfo(path).size() > kMaximumFileBytes) {
            contents.refusals.append(path + QStringLiteral(": It is too large to be an address book."));
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            contents.refusals.append(path + QStringLiteral(": You do not have permission to read it."));
            continue;
        }
        // Read no further than the limit, whatever the file became since.
        const QByteArray data = file.read(kMaximumFileBytes + 1);
        if (data.size() > kMaximumFileBytes) {
            contents.refusals.append(path + QStringLiteral(": It is too large to be an address book."));
            continue;
        }
        const std::vector<VCard> cards = VCardParser::Parse(data);
        const QString canonical = QFileInfo(path).canonicalFilePath();
        for (size_t i = 0; i < cards.size(); ++i) {
            if (i % 256 == 0)
                contents.Progress((static_cast<double>(f) + static_cast<double>(i) / static_cast<double>(cards.size()))
                    / static_cast<double>(files.size()));
            VCardPerson card = VCardParser::Person(cards[i]);
            contents.cutValues += card.cutValues;
            if (card.isList) {
                groups.AddList(card);
                continue;
            }
            if (!contents.Room(path_)) {
                full = true;
                break;
            }
            card.person.uniqueId = card.uid.isEmpty() ? QStringLiteral("vcard:%1#%2").arg(canonical).arg(i + 1)
                                                      : QStringLiteral("vcard:") + card.uid;
            groups.AddPerson(card, card.person.uniqueId);
            contents.people.push_back(std::move(card.person));
        }
    }
    groups.MoveInto(contents.groups);
}

} // namespace qv
