// The contact list editor: opened on a copy of a document's or a global
// list, its rows loaded in the background, searched, coloured, sorted and
// counted; saved back or closed with its question; and the windows its
// toolbar opens through their openers.
#include "ListEditorTestSupport.h"
#include "compose/DocumentWorkers.h"
#include "lists/threadLoadContacts.h"
#include "lists/wndContactDetails.h"
#include "lists/wndContactListEditor.h"
#include "model/ContactCompaction.h"
#include "model/ListsBeingMailed.h"
#include "settings/modGlobals.h"
#include "ui/base/ListEditorHost.h"
#include "ui/base/TBContactList.h"
#include "ui/controls/BluebarVRX.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "ui/controls/UtilityButtonBar.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <optional>

namespace qv::test
{
namespace
{

using Col = wndContactListEditor;

// One contact's values for MakeList. custom0 fills custom field 0.
struct Person {
    const char* first;
    const char* last;
    const char* email;
    const char* status;
    const char* custom0;
};

// Fixture that opens the contact list editor on a list in a fresh document and answers the
// toolbar's questions. Confirm records each message and returns editorConfirmAnswer.
// SkipConfirmation returns skipConfirmation, which stands for the delete-at-once key being held.
class ContactListEditorTest : public ListEditorTest
{
protected:
    void SetUp() override
    {
        ListEditorTest::SetUp();
        wndContactListEditor::toolbarQuestions().Confirm = [this](wndContactListEditor* e, const QString& message) {
            // A confirmation must never be asked while the editor's wMsg window is up.
            EXPECT_TRUE(e->wMsg.isNull());
            editorConfirmations << message;
            return editorConfirmAnswer;
        };
        wndContactListEditor::toolbarQuestions().SkipConfirmation = [this] { return skipConfirmation; };
    }
    void TearDown() override
    {
        // The toolbar questions, the openers and the live-search setting are static and shared by
        // every test. They are reset here before the base fixture tears down the document.
        wndContactListEditor::ResetToolbarQuestions();
        ResetListEditorWindowOpeners();
        modGlobals::EnableLiveSearch = false;
        ListEditorTest::TearDown();
    }

    // Builds an unsaved list called name, with custom field 0 named Tier. It adds one contact per
    // Person, in order, each with a UID from the list. Contacts get no subscription date from
    // here.
    static ContactListRef MakeList(const QString& name, std::initializer_list<Person> people)
    {
        ContactListRef l = ContactList::Create();
        l->Name = name;
        l->FieldNames[0] = QStringLiteral("Tier");
        for (const Person& p : people) {
            QVBContactRef c = QVBContact::Create();
            c->SetUniqueID(l->generateNewContactUID());
            c->SetFirstName(QString::fromUtf8(p.first));
            c->SetLastName(QString::fromUtf8(p.last));
            c->SetEMailAddress(QString::fromUtf8(p.email));
            c->SetStatus(QString::fromUtf8(p.status));
            c->SetCustomFieldValue(0, QString::fromUtf8(p.custom0));
            l->MyContacts().Append(c);
        }
        return l;
    }

    // A document with the local list "Friends" (Alice, Bob; custom field 0
    // named "Tier") and its editor opened from the Mailing Lists page, its
    // rows loaded.
    wndContactListEditor* OpenEditor(ContactListRef l = nullptr)
    {
        if (!l)
            l = MakeList(QStringLiteral("Friends"),
                { { "Alice", "", "alice@example.com", "OK", "Gold" }, { "Bob", "", "bob@example.com", "OK", "Gold" } });
        doc = Open();
        l->UniqueID = doc->generateNewContactListUID();
        doc->xContactLists().push_back(l);
        doc->reloadLocalLists();
        // The new list is the last row of the document's list box. Selecting it is what listsEdit
        // opens.
        doc->lstLocalLists->SetListIndex(doc->lstLocalLists->RowCount() - 1);
        wndContactListEditor* e = EditSelectedList<wndContactListEditor>();
        if (e)
            EXPECT_TRUE(Loaded(e));
        return e;
    }

    // True once the editor's background load has ended within RunUntil's wait.
    static bool Loaded(wndContactListEditor* e)
    {
        return RunUntil([e] { return !e->IsLoading(); });
    }

    // Types text into the search field and presses Return.
    static void Search(wndContactListEditor* e, const QString& text)
    {
        e->txtSearch()->setFocus();
        e->txtSearch()->selectAll();
        // keyClicks with an empty text sends no keys, so an empty search is typed as Backspace
        // over the selected text.
        if (text.isEmpty())
            QTest::keyClick(e->txtSearch(), Qt::Key_Backspace);
        else
            QTest::keyClicks(e->txtSearch(), text);
        // Return runs the search, and the helper then waits for the reload that the search starts.
        QTest::keyClick(e->txtSearch(), Qt::Key_Return);
        EXPECT_TRUE(Loaded(e));
    }

    static QStringList Column(wndContactListEditor* e, int column)
    {
        QStringList out;
        for (int r = 0; r < e->lstContacts()->RowCount(); ++r)
            out << e->lstContacts()->Cell(r, column);
        return out;
    }

    static void ClickRow(wndContactListEditor* e, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ListBoxStriped* list = e->lstContacts();
        // Clicks the centre of the row's cell in column 1 inside the viewport, so the selection
        // goes through the view's own mouse handling, modifiers included.
        const QRect r = list->visualRect(list->Model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
    }

    static void ClickToolbar(wndContactListEditor* e, ToolButton* item)
    {
        // widgetForAction gives the button that the toolbar made for the item. A null button means
        // the item is not on the bar.
        QWidget* button = e->TBContactList1()->widgetForAction(item);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Chooses caption in the next pop-up menu that opens.
    void ChooseInNextMenu(const QString& caption)
    {
        // Must be called before the call that opens the menu, since that call may not return until
        // the menu closes. A timer owned by menuOwner polls every 5 ms for the active pop-up. When
        // it finds one, it records every caption and enabled state, then chooses caption with
        // Return.
        auto* poll = new QTimer(&menuOwner);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, caption, this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // The timer stops and deletes itself at the first menu it finds, so it acts on one
            // menu only.
            poll->stop();
            poll->deleteLater();
            for (QAction* a : menu->actions()) {
                menuCaptions << a->text();
                menuEnabled << a->isEnabled();
            }
            for (QAction* a : menu->actions())
                if (a->text() == caption) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            // With no matching caption the menu is closed, so the test still goes on. Choosing a
            // caption that does not exist only reads the menu.
            menu->close();
        });
        poll->start();
    }

