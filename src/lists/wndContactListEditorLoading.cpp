// Loading the rows: the background search for the contacts to show and the
// cooperative thread that turns them into rows in slices.
#include "lists/wndContactListEditor.h"

#include "lists/threadLoadContacts.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextFieldUndo.h"

#include <QHash>

namespace qv
{

namespace
{
// While the search has nothing new, the rows are looked for this often.
constexpr int kIdleWaitMs = 200;
} // namespace

void wndContactListEditor::ReloadList()
{
    if (myLoadContactsThread) {
        // The old load stops at its next step; what it queued is dropped.
        myLoadContactsThread->wParent = nullptr;
        myLoadContactsThread->Kill();
        myLoadContactsThread->deleteLater();
        myLoadContactsThread = nullptr;
    }
    arwBusy_->show();
    fitNumberColumn();
    lstContacts()->DeleteAllRows();
    lstContacts_Change();
    auto* thread = new threadLoadContacts(this);
    thread->SearchString = txtSearch_->text();
    thread->wParent = this;
    thread->SetPriority(10);
    myLoadContactsThread = thread;
    // The row filler goes on with the new search's rows, or starts.
    if (tmLoadContacts_.IsRunning())
        tmLoadContacts_.Resume();
    else
        tmLoadContacts_.Run();
    thread->Run();
}

void wndContactListEditor::appendRow(int position)
{
    static thread_local QHash<qint64, QString> dateTexts;
    const QVBContact& c = *TempContactList->MyContacts()[position];
    const std::optional<Date> date = c.dateSubscribed();
    QString dateText = QStringLiteral("unknown");
    QVariant day;
    if (date) {
        const qint64 julian = date->ToDateTime().date().toJulianDay();
        auto it = dateTexts.find(julian);
        if (it == dateTexts.end()) {
            if (dateTexts.size() > 4096)
                dateTexts.clear();
            it = dateTexts.insert(julian, date->LongDate());
        }
        dateText = *it;
        day = julian;
    }
    QStringList cells;
    cells.reserve(ColumnCount);
    cells << QString::number(position) << c.FirstName() << c.LastName() << c.EMailAddress() << c.Status() << dateText;
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i)
        cells << c.CustomFieldValue(i);
    ListBoxStriped* list = lstContacts();
    list->AddRow(cells);
    const int row = list->LastIndex();
    list->SetCellTag(row, ColNumber, c.UniqueID());
    // The day, so that sorting by date does not parse the text again.
    list->SetCellTag(row, ColDate, day);
    list->SetRowPicture(row, modGlobals::picIconUser);
}

CooperativeThread::StepResult wndContactListEditor::TmLoadContacts_Action()
{
    threadLoadContacts* thread = myLoadContactsThread;
    if (!thread)
        return CooperativeThread::StepResult::Done;
    if (!thread->indexToShow.empty()) {
        const int pos = thread->indexToShow.front();
        thread->indexToShow.pop_front();
        if (pos < TempContactList->MyContacts().Count())
            appendRow(pos);
        return CooperativeThread::StepResult::Continue;
    }
    if (thread->Finished) {
        lstContacts()->Model()->Flush();
        UpdateCount();
        Cleanup();
        thread->deleteLater();
        myLoadContactsThread = nullptr;
        return CooperativeThread::StepResult::Done;
    }
    // Rows the search queues meanwhile wake it early (threadLoadContacts).
    tmLoadContacts_.Sleep(kIdleWaitMs);
    return CooperativeThread::StepResult::Continue;
}

void wndContactListEditor::Cleanup()
{
    ListBoxStriped* list = lstContacts();
    if (list->SortedColumn() >= 0)
        list->Sort();
    arwBusy_->hide();
}

} // namespace qv
