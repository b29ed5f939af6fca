// The rows: their headings, sorting, the count line, the status of a row,
// the numbers column and the keys and clicks of the list.
#include "lists/wndContactListEditor.h"

#include "framework/TextCompare.h"
#include "ui/base/TBContactList.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/UtilityButtonBar.h"

#include <QDate>
#include <QLocale>
#include <unordered_map>

namespace qv
{

void wndContactListEditor::LoadHeaderNames()
{
    ListBoxStriped* list = lstContacts();
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i) {
        const QString name = TempContactList->FieldNames[static_cast<size_t>(i)];
        // An empty field name gets a single space as its heading.
        list->SetHeading(ColCustom0 + i, name.isEmpty() ? QStringLiteral(" ") : name);
    }
    // Every column whose heading is "Date Subscribed" is marked as a date column, including a
    // custom column that the user named that way.
    dateColumns_.assign(ColumnCount, false);
    for (int c = 0; c < ColumnCount; ++c)
        dateColumns_[static_cast<size_t>(c)] = TextEquals(list->Heading(c), u"Date Subscribed");
}

// Returning false gives no result for the pair: the column is not a date column, or a date in it
// could not be read. When it returns true, result holds -1, 0 or 1.
bool wndContactListEditor::lstContacts_CompareRows(int row1, int row2, int column, int& result)
{
    if (column < 0 || column >= ColumnCount || !dateColumns_[static_cast<size_t>(column)])
        return false;
    ListBoxStriped* list = lstContacts();
    qint64 a = 0;
    qint64 b = 0;
    if (column == ColDate) {
        // The loader keeps each row's day beside its date text.
        const QVariant da = list->CellTag(row1, column);
        const QVariant db = list->CellTag(row2, column);
        // Contacts without a date come after the dated ones, so that the
        // order stays one order (text and dates do not compare).
        if (!da.isValid() || !db.isValid()) {
            // Example: if row1 has a date and row2 has none, result is -1 and the dated row comes
            // first. Two undated rows compare equal.
            result = da.isValid() == db.isValid() ? 0 : da.isValid() ? -1 : 1;
            return true;
        }
        a = da.toLongLong();
        b = db.toLongLong();
    } else {
        const auto parse = [](const QString& text) {
            // Text in other date columns is parsed in the locale's long format first, then the
            // short one.
            QDate d = QLocale().toDate(text, QLocale::LongFormat);
            if (!d.isValid())
                d = QLocale().toDate(text, QLocale::ShortFormat);
            return d;
        };
        const QDate da = parse(list->Cell(row1, column));
        if (!da.isValid())
            return false;
        const QDate db = parse(list->Cell(row2, column));
        if (!db.isValid())
            return false;
        a = da.toJulianDay();
        b = db.toJulianDay();
    }
    result = a < b ? -1 : a > b ? 1 : 0;
    return true;
}

void wndContactListEditor::UpdateCount()
{
    ListBoxStriped* list = lstContacts();
    const int rows = list->RowCount();
    // Example: 1 row gives " 1 contact"; 5 rows with 2 selected give "5 contacts | 2 selected".
    QString caption = rows == 1 ? QStringLiteral(" 1 contact") : QString::number(rows) + QStringLiteral(" contacts");
    const int selected = list->SelCount();
    if (selected == 1) {
        const int pos
            = TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(list->ListIndex(), ColNumber).toInt());
        if (pos >= 0)
            caption += QStringLiteral(" | Position: ") + QString::number(pos + 1);
    } else if (selected > 1) {
        caption += QStringLiteral(" | ") + QString::number(selected) + QStringLiteral(" selected");
    }
    cvsStatusBar_->SetCaption(caption);
}

void wndContactListEditor::UpdateRowStatusFromUID(int32_t uniqueID, const QString& status)
{
    setRowStatus(rowOfUniqueID(uniqueID), status);
    SetWindowModifiedVRX(true);
}

void wndContactListEditor::UpdateRowStatusAt(int position, int32_t uniqueID, const QString& status)
{
    const ListBoxStriped* list = lstContacts();
    // The position is used as the row only if that row's tag still holds this ID. Otherwise the
    // row is found through rowOfUniqueID.
    const bool shown
        = position >= 0 && position < list->RowCount() && list->CellTag(position, ColNumber).toInt() == uniqueID;
    setRowStatus(shown ? position : rowOfUniqueID(uniqueID), status);
}

