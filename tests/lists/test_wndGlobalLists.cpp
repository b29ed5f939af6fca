// The New Global List and Delete Global Lists windows: names under the
// list-name rule, the new list's editor, the windows that follow the global
// lists (assign sheets of every document, the delete window), and deletion
// with the editors of the deleted lists, down to the settings file.
#include "ListEditorTestSupport.h"
#include "compose/NewListForm.h"
#include "compose/wndAssignContactList.h"
#include "compose/wndAssignVariableList.h"
#include "lists/wndContactListEditor.h"
#include "lists/wndListDeleteGlobal.h"
#include "lists/wndListNewGlobal.h"
#include "lists/wndVariableListEditor.h"
#include "model/SystemPreferences.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/controls/TextFieldUndo_OLD.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace qv::test
{
namespace
{

// Scans every top-level widget and keeps those that cast to W and are visible. The visibility
// check means a window that has closed but still exists is not counted as open.
template <class W> QList<W*> openWindows()
{
    QList<W*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
            out << found;
    return out;
}

// Reads column c of every row, in row order. The tests therefore check the order of the rows as
// well as their texts.
QStringList column(ListBoxStriped* list, int c)
{
    QStringList out;
    for (int r = 0; r < list->RowCount(); ++r)
        out << list->Cell(r, c);
    return out;
}

class GlobalListsTest : public ListEditorTest
{
protected:
    // Types the name, picks the kind and presses OK with the mouse.
    void Create(const QString& name, bool variables)
    {
        wndListNewGlobal* d = wndListNewGlobal::ShowDialog();
        d->form->txtName->setText(name);
        QTest::mouseClick(d->form->radType[variables ? 1 : 0], Qt::LeftButton);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    }

    // Builds one "name/kind" string per top-level item, in the order the window shows them, e.g.
    // "Zoo/Contacts". check() matches rows with the same form.
    static QStringList rows(wndListDeleteGlobal* d)
    {
        QStringList out;
        for (int i = 0; i < d->lstGlobalLists->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = d->lstGlobalLists->topLevelItem(i);
            out << item->text(0) + QLatin1Char('/') + item->text(1);
        }
        return out;
    }

    // Sets the check state on every item whose "name/kind" equals row. A row that matches nothing
    // is quietly left alone, so a misspelt row checks nothing and the test fails later rather than
    // here.
    static void check(wndListDeleteGlobal* d, const QString& row, bool on)
    {
        for (int i = 0; i < d->lstGlobalLists->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = d->lstGlobalLists->topLevelItem(i);
            if (item->text(0) + QLatin1Char('/') + item->text(1) == row)
                item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
    }
};

TEST_F(GlobalListsTest, ANewGlobalListFollowsTheNameRule)
{
    // Set before the list is made, so the new contact list's first field name can be checked
    // against it at the first Create below.
    modGlobals::DefaultFieldNames[0] = QStringLiteral("Tier");
    wndListNewGlobal* d = wndListNewGlobal::ShowDialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("New Global List"));
    EXPECT_TRUE(d->form->radType[0]->isChecked());
    // A second ShowDialog while the dialog is open returns the same window. For the same reason,
    // Create below reuses d instead of opening a new dialog.
    EXPECT_EQ(wndListNewGlobal::ShowDialog(), d) << "one dialog at a time";

    // An empty name beeps and keeps the dialog; refused names say why.
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    // The empty name records no message and adds no list.
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(modGlobals::GlobalContactLists.empty());
    // Each refused name paired with the exact text it must produce. Both a closing "--]" and a
    // lone "[" give the bracket message.
    const struct {
        const char* name;
        const char* message;
    } refused[] = {
        { "a:b", "List names cannot contain colons.\n\nPlease remove the colon and try again." },
        { "news--]", "List names cannot contain brackets.\n\nPlease remove the brackets and try again." },
        { "[x", "List names cannot contain brackets.\n\nPlease remove the brackets and try again." },
    };
    for (const auto& c : refused) {
        // Cleared on each pass, so "exactly one message" refers to this click only.
        messages.Clear();
        d->form->txtName->setText(QString::fromUtf8(c.name));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        ASSERT_EQ(messages.Messages().size(), 1u) << c.name;
        EXPECT_EQ(messages.Messages()[0].message, QString::fromUtf8(c.message)) << c.name;
    }
    EXPECT_TRUE(modGlobals::GlobalContactLists.empty());

    // Create reuses the still-open d. Once the list exists the dialog closes, so d is not used
    // again after this line.
    Create(QStringLiteral("Members"), false);
    ASSERT_EQ(modGlobals::GlobalContactLists.size(), 1u);
    EXPECT_EQ(modGlobals::GlobalContactLists[0]->FieldNames[0], QStringLiteral("Tier"));
    EXPECT_TRUE(openWindows<wndListNewGlobal>().isEmpty()) << "closes once the list exists";
    ASSERT_EQ(openWindows<wndContactListEditor>().size(), 1) << "the new list's editor opens";
    EXPECT_EQ(openWindows<wndContactListEditor>()[0]->windowTitle(), QStringLiteral("Members (Global)"));

    // Same name, other kind: allowed; same kind, other letter case: refused.
    Create(QStringLiteral("Members"), true);
    EXPECT_EQ(modGlobals::GlobalVariableLists.size(), 1u);
    messages.Clear();
    // "MEMBERS" differs from the existing contact list only in letter case and is refused. The
    // contact list count stays at one.
    Create(QStringLiteral("MEMBERS"), false);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message, "A list with this name already exists.\n\nEach name must be unique.");
    EXPECT_EQ(modGlobals::GlobalContactLists.size(), 1u);
}

TEST_F(GlobalListsTest, OpenWindowsFollowTheGlobalLists)
{
    wndMain* a = Open();
    wndMain* b = Open();
    // Focus and xFocusControl both point at the subject field, so the variable chosen later is
    // inserted there.
    b->txtSubject->setFocus();
    b->xFocusControl = b->txtSubject;
    // a opens the contact list assign sheet and b the variable list one. WorkerWindows().value(0)
    // is null when no sheet opened, which the ASSERT catches.
    a->btnHeaderToChoose_Action();
    b->InsertVariable(false);
    auto* contacts = qobject_cast<wndAssignContactList*>(a->WorkerWindows().value(0));
    auto* variables = qobject_cast<wndAssignVariableList*>(b->WorkerWindows().value(0));
    ASSERT_TRUE(contacts && variables);
    // With no global lists yet, the sheet is empty and Choose is disabled.
    EXPECT_EQ(contacts->lstLists->RowCount(), 0);
    EXPECT_FALSE(contacts->btnChoose->isEnabled());
    // The delete window is opened before any list exists, so the checks below show it adding rows
    // as lists are created.
    wndListDeleteGlobal* deleting = wndListDeleteGlobal::ShowDialog();
    EXPECT_TRUE(rows(deleting).isEmpty());
    EXPECT_FALSE(deleting->btnDelete->isEnabled());

    Create(QStringLiteral("Zoo"), false);
    Create(QStringLiteral("apes"), true);
    // Each sheet shows only the lists of its own kind. The variable sheet's second column gives
    // the scope.
    EXPECT_EQ(column(contacts->lstLists, 0), QStringList({ "Zoo" }));
    EXPECT_EQ(column(variables->lstLists, 0), QStringList({ "apes" }));
    EXPECT_EQ(column(variables->lstLists, 1), QStringList({ "Global" }));
    // "apes" comes before "Zoo" although it was created second and 'Z' sorts before 'a' by
    // character code. The delete window's order therefore follows neither creation nor raw
    // character codes.
    EXPECT_EQ(rows(deleting), QStringList({ "apes/Variables", "Zoo/Contacts" }));

    // Choose follows the selection, also after a reload.
    variables->lstLists->SetListIndex(0);
    EXPECT_TRUE(variables->btnChoose->isEnabled());
    QTest::mouseClick(variables->btnChoose, Qt::LeftButton);
    // The inserted reference is made from the scope and the list name.
    EXPECT_EQ(b->txtSubject->text(), QStringLiteral("[--Variable:Random:Global:apes--]"));
    // The list is selected before a new list is added. The reload that the creation causes drops
    // the selection back to -1, and Choose is disabled again.
    contacts->lstLists->SetListIndex(0);
    Create(QStringLiteral("More"), false);
    EXPECT_EQ(contacts->lstLists->ListIndex(), -1);
    EXPECT_FALSE(contacts->btnChoose->isEnabled());
    // Here the rows keep creation order ("Zoo" before "More"), unlike the delete window.
    EXPECT_EQ(column(contacts->lstLists, 0), QStringList({ "Zoo", "More" }));
}

TEST_F(GlobalListsTest, DeleteRemovesExactlyTheCheckedListsAndTheirEditors)
{
    // Four lists: "Same" and "Keep", each as contacts and as variables. Every Create opens that
    // list's editor, which gives two variable list editors.
    for (const char* name : { "Same", "Keep" }) {
        Create(QString::fromLatin1(name), false);
        Create(QString::fromLatin1(name), true);
    }
    // The editors opened for the new lists; one of those to delete has
    // unsaved changes.
    ASSERT_EQ(openWindows<wndVariableListEditor>().size(), 2);
    wndVariableListEditor* doomed = nullptr;
    for (wndVariableListEditor* e : openWindows<wndVariableListEditor>())
        if (e->windowTitle().startsWith(QLatin1String("Same")))
            doomed = e;
    ASSERT_NE(doomed, nullptr);
    // Adding an item marks doomed as modified, so closing it would normally ask whether to save.
    // The check after the deletion shows that no question is asked.
    doomed->NewItem();
    ASSERT_TRUE(doomed->GetWindowModifiedVRX());
    // A local list with the same identifier is another list.
    doc = Open();
    doc->xVariableLists().push_back(VariableList::Create());
    doc->xVariableLists()[0]->Name = QStringLiteral("Local");
    doc->xVariableLists()[0]->UniqueID = doomed->WorkingListID();
    doc->reloadLocalLists();
    doc->lstLocalLists->SetListIndex(0);
    QPointer<wndVariableListEditor> local = EditSelectedList<wndVariableListEditor>();
    ASSERT_TRUE(local);

    wndListDeleteGlobal* d = wndListDeleteGlobal::ShowDialog();
    // Sorted by name and then by kind, not in creation order, since "Same" was created first.
    EXPECT_EQ(rows(d), QStringList({ "Keep/Contacts", "Keep/Variables", "Same/Contacts", "Same/Variables" }));
    check(d, QStringLiteral("Same/Contacts"), true);
    check(d, QStringLiteral("Keep/Contacts"), true);
    // Delete is enabled while at least one row is checked. Unchecking one of two checked rows
    // keeps it enabled.
    EXPECT_TRUE(d->btnDelete->isEnabled());
    check(d, QStringLiteral("Keep/Contacts"), false);
    EXPECT_TRUE(d->btnDelete->isEnabled());
    check(d, QStringLiteral("Same/Variables"), true);
    // A QPointer becomes null if the editor is deleted, so the test can check it whether the
    // editor was hidden or destroyed.
    QPointer<wndVariableListEditor> doomedEditor(doomed);
    QTest::mouseClick(d->btnDelete, Qt::LeftButton);

    EXPECT_EQ(editorSaveAsked, 0) << "the deleted list's editor closes without a question";
    EXPECT_FALSE(doomedEditor && doomedEditor->isVisible());
    EXPECT_TRUE(local && local->isVisible());
    // The two remaining variable editors are Keep's global one and the local one. The only contact
    // editor left is Keep's, since Same's contact list was deleted.
    EXPECT_EQ(openWindows<wndVariableListEditor>().size(), 2);
    EXPECT_EQ(openWindows<wndContactListEditor>().size(), 1);
    // The delete window stays open and reloads without the deleted rows.
    EXPECT_EQ(rows(d), QStringList({ "Keep/Contacts", "Keep/Variables" }));
    ASSERT_EQ(modGlobals::GlobalContactLists.size(), 1u);
    EXPECT_EQ(modGlobals::GlobalContactLists[0]->Name, QStringLiteral("Keep"));
    ASSERT_EQ(modGlobals::GlobalVariableLists.size(), 1u);
    EXPECT_EQ(modGlobals::GlobalVariableLists[0]->Name, QStringLiteral("Keep"));

    // Delete again with nothing checked deletes nothing; Cancel closes.
    QTest::mouseClick(d->btnDelete, Qt::LeftButton);
    EXPECT_EQ(modGlobals::GlobalContactLists.size() + modGlobals::GlobalVariableLists.size(), 2u);
    EXPECT_EQ(wndListDeleteGlobal::ShowDialog(), d);
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(openWindows<wndListDeleteGlobal>().isEmpty());
}

// Delete Global Lists on a list whose editor is asking whether to save:
// the deletion asks first, Cancel deletes nothing (not even the other
// checked list) and leaves the editor's question up; Delete removes the
// lists and the editor closes without saving. The real questions, answered
// with their buttons.
TEST_F(GlobalListsTest, DeletingAListWhoseEditorAsksToSaveAsksFirst)
{
    // Club is the only variable list, so value(0) below is its editor. Other is a contact list
    // that is checked alongside Club.
    Create(QStringLiteral("Club"), true);
    Create(QStringLiteral("Other"), false);
    QPointer<wndVariableListEditor> editor = openWindows<wndVariableListEditor>().value(0);
    ASSERT_TRUE(editor);
    editor->NewItem();
    ASSERT_TRUE(editor->GetWindowModifiedVRX());
    ListEditorWindow::ResetQuestions();
    const auto answerDeletion = [](QMessageBox* saveQuestion, const QString& button) {
        AnswerNextQuestion(saveQuestion,
            QStringLiteral("Are you sure you want to permanently delete the list entitled \"Club\"?"),
            QStringLiteral("The list's editor is waiting"), button);
    };
    bool done = false;
    // The callback runs when editor->close() below shows the editor's save question. Everything
    // inside it happens while that question is still open.
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
        QPointer<QMessageBox> saveQuestion(box);
        wndListDeleteGlobal* d = wndListDeleteGlobal::ShowDialog();
        check(d, QStringLiteral("Club/Variables"), true);
        check(d, QStringLiteral("Other/Contacts"), true);
        answerDeletion(box, QStringLiteral("Cancel"));
        QTest::mouseClick(d->btnDelete, Qt::LeftButton);
        // Cancel keeps both lists, including Other, which has no editor waiting.
        EXPECT_EQ(modGlobals::GlobalVariableLists.size() + modGlobals::GlobalContactLists.size(), 2u);
        EXPECT_TRUE(saveQuestion && saveQuestion->isVisible());
        EXPECT_TRUE(editor && editor->isVisible());

        answerDeletion(box, QStringLiteral("Delete"));
        QTest::mouseClick(d->btnDelete, Qt::LeftButton);
        EXPECT_TRUE(modGlobals::GlobalVariableLists.empty());
        EXPECT_TRUE(modGlobals::GlobalContactLists.empty());
        EXPECT_FALSE(saveQuestion && saveQuestion->isVisible());
        done = true;
    });
    // The editor is modified, so closing it raises the save question that the callback above
    // handles.
    editor->close();
    // done is set only if the callback reached its end. A failed ASSERT inside it returns from the
    // lambda, not from the test.
    ASSERT_TRUE(done);
    // The editor closes only after the modal question has gone, so the test polls rather than
    // checking at once.
    EXPECT_TRUE(RunUntil([&] { return !editor || !editor->isVisible(); }));
    EXPECT_TRUE(modGlobals::GlobalVariableLists.empty()) << "nothing saved back";
    EXPECT_TRUE(messages.Messages().empty());
}

