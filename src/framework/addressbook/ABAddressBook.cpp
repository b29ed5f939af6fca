#include "framework/addressbook/ABAddressBook.h"

#include "framework/addressbook/EvolutionAddressBook.h"
#include "framework/addressbook/ThunderbirdAddressBook.h"
#include "framework/addressbook/VCardAddressBook.h"

#include <QDir>
#include <QStandardPaths>

namespace qv
{

ABAddressBook::ABAddressBook(const QString& vCardPath) { load(UserSources(vCardPath)); }

ABAddressBook::ABAddressBook(std::vector<std::unique_ptr<AddressBookSource>> sources) { load(sources); }

std::vector<std::unique_ptr<AddressBookSource>> ABAddressBook::UserSources(const QString& vCardPath)
{
    std::vector<std::unique_ptr<AddressBookSource>> sources;
    for (const QString& file : ThunderbirdAddressBook::Files(QDir::homePath()))
        sources.push_back(std::make_unique<ThunderbirdAddressBook>(file));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty()) {
        for (const QString& file : EvolutionAddressBook::Files(dataHome))
            sources.push_back(std::make_unique<EvolutionAddressBook>(file));
    }
    if (!vCardPath.isEmpty())
        sources.push_back(std::make_unique<VCardAddressBook>(vCardPath));
    return sources;
}

void ABAddressBook::load(const std::vector<std::unique_ptr<AddressBookSource>>& sources)
{
    sourceCount_ = static_cast<int>(sources.size());
    for (const auto& source : sources)
        source->Read(contents_);
    for (size_t i = 0; i < contents_.people.size(); ++i) {
        if (!byId_.contains(contents_.people[i].uniqueId))
            byId_.insert(contents_.people[i].uniqueId, i);
    }
}

std::vector<const ABPerson*> ABAddressBook::members(const ABGroup& group) const
{
    std::vector<const ABPerson*> out;
    for (const QString& id : group.memberIds) {
        auto it = byId_.constFind(id);
        if (it != byId_.constEnd())
            out.push_back(&contents_.people[*it]);
    }
    return out;
}

} // namespace qv
