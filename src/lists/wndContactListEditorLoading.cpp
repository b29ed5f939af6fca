// Loading the rows: the background search for the contacts to show and the
// timer that turns them into rows in slices.
#include "lists/wndContactListEditor.h"

#include "lists/threadLoadContacts.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextFieldUndo.h"

#include <QElapsedTimer>
#include <QHash>

namespace qv
{

namespace
{
// Work one timer tick may do before the event loop gets its turn again.
constexpr int kTickBudgetMs = 40;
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
    tmLoadContacts_.setInterval(200);
    tmLoadContacts_.start();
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

void wndContactListEditor::TmLoadContacts_Action()
{
    threadLoadContacts* thread = myLoadContactsThread;
    if (!thread) {
        tmLoadContacts_.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const int count = TempContactList->MyContacts().Count();
    while (!thread->indexToShow.empty() && clock.elapsed() < kTickBudgetMs) {
        const int pos = thread->indexToShow.front();
        thread->indexToShow.pop_front();
        if (pos < count)
            appendRow(pos);
    }
    // The view shows this tick's rows now.
    lstContacts()->Model()->Flush();
    UpdateCount();
    if (thread->Finished && thread->indexToShow.empty()) {
        Cleanup();
        thread->deleteLater();
        myLoadContactsThread = nullptr;
        tmLoadContacts_.stop();
        return;
    }
    // Rows still waiting come at the next turn of the event loop.
    tmLoadContacts_.setInterval(thread->indexToShow.empty() ? 200 : 0);
}

void wndContactListEditor::Cleanup()
{
    ListBoxStriped* list = lstContacts();
    if (list->SortedColumn() >= 0)
        list->Sort();
    arwBusy_->hide();
}

} // namespace qv
