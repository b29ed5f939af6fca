/*
 * Tests the list that shows which contacts a filtered mailing will reach. The helpers build
 * contacts and a contact list with predictable custom fields. Each test fills a cLSTFilteredEmails
 * through ShowFilterContacts and then reads back its headings, cells and row lookups. Contacts
 * flagged to be ignored during mail get no row. Rows are found by the contact itself, and this
 * still holds after a sort.
 */
#include "filters/gui/cLSTFilteredEmails.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{

// The last name is the first name plus "son", so "A" gives "Ason". Custom field k holds the first
// name plus k ("A0" … "A11"), except field 3, which stays empty.
QVBContactRef contact(const QString& first, const QString& email, bool ignore = false)
{
    QVBContactRef c = QVBContact::Create();
    c->SetFirstName(first);
    c->SetLastName(first + QStringLiteral("son"));
    c->SetEMailAddress(email);
    c->SetStatus(QStringLiteral("OK"));
    c->SetIgnoreDuringMail(ignore);
    // Field 3 lands in column 5 + 3 = 8. That is the column the row test expects to be empty.
    for (int k = 0; k < QVBContact::kCustomFieldCount; ++k)
        c->SetCustomFieldValue(k, k == 3 ? QString() : first + QString::number(k));
    return c;
}

// Custom field k is headed "Field k+1". Index 5 is left empty, so column 5 + 5 = 10 gets an empty
// heading.
ContactListRef listOf(const std::vector<QVBContactRef>& contacts)
{
    ContactListRef list = ContactList::Create();
    for (int k = 0; k < QVBContact::kCustomFieldCount; ++k)
        list->FieldNames[static_cast<size_t>(k)] = k == 5 ? QString() : QStringLiteral("Field %1").arg(k + 1);
    for (const QVBContactRef& c : contacts)
        list->MyContacts().Append(c);
    return list;
}

} // namespace

// An empty list and a list whose contacts are all ignored must both give 5 fixed columns plus 12
// custom columns (17 in all) and no rows.
TEST(cLSTFilteredEmails, EmptyOrAllIgnoredListGivesTheHeadedColumnsAndNoRows)
{
    for (const auto& contacts : { std::vector<QVBContactRef> {},
             std::vector<QVBContactRef> { contact("A", "a@x.org", true), contact("B", "b@x.org", true) } }) {
        cLSTFilteredEmails list;
        list.ShowFilterContacts(*listOf(contacts));
        ASSERT_EQ(list.ColumnCount(), 17);
        EXPECT_EQ(list.ListCount(), 0);
        const QStringList fixed = { "First Name", "Last Name", "E-mail Address", "Status", "Date Subscribed" };
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(list.Heading(c), fixed[c]);
        EXPECT_EQ(list.Heading(5), QStringLiteral("Field 1"));
        EXPECT_EQ(list.Heading(10), QString()); // an empty field name heads its column as it is
        EXPECT_EQ(list.Heading(16), QStringLiteral("Field 12"));
        // ColumnWidths is a comma-separated text with one width per column, and at least one of
        // the widths is 175.
        EXPECT_EQ(list.ColumnWidths().split(',').size(), 17);
        EXPECT_TRUE(list.ColumnWidths().split(',').contains(QStringLiteral("175")));
    }
}

