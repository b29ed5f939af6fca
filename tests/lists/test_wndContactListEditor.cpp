// The contact list editor of a document's local list: opened from the
// document's Mailing Lists page on a copy, edited in place, saved back into
// the document, and closed with or without its question.
#include "ListEditorTestSupport.h"
#include "lists/wndContactListEditor.h"
#include "settings/modGlobals.h"
#include "ui/base/ListEditorHost.h"
#include "ui/controls/ListBoxStriped.h"

#include <QLabel>
#include <QPushButton>

namespace qv::test
{
namespace
{

using Col = wndContactListEditor;

class ContactListEditorTest : public ListEditorTest
{
protected:
    // A document with the local list "Friends" (Alice, Bob; custom field 0
    // named "Tier") and its editor opened from the Mailing Lists page.
    wndContactListEditor* OpenEditor()
    {
        doc = Open();
        ContactListRef l = ContactList::Create();
        l->Name = QStringLiteral("Friends");
        l->UniqueID = doc->generateNewContactListUID();
        l->FieldNames[0] = QStringLiteral("Tier");
        for (const char* who : { "Alice", "Bob" }) {
            QVBContactRef c = QVBContact::Create();
            c->SetUniqueID(l->generateNewContactUID());
            c->SetFirstName(QString::fromLatin1(who));
            c->SetEMailAddress(QString::fromLatin1(who).toLower() + QStringLiteral("@example.com"));
            c->SetStatus(u"OK");
            c->SetCustomFieldValue(0, u"Gold");
            l->MyContacts().Append(c);
        }
        doc->xContactLists().push_back(l);
        doc->reloadLocalLists();
        doc->lstLocalLists->SetListIndex(0);
        return EditSelectedList<wndContactListEditor>();
    }
};

TEST_F(ContactListEditorTest, EditsAddsAndDeletesOnACopyUntilSaved)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WorkerKindOf(e), WorkerKind::ContactListEditor);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Friends (Local)"));
    EXPECT_FALSE(e->GetWindowModifiedVRX());
    ListBoxStriped* list = e->lstContacts();
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->Heading(Col::ColCustom0), QStringLiteral("Tier"));
    EXPECT_EQ(list->Heading(Col::ColCustom0 + 1), QStringLiteral("untitled 2"));
    EXPECT_EQ(list->Cell(1, Col::ColEMail), QStringLiteral("bob@example.com"));
    EXPECT_EQ(list->Cell(0, Col::ColCustom0), QStringLiteral("Gold"));
    EXPECT_EQ(e->lblCount()->text(), QStringLiteral("2 contacts"));
    // Opening the same list again brings this editor forward.
    doc->listsEdit();
    EXPECT_EQ(doc->WorkerWindows().size(), 1);

    Type(e, 0, Col::ColFirst, QStringLiteral("Alicia"));
    Type(e, 0, Col::ColCustom0 + 2, QStringLiteral("note"));
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    e->NewItem();
    ASSERT_EQ(list->RowCount(), 3);
    EXPECT_EQ(list->Cell(2, Col::ColStatus), QStringLiteral("OK"));
    Type(e, 2, Col::ColEMail, QStringLiteral("carol@example.org"));
    list->SetListIndex(1);
    e->DeleteSelected();
    ASSERT_EQ(editorConfirmations.size(), 1);
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(e->lblCount()->text(), QStringLiteral("2 contacts"));

    // The document's list is untouched until the editor saves.
    const ContactListRef stored = doc->xContactLists()[0];
    ASSERT_EQ(stored->MyContacts().Count(), 2);
    EXPECT_EQ(stored->MyContacts()[0]->FirstName(), QStringLiteral("Alice"));
    EXPECT_FALSE(doc->GetWindowModifiedVRX());

    ASSERT_TRUE(Choose(QStringLiteral("FileSave")));
    EXPECT_FALSE(e->GetWindowModifiedVRX());
    EXPECT_TRUE(doc->GetWindowModifiedVRX());
    const ContactListRef saved = doc->xContactLists()[0];
    EXPECT_NE(saved, e->TempContactList) << "the document gets a copy, not the working list";
    ASSERT_EQ(saved->MyContacts().Count(), 2);
    EXPECT_EQ(saved->MyContacts()[0]->FirstName(), QStringLiteral("Alicia"));
    EXPECT_EQ(saved->MyContacts()[0]->CustomFieldValue(2), QStringLiteral("note"));
    EXPECT_EQ(saved->MyContacts()[1]->EMailAddress(), QStringLiteral("carol@example.org"));
    EXPECT_EQ(saved->MyContacts()[1]->StatusView(), u"OK");
    EXPECT_NE(saved->MyContacts()[0]->UniqueID(), saved->MyContacts()[1]->UniqueID());
    EXPECT_EQ(saved->returnContactArrayPosFromEMail(u"carol@example.org"), 1);

    // Cancelling the delete question keeps the contacts.
    editorConfirmAnswer = false;
    list->SetListIndex(0);
    e->DeleteSelected();
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_FALSE(e->GetWindowModifiedVRX());
}

