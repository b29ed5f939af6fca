#include "transfer/ThreadImporter.h"

#include "framework/DateParser.h"
#include "transfer/ImportRecordArray.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <new>

namespace qv
{

namespace D = ImportDestinations;

namespace
{
const QString kImported = QStringLiteral("Imported");
const QString kDuplicate = QStringLiteral("Duplicate E-Mail");
const QString kUnsubscribe = QStringLiteral("Unsubscribe");
// From this many rows on, an import keeps its contacts in an arena.
constexpr int kArenaRows = 2000;
// The tests' pause (see SetTestPauseAfterRows).
int gTestPauseAfterRows = -1;
QPointer<ThreadImporter> gTestPaused;
} // namespace

void ThreadImporter::SetTestPauseAfterRows(int rows) { gTestPauseAfterRows = rows; }

bool ThreadImporter::TestPaused() { return !gTestPaused.isNull(); }

void ThreadImporter::ReleaseTestPause()
{
    if (ThreadImporter* held = gTestPaused) {
        gTestPaused = nullptr;
        held->Resume();
    }
}

ThreadImporter::ThreadImporter(QObject* parent)
    : CooperativeThread(parent)
{
    SetPriority(10);
    connect(this, &CooperativeThread::Finished, this, &ThreadImporter::finishImport);
}

bool ThreadImporter::Start()
{
    if (!wParentImport || wParentImport->isImporting)
        return false;
    // Set here, not when the first row runs, so a second click finds it.
    wParentImport->isImporting = true;
    SetUpControls();
    Run();
    return true;
}

void ThreadImporter::SetUpControls()
{
    if (ImportRecord == -1) {
        iStartRecord_ = StartsWithHeaderRow() ? 1 : 0;
        iLastRecord_ = passedRecords ? passedRecords->LastIndex() : -1;
    } else {
        iStartRecord_ = iLastRecord_ = ImportRecord;
    }
    if (controls.setImporting)
        controls.setImporting(true);
    if (controls.progress)
        controls.progress(iLastRecord_, iStartRecord_);
}

bool ThreadImporter::StartsWithHeaderRow() const
{
    if (!guessHeaderRow || !wParentWin.contacts || !passedRecords || !passedFieldDestinations
        || passedRecords->Count() < 2)
        return false;
    const D::Array& codes = *passedFieldDestinations;
    const QStringList first = passedRecords->At(0).myFields;
    for (const QString& field : first)
        if (looksLikeAddress(field))
            return false;
    const int columns = std::min<int>(static_cast<int>(first.size()), D::kColumnCount);
    int emailColumn = -1;
    for (int c = 0; c < columns; ++c) {
        const int32_t code = codes[static_cast<size_t>(c)];
        if (code == D::kEMailAddress)
            emailColumn = c;
        if (code != D::kNowhere && !first.at(c).isEmpty() && isColumnName(code, first.at(c)))
            return true;
    }
    // Captions of the user's own: a word above a column of addresses.
    if (emailColumn < 0 || first.at(emailColumn).trimmed().isEmpty())
        return false;
    const QStringList second = passedRecords->At(1).myFields;
    return emailColumn < second.size() && second.at(emailColumn).contains(QLatin1Char('@'));
}

bool ThreadImporter::looksLikeAddress(QStringView text)
{
    // An address, or a domain in one written out ("jim at example.com").
    static const QRegularExpression domain(QStringLiteral(R"([A-Za-z0-9-]\.[A-Za-z]{2,})"));
    return text.contains(QLatin1Char('@')) || domain.match(text.toString()).hasMatch();
}

bool ThreadImporter::isColumnName(int32_t code, QStringView text) const
{
    // Letters and digits only, in lower case: "E-mail Address" is
    // "E-Mail Address".
    const auto squeezed = [](QStringView t) {
        QString out;
        for (const QChar c : t)
            if (c.isLetterOrNumber())
                out.append(c.toLower());
        return out;
    };
    const QString name = squeezed(text);
    if (name.isEmpty())
        return false;
    if (code >= D::kFirstCustomField && code <= D::kLastCustomField)
        return name == squeezed(wParentWin.contacts->FieldNames[static_cast<size_t>(code)]);
    if (name == squeezed(D::FixedContactCaption(code)))
        return true;
    static const QHash<int32_t, QStringList> other {
        { D::kEMailAddress, { "email", "emails", "mail", "emailaddresses", "mailaddress", "address" } },
        { D::kFirstName, { "first", "firstnames", "givenname", "given", "forename", "name" } },
        { D::kLastName, { "last", "surname", "familyname", "family" } },
        { D::kSubscribedDate, { "datesubscribed", "subscribed", "subscriptiondate", "date" } },
    };
    return other.value(code).contains(name);
}

void ThreadImporter::CleanUpControls()
{
    if (controls.setImporting)
        controls.setImporting(false);
}

CooperativeThread::StepResult ThreadImporter::Step()
{
    if (!started_) {
        started_ = true;
        importValue = 0;
        row_ = iStartRecord_;
        unreadableRow_ = -1;
        outOfMemoryRecord_ = 0;
        if (!wParentImport || !passedRecords || !passedFieldDestinations)
            return StepResult::Done;
        makeRoom();
        readAhead_ = row_;
    }
    // Rows read again from a file that changed would not be those shown.
    stopReason_ = passedRecords->SourceChanged();
    if (!stopReason_.isEmpty()) {
        StopRunning(false);
        return StepResult::Done;
    }
    // A new contact is dated when it is imported (to the second); asking
    // the clock and time zone once a second is enough, and the clock is
    // looked at once a step.
    if (wParentWin.contacts && (!nowClock_.isValid() || nowClock_.elapsed() >= 1000)) {
        now_ = Date::Now();
        nowClock_.start();
    }
    for (int n = 0; n < kRowsPerStep; ++n) {
        if (row_ > iLastRecord_) {
            StopRunning(true);
            return StepResult::Done;
        }
        // The editor closed (it should not while importing): write nothing more.
        if (wParentImport->bCancel || !wParentWin.editor) {
            StopRunning(false);
            return StepResult::Done;
        }
        // A record too large for the memory left (a huge quoted field)
        // ends the run there: the rows before it are imported, and the user
        // is told.
        if (unreadableRow_ >= 0 && row_ >= unreadableRow_) {
            outOfMemoryRecord_ = row_ + 1;
            StopRunning(false);
            return StepResult::Done;
        }
        importValue = row_;
        try {
            readAhead();
        } catch (const std::bad_alloc&) {
            unreadableRow_ = readAhead_;
            continue;
        }
        const std::vector<QStringView>& fields = rowViews_[static_cast<size_t>(row_ % kAhead)].fields;
        const int lastColumn = std::min<int>(static_cast<int>(fields.size()) - 1, D::kColumnCount - 1);
        if (wParentWin.contacts)
            importContact(fields, lastColumn);
        else if (wParentWin.variables)
            importVariable(fields, lastColumn);
        ++row_;
        if (gTestPauseAfterRows >= 0 && ImportedRows() == gTestPauseAfterRows) {
            gTestPauseAfterRows = -1;
            gTestPaused = this;
            Suspend();
            return StepResult::Continue;
        }
    }
    return StepResult::Continue;
}

void ThreadImporter::readAhead()
{
    int last = std::min(row_ + kAhead - 1, iLastRecord_);
    if (unreadableRow_ >= 0)
        last = std::min(last, unreadableRow_ - 1);
    for (; readAhead_ <= last; ++readAhead_) {
        ImportRecordArray::RowView& row = rowViews_[static_cast<size_t>(readAhead_ % kAhead)];
        passedRecords->ReadRow(readAhead_, row);
        if (emailColumn_ >= 0 && emailColumn_ < static_cast<int>(row.fields.size()))
            wParentWin.contacts->MyContacts().PrefetchEMail(row.fields[static_cast<size_t>(emailColumn_)]);
    }
}

void ThreadImporter::makeRoom()
{
    // Appending a large file's rows one by one would grow the list and its
    // address index step by step, moving every entry each time, and take
    // two heap blocks per contact; room is made once instead.
    const int rows = iLastRecord_ - iStartRecord_ + 1;
    if (!wParentWin.contacts || doUnSubscribe || rows < 2)
        return;
    RecordArray<QVBContact>& contacts = wParentWin.contacts->MyContacts();
    contacts.Reserve(static_cast<int>(std::min<qint64>(qint64(contacts.Count()) + rows, INT_MAX)));
    // A row's address is the last column mapped to it (see importContact).
    const D::Array& codes = *passedFieldDestinations;
    for (int c = 0; c < D::kColumnCount; ++c)
        if (codes[static_cast<size_t>(c)] == D::kEMailAddress)
            emailColumn_ = c;
    if (rows >= kArenaRows)
        arena_ = std::make_unique<RecordArena>();
}

void ThreadImporter::importContact(const std::vector<QStringView>& fields, int lastColumn)
{
    ContactList& list = *wParentWin.contacts;
    const D::Array& codes = *passedFieldDestinations;
    QVBContactRef made
        = arena_ ? QVBContact::CreateIn(*arena_) : std::make_shared<QVBContact>(QVBContact::WithoutDate {});
    QVBContact& contact = *made;
    contact.SetDateSubscribed(now_);
    // The texts are gathered, then set at once.
    QVBContact::Texts texts;
    QStringView mappedStatus;
    for (int c = 0; c <= lastColumn; ++c) {
        const int32_t code = codes[static_cast<size_t>(c)];
        if (!D::IsContactDestination(code))
            continue;
        const QStringView text = fields[static_cast<size_t>(c)];
        switch (code) {
        case D::kEMailAddress:
            texts.EMailAddress = text;
            break;
        case D::kFirstName:
            texts.FirstName = text;
            break;
        case D::kLastName:
            texts.LastName = text;
            break;
        case D::kSubscribedDate:
            // A text that is no date leaves the date absent rather than
            // inventing one.
            contact.SetDateSubscribed(cachedDate(text));
            break;
        case D::kStatus:
            mappedStatus = text;
            break;
        default:
            texts.CustomFieldValues[static_cast<size_t>(code)] = text;
            break;
        }
        if (code == D::kEMailAddress && doUnSubscribe)
            break;
    }

    if (doUnSubscribe) {
        if (QVBContactRef existing = list.GetContactByEmail(texts.EMailAddress))
            existing->SetStatus(kUnsubscribe);
        return;
    }
    const bool duplicate = list.HasContact(texts.EMailAddress, u"EMailAddress");
    if (duplicate)
        texts.Status = kDuplicate;
    else
        texts.Status = mappedStatus.isEmpty() ? QStringView(kImported) : mappedStatus;
    contact.SetTexts(texts, arena_.get());
    contact.SetUniqueID(list.generateNewContactUID());
    list.MyContacts().Append(std::move(made));
}

std::optional<Date> ThreadImporter::cachedDate(QStringView text)
{
    // The dates of one file repeat; parsing one costs a time-zone lookup.
    // The text is looked up in place, without a copy.
    const QString key = QString::fromRawData(text.data(), text.size());
    auto it = dates_.constFind(key);
    if (it != dates_.constEnd())
        return *it;
    if (dates_.size() > 50000)
        dates_.clear();
    const QString owned = text.toString();
    const std::optional<Date> date = parseDate(owned);
    dates_.insert(owned, date);
    return date;
}

void ThreadImporter::importVariable(const std::vector<QStringView>& fields, int lastColumn)
{
    VariableList& list = *wParentWin.variables;
    const D::Array& codes = *passedFieldDestinations;
    QString value;
    for (int c = 0; c <= lastColumn; ++c) {
        if (codes[static_cast<size_t>(c)] != D::kNowhere)
            value = fields[static_cast<size_t>(c)].toString();
    }
    QVBVariableRef variable = QVBVariable::Create(value);
    variable->SetUniqueID(list.generateNewVariableUID());
    list.MyVariables().Append(variable);
}

void ThreadImporter::StopRunning(bool completed) { completedNaturally_ = completed; }

void ThreadImporter::finishImport()
{
    if (finished_)
        return;
    finished_ = true;
    CleanUpControls();
    if (wParentWin.editor) {
        if (wParentWin.ReloadList)
            wParentWin.ReloadList();
        if (wParentWin.SetWindowModifiedVRX)
            wParentWin.SetWindowModifiedVRX(true);
    }
    wParentWin.running.reset();
    const bool completed = completedNaturally_;
    if (ImportWindowLink* window = wParentImport) {
        window->bCancel = false;
        window->isImporting = false;
        window->FinishedImport(completed);
        if (completed && !passedKeepParentWindowOpened)
            window->CloseImportWindow();
    }
    emit ImportEnded(completed);
    deleteLater();
}

} // namespace qv
