// The variable list editor of a document's local list: values added,
// changed and deleted on a copy, and saved back into the document.
#include "ListEditorTestSupport.h"
#include "lists/wndVariableListEditor.h"

#include <QLabel>

namespace qv::test
{
namespace
{

class VariableListEditorTest : public ListEditorTest
{
protected:
    // A document with the local variable list "Greetings" ("Hi", "Hello")
    // and its editor opened from the Mailing Lists page.
    wndVariableListEditor* OpenEditor()
    {
        doc = Open();
        VariableListRef l = VariableList::Create();
        l->Name = QStringLiteral("Greetings");
        l->UniqueID = doc->generateNewVariableListUID();
        for (const char* text : { "Hi", "Hello" }) {
            QVBVariableRef v = QVBVariable::Create(QString::fromLatin1(text));
            v->SetUniqueID(l->generateNewVariableUID());
            l->MyVariables().Append(v);
        }
        doc->xVariableLists().push_back(l);
        doc->reloadLocalLists();
        doc->lstLocalLists->SetListIndex(0);
        return EditSelectedList<wndVariableListEditor>();
    }
};

QStringList values(const VariableListRef& l)
{
    QStringList out;
    for (const QVBVariableRef& v : l->MyVariables())
        out << v->Value();
    return out;
}

TEST_F(VariableListEditorTest, ValuesAreEditedOnACopyAndSavedIntoTheDocument)
{
    wndVariableListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WorkerKindOf(e), WorkerKind::VariableListEditor);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Greetings (Local)"));
    ASSERT_EQ(e->lstVariables()->RowCount(), 2);
    EXPECT_EQ(e->lblCount()->text(), QStringLiteral("2 values"));

    Type(e, 1, wndVariableListEditor::ColValue, QStringLiteral("Hello there"));
    e->NewItem();
    ASSERT_EQ(e->lstVariables()->RowCount(), 3);
    Type(e, 2, wndVariableListEditor::ColValue, QStringLiteral("Good day, [--To:FirstName--]"));
    e->lstVariables()->SetListIndex(0);
    e->DeleteSelected();
    ASSERT_EQ(editorConfirmations.size(), 1);
    EXPECT_EQ(editorConfirmations[0], QStringLiteral("Are you sure you want to delete the selected value?"));
    EXPECT_EQ(e->lblCount()->text(), QStringLiteral("2 values"));
    EXPECT_EQ(values(doc->xVariableLists()[0]), QStringList({ "Hi", "Hello" })) << "unchanged until saved";

    // Closing asks; Save writes a copy into the document and marks it.
    editorSaveAnswer = 0;
    QPointer<wndVariableListEditor> editor(e);
    e->close();
    EXPECT_EQ(editorSaveAsked, 1);
    EXPECT_FALSE(editor && editor->isVisible());
    const VariableListRef saved = doc->xVariableLists()[0];
    EXPECT_EQ(values(saved), QStringList({ "Hello there", "Good day, [--To:FirstName--]" }));
    EXPECT_NE(saved->MyVariables()[0]->UniqueID(), saved->MyVariables()[1]->UniqueID());
    EXPECT_TRUE(doc->GetWindowModifiedVRX());
}

TEST_F(VariableListEditorTest, NothingChangedClosesWithoutAQuestion)
{
    wndVariableListEditor* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    e->close();
    EXPECT_EQ(editorSaveAsked, 0);
    EXPECT_FALSE(doc->GetWindowModifiedVRX());
}

} // namespace
} // namespace qv::test