TEST_F(ContactListEditorTest, ClosingAsksOnlyWhenThereIsSomethingToSave)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    QPointer<wndContactListEditor> editor(e);
    Type(e, 0, Col::ColLast, QStringLiteral("Smith"));

    editorSaveAnswer = 2; // Cancel
    e->close();
    EXPECT_EQ(editorSaveAsked, 1);
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_TRUE(e->GetWindowModifiedVRX());

    editorSaveAnswer = 0; // Save
    e->close();
    EXPECT_EQ(editorSaveAsked, 2);
    EXPECT_FALSE(editor && editor->isVisible());
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts()[0]->LastNameView(), u"Smith");

    // Don't Save leaves the document's list as it was.
    wndContactListEditor* again = OpenEditor();
    ASSERT_NE(again, nullptr);
    Type(again, 1, Col::ColEMail, QStringLiteral("changed@example.com"));
    editorSaveAnswer = 1;
    again->close();
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts()[1]->EMailAddress(), QStringLiteral("bob@example.com"));
}

TEST_F(ContactListEditorTest, DeletingTheListClosesItsEditorWithoutAQuestion)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    QPointer<wndContactListEditor> editor(e);
    Type(e, 0, Col::ColFirst, QStringLiteral("Gone"));
    const ContactListRef working = e->TempContactList;
    doc->lstLocalLists->SetListIndex(0);
    doc->listsDelete(true);
    EXPECT_EQ(editorSaveAsked, 0);
    EXPECT_FALSE(editor && editor->isVisible());
    EXPECT_TRUE(doc->xContactLists().empty());

    // An editor whose list went behind its back says so instead of saving.
    auto* orphan = new wndContactListEditor(doc, working);
    orphan->show();
    EXPECT_FALSE(orphan->SaveList());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("could not be saved")));
    EXPECT_TRUE(doc->xContactLists().empty());
    orphan->setProperty("doNotSave", true);
    orphan->close();
}

TEST_F(ContactListEditorTest, AGlobalListIsEditedFromTheGlobalListsMenu)
{
    ContactListRef customers = ContactList::Create();
    customers->Name = QStringLiteral("Customers");
    customers->UniqueID = modGlobals::NextContactListID();
    QVBContactRef c = QVBContact::Create();
    c->SetUniqueID(customers->generateNewContactUID());
    c->SetEMailAddress(u"old@example.com");
    customers->MyContacts().Append(c);
    modGlobals::GlobalContactLists.push_back(customers);

    const auto globalEditors = [] {
        QList<wndContactListEditor*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<wndContactListEditor*>(w); e && e->IsGlobal() && e->isVisible())
                found << e;
        return found;
    };
    modGlobals::OpenGlobalListEditor(true, customers->UniqueID);
    ASSERT_EQ(globalEditors().size(), 1);
    wndContactListEditor* e = globalEditors().first();
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Customers (Global)"));
    modGlobals::OpenGlobalListEditor(true, customers->UniqueID);
    EXPECT_EQ(globalEditors().size(), 1) << "the open editor comes forward";

    Type(e, 0, Col::ColEMail, QStringLiteral("new@example.com"));
    EXPECT_EQ(modGlobals::GlobalContactLists[0]->MyContacts()[0]->EMailAddress(), QStringLiteral("old@example.com"));
    ASSERT_TRUE(e->SaveList());
    EXPECT_NE(modGlobals::GlobalContactLists[0], e->TempContactList);
    EXPECT_EQ(modGlobals::GlobalContactLists[0]->MyContacts()[0]->EMailAddress(), QStringLiteral("new@example.com"));
    e->close();
    EXPECT_EQ(editorSaveAsked, 0);
    EXPECT_TRUE(globalEditors().isEmpty());
}