    // Parent of the polling timers, so a timer still running when the test ends is deleted with
    // the fixture.
    QObject menuOwner;
    // Captions and enabled states of every menu read so far, in order. They build up across menus
    // unless a test clears them.
    QStringList menuCaptions;
    QList<bool> menuEnabled;
    bool skipConfirmation = false;
};

TEST_F(ContactListEditorTest, OpensOnACopyLoadsItsRowsAndSavesBack)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WorkerKindOf(e), WorkerKind::ContactListEditor);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Friends (Local)"));
    EXPECT_FALSE(e->GetWindowModifiedVRX());
    EXPECT_EQ(e->iCurrentSearchProvider, -6);
    // Save is disabled while the working copy is unchanged.
    EXPECT_FALSE(Enabled(QStringLiteral("FileSave")));
    EXPECT_TRUE(Enabled(QStringLiteral("FileNewContact")));
    ListBoxStriped* list = e->lstContacts();
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->SelCount(), 0);
    EXPECT_EQ(list->Heading(Col::ColCustom0), QStringLiteral("Tier"));
    EXPECT_EQ(list->Heading(Col::ColCustom0 + 1), QStringLiteral(" "));
    // The # column shows 0-based positions in the list, and its tag holds the contact's UniqueID.
    EXPECT_EQ(Column(e, Col::ColNumber), QStringList({ "0", "1" }));
    EXPECT_EQ(list->CellTag(1, Col::ColNumber).toInt(), e->TempContactList->MyContacts()[1]->UniqueID());
    EXPECT_EQ(list->Cell(1, Col::ColEMail), QStringLiteral("bob@example.com"));
    EXPECT_EQ(list->Cell(0, Col::ColCustom0), QStringLiteral("Gold"));
    // The date cell is the contact's dateSubscribed as a long date.
    EXPECT_EQ(list->Cell(0, Col::ColDate), e->TempContactList->MyContacts()[0]->dateSubscribed()->LongDate());
    EXPECT_EQ(e->cvsStatusBar()->Caption(), QStringLiteral("2 contacts"));
    // The busy wheel is hidden once loading ends.
    EXPECT_FALSE(e->arwBusy()->isVisible());
    // Opening the same list again brings this editor forward.
    doc->listsEdit();
    EXPECT_EQ(doc->WorkerWindows().size(), 1);

    // Flagging changes the working copy only.
    ClickRow(e, 0);
    // FlagSelected sets the status of the selected rows in TempContactList and reloads the rows,
    // so the test waits before it reads the cells.
    e->FlagSelected(QStringLiteral("Flagged"));
    ASSERT_TRUE(Loaded(e));
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    EXPECT_EQ(Column(e, Col::ColStatus), QStringList({ "Flagged", "OK" }));
    const ContactListRef stored = doc->xContactLists()[0];
    EXPECT_EQ(stored->MyContacts()[0]->StatusView(), u"OK");
    EXPECT_FALSE(doc->GetWindowModifiedVRX());

    // Save copies the working list into the document, clears the editor's modified mark and sets
    // the document's.
    ASSERT_TRUE(Choose(QStringLiteral("FileSave")));
    EXPECT_FALSE(e->GetWindowModifiedVRX());
    EXPECT_TRUE(doc->GetWindowModifiedVRX());
    const ContactListRef saved = doc->xContactLists()[0];
    EXPECT_NE(saved, e->TempContactList) << "the document gets a copy, not the working list";
    EXPECT_EQ(saved->MyContacts()[0]->StatusView(), u"Flagged");
    // Later edits stay in the editor until the next save.
    ClickRow(e, 1);
    e->FlagSelected(QStringLiteral("Bounced"));
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts()[1]->StatusView(), u"OK");
}

TEST_F(ContactListEditorTest, ClosingAsksOnlyWhenThereIsSomethingToSave)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    QPointer<wndContactListEditor> editor(e);
    ClickRow(e, 0);
    e->FlagSelected(QStringLiteral("Flagged"));

    editorSaveAnswer = 2; // Cancel
    e->close();
    EXPECT_EQ(editorSaveAsked, 1);
    // Cancel leaves the editor open with its changes and its modified mark.
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_TRUE(e->GetWindowModifiedVRX());

    editorSaveAnswer = 0; // Save
    e->close();
    EXPECT_EQ(editorSaveAsked, 2);
    // Save closes the editor and writes the flag into the document's list.
    EXPECT_FALSE(editor && editor->isVisible());
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts()[0]->StatusView(), u"Flagged");

    // Don't Save leaves the document's list as it was; an unmodified
    // editor closes without asking.
    doc->lstLocalLists->SetListIndex(0);
    // Row 0 is the only list, selected again to open a new editor on it.
    auto* again = EditSelectedList<wndContactListEditor>();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(Loaded(again));
    ClickRow(again, 1);
    again->FlagSelected(QStringLiteral("Bounced"));
    editorSaveAnswer = 1;
    again->close();
    // Don't Save asks once more, closes the editor, and leaves the second contact's stored status
    // as OK.
    EXPECT_EQ(editorSaveAsked, 3);
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts()[1]->StatusView(), u"OK");
    doc->lstLocalLists->SetListIndex(0);
    auto* third = EditSelectedList<wndContactListEditor>();
    ASSERT_NE(third, nullptr);
    third->close();
    // An unmodified editor closes without asking, so the count stays at three.
    EXPECT_EQ(editorSaveAsked, 3);
}

TEST_F(ContactListEditorTest, AListGoneOrBeingMailedIsNotSavedOver)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    QPointer<wndContactListEditor> editor(e);
    ClickRow(e, 0);
    e->FlagSelected(QStringLiteral("Gone"));
    const ContactListRef working = e->TempContactList;

    // While a sender mails the stored list, its statuses go into that list:
    // the save is refused rather than replacing it.
    auto mailing = std::make_optional<ListsBeingMailed::Entry>(doc->xContactLists()[0], nullptr);
    // While mailing holds an Entry for the stored list, SaveList refuses and shows one message.
    // Resetting the optional destroys the Entry and lifts the refusal.
    EXPECT_FALSE(e->SaveList());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("while it is being mailed")));
    // A refused save keeps the modified mark, so the edits stay pending.
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    // The Entry is destroyed here, and the message from the refusal is cleared.
    mailing.reset();
    messages.Clear();

    // Statuses the mailing wrote meanwhile are kept, except where the user
    // changed that contact's status in the editor.
    doc->xContactLists()[0]->MyContacts()[0]->SetStatus(u"Sent Successfully");
    // Both stored contacts get a mailing status after the editor made its copy. Only the first was
    // flagged in the editor, so only the first takes the editor's status.
    doc->xContactLists()[0]->MyContacts()[1]->SetStatus(u"Sent Successfully");
    ASSERT_TRUE(e->SaveList());
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts()[0]->StatusView(), u"Gone");
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts()[1]->StatusView(), u"Sent Successfully");
    ASSERT_TRUE(Loaded(e));
    EXPECT_EQ(Column(e, Col::ColStatus), QStringList({ "Gone", "Sent Successfully" }));

    doc->lstLocalLists->SetListIndex(0);
    // Deleting the list from the document closes its editor without the save question.
    doc->listsDelete(true);
    EXPECT_EQ(editorSaveAsked, 0);
    EXPECT_FALSE(editor && editor->isVisible());
    EXPECT_TRUE(doc->xContactLists().empty());

    // An editor whose list went behind its back says so instead of saving.
    auto* orphan = new wndContactListEditor(doc, working);
    orphan->show();
    // The document no longer holds the list this editor was made on, so SaveList refuses with a
    // message and adds nothing to the document.
    EXPECT_FALSE(orphan->SaveList());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("could not be saved")));
    EXPECT_TRUE(doc->xContactLists().empty());
    orphan->setProperty("doNotSave", true);
    orphan->close();
}