// B is ignored, so A takes row 0 and C takes row 1 in list order. The date column shows LongDate,
// or an empty cell when the contact has no date.
TEST(cLSTFilteredEmails, OneRowPerMailedContactInListOrder)
{
    QVBContactRef dated = contact("A", "a@x.org");
    dated->SetDateSubscribed(Date::FromDateTime(QDateTime(QDate(2024, 3, 9), QTime(10, 0))));
    QVBContactRef undated = contact("C", "c@x.org");
    undated->SetDateSubscribed(std::nullopt);
    ContactListRef contacts = listOf({ dated, contact("B", "b@x.org", true), undated });
    cLSTFilteredEmails list;
    // The widget is sized and shown so that grab() at the end actually paints rows.
    list.resize(600, 200);
    list.show();
    list.ShowFilterContacts(*contacts);

    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.LastIndex(), 1);
    EXPECT_EQ(list.Cell(0, 0), QStringLiteral("A"));
    EXPECT_EQ(list.Cell(0, 1), QStringLiteral("Ason"));
    EXPECT_EQ(list.Cell(0, 2), QStringLiteral("a@x.org"));
    EXPECT_EQ(list.Cell(0, 3), QStringLiteral("OK"));
    EXPECT_EQ(list.Cell(0, 4), dated->dateSubscribed()->LongDate());
    EXPECT_TRUE(list.Cell(0, 4).contains(QStringLiteral("2024")));
    EXPECT_EQ(list.Cell(0, 5), QStringLiteral("A0"));
    EXPECT_EQ(list.Cell(0, 8), QString()); // the empty custom field
    EXPECT_EQ(list.Cell(0, 16), QStringLiteral("A11"));
    EXPECT_EQ(list.Cell(1, 0), QStringLiteral("C"));
    EXPECT_EQ(list.Cell(1, 4), QString()); // no subscription date: an empty cell
    EXPECT_FALSE(list.RowPicture().isNull());

    // The sender's way: find the columns by heading and the row by address.
    const int mail = list.GetColumnFromHeader(QStringLiteral("E-mail Address"));
    const int status = list.GetColumnFromHeader(QStringLiteral("Status"));
    EXPECT_EQ(mail, 2);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(list.IndexOf(QStringLiteral("c@x.org"), mail, 0), 1);
    EXPECT_EQ(list.DefaultRowHeight(), 22);
    EXPECT_TRUE(list.UseAlternateRows);
    EXPECT_TRUE(list.ScrollBarHorizontal());
    EXPECT_FALSE(list.grab().isNull()); // paints the row pictures without fault
}

// Two contacts share an address, so a lookup by address could not tell them apart; RowOfContact
// can. Ignored and unlisted contacts give -1, and SetContactStatus returns false for them.
TEST(cLSTFilteredEmails, RowsAreFoundByContactNotByAddress)
{
    QVBContactRef first = contact("A", "same@x.org");
    QVBContactRef second = contact("B", "same@x.org");
    QVBContactRef ignored = contact("C", "c@x.org", true);
    QVBContactRef stranger = contact("D", "d@x.org");
    ContactListRef contacts = listOf({ first, ignored, second });
    cLSTFilteredEmails list;
    list.ShowFilterContacts(*contacts);

    EXPECT_EQ(list.RowOfContact(*first), 0);
    EXPECT_EQ(list.RowOfContact(*second), 1);
    EXPECT_EQ(list.RowOfContact(*ignored), -1);
    EXPECT_EQ(list.RowOfContact(*stranger), -1);
    EXPECT_TRUE(list.SetContactStatus(*second, QStringLiteral("Sent Successfully")));
    EXPECT_EQ(list.Cell(1, 3), QStringLiteral("Sent Successfully"));
    EXPECT_EQ(list.Cell(0, 3), QStringLiteral("OK"));
    EXPECT_FALSE(list.SetContactStatus(*stranger, QStringLiteral("Sent Successfully")));

    // Sorted by first name, descending: each contact keeps its own row.
    list.SetSortedColumn(0);
    // A direction of -1 sorts descending, so B moves to row 0 and A to row 1. The status set
    // before the sort stays with B's row.
    list.SetColumnSortDirection(0, -1);
    list.Sort();
    ASSERT_EQ(list.Cell(0, 0), QStringLiteral("B"));
    EXPECT_EQ(list.RowOfContact(*first), 1);
    EXPECT_EQ(list.RowOfContact(*second), 0);
    EXPECT_TRUE(list.SetContactStatus(*first, QStringLiteral("Cancelled")));
    EXPECT_EQ(list.Cell(1, 3), QStringLiteral("Cancelled"));
    EXPECT_EQ(list.Cell(0, 3), QStringLiteral("Sent Successfully"));
}
