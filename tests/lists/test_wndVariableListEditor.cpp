// The variable list editor: a local list of a document or a global list,
// edited in place on a copy, searched, added to and deleted from through keys,
// the toolbar and the menu, and saved back (or not) when it closes.
#include "ListEditorTestSupport.h"
#include "lists/wndVariableListEditor.h"
#include "model/SystemPreferences.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/base/TBVariables.h"
#include "ui/controls/BluebarVRX.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/UtilityButton.h"
#include "ui/controls/UtilityButtonBar.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace qv::test
{
namespace
{

// Collects Value() of each variable in the list's own order, so the list can be compared with a
// QStringList.
QStringList values(const VariableListRef& l)
{
    QStringList out;
    for (const QVBVariableRef& v : l->MyVariables())
        out << v->Value();
    return out;
}

// id becomes the list's UniqueID. Each variable takes its identifier from the list's
// generateNewVariableUID, so identifiers are not repeated within one list.
VariableListRef makeList(const QString& name, int32_t id, const QStringList& texts)
{
    VariableListRef l = VariableList::Create();
    l->Name = name;
    l->UniqueID = id;
    for (const QString& text : texts) {
        QVBVariableRef v = QVBVariable::Create(text);
        v->SetUniqueID(l->generateNewVariableUID());
        l->MyVariables().Append(v);
    }
    return l;
}

class VariableListEditorTest : public ListEditorTest
{
protected:
    // A document with the local variable list "Greetings" and its editor
    // opened from the Mailing Lists page.
    wndVariableListEditor* OpenEditor(const QStringList& texts = { "Hi", "Hello" })
    {
        // The list gets a fresh identifier from the document. reloadLocalLists must come before
        // SetListIndex(0), otherwise lstLocalLists would have no row to select. EditSelectedList
        // can return null, which is why every test asserts on the result.
        doc = Open();
        doc->xVariableLists().push_back(
            makeList(QStringLiteral("Greetings"), doc->generateNewVariableListUID(), texts));
        doc->reloadLocalLists();
        doc->lstLocalLists->SetListIndex(0);
        return EditSelectedList<wndVariableListEditor>();
    }

    // Reads column 0 of the rows the list shows. While a search is active, that is only the
    // matching values, not the whole list.
    static QStringList rows(wndVariableListEditor* e)
    {
        QStringList out;
        for (int r = 0; r < e->lstVariables()->RowCount(); ++r)
            out << e->lstVariables()->Cell(r, 0);
        return out;
    }

    // The status bar caption, which holds the count and then the position or the selection count.
    static QString status(wndVariableListEditor* e) { return e->cvsStatusBar->Caption(); }

    // Opens the row for typing with Return, replaces its text and ends the
    // edit with Return, as the user does.
    static void TypeInto(wndVariableListEditor* e, int row, const QString& text)
    {
        // Return opens the selected row for editing and moves the focus into a QLineEdit inside
        // the list. selectAll makes the typed text replace the old value instead of being added to
        // it. The second Return ends the edit, and the test waits for that because the edit may
        // end after further events.
        ListBoxStriped* list = e->lstVariables();
        list->SetListIndex(row);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(list->IsEditing()) << "Return opened no cell for typing";
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(field && list->isAncestorOf(field));
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(RunUntil([list] { return !list->IsEditing(); }));
    }
};

TEST_F(VariableListEditorTest, ShowsTheValuesWithTheirCountAndPosition)
{
    wndVariableListEditor* e = OpenEditor({ "alpha", "beta", "gamma", "delta" });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WorkerKindOf(e), WorkerKind::VariableListEditor);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Greetings (Local)"));
    EXPECT_FALSE(e->GetWindowModifiedVRX());
    EXPECT_EQ(rows(e), QStringList({ "alpha", "beta", "gamma", "delta" }));
    // The list has no heading row, so Cell(r, 0) indexes values directly.
    EXPECT_FALSE(e->lstVariables()->HasHeading());
    EXPECT_EQ(status(e), QStringLiteral("4 variables"));
    // With nothing selected, both Edit and Delete are disabled.
    EXPECT_FALSE(e->TBVariables1->TBEdit->isEnabled());
    EXPECT_FALSE(e->TBVariables1->TBDelete->isEnabled());

    e->lstVariables()->SetListIndex(2);
    // Index 2 is shown as "Position: 3", so the position is counted from 1.
    EXPECT_EQ(status(e), QStringLiteral("4 variables | Position: 3"));
    EXPECT_TRUE(e->TBVariables1->TBEdit->isEnabled());
    EXPECT_TRUE(e->TBVariables1->TBDelete->isEnabled());
    // Adding row 3 gives two selected rows. The status shows the count instead of a position.
    // Edit, which works on one row, is disabled, and Delete stays enabled.
    e->lstVariables()->SetSelected(3, true);
    EXPECT_EQ(status(e), QStringLiteral("4 variables | 2 selected"));
    EXPECT_FALSE(e->TBVariables1->TBEdit->isEnabled());
    EXPECT_TRUE(e->TBVariables1->TBDelete->isEnabled());

    // While a search narrows the rows, the position stays the one in the
    // whole list.
    e->txtSearch->setText(QStringLiteral("TA"));
    QTest::keyClick(e->txtSearch, Qt::Key_Return);
    EXPECT_EQ(rows(e), QStringList({ "beta", "delta" }));
    e->lstVariables()->SetListIndex(1);
    EXPECT_EQ(status(e), QStringLiteral("2 variables | Position: 4"));
    e->txtSearch->setText(QStringLiteral("gamma"));
    QTest::keyClick(e->txtSearch, Qt::Key_Return);
    // The one-value form carries a leading space, and the test expects it exactly.
    EXPECT_EQ(status(e), QStringLiteral(" 1 variable"));
    e->txtSearch->setText(QStringLiteral("none"));
    // The keypad Enter key searches like Return.
    QTest::keyClick(e->txtSearch, Qt::Key_Enter);
    EXPECT_EQ(status(e), QStringLiteral("0 variables"));
}

TEST_F(VariableListEditorTest, AnEditIsStoredWhenItChangesAnythingEvenLetterCase)
{
    wndVariableListEditor* e = OpenEditor({ "abc", "xyz" });
    ASSERT_NE(e, nullptr);
    // Typing the same text back records no change.
    TypeInto(e, 0, QStringLiteral("abc"));
    EXPECT_FALSE(e->GetWindowModifiedVRX()) << "the same text changes nothing";
    // "ABC" differs from "abc" only in letter case, and it is still stored. The change goes into
    // the editor's TempVariableList; the document's list keeps the old text until a save.
    TypeInto(e, 0, QStringLiteral("ABC"));
    EXPECT_EQ(values(e->TempVariableList), QStringList({ "ABC", "xyz" }));
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    EXPECT_EQ(values(doc->xVariableLists()[0]), QStringList({ "abc", "xyz" })) << "unchanged until saved";

    // An edited value that no longer matches the search leaves the view,
    // not the list.
    e->txtSearch->setText(QStringLiteral("ab"));
    QTest::keyClick(e->txtSearch, Qt::Key_Return);
    ASSERT_EQ(rows(e), QStringList({ "ABC" }));
    TypeInto(e, 0, QStringLiteral("klm"));
    EXPECT_TRUE(rows(e).isEmpty());
    EXPECT_EQ(values(e->TempVariableList), QStringList({ "klm", "xyz" }));
}

TEST_F(VariableListEditorTest, NewVariableFromTheMenuAndTheToolbarOpensAnEmptyValue)
{
    wndVariableListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    // Enabled and Choose work on menu commands by name. Save is disabled while nothing is
    // modified.
    EXPECT_TRUE(Enabled(QStringLiteral("FileNewVariable")));
    EXPECT_FALSE(Enabled(QStringLiteral("FileSave")));
    // The new empty value is added at the end and opened for typing, with the focus in its field.
    ASSERT_TRUE(Choose(QStringLiteral("FileNewVariable")));
    ASSERT_EQ(rows(e), QStringList({ "Hi", "Hello", "" }));
    EXPECT_TRUE(e->lstVariables()->IsEditing());
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("Howdy"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(e->GetWindowModifiedVRX());
    EXPECT_TRUE(Enabled(QStringLiteral("FileSave")));
    // The toolbar's New adds a second empty value. Both new values get distinct identifiers,
    // greater than those already in the list.
    e->TBVariables1->TBNew->trigger();
    EXPECT_EQ(values(e->TempVariableList), QStringList({ "Hi", "Hello", "Howdy", "" }));
    const auto& v = e->TempVariableList->MyVariables();
    EXPECT_NE(v[2]->UniqueID(), v[3]->UniqueID());
    EXPECT_GT(v[2]->UniqueID(), v[1]->UniqueID());
}

TEST_F(VariableListEditorTest, DeleteAsksUnlessCtrlIsHeld)
{
    wndVariableListEditor* e = OpenEditor({ "one", "two", "three", "four" });
    ASSERT_NE(e, nullptr);
    ListBoxStriped* list = e->lstVariables();
    list->setFocus();
    // Nothing selected: the key is taken, nothing is asked.
    list->SetListIndex(-1);
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_TRUE(editorConfirmations.isEmpty());

    list->SetListIndex(1);
    // editorConfirmAnswer false answers the question with Cancel. editorConfirmations records each
    // question's text.
    editorConfirmAnswer = false;
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(editorConfirmations.size(), 1);
    // With one value selected, the question names that value.
    EXPECT_EQ(editorConfirmations[0],
        QStringLiteral("Are you sure you wish to remove the variable \"two\"?\n\nThis action cannot be undone."));
    EXPECT_EQ(rows(e).size(), 4) << "Cancel keeps the value";
    EXPECT_FALSE(e->GetWindowModifiedVRX());

    editorConfirmAnswer = true;
    // "two" (still at index 1) and "four" are both selected, so the plural question is asked, and
    // Yes removes both.
    list->SetSelected(3, true);
    e->TBVariables1->TBDelete->trigger();
    ASSERT_EQ(editorConfirmations.size(), 2);
    EXPECT_EQ(editorConfirmations[1],
        QStringLiteral("Are you sure you wish to remove the selected variables?\n\nThis action cannot be undone."));
    EXPECT_EQ(rows(e), QStringList({ "one", "three" }));
    EXPECT_EQ(status(e), QStringLiteral("2 variables"));
    EXPECT_TRUE(e->GetWindowModifiedVRX());

    // Ctrl held at the press: no question.
    list->SetListIndex(0);
    // Ctrl held at the key press removes "one" without recording a question.
    QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(editorConfirmations.size(), 2);
    EXPECT_EQ(values(e->TempVariableList), QStringList({ "three" }));
}

TEST_F(VariableListEditorTest, LiveSearchFollowsTheTextAfterAPause)
{
    wndVariableListEditor* e = OpenEditor({ "xabx", "cab", "zzz" });
    ASSERT_NE(e, nullptr);
    // Without live search typing leaves the list alone; Return searches.
    QTest::keyClicks(e->txtSearch, QStringLiteral("AB"));
    // Typing without live search starts no timer and leaves all three rows in place.
    EXPECT_FALSE(e->tmSearch->isActive());
    EXPECT_EQ(rows(e).size(), 3);
    QTest::keyClick(e->txtSearch, Qt::Key_Return);
    EXPECT_EQ(rows(e), QStringList({ "xabx", "cab" }));
    // SearchActive follows whether a search is filtering. An empty search with Return shows all
    // rows again and clears it.
    EXPECT_TRUE(e->cvsCancel->SearchActive);
    e->txtSearch->clear();
    QTest::keyClick(e->txtSearch, Qt::Key_Return);
    EXPECT_EQ(rows(e).size(), 3);
    EXPECT_FALSE(e->cvsCancel->SearchActive);

    // With live search on, each keystroke starts a 333 ms single-shot timer instead of rebuilding
    // the rows. "xa" matches only "xabx" once the timer fires, which RunUntil waits for.
    modGlobals::EnableLiveSearch = true;
    QTest::keyClicks(e->txtSearch, QStringLiteral("xa"));
    EXPECT_EQ(e->tmSearch->interval(), 333);
    EXPECT_TRUE(e->tmSearch->isSingleShot());
    EXPECT_TRUE(e->tmSearch->isActive());
    EXPECT_EQ(rows(e).size(), 3) << "no rebuild while typing";
    ASSERT_TRUE(RunUntil([&] { return rows(e).size() == 1; }));
    EXPECT_EQ(rows(e), QStringList({ "xabx" }));
    EXPECT_TRUE(e->cvsCancel->SearchActive);

    // The cancel button empties the field and shows everything at once; no
    // second rebuild follows.
    emit e->cvsCancel->StopSearch();
    EXPECT_TRUE(e->txtSearch->text().isEmpty());
    EXPECT_FALSE(e->tmSearch->isActive());
    EXPECT_EQ(rows(e).size(), 3);
}

TEST_F(VariableListEditorTest, TheToolbarTakesItsCommandsByNameOrIdentifier)
{
    wndVariableListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    e->lstVariables()->SetListIndex(1);
    // "TBEdit" opens the selected row, index 1, for editing.
    e->ToolbarHandleClick(QStringLiteral("TBEdit"));
    EXPECT_TRUE(e->lstVariables()->IsEditing());
    // The focus is put back on the list before the next command.
    e->lstVariables()->setFocus();
    // The command can also be given by its long identifier; here it adds a third row without any
    // message.
    e->ToolbarHandleClick(QStringLiteral("COM.orvintasoft.quillvane.macToolbarVariableEditor.NEW"));
    EXPECT_EQ(rows(e).size(), 3);
    EXPECT_TRUE(messages.Messages().empty());
    // An item the editor does not handle produces exactly one message.
    e->ToolbarHandleClick(QStringLiteral("TBFlag"));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        "Event was not handled for this toolbar item. Please contact Orvinta Software.");
}

TEST_F(VariableListEditorTest, ClosingAsksAndSavesIntoTheDocument)
{
    wndVariableListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    TypeInto(e, 1, QStringLiteral("Hello there"));
    QPointer<wndVariableListEditor> editor(e);

    // The save question's answers are numbered 0 Save, 1 Don't Save, 2 Cancel. Cancel keeps the
    // editor open and still modified.
    editorSaveAnswer = 2; // Cancel
    e->close();
    EXPECT_EQ(editorSaveAsked, 1);
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_TRUE(e->GetWindowModifiedVRX());

    editorSaveAnswer = 0; // Save
    e->close();
    EXPECT_EQ(editorSaveAsked, 2);
    EXPECT_FALSE(editor && editor->isVisible());
    // Save writes the edited values into the document's list and marks the document as modified.
    EXPECT_EQ(values(doc->xVariableLists()[0]), QStringList({ "Hi", "Hello there" }));
    EXPECT_TRUE(doc->GetWindowModifiedVRX());
}

TEST_F(VariableListEditorTest, DontSaveAndDoNotSaveLeaveTheListAsItWas)
{
    wndVariableListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    TypeInto(e, 0, QStringLiteral("Hey"));
    // Don't Save leaves the document's list and its modified state untouched.
    editorSaveAnswer = 1;
    e->close();
    EXPECT_EQ(editorSaveAsked, 1);
    EXPECT_EQ(values(doc->xVariableLists()[0]), QStringList({ "Hi", "Hello" }));
    EXPECT_FALSE(doc->GetWindowModifiedVRX());

    doc->lstLocalLists->SetListIndex(0);
    e = EditSelectedList<wndVariableListEditor>();
    ASSERT_NE(e, nullptr);
    TypeInto(e, 0, QStringLiteral("Hey"));
    // With the "doNotSave" property set, closing neither asks (the count stays at 1) nor saves.
    e->setProperty("doNotSave", true);
    e->close();
    EXPECT_EQ(editorSaveAsked, 1);
    EXPECT_EQ(values(doc->xVariableLists()[0]), QStringList({ "Hi", "Hello" }));
}

// The document deletes a local list whose editor is asking whether to
// save: the deletion asks first (Cancel deletes nothing and leaves the
// editor's question up); Delete removes the list, and the editor closes
// without saving. The real questions, answered with their buttons.
TEST_F(VariableListEditorTest, DeletingAListWhoseEditorAsksToSaveAsksFirst)
{
    wndVariableListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    TypeInto(e, 1, QStringLiteral("Hello there"));
    ListEditorWindow::ResetQuestions();
    wndMain::SetConfirmQuestion(nullptr);
    QPointer<wndVariableListEditor> editor(e);
    const QString explanation
        = QStringLiteral("The list's editor is waiting for an answer to its question. "
                         "Deleting the list closes the editor, and its unsaved changes are lost.");
    const auto answerDeletion = [&](QMessageBox* saveQuestion, const QString& button) {
        AnswerNextQuestion(saveQuestion,
            QStringLiteral("Are you sure you want to permanently delete the list entitled \"Greetings\"?"), explanation,
            button);
    };
    bool done = false;
    // The callback runs when Ctrl+W below shows the editor's save question. The list is removed
    // from the document while that question is still open.
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
        QPointer<QMessageBox> saveQuestion(box);
        answerDeletion(box, QStringLiteral("Cancel"));
        // OpenEditor selected row 0 in lstLocalLists, so this removes the "Greetings" list.
        QTest::mouseClick(doc->cvsListsRemove, Qt::LeftButton);
        // After Cancel the list is still there with its original values. The edit was neither
        // saved nor dropped.
        EXPECT_EQ(values(doc->xVariableLists().at(0)), QStringList({ "Hi", "Hello" }));
        EXPECT_TRUE(saveQuestion && saveQuestion->isVisible());
        EXPECT_TRUE(editor && editor->isVisible());

        answerDeletion(box, QStringLiteral("Delete"));
        QTest::mouseClick(doc->cvsListsRemove, Qt::LeftButton);
        EXPECT_TRUE(doc->xVariableLists().empty());
        EXPECT_FALSE(saveQuestion && saveQuestion->isVisible());
        done = true;
    });
    // The editor is made active so that Ctrl+W goes to it.
    QApplication::setActiveWindow(e);
    QTest::keyClick(e, Qt::Key_W, Qt::ControlModifier); // File > Close
    ASSERT_TRUE(done);
    EXPECT_TRUE(RunUntil([&] { return !editor || !editor->isVisible(); }));
    EXPECT_TRUE(doc->xVariableLists().empty()) << "nothing saved into the document";
    // The document's list view is reloaded and shows no rows.
    EXPECT_EQ(doc->lstLocalLists->RowCount(), 0);
}

