// The export window, opened from a list editor's Export: its field list and
// controls for contact and variable lists, the delimiter popups that steer
// each other, and an export written where the save dialog says, read back.
#include "../../lists/ListEditorTestSupport.h"
#include "../../support/WindowTestSupport.h"
#include "lists/wndVariableListEditor.h"
#include "transfer/gui/InstallExportWindows.h"
#include "transfer/gui/wndExport.h"
#include "ui/base/ListEditorHost.h"
#include "ui/base/TBVariables.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/TextFieldUndo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace qv::test
{
namespace
{

// A contact list editor as the export window sees it.
class FakeContactEditor : public WindowVRX, public ListEditorHost
{
public:
    // The list the export window reads, through WorkingContactList.
    ContactListRef list = ContactList::Create();
    // Indexes handed back as the editor's selection; empty unless a test sets them.
    std::vector<int> selected;
    WindowVRX* EditorWindow() override { return this; }
    ContactListRef WorkingContactList() const override { return list; }
    std::vector<int> SelectedItemIndexes() const override { return selected; }
    // Export only reads the list, so these stay no-ops and SaveList reports success.
    void WorkingCopyChanged() override { }
    bool SaveList() override { return true; }

protected:
    // Like the real editors: the windows opened on it close first.
    bool Event_CancelClose(bool) override { return !CloseOwnedWindows(); }
};

// The first visible export window among the top-level widgets, or null; a window that has closed
// but is not yet deleted is skipped.
wndExport* openExport()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<wndExport*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

// One string per field row: title, '=', the row's id and '+' when checked, such as "E-Mail
// Address=-4+". Built-in fields have negative ids and custom fields 0 up to 11.
QStringList fieldRows(wndExport* w)
{
    QStringList out;
    for (int i = 0; i < w->lstTextExportFields->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w->lstTextExportFields->topLevelItem(i);
        out << item->text(0) + u'=' + item->data(0, Qt::UserRole).toString()
                + (item->checkState(0) == Qt::Checked ? QStringLiteral("+") : QString());
    }
    return out;
}

// Checks a field row by double-clicking it, as the user may.
void doubleClickRow(wndExport* w, int row)
{
    QTreeWidgetItem* item = w->lstTextExportFields->topLevelItem(row);
    // The row is made current and clicked first, so the double click lands on that row at its
    // centre.
    w->lstTextExportFields->setCurrentItem(item);
    const QRect r = w->lstTextExportFields->visualItemRect(item);
    QTest::mouseClick(w->lstTextExportFields->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w->lstTextExportFields->viewport(), Qt::LeftButton, {}, r.center());
}

class ExportTest : public ListEditorTest
{
protected:
    void SetUp() override
    {
        ListEditorTest::SetUp();
        InstallExportWindows();
        // Replaces the save dialog for the tests: it records the title and suggested name and
        // answers with saveTo. saveTo is empty until a test sets it, and the cancel test shows
        // that an empty answer writes nothing.
        wndExport::SetSaveFileQuestion([this](const QString& title, const QString&, const QString& name) {
            dialogTitle = title;
            suggestedName = name;
            return saveTo;
        });
    }
    void TearDown() override
    {
        // Puts the real dialog back for later tests.
        wndExport::SetSaveFileQuestion(nullptr);
        ResetListEditorWindowOpeners();
        ListEditorTest::TearDown();
    }

    FakeContactEditor* ContactEditor()
    {
        auto* e = new FakeContactEditor();
        // Closing the editor then deletes it, together with the windows it owns.
        e->setAttribute(Qt::WA_DeleteOnClose);
        e->list->Name = QStringLiteral("Friends");
        e->list->FieldNames[0] = QStringLiteral("Tier");
        // Two statuses start with "Protocol Error", so the "Protocol Error " filter later matches
        // the second and fourth contacts. The custom value holds a comma and quotes to exercise
        // CSV quoting. Email addresses use the new IDs, giving c1 to c4.
        for (const char* status : { "OK", "Protocol Error: 550 unknown", "Bounced", "Protocol Error" }) {
            QVBContactRef c = QVBContact::Create();
            c->SetUniqueID(e->list->generateNewContactUID());
            c->SetEMailAddress(QStringLiteral("c%1@example.com").arg(c->UniqueID()));
            c->SetStatus(QString::fromUtf8(status));
            c->SetCustomFieldValue(0, u"Gold, \"A\"");
            e->list->MyContacts().Append(c);
        }
        e->show();
        return e;
    }

    // A document's local variable list "Greetings" of values, and its editor
    // opened from the document's lists.
    wndVariableListEditor* VariableEditor(const QStringList& values)
    {
        doc = Open();
        VariableListRef l = VariableList::Create();
        l->Name = QStringLiteral("Greetings");
        l->UniqueID = doc->generateNewVariableListUID();
        for (const QString& text : values) {
            QVBVariableRef v = QVBVariable::Create(text);
            v->SetUniqueID(l->generateNewVariableUID());
            l->MyVariables().Append(v);
        }
        doc->xVariableLists().push_back(l);
        // The document's lists are reloaded and the new list selected, so EditSelectedList opens
        // the editor on "Greetings".
        doc->reloadLocalLists();
        doc->lstLocalLists->SetListIndex(0);
        return EditSelectedList<wndVariableListEditor>();
    }

    // The editor's Export toolbar button clicked; the export window it opens.
    static wndExport* ClickExport(wndVariableListEditor* editor)
    {
        // widgetForAction finds the toolbar button behind the Export action so it can be clicked
        // like a user would.
        QTest::mouseClick(editor->TBVariables1->widgetForAction(editor->TBVariables1->TBExport), Qt::LeftButton);
        return openExport();
    }

    FolderItem saveTo;
    QString dialogTitle;
    QString suggestedName;
};

TEST_F(ExportTest, AContactListOffersItsFieldsAndTheStatusFilter)
{
    FakeContactEditor* editor = ContactEditor();
    ASSERT_TRUE(OpenContactExport(*editor));
    wndExport* w = openExport();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Export"));
    // Six built-in fields with ids -1 to -6, then custom field 0 titled "Tier" and fields 1 to 11
    // with empty titles.
    QStringList expected = { "First Name=-1", "Last Name=-2", "Full Name=-3", "E-Mail Address=-4", "Status=-5",
        "Subscribed Date=-6", "Tier=0" };
    for (int i = 1; i < 12; ++i)
        expected << QStringLiteral("=%1").arg(i);
    EXPECT_EQ(fieldRows(w), expected);
    EXPECT_TRUE(w->cmbStatus->isVisible());
    EXPECT_TRUE(w->chkTextIncludeHeaderRow->isVisible());
    // The status filter holds 18 entries; entry 12 keeps its trailing space and works as a prefix.
    EXPECT_EQ(w->cmbStatus->count(), 18);
    EXPECT_EQ(w->cmbStatus->itemText(12), QStringLiteral("Protocol Error "));
    EXPECT_EQ(w->popTextFieldDelimiter->currentText(), QStringLiteral("Comma (CSV)"));
    EXPECT_EQ(w->popTextRecordDelimiter->currentText(), QStringLiteral("PC Linebreak"));
    // CSV fixes the record delimiter to PC Linebreak and disables it.
    EXPECT_FALSE(w->popTextRecordDelimiter->isEnabled());

    // Tab frees the record delimiter; back to CSV brings PC Linebreak back.
    w->popTextFieldDelimiter->setCurrentText(QStringLiteral("Tab"));
    EXPECT_TRUE(w->popTextRecordDelimiter->isEnabled());
    EXPECT_EQ(w->popTextRecordDelimiter->currentText(), QStringLiteral("PC Linebreak"));
    w->popTextRecordDelimiter->setCurrentText(QStringLiteral("Other:"));
    EXPECT_TRUE(w->txtTextRecordDelimiter->isVisible());
    w->popTextFieldDelimiter->setCurrentText(QStringLiteral("Other:"));
    EXPECT_TRUE(w->txtTextFieldDelimiter->isVisible());
    // The custom field delimiter text is kept while it is hidden, as the check after switching to
    // Space shows.
    w->txtTextFieldDelimiter->setText(QStringLiteral(";;"));
    w->popTextFieldDelimiter->setCurrentText(QStringLiteral("Space"));
    EXPECT_FALSE(w->txtTextFieldDelimiter->isVisible());
    EXPECT_EQ(w->txtTextFieldDelimiter->text(), QStringLiteral(";;"));
    w->popTextFieldDelimiter->setCurrentText(QStringLiteral("Comma (CSV)"));
    EXPECT_EQ(w->popTextRecordDelimiter->currentText(), QStringLiteral("PC Linebreak"));
    EXPECT_FALSE(w->popTextRecordDelimiter->isEnabled());
    EXPECT_FALSE(w->txtTextRecordDelimiter->isVisible());

    // A double click checks a row, a second one unchecks it.
    doubleClickRow(w, 3);
    EXPECT_EQ(fieldRows(w)[3], QStringLiteral("E-Mail Address=-4+"));
    doubleClickRow(w, 3);
    EXPECT_EQ(fieldRows(w)[3], QStringLiteral("E-Mail Address=-4"));

    // Closing the editor closes its export window.
    QPointer<wndExport> window(w);
    // Event_CancelClose closes the owned windows first, so the export window goes with its editor.
    editor->close();
    EXPECT_FALSE(window && window->isVisible());
}

TEST_F(ExportTest, ExportsTheMatchingContactsAsCsvAndCloses)
{
    FakeContactEditor* editor = ContactEditor();
    ASSERT_TRUE(OpenContactExport(*editor));
    wndExport* w = openExport();
    ASSERT_NE(w, nullptr);
    // Rows 3, 4 and 6 are E-Mail Address, Status and Tier.
    doubleClickRow(w, 3);
    doubleClickRow(w, 4);
    doubleClickRow(w, 6);
    w->chkTextIncludeHeaderRow->setChecked(true);
    w->cmbStatus->setCurrentIndex(12); // "Protocol Error "

    // A cancelled save dialog writes nothing and keeps the window.
    w->btnExportText->click();
    EXPECT_EQ(dialogTitle, QStringLiteral("Export List"));
    // The suggested name is the list's name followed by " Export.csv".
    EXPECT_EQ(suggestedName, QStringLiteral("Friends Export.csv"));
    ASSERT_TRUE(w->isVisible());

    saveTo = FolderItem(home.File(QStringLiteral("friends.csv")));
    QPointer<wndExport> window(w);
    QTest::mouseClick(w->btnExportText, Qt::LeftButton);
    EXPECT_FALSE(window && window->isVisible());
    // Only c2 and c4 match the status prefix. Records are separated by CRLF with none after the
    // last. The Tier value is quoted, with its inner quotes doubled.
    EXPECT_EQ(ReadAll(saveTo.NativePath()),
        "E-Mail Address,Status,Tier\r\n"
        "c2@example.com,Protocol Error: 550 unknown,\"Gold, \"\"A\"\"\"\r\n"
        "c4@example.com,Protocol Error,\"Gold, \"\"A\"\"\"");
    editor->close();
}

TEST_F(ExportTest, AVariableListExportsItsSelectedValuesFromTheEditorsExport)
{
    auto* editor = VariableEditor({ "Hi", "Hello, you", "Hey" });
    ASSERT_NE(editor, nullptr);
    // Row 2 is current and row 0 is added to the selection, so "selected only" writes "Hi" and
    // "Hey".
    editor->lstVariables()->SetListIndex(2);
    editor->lstVariables()->SetSelected(0, true);
    wndExport* w = ClickExport(editor);
    ASSERT_NE(w, nullptr);
    // A variable list offers one field, Value with id -7, already checked.
    EXPECT_EQ(fieldRows(w), QStringList({ "Value=-7+" }));
    // Nothing about contacts or their status.
    EXPECT_FALSE(w->cmbStatus->isVisible());
    EXPECT_FALSE(w->lblFilter->isVisible());
    EXPECT_FALSE(w->StaticText1->isVisible());
    EXPECT_FALSE(w->chkTextIncludeHeaderRow->isVisible());

    w->chkTextSelectedItemsOnly->setChecked(true);
    w->popTextFieldDelimiter->setCurrentText(QStringLiteral("Tab"));
    w->popTextRecordDelimiter->setCurrentText(QStringLiteral("UNIX Linebreak"));
    saveTo = FolderItem(home.File(QStringLiteral("greetings.txt")));
    w->btnExportText->click();
    EXPECT_EQ(suggestedName, QStringLiteral("Greetings Export.txt"));
    // With UNIX Linebreak the two values are joined by a single LF and nothing follows the last
    // one.
    EXPECT_EQ(ReadAll(saveTo.NativePath()), "Hi\nHey");
    EXPECT_EQ(editor->TempVariableList->MyVariables().Count(), 3) << "the list is only read";
}

// Export clicked at once, the file named in the real save dialog: every
// value is written, the empty ones as empty records, as python's csv module
// and a plain reading of the text file see them.
TEST_F(ExportTest, AVariableListIsExportedWholeWithoutCheckingAnything)
{
    // The real save dialog is used here, driven by WhenFileDialogShows.
    wndExport::SetSaveFileQuestion(nullptr);
    auto* editor = VariableEditor({ "red", "", "", "blue, green" });
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* fieldDelimiter;
        const char* recordDelimiter;
        const char* file;
        QList<QStringList> csvRows; // read by python; none: read plainly
        QByteArray bytes;
    };
    // For CSV, python's reader must return one empty field for each empty value; the Tab case is
    // compared byte for byte, where empty values show as consecutive LFs.
    const Case cases[] = {
        { "Comma (CSV)", "PC Linebreak", "colours.csv", { { "red" }, { "" }, { "" }, { "blue, green" } }, {} },
        { "Tab", "UNIX Linebreak", "colours.txt", {}, "red\n\n\nblue, green" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        wndExport* w = ClickExport(editor);
        ASSERT_NE(w, nullptr);
        w->popTextFieldDelimiter->setCurrentText(QString::fromUtf8(c.fieldDelimiter));
        w->popTextRecordDelimiter->setCurrentText(QString::fromUtf8(c.recordDelimiter));
        const QString path = home.File(QString::fromUtf8(c.file));
        bool asked = false;
        WhenFileDialogShows([&](QFileDialog* dialog) {
            asked = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export List"));
            // The full path sets both folder and name, while the name box shows only the file
            // name.
            dialog->selectFile(path); // the folder and the name
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QString::fromUtf8(c.file));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            QAbstractButton* save = nullptr;
            for (QAbstractButton* b : buttons->buttons())
                if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    save = b;
            ASSERT_NE(save, nullptr);
            // The accept button's text is compared with its mnemonic '&' removed.
            EXPECT_EQ(save->text().remove(u'&'), QStringLiteral("Save"));
            QTest::mouseClick(save, Qt::LeftButton);
        });
        QPointer<wndExport> window(w);
        QTest::mouseClick(w->btnExportText, Qt::LeftButton);
        EXPECT_TRUE(asked);
        // Waits until the window is gone or hidden, since the dialog runs its own event loop.
        ASSERT_TRUE(RunUntil([&] { return !window || !window->isVisible(); }));
        if (c.csvRows.isEmpty()) {
            EXPECT_EQ(ReadAll(path), c.bytes);
        } else {
            QString error;
            EXPECT_EQ(ReadCsvWithPython(path, &error), c.csvRows);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }
}

// With no field checked (a variable list's Value unchecked, or a contact
// list's fields left as they start), Export says so before asking for a
// file; nothing is written and the window stays for the user to check one.
TEST_F(ExportTest, WithNoFieldCheckedExportSaysSoAndWritesNothing)
{
    struct Case {
        const char* list;
        std::function<wndExport*()> open;
    };
    FakeContactEditor* contacts = nullptr;
    // The variable case unchecks its Value row with a double click; the contacts case starts with
    // no field checked.
    const Case cases[] = {
        { "variables",
            [&]() -> wndExport* {
                auto* editor = VariableEditor({ "red", "blue" });
                wndExport* w = editor ? ClickExport(editor) : nullptr;
                if (w)
                    doubleClickRow(w, 0);
                return w;
            } },
        { "contacts",
            [&]() -> wndExport* {
                contacts = ContactEditor();
                return OpenContactExport(*contacts) ? openExport() : nullptr;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        messages.Clear();
        dialogTitle.clear();
        wndExport* w = c.open();
        ASSERT_NE(w, nullptr);
        // Confirms the precondition that no row is checked before Export is clicked.
        for (const QString& row : fieldRows(w))
            ASSERT_FALSE(row.endsWith(u'+')) << row.toStdString();
        saveTo = FolderItem(home.File(QString::fromUtf8(c.list) + QStringLiteral(".csv")));
        QTest::mouseClick(w->btnExportText, Qt::LeftButton);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].message, QStringLiteral("No field is checked for export."));
        EXPECT_EQ(messages.Messages()[0].explanation,
            QStringLiteral("Check the fields to write in the list on the right, then click Export again."));
        // The message comes before the save question, so no title was recorded and no file was
        // written.
        EXPECT_TRUE(dialogTitle.isEmpty()) << "no file was asked for";
        EXPECT_FALSE(QFileInfo::exists(saveTo.NativePath()));
        EXPECT_TRUE(w->isVisible());
        w->close();
    }
    // Set by the contacts case's opener; closing it deletes it.
    contacts->close();
}

} // namespace
} // namespace qv::test
