// The contact details window and the field names sheet of the contact list
// editor: a new contact and an existing one written back through Done, the
// window of a contact deleted meanwhile, and field names checked and
// carried into the list and the document.
#include "ListEditorTestSupport.h"
#include "lists/wndContactDetails.h"
#include "lists/wndContactListEditor.h"
#include "lists/wndFieldNames.h"
#include "ui/base/TBContactList.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/TextFieldUndo_OLD.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace qv::test
{
namespace
{

using Col = wndContactListEditor;

// Fixture for the contact details window and the field names sheet. It builds a document holding
// one list with one contact and opens that list's editor.
class ContactDetailsTest : public ListEditorTest
{
protected:
    // Builds the list "Club" with custom fields 0 and 6 named, and one contact with an address, a
    // status, a value in field 6 and no subscription date. It puts the list into a fresh document,
    // selects it and opens its editor, then waits for the rows to load. It returns null if no
    // editor opened.
    wndContactListEditor* OpenEditor()
    {
        doc = Open();
        ContactListRef l = ContactList::Create();
        l->Name = QStringLiteral("Club");
        l->UniqueID = doc->generateNewContactListUID();
        l->FieldNames[0] = QStringLiteral("Tier");
        l->FieldNames[6] = QStringLiteral("City");
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(l->generateNewContactUID());
        c->SetFirstName(u"Ada");
        c->SetEMailAddress(u"ada@example.com");
        c->SetStatus(u"Send Error: Mailbox Unavailable");
        c->SetCustomFieldValue(6, u"Paris");
        // With no date, the edit window shows "Subscribed: unknown".
        c->SetDateSubscribed(std::nullopt);
        l->MyContacts().Append(c);
        doc->xContactLists().push_back(l);
        // The document's list box is refilled from xContactLists, so row 0 selected next is this
        // list.
        doc->reloadLocalLists();
        doc->lstLocalLists->SetListIndex(0);
        auto* e = EditSelectedList<wndContactListEditor>();
        if (e)
            EXPECT_TRUE(RunUntil([e] { return !e->IsLoading(); }));
        return e;
    }

    // The first visible window of type W among those the editor owns, or null if there is none.
    // Hidden windows are passed over.
    template <class W> static W* Owned(wndContactListEditor* e)
    {
        for (QWidget* w : e->OwnedWindows())
            if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
                return found;
        return nullptr;
    }

    // Gives the field focus and types the text as key events, instead of setting it directly.
    static void TypeInto(QWidget* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
};

TEST_F(ContactDetailsTest, ANewContactIsAddedOnDoneOnly)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    // New on the toolbar opens a details window on a fresh contact.
    QTest::mouseClick(e->TBContactList1()->widgetForAction(e->TBContactList1()->TBNew), Qt::LeftButton);
    wndContactDetails* d = Owned<wndContactDetails>(e);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Contact Details"));
    EXPECT_EQ(d->size(), QSize(600, 374));
    // The new contact carries UniqueID -1 until Done adds it to the list.
    EXPECT_EQ(d->TempContact->UniqueID(), -1);
    EXPECT_EQ(d->popStatus()->currentText(), QStringLiteral("OK"));
    // The status box offers 18 entries and starts at OK for a new contact.
    EXPECT_EQ(d->popStatus()->count(), 18);
    EXPECT_EQ(d->lblCustomField(0)->text(), QStringLiteral("Tier"));
    // A custom field without a name shows a single space as its label.
    EXPECT_EQ(d->lblCustomField(1)->text(), QStringLiteral(" "));
    EXPECT_TRUE(d->txtDateSubscribed()->text().startsWith(QStringLiteral("Subscribed: ")));
    // A new contact has a subscription date, so the label shows a date, not "unknown".
    EXPECT_NE(d->txtDateSubscribed()->text(), QStringLiteral("Subscribed: unknown"));

    TypeInto(d->txtFirstName(), QStringLiteral("Grace"));
    TypeInto(d->txtEMail(), QStringLiteral("grace@example.com"));
    TypeInto(d->txtCustomField(9), QStringLiteral("ten"));
    EXPECT_EQ(e->TempContactList->MyContacts().Count(), 1) << "nothing reaches the list before Done";
    // Typing goes into TempContact, the window's working copy: custom field 9 holds the text while
    // the list still has one contact.
    EXPECT_EQ(d->TempContact->CustomFieldValue(9), QStringLiteral("ten"));
    EXPECT_EQ(d->TempContact->CustomFieldValue(8), QString());
    QPointer<wndContactDetails> window(d);
    QTest::mouseClick(d->btnDone(), Qt::LeftButton);
    // Done closes and deletes the window. The QPointer turns null once the window is destroyed,
    // and RunUntil waits for that.
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(e->TempContactList->MyContacts().Count(), 2);
    const QVBContactRef added = e->TempContactList->MyContacts()[1];
    EXPECT_EQ(added->FirstName(), QStringLiteral("Grace"));
    EXPECT_EQ(added->StatusView(), u"OK");
    // The list's only contact holds the UID before it, so the added contact gets 2.
    EXPECT_EQ(added->UniqueID(), 2);
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    // Done reloads the editor's rows, so the row count is read only after loading ends.
    ASSERT_TRUE(RunUntil([e] { return !e->IsLoading(); }));
    EXPECT_EQ(e->lstContacts()->RowCount(), 2);

    // Cancel (or Escape) writes nothing.
    e->SetWindowModifiedVRX(false);
    e->ToolbarHandleClick(QStringLiteral("TBNew"));
    d = Owned<wndContactDetails>(e);
    ASSERT_NE(d, nullptr);
    TypeInto(d->txtLastName(), QStringLiteral("Nobody"));
    window = d;
    // Escape closes the window as Cancel does: the list keeps two contacts and the editor stays
    // unmodified.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    EXPECT_EQ(e->TempContactList->MyContacts().Count(), 2);
    EXPECT_FALSE(e->GetWindowModifiedVRX());
}

TEST_F(ContactDetailsTest, AnExistingContactIsReplacedInPlaceAndADeletedOneComesBack)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    e->lstContacts()->SetListIndex(0);
    // Return on a selected row opens that contact for editing.
    QTest::keyClick(e->lstContacts(), Qt::Key_Return);
    wndContactDetails* d = Owned<wndContactDetails>(e);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtFirstName()->text(), QStringLiteral("Ada"));
    // The cursor sits after the three letters of the first name.
    EXPECT_EQ(d->txtFirstName()->cursorPosition(), 3);
    EXPECT_EQ(d->popStatus()->currentText(), QStringLiteral("Send Error: Mailbox Unavailable"));
    EXPECT_EQ(d->txtCustomField(6)->text(), QStringLiteral("Paris"));
    EXPECT_EQ(d->lblCustomField(6)->text(), QStringLiteral("City"));
    EXPECT_EQ(d->txtDateSubscribed()->text(), QStringLiteral("Subscribed: unknown"));
    EXPECT_FALSE(e->GetWindowModifiedVRX()) << "filling the window changes nothing";

    d->popStatus()->setFocus();
    // The status box can be edited. Its text is replaced with a status not in its list, and Done
    // stores that text as typed.
    d->popStatus()->lineEdit()->selectAll();
    QTest::keyClicks(d->popStatus()->lineEdit(), QStringLiteral("My own status"));
    TypeInto(d->txtLastName(), QStringLiteral("Lovelace"));
    const QVBContactRef before = e->TempContactList->MyContacts()[0];
    QPointer<wndContactDetails> window(d);
    // Return in a text field acts as Done.
    QTest::keyClick(d->txtLastName(), Qt::Key_Return);
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(e->TempContactList->MyContacts().Count(), 1);
    const QVBContactRef after = e->TempContactList->MyContacts()[0];
    // Done puts a new contact object at the same position with the same UniqueID, instead of
    // changing the old object.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->UniqueID(), before->UniqueID());
    EXPECT_EQ(after->LastNameView(), u"Lovelace");
    EXPECT_EQ(after->StatusView(), u"My own status");
    EXPECT_EQ(before->LastNameView(), u"") << "the window worked on its own copy";

    // A contact that left the list while its window was open is added
    // again, with a message, never written at position -1.
    ASSERT_TRUE(RunUntil([e] { return !e->IsLoading(); }));
    e->lstContacts()->SetListIndex(0);
    e->ToolbarHandleClick(QStringLiteral("TBEdit"));
    d = Owned<wndContactDetails>(e);
    ASSERT_NE(d, nullptr);
    // Emptying the list while the window is open leaves its contact with no position to be written
    // to.
    e->TempContactList->MyContacts().Clear();
    window = d;
    // Calls the button's handler directly, as a click would.
    d->btnDone_Action();
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(e->TempContactList->MyContacts().Count(), 1);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("added again")));
}

