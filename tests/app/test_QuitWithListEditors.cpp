// Quitting while a list editor asks whether to save its changes: the real
// question, answered with its buttons.
#include "AppFixture.h"

#include "compose/wndMain.h"
#include "lists/InstallListEditors.h"
#include "lists/ListEditorWindow.h"
#include "lists/wndContactListEditor.h"
#include "lists/wndVariableListEditor.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace qv::test
{
namespace
{

// Each test starts after AppTest's own setup with modGlobals reset, the list editors installed and
// the program started, and keeps the first window as doc; TearDown resets modGlobals again after
// AppTest's teardown, so lists pushed by OpenChanged do not reach the next test.
class QuitWithListEditorsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The reset comes before InstallListEditors and Start, so both see the state ResetForTests
        // sets rather than whatever an earlier test left in modGlobals.
        modGlobals::ResetForTests();
        InstallListEditors();
        Start();
        // Window 0 after Start is taken as the document; the static_cast does not check that it is
        // a wndMain.
        doc = static_cast<wndMain*>(WindowList::Window(0));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        modGlobals::ResetForTests();
    }

    // An editor of a list "Club" of one entry, global or local to the
    // document, with one more entry added (an unsaved change).
    ListEditorWindow* OpenChanged(bool contacts, bool global)
    {
        ContactListRef contactList;
        VariableListRef variableList;
        if (contacts) {
            contactList = ContactList::Create();
            contactList->Name = QStringLiteral("Club");
            // A global list takes its id from the modGlobals counter, a local one from the
            // document, as the program does for each kind.
            contactList->UniqueID = global ? modGlobals::NextContactListID() : doc->generateNewContactListUID();
            addContact(*contactList, QStringLiteral("ann@example.com"));
        } else {
            variableList = VariableList::Create();
            variableList->Name = QStringLiteral("Club");
            variableList->UniqueID = global ? modGlobals::NextVariableListID() : doc->generateNewVariableListUID();
            addVariable(*variableList, QStringLiteral("first"));
        }
        ListEditorWindow* editor = nullptr;
        if (global) {
            if (contacts)
                modGlobals::GlobalContactLists.push_back(contactList);
            else
                modGlobals::GlobalVariableLists.push_back(variableList);
            // The global editor is not returned by the call, so it is found by scanning the
            // top-level widgets; the last visible ListEditorWindow in that order wins.
            modGlobals::OpenGlobalListEditor(contacts, contacts ? contactList->UniqueID : variableList->UniqueID);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* e = qobject_cast<ListEditorWindow*>(w); e && e->isVisible())
                    editor = e;
        } else {
            if (contacts)
                doc->xContactLists().push_back(contactList);
            else
                doc->xVariableLists().push_back(variableList);
            // Local path: the document's list box is refilled from its lists, row 0 is selected
            // and listsEdit opens the editor, which is then the document's first worker window.
            doc->reloadLocalLists();
            doc->lstLocalLists->SetListIndex(0);
            doc->listsEdit();
            const QList<QWidget*> workers = doc->WorkerWindows();
            editor = workers.isEmpty() ? nullptr : qobject_cast<ListEditorWindow*>(workers.first());
        }
        // nullptr when no editor was found; callers assert on it.
        if (!editor)
            return nullptr;
        // The extra entry goes into the editor's working copy, not into the list pushed above, so
        // entries() then counts 2 while the stored list keeps 1; WorkingCopyChanged marks the
        // editor modified, which the test checks through GetWindowModifiedVRX.
        if (auto* e = qobject_cast<wndContactListEditor*>(editor))
            addContact(*e->TempContactList, QStringLiteral("bob@example.com"));
        else if (auto* e = qobject_cast<wndVariableListEditor*>(editor))
            addVariable(*e->TempVariableList, QStringLiteral("second"));
        editor->WorkingCopyChanged();
        return editor;
    }

    static int entries(ListEditorWindow* editor)
    {
        if (auto* e = qobject_cast<wndContactListEditor*>(editor))
            return e->TempContactList->MyContacts().Count();
        // Any editor that is not a contact editor is taken to be a variable editor.
        return static_cast<wndVariableListEditor*>(editor)->TempVariableList->MyVariables().Count();
    }

    static void addContact(ContactList& list, const QString& address)
    {
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(list.generateNewContactUID());
        c->SetEMailAddress(address);
        c->SetStatus(u"OK");
        list.MyContacts().Append(c);
    }
    static void addVariable(VariableList& list, const QString& value)
    {
        QVBVariableRef v = QVBVariable::Create(value);
        v->SetUniqueID(list.generateNewVariableUID());
        list.MyVariables().Append(v);
    }

    // The user's key in the window, as the window system delivers it.
    static void press(QWidget* window, Qt::Key key)
    {
        // The window is made active first so Ctrl+key is handled as it is for the window in front.
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, key, Qt::ControlModifier);
    }

    static void clickCancel(QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton); }

    // True once the calls log holds any "ExitEventLoop" record.
    bool quitHappened() const { return std::count(calls.begin(), calls.end(), "ExitEventLoop") > 0; }

    wndMain* doc = nullptr;
};