TEST_F(VariableListEditorTest, AGlobalListIsSavedIntoTheGlobalListsAndRefusedOnceDeleted)
{
    // OpenGlobalListEditor's result is not used, so the editor is found among the top-level
    // widgets.
    modGlobals::GlobalVariableLists.push_back(
        makeList(QStringLiteral("Shared"), modGlobals::NextVariableListID(), { "a" }));
    const int32_t id = modGlobals::GlobalVariableLists[0]->UniqueID;
    modGlobals::OpenGlobalListEditor(false, id);
    wndVariableListEditor* e = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<wndVariableListEditor*>(w))
            e = found;
    ASSERT_NE(e, nullptr);
    QApplication::setActiveWindow(e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Shared (Global)"));
    // Opening it again brings the same editor forward.
    modGlobals::OpenGlobalListEditor(false, id);
    int editors = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        editors += qobject_cast<wndVariableListEditor*>(w) && w->isVisible() ? 1 : 0;
    EXPECT_EQ(editors, 1);

    TypeInto(e, 0, QStringLiteral("b"));
    // Save stores a copy of TempVariableList rather than the same object, so later edits in the
    // editor do not reach the stored list until the next save.
    ASSERT_TRUE(Choose(QStringLiteral("FileSave")));
    EXPECT_EQ(values(modGlobals::GlobalVariableLists[0]), QStringList({ "b" }));
    EXPECT_NE(modGlobals::GlobalVariableLists[0], e->TempVariableList) << "the stored list gets a copy";
    EXPECT_FALSE(e->GetWindowModifiedVRX());

    // The list was deleted while its editor stayed open: Save says so and
    // writes nowhere.
    modGlobals::GlobalVariableLists.clear();
    TypeInto(e, 0, QStringLiteral("c"));
    EXPECT_FALSE(e->SaveList());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(modGlobals::GlobalVariableLists.empty());
    EXPECT_TRUE(e->GetWindowModifiedVRX());
}