TEST_F(ContactListEditorTest, AGlobalListIsEditedFromTheGlobalListsMenu)
{
    ContactListRef customers
        = MakeList(QStringLiteral("Customers"), { { "Old", "Timer", "old@example.com", "OK", "" } });
    // A global list takes its ID from modGlobals, not from a document.
    customers->UniqueID = modGlobals::NextContactListID();
    modGlobals::GlobalContactLists.push_back(customers);

    // Visible top-level editors of global lists, used to count how many are open.
    const auto globalEditors = [] {
        QList<wndContactListEditor*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<wndContactListEditor*>(w); e && e->IsGlobal() && e->isVisible())
                found << e;
        return found;
    };
    // Opening by the list's UniqueID makes one editor, which loads its rows like a document's
    // editor.
    modGlobals::OpenGlobalListEditor(true, customers->UniqueID);
    ASSERT_EQ(globalEditors().size(), 1);
    wndContactListEditor* e = globalEditors().first();
    ASSERT_TRUE(Loaded(e));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Customers (Global)"));
    EXPECT_EQ(e->lstContacts()->RowCount(), 1);
    modGlobals::OpenGlobalListEditor(true, customers->UniqueID);
    EXPECT_EQ(globalEditors().size(), 1) << "the open editor comes forward";

    // A document that mails the global list refuses to start while its
    // editor is open.
    doc = Open();
    // Addresses the document to the global list by name, with a sender address, and starts
    // sending.
    doc->txtHeaderTo->setText(QStringLiteral("Global:Customers"));
    doc->txtFromEmail->setText(QStringLiteral("me@example.com"));
    doc->_MessageSendNow_Action();
    bool refused = false;
    // The refusal is searched for among all recorded messages, since it need not be the only one.
    for (const MessageBoxRequest& m : messages.Messages())
        refused = refused || m.message.contains(QStringLiteral("list editor is open"));
    EXPECT_TRUE(refused) << "a global list's editor stops the mailing of that list";
    // A refused mailing opens no sender window.
    EXPECT_EQ(doc->SenderWindow(), nullptr);

    ClickRow(e, 0);
    e->FlagSelected(QStringLiteral("Flagged"));
    EXPECT_EQ(modGlobals::GlobalContactLists[0]->MyContacts()[0]->StatusView(), u"OK");
    ASSERT_TRUE(e->SaveList());
    // Save puts a copy into the global lists, not the editor's working list.
    EXPECT_NE(modGlobals::GlobalContactLists[0], e->TempContactList);
    EXPECT_EQ(modGlobals::GlobalContactLists[0]->MyContacts()[0]->StatusView(), u"Flagged");
    e->close();
    // After the save, closing asks nothing, and no global editor is left open.
    EXPECT_EQ(editorSaveAsked, 0);
    EXPECT_TRUE(globalEditors().isEmpty());
}

