#pragma once

#include "model/ContactList.h"
#include "ui/controls/MegaListbox.h"

#include <QImage>
#include <unordered_map>

namespace qv
{

// The recipients of one mailing, as the send-progress window lists them: one
// row per contact of the mailing's list that is to be mailed (its
// IgnoreDuringMail is false), in list order, with first name, last name,
// e-mail address, status, subscription date (long date text, empty when the
// contact has none) and the list's custom fields, 5 + 12 columns headed
// "First Name", "Last Name", "E-mail Address", "Status", "Date Subscribed"
// and the list's field names. Every row shows the contact icon.
//
// The sender finds a contact's row with RowOfContact (by the contact itself,
// so two contacts with one address keep their own rows) and writes its status
// with SetContactStatus. The list keeps no reference to the contacts: the
// contact's address serves only as its identity while the mailing runs. Each
// row carries its contact's number as its row tag, so a row is found by its
// contact whatever order the user sorted the rows into.
class cLSTFilteredEmails : public MegaListbox
{
    Q_OBJECT
public:
    explicit cLSTFilteredEmails(QWidget* parent = nullptr);

    // Sets the columns and headings and appends one row per contact to be
    // mailed (rows already there stay). Fills the list in one step.
    void ShowFilterContacts(const ContactList& list);

    // The row showing contact, -1 when it has none.
    int RowOfContact(const QVBContact& contact) const;
    // Writes status into the "Status" cell of contact's row; false when the
    // contact has no row or the list no "Status" column.
    bool SetContactStatus(const QVBContact& contact, const QString& status);

    // The picture every row shows (the contact icon).
    const QImage& RowPicture() const { return rowPicture_; }

private:
    void Event_Open();
    bool paintCellText(ListCellGraphics& g, int row, int column, int x, int y);
    void RefreshRowsOfContacts() const;
    // The column widths for columnCount columns at the list's present width.
    QString ColumnWidthsFor(int columnCount) const;

    QImage rowPicture_;
    // Contact numbers (the row tags) and where each contact's row was last
    // seen; refreshed from the row tags when the rows have moved.
    std::unordered_map<const QVBContact*, int> numberOfContact_;
    mutable std::vector<int> rowOfNumber_;
};

} // namespace qv