// At its narrowest the window still shows every menu of its menu bar.
TEST_F(GlobalListsTest, TheDeleteWindowNeverHidesAMenu)
{
    wndListDeleteGlobal* d = wndListDeleteGlobal::ShowDialog();
    // The window is asked for 1×1. Its own minimum size decides the real width, which the menu bar
    // then follows through events, hence the wait.
    d->resize(1, 1);
    auto* bar = d->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(RunUntil([&] { return bar->width() == d->width(); }));
    QStringList shown;
    // A menu counts as shown when its rectangle ends inside the bar. The '&' mnemonic markers are
    // removed so the texts compare plainly.
    for (QAction* a : bar->actions())
        if (bar->actionGeometry(a).right() < bar->width())
            shown << a->text().remove(u'&');
    EXPECT_EQ(shown.size(), bar->actions().size()) << shown.join(u',').toStdString();
    EXPECT_EQ(shown.value(shown.size() - 1), QStringLiteral("Help"));
}

TEST_F(GlobalListsTest, ADeletedListIsGoneFromTheSettingsFile)
{
    // Loaded first, so that the saves below write this test's settings file.
    modGlobals::LoadProgramSettings();
    Create(QStringLiteral("Alpha-Contacts"), false);
    Create(QStringLiteral("Beta-Values"), true);
    ASSERT_TRUE(modGlobals::SaveProgramSettings());
    const QString file = ProgramSettingsFile().NativePath();
    QByteArray text = ReadAll(file);
    // The file's text is printed on failure to show what was actually stored.
    ASSERT_TRUE(text.contains("Alpha-Contacts") && text.contains("Beta-Values")) << text.constData();

    wndListDeleteGlobal* d = wndListDeleteGlobal::ShowDialog();
    check(d, QStringLiteral("Alpha-Contacts/Contacts"), true);
    QTest::mouseClick(d->btnDelete, Qt::LeftButton);
    // A second save after the deletion. The deleted contact list must be missing from the file,
    // and the variable list must still be there.
    ASSERT_TRUE(modGlobals::SaveProgramSettings());
    text = ReadAll(file);
    EXPECT_FALSE(text.contains("Alpha-Contacts"));
    EXPECT_TRUE(text.contains("Beta-Values"));
}

} // namespace
} // namespace qv::test
