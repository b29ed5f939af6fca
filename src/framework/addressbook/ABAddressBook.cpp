/*
 * Gathers persons and groups from a list of address book sources into one snapshot and answers
 * questions about it. Both constructors hand their sources to load, which reads them in order into
 * contents_, scales each source's own progress into one overall percentage, and then indexes the
 * people by uniqueId in byId_. members resolves a group's entries against that index, and
 * GroupTitles makes distinct display names for groups that share a name. Nothing in this file
 * changes the snapshot after load.
 */
#include "framework/addressbook/ABAddressBook.h"

#include "framework/addressbook/EvolutionAddressBook.h"
#include "framework/addressbook/ThunderbirdAddressBook.h"
#include "framework/addressbook/VCardAddressBook.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <functional>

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

// Thunderbird books come first, then Evolution books when the XDG data folder is known, then the
// chosen vCard path; this order becomes the order of people and groups in contents_.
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
    // told holds the last percent passed on, so a percent reaches progress only when it is higher
    // than before; repeated or lower values are dropped.
    auto tell = [&](double done) {
        const int percent = std::clamp(static_cast<int>(done * 100.0), 0, 100);
        if (progress && percent > told)
            progress(told = percent);
    };
    for (size_t i = 0; i < sources.size(); ++i) {
        const double share = 1.0 / static_cast<double>(sources.size());
        // Maps a source's own fraction onto its slice of the whole: with 4 sources, the second (i
        // = 1) at 0.5 gives (1 + 0.5) × 0.25 = 0.375, passed on as 37.
        contents_.progress = [&, i, share](double fraction) { tell((static_cast<double>(i) + fraction) * share); };
        sources[i]->Read(contents_);
        // Reports the end of the source's slice even when the source never called its progress.
        tell(static_cast<double>(i + 1) * share);
    }
    // The callback captures tell and told by reference, and both are locals of this call, so it is
    // cleared before they go.
    contents_.progress = nullptr;
    for (size_t i = 0; i < contents_.people.size(); ++i) {
        // When several people share a uniqueId, the first one read keeps it.
        if (!byId_.contains(contents_.people[i].uniqueId))
            byId_.insert(contents_.people[i].uniqueId, i);
    }
}

std::vector<ABPerson> ABAddressBook::members(const ABGroup& group) const
{
    std::vector<ABPerson> out;
    for (const ABGroupMember& member : group.members) {
        // An address the group holds alone becomes a person with one address; its id joins the
        // group's id and the case-folded address, so it stays the same from one read to the next.
        if (member.personId.isEmpty()) {
            ABPerson alone;
            alone.uniqueId = group.id + u'/' + SingleLineText(member.address.toCaseFolded());
            alone.firstName = member.name;
            alone.emails.push_back({ member.address, QStringLiteral("Other") });
            out.push_back(std::move(alone));
            continue;
        }
        auto it = byId_.constFind(member.personId);
        if (it == byId_.constEnd())
            continue;
        ABPerson person = contents_.people[*it];
        auto& emails = person.emails;
        auto chosen = emails.end();
        // The group's address is matched case-insensitively; the stored emailIndex is used only
        // when the group names no address.
        if (!member.address.isEmpty())
            chosen = std::find_if(emails.begin(), emails.end(),
                [&](const ABEmail& e) { return e.address.compare(member.address, Qt::CaseInsensitive) == 0; });
        if (chosen == emails.end() && member.emailIndex >= 0 && static_cast<size_t>(member.emailIndex) < emails.size()
            && member.address.isEmpty())
            chosen = emails.begin() + member.emailIndex;
        // rotate moves the chosen address to the front and keeps the rest in their order; an
        // address the person no longer has is put in front with the label "Other".
        if (chosen != emails.end())
            std::rotate(emails.begin(), chosen, chosen + 1);
        else if (!member.address.isEmpty())
            emails.insert(emails.begin(), ABEmail { member.address, QStringLiteral("Other") });
        out.push_back(std::move(person));
    }
    return out;
}

QStringList ABAddressBook::GroupTitles(const std::vector<ABGroup>& groups)
{
    QStringList titles;
    for (const ABGroup& g : groups)
        titles.append(g.name);
    // Each pass tells apart, by one more detail, the titles still shared.
    const std::function<QString(const ABGroup&, const QString&)> details[] = {
        [](const ABGroup& g, const QString&) { return QStringLiteral("%1 (%2)").arg(g.name, g.book); },
        [](const ABGroup& g, const QString&) { return QStringLiteral("%1 (%2, %3)").arg(g.name, g.book, g.kind); },
    };
    // Counts titles case-folded, so "Team" and "team" count as shared; empty titles are never
    // counted.
    auto shared = [&titles] {
        QHash<QString, int> count;
        for (const QString& t : titles)
            if (!t.isEmpty())
                ++count[t.toCaseFolded()];
        return count;
    };
    for (const auto& detail : details) {
        const QHash<QString, int> count = shared();
        for (size_t i = 0; i < groups.size(); ++i) {
            const QString& t = titles[static_cast<qsizetype>(i)];
            if (!t.isEmpty() && count.value(t.toCaseFolded()) > 1)
                titles[static_cast<qsizetype>(i)] = detail(groups[i], t);
        }
    }
    const QHash<QString, int> count = shared();
    QHash<QString, int> seen;
    // Titles still shared after both passes get " 1", " 2" and so on, numbered in the order of
    // groups.
    for (QString& t : titles) {
        if (!t.isEmpty() && count.value(t.toCaseFolded()) > 1)
            t += QStringLiteral(" %1").arg(++seen[t.toCaseFolded()]);
    }
    return titles;
}

} // namespace qv
