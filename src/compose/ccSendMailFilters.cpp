// The send-settings panel's recipient filter: the filter rows, their New,
// Edit and Remove buttons, and the count of the contacts the chosen filter
// accepts.
#include "compose/ccSendMail.h"

#include "compose/PanelHost.h"
#include "document/MailingDocument.h"
#include "filters/RowTextMatch.h"
#include "filters/filterCounter.h"
#include "filters/gui/EnhancedPopup.h"
#include "filters/gui/WNDFilterWindow.h"
#include "util/ShowMessage.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace qv
{

namespace
{
constexpr int kFirstFilterRow = 2; // after "No Filter Selected" and the separator

// The names of filters, but for except.
QStringList filterNames(const std::vector<filterCompareRef>& filters, const filterCompareRef& except)
{
    // Null entries are skipped as well as except, so passing nullptr keeps every non-null filter's
    // name.
    QStringList names;
    for (const filterCompareRef& f : filters)
        if (f && f != except)
            names << f->filterName;
    return names;
}
} // namespace

filterCompareRef ccSendMail::SelectedFilter() const
{
    // Indexes below the filter rows or past the last filter give null, e.g. index 1 gives row -1
    // and index -1 gives row -3.
    const int row = popFilters_->ListIndex() - kFirstFilterRow;
    return row >= 0 && row < static_cast<int>(filters_.size()) ? filters_[static_cast<size_t>(row)] : nullptr;
}

void ccSendMail::fillFilterRows(const std::vector<filterCompareRef>& filters, const QString& selected)
{
    {
        // Signals are blocked while rows are removed and added, so the rebuild triggers no change
        // handling per row.
        const QSignalBlocker block(popFilters_);
        // Only rows after the two fixed ones are removed; those two are never touched here.
        while (popFilters_->count() > kFirstFilterRow)
            popFilters_->removeItem(popFilters_->count() - 1);
        filters_.clear();
        for (const filterCompareRef& f : filters) {
            // Null filters get neither a row nor an entry, which keeps filters_[i] at popup row i
            // + 2.
            if (!f)
                continue;
            filters_.push_back(f);
            popFilters_->AddRow(f->filterName);
        }
        popFilters_->SetListIndex(0);
    }
    // Row 0, then the saved filter: each choice runs the change handling (a
    // count for a filter), the window still filling its controls.
    stopCount();
    txtFilterCount_->setText(QStringLiteral("No filter"));
    // The filter the mailing will use: the one whose name is the stored
    // text exactly, else the first equal to it ignoring letter case.
    if (!selected.isEmpty() && selected != MailingDocument::NoFilterSelected()) {
        // The names are taken from filters_ so a match index maps straight to a row, e.g. a match
        // at 1 selects popup row 3; with no match row 0 stays.
        QStringList names;
        for (const filterCompareRef& f : filters_)
            names << f->filterName;
        const int row = FindFilterByName(names, selected);
        if (row >= 0)
            popFilters_->SetListIndex(row + kFirstFilterRow);
    }
}

void ccSendMail::popFilters_Change()
{
    const filterCompareRef filter = SelectedFilter();
    if (!filter) {
        stopCount();
        txtFilterCount_->setText(QStringLiteral("No filter"));
    } else {
        // Without a host window or recipient list the label reads Error and the method returns
        // before markModified, unlike the other two paths.
        const ContactListRef list = wParent != nullptr ? wParent->RecipientList() : nullptr;
        if (!list) {
            stopCount();
            txtFilterCount_->setText(QStringLiteral("Error"));
            return;
        }
        UpdateFilterContactCount(filter, list);
    }
    markModified();
}

void ccSendMail::stopCount()
{
    TMRFilterCount_->stop();
    // counter_ is a QPointer, so a counter already destroyed reads as null and is skipped.
    if (counter_) {
        // The counter is killed before deletion is deferred to the event loop, and the pointer is
        // cleared so the timer handler sees no counter.
        counter_->Kill();
        counter_->deleteLater();
        counter_ = nullptr;
    }
}

void ccSendMail::UpdateFilterContactCount(const filterCompareRef& filter, const ContactListRef& list)
{
    // A count of another choice would put its number under this one: it
    // stops, and this one starts afresh.
    stopCount();
    txtFilterCount_->setText(QStringLiteral("Calculating..."));
    counter_ = new filterCounter(list, filter, this);
    // The timer polls the counter; only TMRFilterCount_Action turns the result into text, so
    // "Calculating..." stays until a tick finds it done.
    TMRFilterCount_->start();
    counter_->Run();
}

void ccSendMail::TMRFilterCount_Action()
{
    // A tick with no counter, after a stop or an earlier report, only stops the timer.
    if (!counter_) {
        TMRFilterCount_->stop();
        return;
    }
    if (!counter_->Done())
        return;
    // The total is the counted list's size, or 0 if the counter holds no list; e.g. 12 matches out
    // of 40 read "12 of 40 contacts match this filter."
    const qsizetype total = counter_->activeToList ? counter_->activeToList->MyContacts().size() : 0;
    txtFilterCount_->setText(QString::number(counter_->myCount()) + QStringLiteral(" of ") + QString::number(total)
        + QStringLiteral(" contacts match this filter."));
    // The counter's list and filter references are dropped before its deletion is deferred.
    counter_->activeToList.reset();
    counter_->compare.reset();
    counter_->deleteLater();
    counter_ = nullptr;
    TMRFilterCount_->stop();
}

void ccSendMail::BevelButton1_Action()
{
    const ContactListRef list = wParent != nullptr ? wParent->RecipientList() : nullptr;
    if (!list)
        return;
    WNDFilterWindow* editor = WNDFilterWindow::ImplicitInstance();
    // The editor receives the names of all existing filters.
    editor->OtherFilterNames = filterNames(filters_, nullptr);
    editor->Show(*list, nullptr, window());
    // Only OK with a filter appends a new last row and selects it; that selection happens with
    // signals live, so its count starts.
    if (editor->ButtonPressed == QStringLiteral("OK") && editor->compare) {
        filters_.push_back(editor->compare);
        popFilters_->AddRow(editor->compare->filterName);
        popFilters_->SetListIndex(popFilters_->count() - 1);
        markModified();
    }
    // The shared editor is closed whether the user accepted or cancelled.
    editor->close();
}

void ccSendMail::BevelButton2_Action()
{
    const ContactListRef list = wParent != nullptr ? wParent->RecipientList() : nullptr;
    if (!list)
        return;
    const filterCompareRef filter = SelectedFilter();
    if (!filter) {
        ShowMessage(QStringLiteral("Please select a filter to edit.\n\n"
                                   "Select one of your filters to edit from the filters drop down menu."));
        return;
    }
    // The row is read before the editor opens. On OK the edited filter replaces filters_[row - 2],
    // and the rename runs with signals blocked so it fires no change of its own.
    const int row = popFilters_->ListIndex();
    WNDFilterWindow* editor = WNDFilterWindow::ImplicitInstance();
    editor->OtherFilterNames = filterNames(filters_, filter);
    editor->Show(*list, filter.get(), window());
    if (editor->ButtonPressed == QStringLiteral("OK") && editor->compare) {
        filters_[static_cast<size_t>(row - kFirstFilterRow)] = editor->compare;
        {
            const QSignalBlocker block(popFilters_);
            popFilters_->setItemText(row, editor->compare->filterName);
        }
        // The edited filter is counted afresh.
        popFilters_Change();
        markModified();
    }
    editor->close();
}

void ccSendMail::BevelButton3_Action()
{
    // With no filter chosen the button only beeps.
    if (!SelectedFilter()) {
        QApplication::beep();
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("Are you sure you want to delete this filter?"),
        QMessageBox::Ok | QMessageBox::Cancel, window());
    box.setObjectName(QStringLiteral("ConfirmDeleteFilter"));
    box.setInformativeText(QStringLiteral("This action cannot be undone."));
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;
    const int row = popFilters_->ListIndex();
    {
        const QSignalBlocker block(popFilters_);
        // The entry and its row go together, preserving the row + 2 mapping. Going to -1 inside
        // the blocker and then to 0 outside makes the final choice a real change, so the handler
        // runs for no filter, stopping the count and resetting the label.
        filters_.erase(filters_.begin() + (row - kFirstFilterRow));
        popFilters_->removeItem(row);
        popFilters_->SetListIndex(-1);
    }
    popFilters_->SetListIndex(0);
    markModified();
}

} // namespace qv
