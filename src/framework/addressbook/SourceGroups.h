#pragma once

#include "framework/addressbook/VCardParser.h"

#include <QHash>
#include <vector>

namespace qv
{

// The groups of one source of vCards (an Evolution book, vCard files): one
// group per category name (letter case ignored) with its members in card
// order, and one per contact list card, whose members are the cards its
// entries name (by UID, else by address), never the list itself. Groups
// come in the order first met.
class SourceGroups
{
public:
    // A card read as a person, known in the book as personId.
    void AddPerson(const VCardPerson& card, const QString& personId)
    {
        for (const QString& name : card.categories) {
            const QString key = name.toCaseFolded();
            auto it = categoryIndex_.constFind(key);
            if (it == categoryIndex_.constEnd())
                it = categoryIndex_.insert(key, groups_.size()), groups_.push_back(Pending { { name, {} }, {} });
            groups_[*it].group.memberIds.append(personId);
        }
        if (!card.uid.isEmpty() && !byUid_.contains(card.uid))
            byUid_.insert(card.uid, personId);
        for (const ABEmail& email : card.person.emails) {
            const QString key = email.address.toCaseFolded();
            if (!byAddress_.contains(key))
                byAddress_.insert(key, personId);
        }
    }
    // A contact list card: its members are found when the groups are moved
    // out, once every card of the source is known.
    void AddList(const VCardPerson& card) { groups_.push_back(Pending { { card.listName, {} }, card.members }); }

    void MoveInto(std::vector<ABGroup>& groups)
    {
        for (Pending& pending : groups_) {
            for (const VCardListMember& member : pending.members) {
                QString id = member.uid.isEmpty() ? QString() : byUid_.value(member.uid);
                if (id.isEmpty() && !member.address.isEmpty())
                    id = byAddress_.value(member.address.toCaseFolded());
                if (!id.isEmpty())
                    pending.group.memberIds.append(id);
            }
            groups.push_back(std::move(pending.group));
        }
        groups_.clear();
        categoryIndex_.clear();
        byUid_.clear();
        byAddress_.clear();
    }

private:
    struct Pending {
        ABGroup group;
        std::vector<VCardListMember> members;
    };
    std::vector<Pending> groups_;
    QHash<QString, size_t> categoryIndex_;
    QHash<QString, QString> byUid_;
    QHash<QString, QString> byAddress_;
};

} // namespace qv
