#pragma once

#include "framework/addressbook/VCardParser.h"

#include <QHash>
#include <vector>

namespace qv
{

// The groups of one source of vCards (an Evolution book, vCard files): one
// group per category name (letter case ignored) with its members in card
// order, and one per contact list card, whose members are the entries it
// holds, in its order: the card an entry names (by UID, else by address),
// or the entry's address alone, never the list itself. Groups come in the
// order first met. Each group's id is idPrefix followed by what tells it
// within the source; book is the source's name as the user knows it.
class SourceGroups
{
public:
    SourceGroups(const QString& idPrefix, const QString& book)
        : idPrefix_(idPrefix)
        , book_(book)
    {
    }

    // A card read as a person, known in the book as personId.
    void AddPerson(const VCardPerson& card, const QString& personId)
    {
        for (const QString& name : card.categories) {
            const QString key = name.toCaseFolded();
            auto it = categoryIndex_.constFind(key);
            if (it == categoryIndex_.constEnd()) {
                it = categoryIndex_.insert(key, groups_.size());
                Pending pending;
                pending.group
                    = group(StableId(idPrefix_ + QStringLiteral("category:"), key), name, QStringLiteral("category"));
                groups_.push_back(std::move(pending));
            }
            groups_[*it].group.members.push_back({ personId, QString(), -1, QString() });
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
    // out, once every card of the source is known. place tells a list
    // without a UID from the others.
    void AddList(const VCardPerson& card, const QString& place)
    {
        Pending pending;
        pending.group = group(StableId(idPrefix_ + QStringLiteral("list:"), card.uid.isEmpty() ? place : card.uid),
            card.listName, QStringLiteral("contact list"));
        pending.members = card.members;
        groups_.push_back(std::move(pending));
    }

    void MoveInto(std::vector<ABGroup>& groups)
    {
        for (Pending& pending : groups_) {
            for (const VCardListMember& member : pending.members) {
                QString id = member.uid.isEmpty() ? QString() : byUid_.value(member.uid);
                if (id.isEmpty() && !member.address.isEmpty())
                    id = byAddress_.value(member.address.toCaseFolded());
                if (!id.isEmpty())
                    pending.group.members.push_back({ id, member.address, member.emailIndex, QString() });
                else if (!member.address.isEmpty())
                    pending.group.members.push_back({ QString(), member.address, -1, member.name });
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
    ABGroup group(const QString& id, const QString& name, const QString& kind) const
    {
        ABGroup g;
        g.id = id;
        g.name = name;
        g.book = book_;
        g.kind = kind;
        return g;
    }

    QString idPrefix_;
    QString book_;
    std::vector<Pending> groups_;
    QHash<QString, size_t> categoryIndex_;
    QHash<QString, QString> byUid_;
    QHash<QString, QString> byAddress_;
};

} // namespace qv