struct EditorCase {
    const char* what;
    bool contacts;
    bool global;
};
// Every pairing of contact or variable list with global or local scope.
const EditorCase kEditors[] = {
    { "global contact list", true, true },
    { "global variable list", false, true },
    { "local contact list", true, false },
    { "local variable list", false, false },
};

// The editor asks on File > Close; Ctrl+Q in the document window meanwhile
// is refused (with a beep): nothing closes, and the question stays.
// Cancel keeps the editor with its changes; a quit asks again, and Cancel
// there keeps the program running with the edits.
TEST_F(QuitWithListEditorsTest, QuitWhileAnEditorAsksKeepsTheProgramAndTheEdits)
{
    for (const EditorCase& c : kEditors) {
        SCOPED_TRACE(c.what);
        QPointer<ListEditorWindow> editor = OpenChanged(c.contacts, c.global);
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->GetWindowModifiedVRX());
        calls.clear();
        bool answered = false;
        // The handler runs while the save question is modal; Ctrl+Q sent to the document then must
        // beep exactly once and close nothing.
        WhenModalShows<QMessageBox>([&](QMessageBox* box) {
            QPointer<QMessageBox> question(box);
            EXPECT_EQ(box->text(), QStringLiteral("Do you want to save changes to this list before closing?"));
            press(doc, Qt::Key_Q);
            EXPECT_TRUE(question && question->isVisible());
            EXPECT_TRUE(editor && editor->isVisible());
            EXPECT_TRUE(doc && doc->isVisible()) << "nothing closes around the question";
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "Beep"), 1);
            EXPECT_FALSE(quitHappened());
            EXPECT_FALSE(app->IsQuitting());
            // Guarded because the question could have gone during the key press.
            if (question)
                clickCancel(question);
            answered = true;
        });
        // Ctrl+W in the editor raises the question; RunUntil waits until the handler has answered
        // it.
        press(editor, Qt::Key_W);
        ASSERT_TRUE(RunUntil([&] { return answered; }));
        ASSERT_TRUE(editor && editor->isVisible());
        EXPECT_TRUE(editor->GetWindowModifiedVRX());
        // Two entries: the original "first"/ann plus the one OpenChanged added, so Cancel kept the
        // edit.
        EXPECT_EQ(entries(editor), 2);

        // Quit asks the editor again; Cancel keeps everything.
        int asked = 0;
        WhenModalShows<QMessageBox>([&](QMessageBox* box) {
            ++asked;
            clickCancel(box);
        });
        press(doc, Qt::Key_Q);
        // One question for the one open editor; its Cancel stops the whole quit.
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(quitHappened());
        EXPECT_FALSE(app->IsQuitting());
        ASSERT_TRUE(editor && editor->isVisible());
        EXPECT_TRUE(editor->GetWindowModifiedVRX());
        EXPECT_EQ(entries(editor), 2);

        // The editor is closed without saving; if the document window went with it, a new one is
        // made so the next case has a doc.
        editor->setProperty("doNotSave", true);
        editor->close();
        if (!doc || !doc->isVisible()) {
            app->CreateNewDocument();
            doc = static_cast<wndMain*>(WindowList::Window(0));
        }
    }
}

} // namespace
} // namespace qv::test