TEST_F(ContactListEditorTest, SearchesEveryScopeLiterallyIgnoringCase)
{
    wndContactListEditor* e = OpenEditor(MakeList(QStringLiteral("People"),
        {
            { "John", "Smith", "john@example.com", "OK", "Gold" },
            { "Ann", "Goldsmith", "ann@example.org", "Bounced", "Silver" },
            { "", "", "nobody@example.net", "Send Error: Mailbox Unavailable", "" },
            { "Zoë", "Ölund", "a.c@example.com", "Flagged", "x(y" },
        }));
    ASSERT_NE(e, nullptr);
    struct Case {
        int scope;
        const char* text;
        QStringList emails;
    };
    // A search is for literal text: ".", "*" and "(" match themselves, so "a*" finds nothing. Case
    // is ignored beyond ASCII as well. Scope -6 matches "john smith" across both name fields and
    // the nameless contact by "unnamed", while -5 matches each field alone and finds no "john
    // smith". Scopes 0 and 1 search custom fields 0 and 1. An empty text shows every row.
    const Case cases[] = {
        { -1, "SMITH", { "john@example.com", "ann@example.org" } },
        { -2, "an", { "ann@example.org" } },
        { -6, "john smith", { "john@example.com" } },
        { -5, "john smith", {} },
        { -6, "unnamed", { "nobody@example.net" } },
        { -3, ".org", { "ann@example.org" } },
        { -3, "a.c", { "a.c@example.com" } },
        { -3, "a*", {} },
        { -4, "send error", { "nobody@example.net" } },
        { -5, "gold", { "john@example.com", "ann@example.org" } },
        { -5, "(y", { "a.c@example.com" } },
        { -5, "ÖLUND", { "a.c@example.com" } },
        { 0, "silver", { "ann@example.org" } },
        { 1, "silver", {} },
        { -5, "", { "john@example.com", "ann@example.org", "nobody@example.net", "a.c@example.com" } },
    };
    for (const Case& c : cases) {
        // The scope is set directly, and the text is searched through the field as a user would.
        e->iCurrentSearchProvider = c.scope;
        Search(e, QString::fromUtf8(c.text));
        QStringList got = Column(e, Col::ColEMail);
        EXPECT_EQ(got, c.emails) << c.scope << " " << c.text;
        // The clear button is active exactly while the search text is not empty.
        EXPECT_EQ(e->cvsCancel()->SearchActive, *c.text != 0) << c.text;
    }
    // Searching never marks the list as modified.
    EXPECT_FALSE(e->GetWindowModifiedVRX());

    // The scope menu checks the current scope and searches again with the
    // chosen one.
    Search(e, QStringLiteral("gold"));
    e->iCurrentSearchProvider = -1;
    // Armed before the menu shows. Choosing Tier, the name of custom field 0, sets scope 0 and
    // searches again for "gold", which only the first contact has there.
    ChooseInNextMenu(QStringLiteral("Tier"));
    e->cvsDrop_ShowSearchMenu(5, 5);
    ASSERT_TRUE(Loaded(e));
    EXPECT_EQ(e->iCurrentSearchProvider, 0);
    EXPECT_EQ(Column(e, Col::ColEMail), QStringList({ "john@example.com" }));
    // The scope menu has 18 entries, and the six fixed scopes come first in this order.
    ASSERT_EQ(menuCaptions.size(), 18);
    EXPECT_EQ(menuCaptions.mid(0, 6),
        QStringList({ "Everywhere", "First Name", "Last Name", "Full Name", "E-Mail Address", "Status" }));

    // Clicking the clear button empties the field and shows everyone.
    e->cvsCancel()->SearchActive = true;
    // The clear button is marked active as a search would leave it, then clicked at its centre.
    const QPoint centre = e->cvsCancel()->rect().center();
    QTest::mouseClick(e->cvsCancel(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(Loaded(e));
    EXPECT_TRUE(e->txtSearch()->text().isEmpty());
    EXPECT_EQ(e->lstContacts()->RowCount(), 4);
}

TEST_F(ContactListEditorTest, LiveSearchWaitsForAPauseInTyping)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    // Live search is a global setting, and TearDown turns it off again.
    modGlobals::EnableLiveSearch = true;
    e->txtSearch()->setFocus();
    QTest::keyClicks(e->txtSearch(), QStringLiteral("bo"));
    // Typing starts tmSearch, and the rows stay as they were until it fires and the reload ends.
    EXPECT_TRUE(e->tmSearch()->isActive());
    EXPECT_EQ(e->lstContacts()->RowCount(), 2) << "nothing happens before the pause";
    ASSERT_TRUE(RunUntil([&] { return !e->tmSearch()->isActive() && !e->IsLoading(); }));
    EXPECT_EQ(Column(e, Col::ColFirst), QStringList({ "Bob" }));
    EXPECT_TRUE(e->cvsCancel()->SearchActive);
    // Without live search, typing changes nothing until Return.
    modGlobals::EnableLiveSearch = false;
    QTest::keyClick(e->txtSearch(), Qt::Key_Backspace);
    QTest::keyClick(e->txtSearch(), Qt::Key_Backspace);
    // With live search off, typing starts no timer, and the list still shows the one row from the
    // earlier search.
    EXPECT_FALSE(e->tmSearch()->isActive());
    EXPECT_EQ(e->lstContacts()->RowCount(), 1);
    QTest::keyClick(e->txtSearch(), Qt::Key_Return);
    ASSERT_TRUE(Loaded(e));
    // Return with empty text shows all rows and leaves the clear button inactive.
    EXPECT_EQ(e->lstContacts()->RowCount(), 2);
    EXPECT_FALSE(e->cvsCancel()->SearchActive);
}

TEST_F(ContactListEditorTest, RowsAreColouredByStatus)
{
    struct Case {
        const char* status;
        const char* email;
        QColor fill;
    };
    // Expected fills: red, yellow or green, and an invalid QColor for no fill.
    const QColor red(255, 180, 180), yellow(255, 255, 180), green(180, 255, 180);
    const Case cases[] = {
        { "Protocol Error: 554", "a@b.c", red },
        { "protocol error", "a@b.c", red },
        { "Send Error: Mailbox Unavailable", "a@b.c", red },
        { "Unsubscribe", "a@b.c", red },
        { "Duplicate E-Mail", "a@b.c", yellow },
        { "duplicate name", "a@b.c", yellow },
        { "Duplicate E-Mail again", "a@b.c", QColor() },
        { "Flagged", "x (Error: 5)", green },
        { "OK", "x (error: 5)", red },
        { "OK", "a@b.c", QColor() },
        { "Sent Successfully", "a@b.c", QColor() },
        { "Imported", "a@b.c", QColor() },
    };
    // Statuses match ignoring case. "Duplicate E-Mail again" gets no fill, so extra text after a
    // duplicate status prevents its colour. A Flagged status wins over "(Error:" in the address,
    // while an OK contact with "(error:" in its address, in any case, is red.
    for (const Case& c : cases)
        EXPECT_EQ(
            wndContactListEditor::StatusColor(QString::fromLatin1(c.status), QString::fromLatin1(c.email)), c.fill)
            << c.status;

    // As painted: a bounced row is red, a selected one is not.
    wndContactListEditor* e = OpenEditor(MakeList(QStringLiteral("Colours"),
        { { "A", "", "a@example.com", "Bounced", "" }, { "B", "", "b@example.com", "Bounced", "" } }));
    ASSERT_NE(e, nullptr);
    // Two bounced rows, and the second is selected by the click.
    ClickRow(e, 1);
    // Paints one status cell into a white 40 × 18 image and reads the pixel at (38, 1), near the
    // top-right corner.
    const auto cellColour = [&](int row) {
        QImage image(40, 18, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        e->lstContacts()->PaintCell(p, image.rect(), row, Col::ColStatus);
        p.end();
        return image.pixelColor(38, 1);
    };
    EXPECT_EQ(cellColour(0), red);
    EXPECT_NE(cellColour(1), red);
}

TEST_F(ContactListEditorTest, SortsEachColumnIncludingPositionsAndDates)
{
    ContactListRef l = MakeList(QStringLiteral("Sort"), {});
    // First names run from n11 down to n0. Month 1 + (i × 7) % 12 gives 1, 8, 3, 10, 5, 12, … for
    // i = 0 to 11, each month once and out of order. Contact 5 gets no date.
    for (int i = 0; i < 12; ++i) {
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(l->generateNewContactUID());
        c->SetFirstName(QStringLiteral("n%1").arg(11 - i));
        // Dates out of order; one contact without a date.
        if (i == 5)
            c->SetDateSubscribed(std::nullopt);
        else
            c->SetDateSubscribed(Date::FromDateTime(QDateTime(QDate(2020, 1 + (i * 7) % 12, 1), QTime(12, 0))));
        l->MyContacts().Append(c);
    }
    wndContactListEditor* e = OpenEditor(l);
    ASSERT_NE(e, nullptr);
    ListBoxStriped* list = e->lstContacts();
    // Scrolls the column into view first, so its heading's position in the viewport is on screen,
    // then clicks the middle of that heading.
    const auto clickHeading = [&](int column) {
        QHeaderView* h = list->horizontalHeader();
        list->scrollTo(list->Model()->index(0, column));
        const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    };
    clickHeading(Col::ColNumber);
    clickHeading(Col::ColNumber); // descending
    EXPECT_EQ(list->Cell(0, Col::ColNumber), QStringLiteral("11"));
    EXPECT_EQ(list->Cell(1, Col::ColNumber), QStringLiteral("10"));
    EXPECT_EQ(list->Cell(2, Col::ColNumber), QStringLiteral("9")) << "positions sort as numbers";

    clickHeading(Col::ColDate);
    // The first click on a new column may sort either way, and a second click gives ascending
    // order.
    if (list->ColumnSortDirection() < 0)
        clickHeading(Col::ColDate);
    QList<qint64> days;
    for (int r = 0; r < list->RowCount(); ++r)
        if (list->CellTag(r, Col::ColDate).isValid())
            days << list->CellTag(r, Col::ColDate).toLongLong();
    // The dateless contact has no valid tag and is left out, leaving 11 dates.
    EXPECT_EQ(days.size(), 11);
    EXPECT_TRUE(std::is_sorted(days.begin(), days.end())) << "dates sort by date, not by their text";

    // A reload keeps the sort column: the rows come back in its order.
    Search(e, QString());
    days.clear();
    for (int r = 0; r < list->RowCount(); ++r)
        if (list->CellTag(r, Col::ColDate).isValid())
            days << list->CellTag(r, Col::ColDate).toLongLong();
    // The empty search reloaded every row, and they came back in date order.
    EXPECT_TRUE(std::is_sorted(days.begin(), days.end()));
}

TEST_F(ContactListEditorTest, TheCountLineCountsShownAndSelectedRows)
{
    ContactListRef l = MakeList(QStringLiteral("Count"), {});
    for (int i = 0; i < 25; ++i) {
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(l->generateNewContactUID());
        c->SetFirstName(i == 6 ? QStringLiteral("Unique") : QStringLiteral("Person"));
        l->MyContacts().Append(c);
    }
    wndContactListEditor* e = OpenEditor(l);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cvsStatusBar()->Caption(), QStringLiteral("25 contacts"));
    ClickRow(e, 0);
    // One selected row shows its 1-based position: row 0 is Position 1.
    EXPECT_EQ(e->cvsStatusBar()->Caption(), QStringLiteral("25 contacts | Position: 1"));
    EXPECT_TRUE(e->TBContactList1()->TBEdit->isEnabled());
    ClickRow(e, 1, Qt::ControlModifier);
    ClickRow(e, 2, Qt::ControlModifier);
    // Several selected rows show a count instead, and Edit turns off while Delete stays on.
    EXPECT_EQ(e->cvsStatusBar()->Caption(), QStringLiteral("25 contacts | 3 selected"));
    EXPECT_FALSE(e->TBContactList1()->TBEdit->isEnabled());
    EXPECT_TRUE(e->TBContactList1()->TbDelete->isEnabled());
    Search(e, QStringLiteral("unique"));
    EXPECT_EQ(e->cvsStatusBar()->Caption(), QStringLiteral(" 1 contact"));
    ClickRow(e, 0);
    // The position counts in the whole list: the Unique contact is the seventh, index 6, though it
    // is the only row shown.
    EXPECT_EQ(e->cvsStatusBar()->Caption(), QStringLiteral(" 1 contact | Position: 7"));
    Search(e, QStringLiteral("nobody"));
    EXPECT_EQ(e->cvsStatusBar()->Caption(), QStringLiteral("0 contacts"));
    // With no rows shown, Delete turns off.
    EXPECT_FALSE(e->TBContactList1()->TbDelete->isEnabled());
}

// The mailbox checker shows a contact's new status in its row, found by
// UniqueID whatever the rows went through: sorted, searched, deleted.
TEST_F(ContactListEditorTest, AStatusUpdateFindsItsRowAfterSortsSearchesAndDeletions)
{
    ContactListRef l = MakeList(QStringLiteral("Statuses"), {});
    for (int i = 0; i < 40; ++i) {
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(l->generateNewContactUID());
        // Names run p39 down to p00, zero-padded, so sorting by first name reverses the list
        // order.
        c->SetFirstName(QStringLiteral("p%1").arg(39 - i, 2, 10, QLatin1Char('0')));
        c->SetEMailAddress(QStringLiteral("p%1@example.com").arg(i));
        c->SetStatus(u"OK");
        l->MyContacts().Append(c);
    }
    wndContactListEditor* e = OpenEditor(l);
    ASSERT_NE(e, nullptr);
    ListBoxStriped* list = e->lstContacts();
    // The status each row shows, by the UniqueID in its tag.
    const auto shown = [&](int32_t id) {
        QStringList statuses;
        for (int r = 0; r < list->RowCount(); ++r)
            if (list->CellTag(r, Col::ColNumber).toInt() == id)
                statuses << list->Cell(r, Col::ColStatus);
        return statuses;
    };
    // UniqueID of the contact at a list position, read from the working list rather than the rows.
    const auto idAt = [&](int position) { return e->TempContactList->MyContacts()[position]->UniqueID(); };

    e->UpdateRowStatusFromUID(idAt(3), QStringLiteral("Bounced"));
    EXPECT_EQ(shown(idAt(3)), QStringList({ "Bounced" }));

    // Sorted by first name the rows run the other way.
    QHeaderView* h = list->horizontalHeader();
    const int x = h->sectionViewportPosition(Col::ColFirst) + h->sectionSize(Col::ColFirst) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    // Sorted ascending by name, the last contact (p00) comes first.
    ASSERT_EQ(list->CellTag(0, Col::ColNumber).toInt(), idAt(39));
    e->UpdateRowStatusFromUID(idAt(0), QStringLiteral("Unsubscribe"));
    e->UpdateRowStatusFromUID(idAt(39), QStringLiteral("Bounced"));
    EXPECT_EQ(shown(idAt(0)), QStringList({ "Unsubscribe" }));
    EXPECT_EQ(shown(idAt(39)), QStringList({ "Bounced" }));
    // The first contact, named p39, is now the bottom row.
    EXPECT_EQ(list->Cell(list->RowCount() - 1, Col::ColStatus), QStringLiteral("Unsubscribe"));

    // A contact the search hides changes no row; a shown one still does.
    Search(e, QStringLiteral("p07"));
    // "p07" belongs to the contact at position 32 (39 − 7), the only row shown.
    ASSERT_EQ(list->RowCount(), 1);
    // Position 5 is hidden by the search, so its update changes no row shown.
    e->UpdateRowStatusFromUID(idAt(5), QStringLiteral("Bounced"));
    EXPECT_EQ(list->Cell(0, Col::ColStatus), QStringLiteral("OK"));
    e->UpdateRowStatusFromUID(list->CellTag(0, Col::ColNumber).toInt(), QStringLiteral("Bounced"));
    EXPECT_EQ(list->Cell(0, Col::ColStatus), QStringLiteral("Bounced"));

    // After a row is deleted the rows below it move up.
    Search(e, QString());
    ASSERT_EQ(list->RowCount(), 40);
    // With skipConfirmation set, Backspace deletes without the confirmation question.
    skipConfirmation = true;
    const int32_t gone = list->CellTag(0, Col::ColNumber).toInt();
    ClickRow(e, 0);
    QTest::keyClick(list, Qt::Key_Backspace);
    ASSERT_EQ(list->RowCount(), 39);
    // Every ninth row is updated and must show the new status where it now sits.
    for (int r = 0; r < list->RowCount(); r += 9) {
        const int32_t id = list->CellTag(r, Col::ColNumber).toInt();
        e->UpdateRowStatusFromUID(id, QStringLiteral("Timeout"));
        EXPECT_EQ(list->Cell(r, Col::ColStatus), QStringLiteral("Timeout")) << "row " << r;
    }
    // An update for the deleted UID finds no row to change.
    e->UpdateRowStatusFromUID(gone, QStringLiteral("Bounced"));
    EXPECT_TRUE(shown(gone).isEmpty());
}

TEST_F(ContactListEditorTest, AReloadWhileLoadingShowsOnlyTheNewSearch)
{
    ContactListRef l = MakeList(QStringLiteral("Big"), {});
    // 20000 contacts, alternating Even and Odd. The test asserts that loading is still running
    // after the first rows arrive.
    for (int i = 0; i < 20000; ++i) {
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(l->generateNewContactUID());
        c->SetFirstName(i % 2 ? QStringLiteral("Odd") : QStringLiteral("Even"));
        c->SetLastName(QString::number(i));
        l->MyContacts().Append(c);
    }
    doc = Open();
    l->UniqueID = doc->generateNewContactListUID();
    doc->xContactLists().push_back(l);
    doc->reloadLocalLists();
    doc->lstLocalLists->SetListIndex(0);
    auto* e = EditSelectedList<wndContactListEditor>();
    ASSERT_NE(e, nullptr);
    // Right after opening, the load is running and the busy wheel is shown.
    EXPECT_TRUE(e->IsLoading());
    EXPECT_TRUE(e->arwBusy()->isVisibleTo(e));
    // Let part of the list arrive, then search.
    ASSERT_TRUE(RunUntil([&] { return e->lstContacts()->RowCount() > 0; }));
    ASSERT_TRUE(e->IsLoading());
    e->iCurrentSearchProvider = -2;
    Search(e, QStringLiteral("odd"));
    // The search restarts the load: all 10000 Odd rows and none of the Even rows that had already
    // arrived.
    EXPECT_EQ(e->lstContacts()->RowCount(), 10000);
    EXPECT_FALSE(Column(e, Col::ColFirst).contains(QStringLiteral("Even")));
    EXPECT_FALSE(e->arwBusy()->isVisibleTo(e));

    // Deleting while a load runs restarts it: no row shows a stale position.
    e->ReloadList();
    ASSERT_TRUE(RunUntil([&] { return e->lstContacts()->RowCount() > 0; }));
    skipConfirmation = true;
    ClickRow(e, 0);
    QTest::keyClick(e->lstContacts(), Qt::Key_Backspace);
    ASSERT_TRUE(Loaded(e));
    // One Odd contact was deleted, so 19999 remain and 9999 are shown.
    EXPECT_EQ(e->TempContactList->MyContacts().Count(), 19999);
    EXPECT_EQ(e->lstContacts()->RowCount(), 9999);
    // For every 997th row, the position shown must index the contact whose UniqueID is in the tag,
    // so no row keeps a position from before the deletion.
    for (int r = 0; r < e->lstContacts()->RowCount(); r += 997) {
        const int pos = e->lstContacts()->Cell(r, Col::ColNumber).toInt();
        EXPECT_EQ(
            e->TempContactList->MyContacts()[pos]->UniqueID(), e->lstContacts()->CellTag(r, Col::ColNumber).toInt());
    }

    // A closed editor stops its loader.
    e->ReloadList();
    // Watches the loader thread: after close it must be deleted or no longer running.
    QPointer<threadLoadContacts> thread(e->LoadingThread());
    ASSERT_TRUE(thread);
    e->setProperty("doNotSave", true);
    e->close();
    EXPECT_TRUE(RunUntil([&] { return thread.isNull() || !thread->IsRunning(); }));
}

// ---------------------------------------------------------------- toolbar

TEST_F(ContactListEditorTest, TheToolbarRunsEachCommandByNameOrIdentifier)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    TBContactList* tb = e->TBContactList1();
    // Ten items, in this order.
    ASSERT_EQ(tb->Count(), 10);
    QStringList captions;
    for (int i = 0; i < tb->Count(); ++i)
        captions << tb->Item(i)->Caption();
    EXPECT_EQ(captions,
        QStringList({ "New", "Edit", "Delete", "Flag Selected", "Delete All", "Import", "Export", "Field Names",
            "Advanced", "Subscribe Page" }));

    int imports = 0;
    int exports = 0;
    // The import and export openers are replaced by counters, and TearDown resets them. The import
    // opener also checks that its host's EditorWindow is this editor.
    SetContactImportOpener([&](ListEditorHost& host) {
        EXPECT_EQ(host.EditorWindow(), e);
        ++imports;
    });
    SetContactExportOpener([&](ListEditorHost&) { ++exports; });
    ClickToolbar(e, tb->TBImport);
    ClickToolbar(e, tb->TBImport);
    EXPECT_EQ(imports, 2);
    // Commands can also be given by their full identifier.
    e->ToolbarHandleClick(QStringLiteral("com.orvintasoft.quillvane.macToolbarRecipEditor.EXPORT"));
    EXPECT_EQ(exports, 1);
    // The subscription page has no window yet: the user is told.
    ClickToolbar(e, tb->TBSubscribePage);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("not available")));
    messages.Clear();
    // An empty command name falls through to the message for an unhandled item.
    e->ToolbarHandleClick(QString());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("Event was not handled for this toolbar item. Please contact Orvinta Software."));

    // New, by the toolbar, by name in any case and by File > New Contact,
    // opens a details window each time; the list is unchanged.
    ClickToolbar(e, tb->TBNew);
    // Command names match in any letter case.
    e->ToolbarHandleClick(QStringLiteral("tbnew"));
    // File > New Contact from the menu.
    ASSERT_TRUE(Choose(QStringLiteral("FileNewContact")));
    int details = 0;
    for (QWidget* w : e->OwnedWindows())
        details += w->windowTitle() == QStringLiteral("Contact Details");
    // Each New opened a window of its own, three in all.
    EXPECT_EQ(details, 3);
    EXPECT_EQ(e->TempContactList->MyContacts().Count(), 2);
    // Opening details windows changes nothing in the list.
    EXPECT_FALSE(e->GetWindowModifiedVRX());

    // Closing the editor closes them.
    e->close();
    // The owned windows go away with the editor.
    EXPECT_TRUE(RunUntil([&] { return e->OwnedWindows().isEmpty(); }));
}