// The windows the editor opens (import, export, mailbox checker) come
// through openers their folders install; without one the user is told.
TEST_F(ContactListEditorTest, OpenersGetTheEditorAndItsWorkingCopyAndAnImportBlocksClosing)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    QPointer<wndContactListEditor> editor(e);
    ResetListEditorWindowOpeners();

    EXPECT_FALSE(OpenContactImport(*e));
    EXPECT_FALSE(OpenContactExport(*e));
    EXPECT_FALSE(OpenMailboxChecker(*e));
    ASSERT_EQ(messages.Messages().size(), 3u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("import window is not available")));
    EXPECT_TRUE(messages.Messages()[1].message.contains(QStringLiteral("export window is not available")));
    EXPECT_TRUE(messages.Messages()[2].message.contains(QStringLiteral("Checker is not available")));
    EXPECT_EQ(e->TempContactList->MyContacts().Count(), 2);
    EXPECT_FALSE(e->GetWindowModifiedVRX());
    messages.Clear();

    // An importer appends to the working copy; closing the editor meanwhile
    // is refused with a message, and the stored list is untouched.
    std::unique_ptr<ListEditorHost::ImportRunning> running;
    SetContactImportOpener([&](ListEditorHost& host) {
        EXPECT_EQ(host.EditorWindow(), e);
        EXPECT_EQ(host.WorkingVariableList(), nullptr);
        running = std::make_unique<ListEditorHost::ImportRunning>(host);
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(host.WorkingContactList()->generateNewContactUID());
        c->SetEMailAddress(u"imported@example.com");
        host.WorkingContactList()->MyContacts().Append(c);
    });
    e->lstContacts()->SetListIndex(1);
    std::vector<int> exported;
    QPointer<QWidget> exportWindow;
    SetContactExportOpener([&](ListEditorHost& host) {
        exported = host.SelectedItemIndexes();
        exportWindow = new QWidget;
        exportWindow->setAttribute(Qt::WA_DeleteOnClose);
        exportWindow->show();
        host.AddOwnedWindow(exportWindow);
    });
    EXPECT_TRUE(OpenContactExport(*e));
    EXPECT_EQ(exported, std::vector<int>({ 1 }));
    EXPECT_EQ(e->OwnedWindows(), QList<QWidget*>({ exportWindow.data() }));

    EXPECT_TRUE(OpenContactImport(*e));
    EXPECT_TRUE(e->IsImportRunning());
    editorSaveAnswer = 1; // Don't Save, were it asked
    e->close();
    ASSERT_TRUE(editor && editor->isVisible());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("import into it is running")));
    EXPECT_TRUE(RunUntil([&] { return exportWindow.isNull(); })) << "the editor closes the windows it opened";
    EXPECT_EQ(editorSaveAsked, 0);

    running.reset();
    e->WorkingCopyChanged();
    EXPECT_EQ(e->lstContacts()->RowCount(), 3);
    EXPECT_EQ(e->lblCount()->text(), QStringLiteral("3 contacts"));
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts().Count(), 2);
    e->close();
    EXPECT_FALSE(editor && editor->isVisible());
    EXPECT_EQ(editorSaveAsked, 1);
    ResetListEditorWindowOpeners();
}

} // namespace
} // namespace qv::test
