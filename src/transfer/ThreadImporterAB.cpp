/*
 * Imports the people of an address book into the editor's contact list as a cooperative thread
 * that moves through phases a step at a time. Step starts an AddressBookReading and polls it, then
 * ParseRecords turns the book, or one group of it, into xLoadedRecords, one contact per chosen
 * e-mail. Without syncLast, addContact appends each record. With syncLast, each person's addresses
 * are gathered first, and contacts of people not loaded may be erased. The list is then indexed by
 * address-book UID and by address, and syncRecord updates or adds each record. addressCount_,
 * byUID_, claimed_ and keep_ are shared by these phases and are valid only in that order.
 */
#include "transfer/ThreadImporterAB.h"

#include <algorithm>

namespace qv
{

namespace
{
const QString kImported = QStringLiteral("Imported");
const QString kDuplicate = QStringLiteral("Duplicate E-Mail");
// How often a step looks whether the book is read.
constexpr int kReadingPollMs = 20;
} // namespace

ThreadImporterAB::ThreadImporterAB(QObject* parent)
    : CooperativeThread(parent)
{
    SetPriority(10);
}

ThreadImporterAB::~ThreadImporterAB() { AddressBookReading::Release(std::move(reading_)); }

bool ThreadImporterAB::Start()
{
    if (!wParentImport || wParentImport->isImporting)
        return false;
    // Set now, not at the first step, so a second click finds it.
    wParentImport->isImporting = true;
    SetUpControls();
    Run();
    return true;
}

void ThreadImporterAB::SetUpControls()
{
    if (controls.setImporting)
        controls.setImporting(true);
    // The bar counts percent: ImportValue runs from 0 to 100 over the whole import.
    if (controls.progress)
        controls.progress(100, 0);
}

void ThreadImporterAB::CleanUpControls()
{
    // Gives back the modified mark, the controls, the editor's running hold and both window flags;
    // reloading the list and closing the window are left to Finish.
    if (wContactList.editor && wContactList.SetWindowModifiedVRX)
        wContactList.SetWindowModifiedVRX(true);
    if (controls.setImporting)
        controls.setImporting(false);
    wContactList.running.reset();
    if (wParentImport) {
        wParentImport->bCancel = false;
        wParentImport->isImporting = false;
    }
}

void ThreadImporterAB::Finish()
{
    // finished_ makes a second call do nothing; the window closes only after a run that reached
    // its end.
    if (finished_)
        return;
    finished_ = true;
    if (wContactList.editor && wContactList.ReloadList)
        wContactList.ReloadList();
    if (completedNaturally_ && wParentImport)
        wParentImport->CloseImportWindow();
}

void ThreadImporterAB::StopRunning(bool completed)
{
    completedNaturally_ = completed;
    // Phase::Done makes the next Step return Done at once, whatever phase the run was in.
    phase_ = Phase::Done;
}

int ThreadImporterAB::percent(int k, int upper)
{
    // One pass (upper 0) is the whole of it.
    if (upper <= 0)
        return 100;
    // Truncates: k 3 of upper 12 gives 25, and k equal to upper gives 100.
    return static_cast<int>(static_cast<double>(k) / upper * 100.0);
}

bool ThreadImporterAB::ParseRecords(std::unique_ptr<ABAddressBook> book)
{
    xLoadedRecords.clear();
    if (!book || book->Handle() == 0) {
        // A missing book or zero handle reports the reading's own failure text when it has one,
        // otherwise kNotAvailable().
        Error = reading_ && !reading_->Failure().isEmpty() ? reading_->Failure() : kNotAvailable();
        return false;
    }
    // Kept for Step, which refuses a synchronizing erase when the book was read only in part.
    readComplete_ = book->Complete();

    std::vector<const ABPerson*> persons;
    // members owns the group's people while persons points into it, so it must live until the loop
    // below ends.
    std::vector<ABPerson> members;
    if (!ImportOnlyFromGroup || popGroupIndex == -1) {
        for (const ABPerson& p : book->people())
            persons.push_back(&p);
    } else {
        const ABGroup* chosen = nullptr;
        for (const ABGroup& g : book->groups()) {
            if (g.name.isEmpty())
                continue;
            // With a groupId the id must match, otherwise the name ignoring letter case; unnamed
            // groups are skipped and the last match wins.
            if (groupId.isEmpty() ? g.name.compare(groupName, Qt::CaseInsensitive) == 0 : g.id == groupId)
                chosen = &g;
        }
        if (!chosen) {
            Error = kGroupNotFound();
            return false;
        }
        members = book->members(*chosen);
        for (const ABPerson& p : members)
            persons.push_back(&p);
    }

    for (const ABPerson* person : persons) {
        // flags 1 marks a company: its organization becomes the first name and no last name is
        // set.
        const bool company = person->flags == 1;
        for (size_t j = 0; j < person->emails.size(); ++j) {
            // importMode 0 takes only each person's first e-mail, importMode 1 takes those whose
            // localized label equals labelFilterText ignoring case, and any other mode takes every
            // e-mail.
            if (importMode == 0 && j >= 1)
                break;
            const ABEmail& email = person->emails[j];
            const QString label = ABAddressBook::LocalizedPropertyOrLabel(email.label);
            if (importMode == 1 && label.compare(labelFilterText, Qt::CaseInsensitive) != 0)
                continue;
            auto record = QVBContact::Create();
            record->SetAddressBookUID(person->uniqueId);
            record->SetEMailAddress(email.address);
            if (company) {
                record->SetFirstName(person->organization);
            } else {
                record->SetFirstName(person->firstName);
                record->SetLastName(person->lastName);
            }
            record->SetStatus(kImported);
            record->SetUniqueID(-1);
            xLoadedRecords.push_back(record->duplicateMe());
        }
    }
    return true;
}

void ThreadImporterAB::addContact(const QVBContact& record)
{
    ContactList& list = *wContactList.contacts;
    QVBContactRef c = record.duplicateMe();
    // Syncing counts addresses in addressCount_, built in the Index phase and raised here, so a
    // second record with one address in the same run is also a duplicate; a plain import asks the
    // list.
    const bool duplicate = syncLast ? addressCount_.value(key(record.EMailAddressView())) > 0
                                    : list.HasContact(record.EMailAddressView(), u"EMailAddress");
    c->SetStatus(duplicate ? kDuplicate : kImported);
    c->SetUniqueID(list.generateNewContactUID());
    if (syncLast)
        ++addressCount_[key(record.EMailAddressView())];
    list.MyContacts().Append(std::move(c));
}

void ThreadImporterAB::syncRecord(const QVBContact& record)
{
    ContactList& list = *wContactList.contacts;
    const QString address = key(record.EMailAddressView());
    // Positions index the list as it stood after the Index phase; contacts that addContact appends
    // later do not shift them, and claimed_ keeps one contact from taking two records.
    const std::vector<int> positions = byUID_.value(record.AddressBookUID());
    // The person's contact with this very address: only the names follow.
    for (int p : positions) {
        const QVBContactRef& c = list.MyContacts().at(p);
        if (!claimed_[static_cast<size_t>(p)] && key(c->EMailAddressView()) == address) {
            claimed_[static_cast<size_t>(p)] = 1;
            c->SetFirstName(record.FirstNameView());
            c->SetLastName(record.LastNameView());
            return;
        }
    }
    // A contact of the person with an address the person no longer has
    // takes the new one (the last such contact, as the list stands).
    const QSet<QString> current = loadedAddresses_.value(record.AddressBookUID());
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        const int p = *it;
        const QVBContactRef& c = list.MyContacts().at(p);
        const QString old = key(c->EMailAddressView());
        if (claimed_[static_cast<size_t>(p)] || current.contains(old))
            continue;
        claimed_[static_cast<size_t>(p)] = 1;
        c->SetFirstName(record.FirstNameView());
        c->SetLastName(record.LastNameView());
        // Another contact than this one holding the new address.
        c->SetStatus(addressCount_.value(address) > 0 ? kDuplicate : kImported);
        // The old address is never the new one here, because the old one is not among the person's
        // current addresses, so its count moves to the new key.
        if (--addressCount_[old] <= 0)
            addressCount_.remove(old);
        ++addressCount_[address];
        c->SetEMailAddress(record.EMailAddressView());
        return;
    }
    // No contact of this person matched, so the record becomes a new contact, checked for
    // duplicates like any other.
    addContact(record);
}

