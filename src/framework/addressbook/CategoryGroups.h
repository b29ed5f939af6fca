#pragma once

#include "framework/addressbook/ABPerson.h"

#include <QHash>
#include <vector>

namespace qv
{

// Groups made from the categories of one source's cards: one group per
// category name (letter case ignored), in the order first met, with its
// members in card order.
class CategoryGroups
{
public:
    void Add(const QString& personId, const QStringList& categories)
    {
        for (const QString& name : categories) {
            const QString key = name.toCaseFolded();
            auto it = index_.constFind(key);
            if (it == index_.constEnd())
                it = index_.insert(key, groups_.size()), groups_.push_back(ABGroup { name, {} });
            groups_[*it].memberIds.append(personId);
        }
    }
    void MoveInto(std::vector<ABGroup>& groups)
    {
        for (ABGroup& g : groups_)
            groups.push_back(std::move(g));
        groups_.clear();
        index_.clear();
    }

private:
    std::vector<ABGroup> groups_;
    QHash<QString, size_t> index_;
};

} // namespace qv