TEST_F(ContactListEditorTest, DeletesSelectedContactsAfterAskingAndClosesTheirDetails)
{
    wndContactListEditor* e = OpenEditor(MakeList(QStringLiteral("Del"),
        { { "Ann", "Lee", "ann@example.com", "OK", "" }, { "", "", "x@example.com", "OK", "" },
            { "Cy", "", "cy@example.com", "OK", "" }, { "Di", "", "di@example.com", "OK", "" } }));
    ASSERT_NE(e, nullptr);
    ListBoxStriped* list = e->lstContacts();

    ClickRow(e, 1);
    QTest::keyClick(list, Qt::Key_Backspace);
    // With one row selected the question names its contact, and uses "unnamed contact" when it has
    // no name.
    ASSERT_EQ(editorConfirmations.size(), 1);
    EXPECT_EQ(
        editorConfirmations[0], QStringLiteral("Are you sure you wish to remove the contact \"unnamed contact\"?"));
    EXPECT_EQ(list->RowCount(), 3);
    EXPECT_EQ(Column(e, Col::ColNumber), QStringList({ "0", "1", "2" })) << "positions renumbered";
    EXPECT_EQ(Column(e, Col::ColFirst), QStringList({ "Ann", "Cy", "Di" }));
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    // left(10) compares only the count part of the caption.
    EXPECT_EQ(e->cvsStatusBar()->Caption().left(10), QStringLiteral("3 contacts"));

    // Cancel touches nothing.
    e->SetWindowModifiedVRX(false);
    // A false answer stands for Cancel on the question.
    editorConfirmAnswer = false;
    ClickRow(e, 0);
    ClickRow(e, 2, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Delete);
    // With several rows selected the question names none of them.
    EXPECT_EQ(editorConfirmations.last(), QStringLiteral("Are you sure you wish to remove the selected contacts?"));
    EXPECT_EQ(list->RowCount(), 3);
    EXPECT_FALSE(e->GetWindowModifiedVRX());

    // A details window open on a deleted contact closes; one on a new
    // contact stays.
    ClickRow(e, 0);
    QTest::keyClick(list, Qt::Key_Return);
    e->ToolbarHandleClick(QStringLiteral("TBNew"));
    // One window on the first row, opened by Return, and one on a new contact.
    ASSERT_EQ(e->OwnedWindows().size(), 2);
    QPointer<QWidget> onAnn = e->OwnedWindows()[0];
    QPointer<QWidget> onNew = e->OwnedWindows()[1];
    skipConfirmation = true; // the delete-at-once key held
    const int asked = static_cast<int>(editorConfirmations.size());
    ClickRow(e, 0);
    e->ToolbarHandleClick(QStringLiteral("TBDelete"));
    // With skipConfirmation set, nothing is asked.
    EXPECT_EQ(editorConfirmations.size(), asked);
    EXPECT_TRUE(RunUntil([&] { return onAnn.isNull() || !onAnn->isVisible(); }));
    EXPECT_TRUE(onNew && onNew->isVisible());
    EXPECT_EQ(Column(e, Col::ColFirst), QStringList({ "Cy", "Di" }));
    onNew->close();

    // Edit needs exactly one selected row.
    ClickRow(e, 0);
    ClickRow(e, 1, Qt::ControlModifier);
    e->ToolbarHandleClick(QStringLiteral("TBEdit"));
    // With two rows selected, Edit opens no window.
    EXPECT_TRUE(RunUntil([&] { return e->OwnedWindows().isEmpty(); }));
    // The stored list is untouched until Save.
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts().Count(), 4);
}