void ThreadImporterAB::applyErase()
{
    RecordArray<QVBContact>& contacts = wContactList.contacts->MyContacts();
    // When nothing is to be erased the list is left untouched; otherwise it is rebuilt, in order,
    // from the kept contacts.
    if (std::all_of(keep_.begin(), keep_.end(), [](char k) { return k != 0; }))
        return;
    std::vector<QVBContactRef> kept;
    kept.reserve(keep_.size());
    for (int i = 0; i < contacts.Count(); ++i) {
        if (keep_[static_cast<size_t>(i)])
            kept.push_back(contacts.at(i));
    }
    contacts.Clear();
    contacts.Reserve(static_cast<int>(kept.size()));
    for (QVBContactRef& c : kept)
        contacts.Append(std::move(c));
}

void ThreadImporterAB::startIndex()
{
    phase_ = Phase::Index;
    k_ = 0;
    claimed_.assign(static_cast<size_t>(wContactList.contacts->MyContacts().Count()), 0);
}

CooperativeThread::StepResult ThreadImporterAB::Step()
{
    if (phase_ == Phase::Read) {
        Error.clear();
        ImportValue = 0;
        // OpenAddressBook, when set, takes the place of the user's book from vCardPath; the
        // reading goes on while later steps poll it.
        reading_ = std::make_unique<AddressBookReading>(
            OpenAddressBook ? OpenAddressBook : AddressBookReading::UserBook(vCardPath));
        reading_->Start();
        phase_ = Phase::Reading;
        return StepResult::Continue;
    }
    if (phase_ == Phase::Reading) {
        if ((wParentImport && wParentImport->bCancel) || !wContactList.editor) {
            StopRunning(false);
            return StepResult::Done;
        }
        if (!reading_->IsDone()) {
            // Waits between polls so that a step does not spin while the book is read.
            Sleep(kReadingPollMs);
            return StepResult::Continue;
        }
        if (!wContactList.contacts || !ParseRecords(reading_->Take())) {
            StopRunning(false);
            return StepResult::Done;
        }
        // An erase on a partly read book would drop the contacts of people who were merely unread,
        // so the run stops before the list changes.
        if (syncLast && SyncEraseNonExistant && !readComplete_) {
            Error = QStringLiteral("Some of your address books could not be read, so no contact was synchronized "
                                   "or erased. Make sure Quillvane may read them, then try again.");
            StopRunning(false);
            return StepResult::Done;
        }
        phase_ = syncLast ? Phase::Loaded : Phase::Plain;
        k_ = 0;
        return StepResult::Continue;
    }
    if (phase_ == Phase::Done)
        return StepResult::Done;
    // Every pass of every loop: a cancel (or the editor gone) stops here.
    if ((wParentImport && wParentImport->bCancel) || !wContactList.editor) {
        StopRunning(false);
        return StepResult::Done;
    }
    ContactList& list = *wContactList.contacts;
    const int lastRecord = static_cast<int>(xLoadedRecords.size()) - 1;

    switch (phase_) {
    case Phase::Plain:
        // Plain and Sync take one record per step; past the last one they leave the switch for the
        // completed end.
        if (k_ > lastRecord)
            break;
        ImportValue = percent(k_, lastRecord);
        addContact(*xLoadedRecords[static_cast<size_t>(k_++)]);
        return StepResult::Continue;
    case Phase::Loaded:
        if (k_ <= lastRecord) {
            // A sync run splits progress into quarters: gathering 0 to 25, erase 25 to 50, index
            // 50 to 75, sync 75 to 100.
            ImportValue = percent(k_, lastRecord) / 4;
            const QVBContact& r = *xLoadedRecords[static_cast<size_t>(k_++)];
            loadedAddresses_[r.AddressBookUID()].insert(key(r.EMailAddressView()));
            return StepResult::Continue;
        }
        if (SyncEraseNonExistant) {
            keep_.assign(static_cast<size_t>(list.MyContacts().Count()), 1);
            phase_ = Phase::Erase;
            k_ = list.MyContacts().LastIndex();
        } else {
            startIndex();
        }
        return StepResult::Continue;
    case Phase::Erase:
        if (k_ >= 0) {
            ImportValue = percent(k_, list.MyContacts().LastIndex()) / 4 + 25;
            const QVBContactRef& c = list.MyContacts().at(k_);
            keep_[static_cast<size_t>(k_)]
                = !c->AddressBookUIDView().isEmpty() && loadedAddresses_.contains(c->AddressBookUID());
            --k_;
            return StepResult::Continue;
        }
        applyErase();
        startIndex();
        return StepResult::Continue;
    case Phase::Index:
        if (k_ <= list.MyContacts().LastIndex()) {
            ImportValue = percent(k_, list.MyContacts().LastIndex()) / 4 + 50;
            const QVBContactRef& c = list.MyContacts().at(k_);
            if (!c->AddressBookUIDView().isEmpty())
                byUID_[c->AddressBookUID()].push_back(k_);
            // Every contact counts toward its address, with or without a UID, so syncing finds
            // duplicates across the whole list.
            ++addressCount_[key(c->EMailAddressView())];
            ++k_;
            return StepResult::Continue;
        }
        phase_ = Phase::Sync;
        k_ = 0;
        return StepResult::Continue;
    case Phase::Sync:
        if (k_ > lastRecord)
            break;
        ImportValue = percent(k_, lastRecord) / 4 + 75;
        syncRecord(*xLoadedRecords[static_cast<size_t>(k_++)]);
        return StepResult::Continue;
    default:
        break;
    }
    ImportValue = 100;
    StopRunning(true);
    return StepResult::Done;
}

} // namespace qv