TEST_F(ContactDetailsTest, FieldNamesAreCheckedAndReachTheListAndTheDocument)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    // Opens the field names sheet from the toolbar and returns it if it is visible.
    const auto openSheet = [&] {
        QTest::mouseClick(e->TBContactList1()->widgetForAction(e->TBContactList1()->TBFieldNames), Qt::LeftButton);
        return Owned<wndFieldNames>(e);
    };
    wndFieldNames* f = openSheet();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Field Names"));
    // The sheet starts from the names stored in the working list.
    EXPECT_EQ(f->txtFieldName(0)->text(), QStringLiteral("Tier"));
    EXPECT_EQ(f->txtFieldName(6)->text(), QStringLiteral("City"));

    // field is the box to change, name its new text, and refused says whether Done must reject it.
    struct Case {
        int field;
        const char* name;
        bool refused;
    };
    // Each case starts from the stored names; two empty names are repeats.
    const Case cases[] = {
        { 1, "tier", true },
        { 1, "E-mail Address", true },
        { 1, "SUBSCRIBED DATE", true },
        { 1, " Status", false },
        { 1, "Everywhere", false },
    };
    // Every box is reset to Tier and f1 to f11 first, so only the case's own box can clash. "tier"
    // repeats Tier ignoring case. The next two repeat built-in column names ignoring case. "
    // Status" with its leading space is accepted, so names are compared untrimmed. "Everywhere" is
    // accepted.
    for (const Case& c : cases) {
        for (int i = 0; i < 12; ++i)
            f->txtFieldName(i)->setText(i == 0 ? QStringLiteral("Tier") : QStringLiteral("f%1").arg(i));
        f->txtFieldName(c.field)->setText(QString::fromLatin1(c.name));
        messages.Clear();
        // Done checks the names before anything is stored.
        f->btnDone_Action();
        EXPECT_EQ(messages.Messages().size(), c.refused ? 1u : 0u) << c.name;
        if (c.refused) {
            EXPECT_TRUE(messages.Messages()[0].message.startsWith(
                QStringLiteral("Field names are not all unique, please correct to continue.")));
            // A refused sheet stays open so the names can be corrected.
            EXPECT_TRUE(f->isVisible());
        } else {
            EXPECT_EQ(e->TempContactList->FieldNames[1], QString::fromLatin1(c.name));
            EXPECT_EQ(e->lstContacts()->Heading(Col::ColCustom0 + 1), QString::fromLatin1(c.name));
            // An accepted name closes the sheet, so it is opened again for the next case.
            f = openSheet();
            ASSERT_NE(f, nullptr);
        }
    }
    // Two empty names repeat each other.
    for (int i = 0; i < 12; ++i)
        f->txtFieldName(i)->clear();
    messages.Clear();
    f->btnDone_Action();
    EXPECT_EQ(messages.Messages().size(), 1u);
    // Cancel closes the sheet without storing the empty names.
    QTest::mouseClick(f->btnCancel(), Qt::LeftButton);

    // The names go into the document with the list; the values stay in
    // their columns.
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    ASSERT_TRUE(e->SaveList());
    // The last accepted name was Everywhere, so the document's copy of field 1 holds it.
    EXPECT_EQ(doc->xContactLists()[0]->FieldNames[1], QStringLiteral("Everywhere"));
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts()[0]->CustomFieldValue(6), QStringLiteral("Paris"));
}

} // namespace
} // namespace qv::test