// A key as the user presses it: to the control that has the focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Falls back to the active window when no widget has the focus. ASSERT_NE in a void helper
    // returns from the helper only.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// "Colours" made in the editor with the keys (red, two values left empty,
// blue), saved, stored to disk and read back by a new load of the settings
// file or by opening the document again: it comes back as it was made.
TEST_F(VariableListEditorTest, EmptyValuesMadeInTheEditorComeBackAfterStoringAndLoading)
{
    const QString docPath = home.File(QStringLiteral("Colours.qvb"));
    struct Case {
        const char* where;
        // Makes the empty list "Colours" and opens its editor.
        std::function<wndVariableListEditor*()> open;
        // Writes the list's holder to disk and reads it back into new lists.
        std::function<void()> storeAndLoad;
        // The stored file.
        std::function<QString()> file;
        // Opens the editor of the list read back.
        std::function<wndVariableListEditor*()> reopen;
    };
    // Keeps the last visible editor found and makes it active, so the keyboard shortcuts sent by
    // press() reach it.
    const auto findEditor = [] {
        wndVariableListEditor* e = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<wndVariableListEditor*>(w); found && found->isVisible())
                e = found;
        if (e)
            QApplication::setActiveWindow(e);
        return e;
    };
    // Opens the editor of every global list named "Colours"; findEditor then picks the visible
    // one.
    const auto openGlobal = [&] {
        for (const VariableListRef& l : modGlobals::GlobalVariableLists)
            if (l->Name == QStringLiteral("Colours"))
                modGlobals::OpenGlobalListEditor(false, l->UniqueID);
        return findEditor();
    };
    const auto openLocal = [&] {
        doc->lstLocalLists->SetListIndex(0);
        return EditSelectedList<wndVariableListEditor>();
    };
    const Case cases[] = {
        { "global",
            [&] {
                // The settings are loaded first, so that later saves write this test's settings
                // file. The list starts empty.
                modGlobals::LoadProgramSettings();
                modGlobals::GlobalVariableLists.push_back(
                    makeList(QStringLiteral("Colours"), modGlobals::NextVariableListID(), {}));
                return openGlobal();
            },
            [&] {
                // The editor's Save writes the settings file by itself.
                ASSERT_TRUE(RunUntil(
                    [] { return ReadAll(ProgramSettingsFile().NativePath()).contains("<variable>blue</variable>"); }));
                ASSERT_TRUE(modGlobals::FinishProgramSettingsWrites());
                modGlobals::ResetForTests();
                modGlobals::LoadProgramSettings();
            },
            [] { return ProgramSettingsFile().NativePath(); }, openGlobal },
        { "local",
            [&] {
                doc = Open();
                doc->xVariableLists().push_back(
                    makeList(QStringLiteral("Colours"), doc->generateNewVariableListUID(), {}));
                doc->reloadLocalLists();
                return openLocal();
            },
            [&] {
                // saveAs names the file that the document's Save stores into.
                saveAs = FolderItem(docPath);
                QApplication::setActiveWindow(doc);
                ASSERT_TRUE(Choose(QStringLiteral("FileSave")));
                ASSERT_FALSE(doc->GetWindowModifiedVRX());
                // The document is closed and opened again from the file, so the list is read from
                // disk.
                doc->close();
                doc = Open(FolderItem(docPath));
            },
            [&] { return docPath; }, openLocal },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        wndVariableListEditor* e = c.open();
        ASSERT_NE(e, nullptr);
        // The two empty values between "red" and "blue" check that empty values are kept. Each one
        // is made as a user would: Ctrl+Alt+N, typing, Return.
        for (const char* value : { "red", "", "", "blue" }) {
            press(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier); // File > New Variable
            ASSERT_TRUE(e->lstVariables()->IsEditing());
            auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(field && e->lstVariables()->isAncestorOf(field));
            QTest::keyClicks(field, QString::fromUtf8(value));
            QTest::keyClick(field, Qt::Key_Return);
            ASSERT_TRUE(RunUntil([e] { return !e->lstVariables()->IsEditing(); }));
        }
        EXPECT_EQ(rows(e), QStringList({ "red", "", "", "blue" }));
        EXPECT_EQ(status(e), QStringLiteral("4 variables"));
        // Ctrl+S saves into the list's holder: the global lists or the document.
        press(Qt::Key_S, Qt::ControlModifier); // File > Save
        EXPECT_FALSE(e->GetWindowModifiedVRX());
        QPointer<wndVariableListEditor> closing(e);
        press(Qt::Key_W, Qt::ControlModifier); // File > Close
        ASSERT_TRUE(RunUntil([&] { return !closing || !closing->isVisible(); }));

        c.storeAndLoad();
        // Whitespace between tags is removed, so the check does not depend on the file's
        // indentation. Empty values are stored as "<variable />".
        const QString stored
            = QString::fromUtf8(ReadAll(c.file())).replace(QRegularExpression(QStringLiteral(">\\s+<")), "><");
        EXPECT_TRUE(stored.contains(
            QStringLiteral("<variable>red</variable><variable /><variable /><variable>blue</variable>")));
        e = c.reopen();
        ASSERT_NE(e, nullptr);
        // The reopened list still counts the empty values: four, as made.
        EXPECT_EQ(status(e), QStringLiteral("4 variables"));
        EXPECT_EQ(rows(e), QStringList({ "red", "", "", "blue" }));
        e->close();
    }
}

} // namespace
} // namespace qv::test
