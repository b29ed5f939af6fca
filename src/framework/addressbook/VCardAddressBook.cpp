/*
 * Reads the vCard file or folder the user chose into an AddressBookContents. It first gathers the
 * files to read and then refuses each one that is not a regular file, is too large or cannot be
 * opened. Each remaining file's bytes go to VCardParser::Parse, and every card becomes either a
 * person or, for a contact list card, a group. A single SourceGroups collects categories and lists
 * across all the files and is moved into contents.groups at the end. Progress is split evenly
 * between the files. Reading stops at the first person for which contents.Room refuses space.
 */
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

    // When the path cannot be resolved, canonicalFilePath is empty and the path as given names the
    // source instead, so the group ids still get a fixed prefix.
    const QString canonicalSource = info.canonicalFilePath().isEmpty() ? path_ : info.canonicalFilePath();
    SourceGroups groups(StableId(QStringLiteral("vcard:"), canonicalSource) + u'#', info.fileName());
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
        // The size on disk is checked before opening, so a file already known to be too large is
        // never read.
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
        // Of each file's share, the first half is the parsing (most of the
        // time for a large file), the second the cards.
        auto fileProgress = [&contents, f, &files](double fraction) {
            // For example, with 4 files and f = 1, a fraction of 0.5 reports (1 + 0.5) / 4 =
            // 0.375.
            contents.Progress((static_cast<double>(f) + fraction) / static_cast<double>(files.size()));
        };
        QStringList damaged;
        const std::vector<VCard> cards
            = VCardParser::Parse(data, &damaged, [&](double fraction) { fileProgress(fraction / 2.0); });
        for (const QString& problem : damaged)
            contents.refusals.append(path + QStringLiteral(": ") + problem);
        // Each file's own canonical path, unlike canonicalSource, goes into the ids of cards and
        // lists that have no UID.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        for (size_t i = 0; i < cards.size(); ++i) {
            // Progress is reported only every 256 cards, so a large file does not flood the
            // callback.
            if (i % 256 == 0)
                fileProgress(0.5 + static_cast<double>(i) / static_cast<double>(cards.size()) / 2.0);
            VCardPerson card = VCardParser::Person(cards[i]);
            contents.cutValues += card.cutValues;
            if (card.isList) {
                // A list card is added before the Room check, so a list is never refused for lack
                // of room and never ends the reading.
                groups.AddList(card, QStringLiteral("%1#%2").arg(canonical).arg(i + 1));
                continue;
            }
            if (!contents.Room(path_)) {
                full = true;
                break;
            }
            // The number starts at 1. For example, the third card of /a/b.vcf without a UID gets
            // its id from "/a/b.vcf#3", so the id stays the same as long as the file's cards keep
            // their order.
            card.person.uniqueId = StableId(QStringLiteral("vcard:"),
                card.uid.isEmpty() ? QStringLiteral("%1#%2").arg(canonical).arg(i + 1) : card.uid);
            groups.AddPerson(card, card.person.uniqueId);
            contents.people.push_back(std::move(card.person));
        }
    }
    groups.MoveInto(contents.groups);
}

} // namespace qv