void wndContactListEditor::setRowStatus(int row, const QString& status)
{
    // A negative row means the contact is not in the list, and nothing changes.
    if (row >= 0) {
        ListBoxStriped* list = lstContacts();
        list->SetCell(row, ColStatus, status);
        list->viewport()->update();
    }
}

void wndContactListEditor::PrepareRowLookup()
{
    // A few rows spread over the list tell whether row n shows contact n.
    const ListBoxStriped* list = lstContacts();
    const RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    const int rows = list->RowCount();
    bool inOrder = rows == contacts.Count();
    // Samples 16 rows spread evenly over the list. With 100 rows, k gives (99*k)/15: rows 0, 6, 13
    // and so on up to 99. Each sampled row must show the contact at the same array position.
    for (int k = 0; inOrder && k < 16 && rows > 0; ++k) {
        const int row = static_cast<int>(static_cast<int64_t>(rows - 1) * k / 15);
        inOrder = list->CellTag(row, ColNumber).toInt() == contacts[row]->UniqueID();
    }
    if (!inOrder)
        rowOfUniqueID(INT32_MIN);
}

int wndContactListEditor::rowOfUniqueID(int32_t uniqueID)
{
    const ListBoxStriped* list = lstContacts();
    const int rows = list->RowCount();
    const auto shownAt
        = [&](int row) { return row >= 0 && row < rows && list->CellTag(row, ColNumber).toInt() == uniqueID; };
    const auto known = rowOfUID_.find(uniqueID);
    // A cached row is trusted only after checking that it still shows this ID.
    if (known != rowOfUID_.end() && shownAt(known->second))
        return known->second;
    // Not known and the rows are as they were when the index was built:
    // the contact is not shown.
    if (known == rowOfUID_.end() && !rowsMoved_ && rowOfUIDCount_ == rows)
        return -1;
    rowOfUID_.clear();
    rowOfUID_.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        rowOfUID_.emplace(list->CellTag(row, ColNumber).toInt(), row);
    rowsMoved_ = false;
    rowOfUIDCount_ = rows;
    const auto found = rowOfUID_.find(uniqueID);
    return found == rowOfUID_.end() ? -1 : found->second;
}

void wndContactListEditor::FixArrayPosColumn()
{
    // Maps each unique ID to its current array position, then rewrites the number column of every
    // row. Rows whose ID is no longer in the list keep their old number.
    std::unordered_map<int32_t, int> positions;
    const RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    positions.reserve(static_cast<size_t>(contacts.Count()));
    for (int i = 0; i < contacts.Count(); ++i)
        positions.emplace(contacts[i]->UniqueID(), i);
    ListBoxStriped* list = lstContacts();
    for (int row = 0; row < list->RowCount(); ++row) {
        const auto it = positions.find(list->CellTag(row, ColNumber).toInt());
        if (it != positions.end())
            list->SetCell(row, ColNumber, QString::number(it->second));
    }
}

void wndContactListEditor::lstContacts_Change()
{
    const int selected = lstContacts()->SelCount();
    // Delete needs any selection; Edit needs exactly one selected row, matching what
    // ToolbarHandleClick accepts for edit.
    toolbar_->TbDelete->setEnabled(selected > 0);
    toolbar_->TBEdit->setEnabled(selected == 1);
    UpdateCount();
}

bool wndContactListEditor::lstContacts_KeyDown(const QString& key)
{
    if (key.isEmpty())
        return false;
    const ushort code = key.at(0).unicode();
    // Return (13) or Enter (3) edits, and Backspace (8) or Delete (127) deletes. Both count as
    // handled even when nothing is selected.
    if (code == 13 || code == 3) {
        if (lstContacts()->SelCount() > 0)
            ToolbarHandleClick(CommandID("edit"));
        return true;
    }
    if (code == 8 || code == 127) {
        if (lstContacts()->SelCount() > 0)
            ToolbarHandleClick(CommandID("delete"));
        return true;
    }
    return false;
}

void wndContactListEditor::lstContacts_DoubleClick()
{
    if (lstContacts()->SelCount() > 0)
        ToolbarHandleClick(CommandID("edit"));
}

} // namespace qv