// The contacts that deleting most of a large import leaves are moved into
// fresh memory afterwards (see ContactCompaction): each keeps every value,
// and they are edited, with the field's undo, and saved as before.
TEST_F(ContactListEditorTest, WhatADeletionLeavesOfALargeImportIsMovedWhole)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    // Rows imported as a large import keeps them (see RecordArena); every
    // tenth repeats an address.
    constexpr int kRows = 8000;
    // The imported rows go straight into the editor's working list, not the document's.
    ContactList& working = *e->TempContactList;
    std::vector<QStringList> expected;
    {
        RecordArena arena;
        // 8000 rows. Every tenth row (r % 10 == 9) reuses the address of row r − 9 and is marked
        // Duplicate E-Mail, so 800 rows are kept in expected as the survivors.
        for (int r = 0; r < kRows; ++r) {
            const bool repeat = r % 10 == 9;
            const QString email = QStringLiteral("reader%1@example.org").arg(repeat ? r - 9 : r);
            const QString first = QStringLiteral("F\u00e9lix %1").arg(r);
            // Last names of 0 to 299 'w's, so text lengths vary.
            const QString last = QString(r % 300, u'w');
            const QString status = repeat ? QStringLiteral("Duplicate E-Mail") : QStringLiteral("Imported");
            const QString tier = QStringLiteral("\U0001F4E7 %1").arg(r % 7);
            // The contact is made in the arena, and SetTexts is given the same arena for its
            // texts.
            QVBContactRef c = QVBContact::CreateIn(arena);
            QVBContact::Texts t;
            t.EMailAddress = email;
            t.FirstName = first;
            t.LastName = last;
            t.Status = status;
            t.CustomFieldValues[0] = tier;
            c->SetTexts(t, &arena);
            c->SetUniqueID(working.generateNewContactUID());
            working.MyContacts().Append(std::move(c));
            if (repeat)
                expected.push_back({ email, first, last, status, tier });
        }
    }
    // The rows were added behind the editor, so the list is reloaded to show them.
    e->ReloadList();
    ASSERT_TRUE(Loaded(e));

    // Delete All with the status Imported removes 7200 of the 8000 rows, leaving the 800
    // duplicates and the two original contacts.
    ChooseInNextMenu(QStringLiteral("Imported"));
    ClickToolbar(e, e->TBContactList1()->TBDeleteAll);
    // The survivors lie a page or so apart now; they move after the command.
    EXPECT_TRUE(ContactCompaction::IsSparse(ContactCompaction::ArenaUsage(working)));
    // Compaction has started once the command returns.
    EXPECT_TRUE(e->IsCompacting());
    ASSERT_TRUE(Loaded(e));
    ASSERT_TRUE(RunUntil([e] { return !e->IsCompacting(); }));
    // Waits for the arena's sweeps before usage is measured again.
    RecordArena::WaitForSweeps();
    const RecordArray<QVBContact>& contacts = working.MyContacts();
    ASSERT_EQ(contacts.Count(), 2 + kRows / 10);
    EXPECT_FALSE(ContactCompaction::IsSparse(ContactCompaction::ArenaUsage(working)));
    for (int i = 0; i < kRows / 10; ++i) {
        const QVBContact& c = *contacts[2 + i];
        ASSERT_TRUE(c.TextsInArena()) << i << " moved into fresh memory";
        ASSERT_EQ(QStringList({ c.EMailAddress(), c.FirstName(), c.LastName(), c.Status(), c.CustomFieldValue(0) }),
            expected[static_cast<size_t>(i)])
            << i;
        // Imported row r got UniqueID r + 3, so survivor i, which is row 10i + 9, keeps 3 + 10i +
        // 9.
        ASSERT_EQ(c.UniqueID(), 3 + 10 * i + 9);
    }
    EXPECT_EQ(e->lstContacts()->RowCount(), contacts.Count());
    // Lookup by address ignores case. reader10 is survivor 1, at position 2 + 1 = 3. reader11 was
    // an Imported row and is gone, so it gives -1.
    EXPECT_EQ(working.returnContactArrayPosFromEMail(u"READER11@example.org"), -1);
    EXPECT_EQ(working.returnContactArrayPosFromEMail(u"READER10@example.org"), 3);

    // The third row: edited in its details window, a typing undone there.
    ClickRow(e, 3);
    // Row 3 holds survivor 1, whose values are expected[1], and Return opens it.
    QTest::keyClick(e->lstContacts(), Qt::Key_Return);
    wndContactDetails* d = nullptr;
    for (QWidget* w : e->OwnedWindows())
        d = d ? d : qobject_cast<wndContactDetails*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtEMail()->text(), expected[1][0]);
    d->txtFirstName()->setFocus();
    QTest::keyClicks(d->txtFirstName(), QStringLiteral("X"));
    EXPECT_EQ(d->txtFirstName()->text(), expected[1][1] + u'X');
    // Ctrl+Z in the field undoes the typed X.
    QTest::keyClick(d->txtFirstName(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d->txtFirstName()->text(), expected[1][1]);
    d->txtLastName()->setFocus();
    d->txtLastName()->selectAll();
    QTest::keyClicks(d->txtLastName(), QStringLiteral("Lee"));
    QPointer<wndContactDetails> window(d);
    QTest::keyClick(d->txtLastName(), Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_TRUE(Loaded(e));
    EXPECT_EQ(contacts[3]->LastNameView(), u"Lee");
    EXPECT_EQ(contacts[3]->FirstName(), expected[1][1]);

    QApplication::setActiveWindow(e); // the details window gave it back
    e->lstContacts()->setFocus();
    // Ctrl+S pressed in the list saves.
    QTest::keyClick(e->lstContacts(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(e->GetWindowModifiedVRX());
    const RecordArray<QVBContact>& stored = doc->xContactLists()[0]->MyContacts();
    ASSERT_EQ(stored.Count(), contacts.Count());
    EXPECT_EQ(stored[3]->LastNameView(), u"Lee");
    // Position 4 is survivor 2, and its address and custom value survive the copy made for the
    // document.
    EXPECT_EQ(stored[4]->EMailAddress(), expected[2][0]);
    EXPECT_EQ(stored[4]->CustomFieldValue(0), expected[2][4]);
}

// A change by key keeps the focus in the list, and no menu opens: Save's
// key works at once.
TEST_F(ContactListEditorTest, SaveWorksByKeyRightAfterAChangeByKey)
{
    wndContactListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    ListBoxStriped* list = e->lstContacts();
    ClickRow(e, 0);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_FALSE(Enabled(QStringLiteral("FileSave")));
    skipConfirmation = true; // the delete-at-once key held
    // Ctrl+Delete removes the selected row at once, and the focus stays in the list.
    QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(list->RowCount(), 1);
    ASSERT_TRUE(e->GetWindowModifiedVRX());
    // So Ctrl+S pressed next reaches Save at once.
    QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(e->GetWindowModifiedVRX());
    EXPECT_EQ(doc->xContactLists()[0]->MyContacts().Count(), 1);
}

// At the default size the toolbar shows every button (none behind its
// overflow) and the menu bar every menu; the "#" column shows positions of
// four digits and more whole.
TEST_F(ContactListEditorTest, NothingIsClippedAtTheDefaultSize)
{
    // Each row shows the program's contact picture, as at run time.
    const QImage picture = modGlobals::picIconUser;
    // A 16 × 16 picture replaces the shared icon. Restore's destructor puts the old icon back,
    // even when an ASSERT leaves the test early.
    modGlobals::picIconUser = QImage(16, 16, QImage::Format_ARGB32);
    modGlobals::picIconUser.fill(Qt::darkBlue);
    const struct Restore {
        QImage saved;
        ~Restore() { modGlobals::picIconUser = saved; }
    } restore { picture };
    ContactListRef l = MakeList(QStringLiteral("Big"), {});
    // 12000 rows, so the highest position, 11999, has five digits.
    for (int i = 0; i < 12000; ++i) {
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(l->generateNewContactUID());
        c->SetEMailAddress(QStringLiteral("p%1@example.com").arg(i));
        c->SetStatus(u"OK");
        l->MyContacts().Append(c);
    }
    wndContactListEditor* e = OpenEditor(l);
    ASSERT_NE(e, nullptr);
    // Waits until the toolbar is shown and laid out with a width.
    ASSERT_TRUE(RunUntil([&] { return e->TBContactList1()->isVisible() && e->TBContactList1()->width() > 0; }));

    QToolBar* toolbar = e->TBContactList1();
    for (QAction* a : toolbar->actions()) {
        QWidget* button = toolbar->widgetForAction(a);
        ASSERT_NE(button, nullptr) << a->text().toStdString();
        EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
        // Each button lies inside the bar's contents, not pushed past its edge.
        EXPECT_LE(button->geometry().right(), toolbar->contentsRect().right()) << a->text().toStdString();
    }
    auto* bar = e->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // Each menu title ends before the menu bar's right edge.
    for (QAction* a : bar->actions())
        EXPECT_LT(bar->actionGeometry(a).right(), bar->width()) << a->text().toStdString();

    // A position cell holds the row's picture (3 pixels in, 4 after it) and
    // the number, with 2 pixels at the end.
    ListBoxStriped* list = e->lstContacts();
    ASSERT_EQ(list->RowCount(), 12000);
    const QString highest = list->Cell(11999, Col::ColNumber);
    ASSERT_EQ(highest, QStringLiteral("11999"));
    // Room left for the number: the column width less 3 pixels before the picture, its 16 pixels,
    // 4 after it and 2 at the end, that is width − 25.
    const int room = list->columnWidth(Col::ColNumber) - 3 - modGlobals::picIconUser.width() - 4 - 2;
    // elidedText returns the number unchanged when it fits in that room.
    EXPECT_EQ(QFontMetrics(list->font()).elidedText(highest, Qt::ElideRight, room), highest);
}

TEST_F(ContactListEditorTest, FlagAndDeleteAllMenusWorkOnShownContacts)
{
    wndContactListEditor* e = OpenEditor(MakeList(QStringLiteral("Flags"),
        { { "A", "", "a@example.com", "OK", "" }, { "B", "", "b@example.com", "bounced", "" },
            { "C", "", "c@example.com", "Bounced", "" }, { "D", "", "d@example.com", "Protocol Error: 5", "" },
            { "E", "", "e@example.com", "OK", "" } }));
    ASSERT_NE(e, nullptr);
    ListBoxStriped* list = e->lstContacts();
    ClickRow(e, 0);
    ClickRow(e, 4, Qt::ControlModifier);
    ChooseInNextMenu(QStringLiteral("Flagged"));
    // Flag Selected shows a menu of status texts, and Flagged is chosen for the two selected rows.
    ClickToolbar(e, e->TBContactList1()->TbFlagSelected);
    ASSERT_TRUE(Loaded(e));
    // The menu's captions are exactly StatusTexts, in order.
    EXPECT_EQ(menuCaptions, wndContactListEditor::StatusTexts());
    EXPECT_EQ(
        Column(e, Col::ColStatus), QStringList({ "Flagged", "bounced", "Bounced", "Protocol Error: 5", "Flagged" }));
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    // Flagging shows no message.
    EXPECT_EQ(messages.Messages().size(), 0u);

    // Delete All "Bounced" with part of the list hidden by a search.
    e->iCurrentSearchProvider = -2;
    // Searching "b" leaves only B shown, while C stays hidden.
    Search(e, QStringLiteral("b"));
    ASSERT_EQ(list->RowCount(), 1);
    // Delete All names the status in its question, then deletes only rows shown whose status
    // matches ignoring case. B's "bounced" goes, and C is hidden from it.
    e->ToolbarHandleDeleteAllClick(QStringLiteral("Bounced"));
    EXPECT_EQ(editorConfirmations.last(),
        QStringLiteral("Are you sure you wish to delete all of the contacts with the status \"Bounced\"?"));
    Search(e, QString());
    EXPECT_EQ(Column(e, Col::ColFirst), QStringList({ "A", "C", "D", "E" })) << "the hidden C stays";
    e->ToolbarHandleDeleteAllClick(QStringLiteral("Protocol Error"));
    EXPECT_EQ(list->RowCount(), 4) << "a status with more text is not that status";
    // Chosen from the menu with every row shown, Delete All Bounced now removes C, and the
    // positions are renumbered.
    ChooseInNextMenu(QStringLiteral("Bounced"));
    ClickToolbar(e, e->TBContactList1()->TBDeleteAll);
    EXPECT_EQ(Column(e, Col::ColFirst), QStringList({ "A", "D", "E" }));
    EXPECT_EQ(Column(e, Col::ColNumber), QStringList({ "0", "1", "2" }));
}

TEST_F(ContactListEditorTest, CleaningCommandsFlagDuplicatesAndMalformedAddresses)
{
    wndContactListEditor* e = OpenEditor(MakeList(QStringLiteral("Clean"),
        {
            { "Ann", "", " ann@Example.com\n", "OK", "" },
            { "", "Ann", "ANN@example.com", "OK", "" },
            { "Bo", "", "ann@example.COM", "OK", "" },
            { "", "", "", "OK", "" },
            { "Unnamed", "Contact", "", "OK", "" },
            { "Tab", "", "t\tab@example.com", "OK", "" },
            { "Plus", "", "a+b@example.com", "OK", "" },
            { "Quad", "", "x@10.0.255.1", "OK", "" },
            { "Bad", "", "x@192.168.1.1", "OK", "" },
        }));
    ASSERT_NE(e, nullptr);
    // The statuses of the working list's contacts in order, read from the list rather than from
    // the rows.
    const auto statuses = [&] {
        QStringList s;
        for (const QVBContactRef& c : e->TempContactList->MyContacts())
            s << c->Status();
        return s;
    };
    ChooseInNextMenu(QStringLiteral("Remove Whitespace from E-Mails"));
    ClickToolbar(e, e->TBContactList1()->TBAdvanced);
    // The whitespace command trims only the ends of an address. The first address loses its space
    // and newline, while the one with a tab inside keeps it, so the count is 1.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral(
            "All records with the spaces in their e-mail addresses have had that issue corrected.\n\nRecords WIth "
            "Spaces: 1"));
    EXPECT_EQ(e->TempContactList->MyContacts()[0]->EMailAddress(), QStringLiteral("ann@Example.com"));
    EXPECT_EQ(e->TempContactList->MyContacts()[5]->EMailAddress(), QStringLiteral("t\tab@example.com"));

    ChooseInNextMenu(QStringLiteral("Flag Same E-Mails"));
    ClickToolbar(e, e->TBContactList1()->TBAdvanced);
    EXPECT_TRUE(messages.Messages().back().message.endsWith(QStringLiteral("Duplicate Record Count: 3")));
    // Same E-Mails ignores case and flags every later copy, never the first. Rows 1 and 2 repeat
    // row 0, and the two empty addresses count too, with row 4 flagged: 3 in all.
    EXPECT_EQ(statuses(),
        QStringList(
            { "OK", "Duplicate E-Mail", "Duplicate E-Mail", "OK", "Duplicate E-Mail", "OK", "OK", "OK", "OK" }));
    ChooseInNextMenu(QStringLiteral("Flag Same Names"));
    ClickToolbar(e, e->TBContactList1()->TBAdvanced);
    // Rows 0 and 1 carry the same name in different fields, and the later row is flagged,
    // replacing its earlier status.
    EXPECT_TRUE(messages.Messages().back().message.endsWith(QStringLiteral("Duplicate Name Record Count: 1")));
    EXPECT_EQ(statuses()[1], QStringLiteral("Duplicate Name"));
    EXPECT_EQ(statuses()[4], QStringLiteral("Duplicate E-Mail")) << "\"Unnamed Contact\" is never a name duplicate";

    e->SetWindowModifiedVRX(false);
    ChooseInNextMenu(QStringLiteral("Flag Malformed Addresses"));
    ClickToolbar(e, e->TBContactList1()->TBAdvanced);
    EXPECT_TRUE(messages.Messages().back().message.endsWith(QStringLiteral("Malformed Address Record Count: 5")));
    const QStringList s = statuses();
    EXPECT_EQ(s[3], QStringLiteral("Malformed Address"));
    EXPECT_EQ(s[5], QStringLiteral("Malformed Address"));
    EXPECT_EQ(s[6], QStringLiteral("Malformed Address"));
    EXPECT_EQ(s[7], QStringLiteral("OK"));
    EXPECT_EQ(s[8], QStringLiteral("Malformed Address"));
    EXPECT_TRUE(e->GetWindowModifiedVRX());

    // Nothing to do still answers with the count 0 and leaves the mark.
    e->SetWindowModifiedVRX(false);
    // The caption is given with a different letter case than the menu's and is still accepted.
    e->ToolbarHandleAdvancedClick(QStringLiteral("Remove Whitespace From E-Mails"));
    EXPECT_TRUE(messages.Messages().back().message.endsWith(QStringLiteral(": 0")));
    EXPECT_FALSE(e->GetWindowModifiedVRX());

    // The advanced menu offers the checker; on an empty list nothing is
    // enabled.
    EXPECT_EQ(menuCaptions.value(6), QStringLiteral("Bounce && Unsubscribe Checker..."));
    // menuCaptions still holds the first advanced menu read in this test, whose entry 6 is the
    // checker. The doubled ampersand is how Qt writes a literal & in an action caption.
    e->TempContactList->MyContacts().Clear();
    menuCaptions.clear();
    menuEnabled.clear();
    // No entry is called "nothing", so the menu is only read and then closed.
    ChooseInNextMenu(QStringLiteral("nothing"));
    ClickToolbar(e, e->TBContactList1()->TBAdvanced);
    // With the list empty, every entry of the menu is disabled.
    EXPECT_FALSE(menuEnabled.contains(true));
}

} // namespace
} // namespace qv::test
