#include "framework/addressbook/ABAddressBook.h"

#include "framework/addressbook/EvolutionAddressBook.h"
#include "framework/addressbook/ThunderbirdAddressBook.h"
#include "framework/addressbook/VCardAddressBook.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>

namespace qv
{

ABAddressBook::ABAddressBook(const QString& vCardPath, const Progress& progress)
{
    load(UserSources(vCardPath), progress);
}

ABAddressBook::ABAddressBook(std::vector<std::unique_ptr<AddressBookSource>> sources, const Progress& progress)
{
    load(sources, progress);
}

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

void ABAddressBook::load(const std::vector<std::unique_ptr<AddressBookSource>>& sources, const Progress& progress)
{
    sourceCount_ = static_cast<int>(sources.size());
    // Each source is an equal share of the whole; progress hears of each
    // whole percent once.
    int told = -1;
    auto tell = [&](double done) {
        const int percent = std::clamp(static_cast<int>(done * 100.0), 0, 100);
        if (progress && percent > told)
            progress(told = percent);
    };
    for (size_t i = 0; i < sources.size(); ++i) {
        const double share = 1.0 / static_cast<double>(sources.size());
        contents_.progress = [&, i, share](double fraction) { tell((static_cast<double>(i) + fraction) * share); };
        sources[i]->Read(contents_);
        tell(static_cast<double>(i + 1) * share);
    }
    contents_.progress = nullptr;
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
