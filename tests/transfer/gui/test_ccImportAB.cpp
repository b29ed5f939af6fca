/*
 * Tests of the import window's address-book page, driven by clicks and keys. SetUp builds a
 * temporary home holding a Thunderbird profile with one SQLite book and an Evolution book. Message
 * boxes are recorded instead of being shown. A test opens the page for a TestListEditor and waits
 * until the page has read the books. It then sets the mode, label and group controls and presses
 * Import through Import(), which waits for ImportFollowed or the window's deletion. Results are
 * checked as rows "first|last|address|status|uid" and through the recorded messages.
 */
#include "ImportTestSupport.h"

#include "settings/Preferences.h"
#include "support/AddressBookFixtures.h"
#include "support/UserInput.h"
#include "transfer/ThreadImporterAB.h"
#include "transfer/gui/ccImportAB.h"
#include "ui/controls/ComboBoxUndo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>

using namespace qv;
using namespace qv::test;

// Lets googletest print a QString in a failed expectation as quoted text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace
{

// The desktop's address books: Thunderbird's personal book (Ann with two
// addresses, Bo with a whole vCard, the company Acme, the list "Team" of Bo
// and Ann) and Evolution's local book (Cy, category "Family").
class AddressBookPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A vCard path left by another test would add a book of its own, so it is cleared before
        // the books are made.
        Preferences::SetAddressBookVCardPath(QString());
        profile = MakeThunderbirdProfile(home.Path());
        book = QDir(profile).filePath(QStringLiteral("abook.sqlite"));
        CreateThunderbirdBook(book);
        AddThunderbirdCard(book, "ann",
            ThunderbirdPerson("ann", "Ann", "Lee", { { "", "ann@example.com" }, { "", "ann@home.example" } }));
        AddThunderbirdCard(book, "bo", BoCard({ "bo@example.com", "bo@home.example" }));
        AddThunderbirdCard(book, "acme",
            { { "_vCard",
                "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Acme\r\nORG:Acme Ltd\r\n"
                "EMAIL;TYPE=work:sales@acme.example\r\nEND:VCARD\r\n" } });
        AddThunderbirdList(book, "team", "Team", { "bo", "ann" });
        // TempHome has pointed XDG_DATA_HOME at its data folder, so the Evolution book is made
        // inside the temporary home.
        evolution = MakeEvolutionBook(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
            { { "cy",
                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:cy\r\nN:Cole;Cy;;;\r\nEMAIL;TYPE=WORK:cy@work.example\r\n"
                "CATEGORIES:Family\r\nEND:VCARD" } });
    }
    void TearDown() override
    {
        CloseAllWindows();
        Preferences::SetAddressBookVCardPath(QString());
    }

    static QList<QPair<QString, QString>> BoCard(const QStringList& addresses)
    {
        QList<ThunderbirdEmail> emails;
        // Takes at most three addresses. The first is labelled work and the others home.
        const char* types[] = { "work", "home", "home" };
        for (int i = 0; i < addresses.size(); ++i)
            emails.append({ QLatin1String(types[i]), addresses[i] });
        return ThunderbirdPerson("bo", "Bo", "Berg", emails);
    }

    // The import window on its address-book page, once the page has read
    // the book.
    ccImportAB* OpenPage(TestListEditor& editor)
    {
        wndImport* w = OpenImport(editor);
        // The toolbar button at index 2 shows the address-book page. The wait is an EXPECT, so the
        // page is still returned if the reading hangs.
        ClickToolbarButton(w, 2);
        ccImportAB* page = w->myImportAB();
        EXPECT_TRUE(RunUntil([&] { return !page->IsReadingBook(); }));
        return page;
    }

    // Presses Import and waits until the page has followed the import to
    // its end (or the window closed after it).
    static bool Import(ccImportAB* page)
    {
        // A completed import deletes the window with the page, so the wait also ends when the page
        // is gone.
        QPointer<ccImportAB> alive = page;
        bool followed = false;
        QObject::connect(page, &ccImportAB::ImportFollowed, [&] { followed = true; });
        QTest::mouseClick(page->btnImportABAll(), Qt::LeftButton);
        return RunUntil([&] { return followed || alive.isNull(); });
    }

    // Answers the next message box by the caption of one of its buttons.
    static void AnswerQuestion(const QString& caption, QString* text = nullptr)
    {
        // Must be called before the click that asks. The click blocks in the box's own event loop,
        // where this zero timer fires. Captions are compared without "&", so "&Cancel" matches
        // "Cancel".
        QTimer::singleShot(0, [caption, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            if (text)
                *text = box->text();
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().remove(u'&') == caption) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            }
            ADD_FAILURE() << "no button " << caption.toStdString();
        });
    }

    // Each contact as "first|last|address|status|uid".
    static QStringList Rows(const TestListEditor& editor)
    {
        // Acme, a card of KIND org, has its ORG text as first name and no last name. A contact
        // typed by hand has empty status and uid.
        QStringList rows;
        for (const QVBContactRef& c : editor.list->MyContacts())
            rows << QStringList { c->FirstName(), c->LastName(), c->EMailAddress(), c->Status(), c->AddressBookUID() }
                        .join(u'|');
        return rows;
    }

    // A click on a check box or radio button where its box is.
    static void Tick(QAbstractButton* button)
    {
        // QTest clicks the centre by default, which on a wide button can miss the area that
        // toggles it.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    // Members are built before SetUp, so TempHome's environment is already in force when SetUp
    // asks for the data location.
    TempHome home;
    MessageRecorder messages;
    QString profile;
    QString book;
    QString evolution;
};

} // namespace

TEST_F(AddressBookPageTest, OffersTheBooksLabelsAndGroups)
{
    TestListEditor editor;
    ccImportAB* page = OpenPage(editor);
    EXPECT_EQ(page->window()->windowTitle(), "Address Book Import");
    EXPECT_EQ(page->tabMain()->currentIndex(), 0);
    EXPECT_TRUE(page->radImportMode(0)->isChecked());
    // Synchronising starts off, and erasing is only offered while synchronising is ticked.
    EXPECT_FALSE(page->chkSyncLast()->isChecked());
    EXPECT_FALSE(page->chkSyncEraseNonExistant()->isEnabled());
    EXPECT_FALSE(page->cmbABLabelFilter()->isEnabled());
    EXPECT_FALSE(page->popGroup()->isEnabled());
    EXPECT_TRUE(page->chkImportOnlyFromGroup()->isEnabled());
    EXPECT_FALSE(page->progImport()->isVisible());
    EXPECT_FALSE(page->tmrImportStatus()->isActive());
    EXPECT_EQ(page->btnCancel(0)->text(), "Cancel");

    // Labels in the order first met, once each; groups in book order.
    QStringList labels;
    for (int i = 0; i < page->cmbABLabelFilter()->count(); ++i)
        labels << page->cmbABLabelFilter()->itemText(i);
    // Ann's unlabelled addresses come first as Other, then Bo's work and home. Each label appears
    // once, though several cards use it.
    EXPECT_EQ(labels, QStringList({ "Other", "Work", "Home" }));
    EXPECT_TRUE(page->lblBookStatus()->text().isEmpty());
    EXPECT_FALSE(page->btnBookDetails()->isVisible());
    EXPECT_TRUE(page->cmbABLabelFilter()->currentText().isEmpty());
    QStringList groups;
    for (int i = 0; i < page->popGroup()->count(); ++i)
        groups << page->popGroup()->itemText(i);
    // Team comes from the Thunderbird list, Family from Cy's Evolution category.
    EXPECT_EQ(groups, QStringList({ "Team", "Family" }));
    EXPECT_EQ(page->popGroup()->currentIndex(), 0);

    // The controls follow each other.
    Tick(page->radImportMode(1));
    EXPECT_TRUE(page->cmbABLabelFilter()->isEnabled());
    // Only mode 1 uses the label filter, so mode 2 disables it again.
    Tick(page->radImportMode(2));
    EXPECT_FALSE(page->cmbABLabelFilter()->isEnabled());
    Tick(page->chkImportOnlyFromGroup());
    EXPECT_TRUE(page->popGroup()->isEnabled());
    Tick(page->chkSyncLast());
    EXPECT_TRUE(page->chkSyncEraseNonExistant()->isEnabled());
    Tick(page->chkSyncEraseNonExistant());
    // Unticking synchronising disables erasing but keeps its tick.
    Tick(page->chkSyncLast());
    EXPECT_FALSE(page->chkSyncEraseNonExistant()->isEnabled());
    EXPECT_TRUE(page->chkSyncEraseNonExistant()->isChecked());
    EXPECT_TRUE(messages.Messages().empty());

    // Escape is Cancel: the window closes.
    QPointer<QWidget> window = page->window();
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
}

TEST_F(AddressBookPageTest, ImportsInEachModeFromTheBookOrAGroup)
{
    // mode is the radio button's index. A non-empty label is typed into the filter. group ticks
    // "only from group" with the first group, Team, still selected.
    const struct {
        const char* what;
        int mode;
        QString label;
        bool group;
        QStringList rows;
    } cases[] = {
        { "first address of everyone", 0, {}, false,
            { "Ann|Lee|ann@example.com|Imported|thunderbird:ann", "Bo|Berg|bo@example.com|Imported|thunderbird:bo",
                "Acme Ltd||sales@acme.example|Imported|thunderbird:acme",
                "Cy|Cole|cy@work.example|Imported|evolution:cy" } },
        { "every address of the group", 2, {}, true,
            { "Bo|Berg|bo@example.com|Imported|thunderbird:bo", "Bo|Berg|bo@home.example|Imported|thunderbird:bo",
                "Ann|Lee|ann@example.com|Imported|thunderbird:ann",
                "Ann|Lee|ann@home.example|Imported|thunderbird:ann" } },
        { "addresses labelled work, in any letter case", 1, QStringLiteral("WORK"), false,
            { "Bo|Berg|bo@example.com|Imported|thunderbird:bo",
                "Acme Ltd||sales@acme.example|Imported|thunderbird:acme",
                "Cy|Cole|cy@work.example|Imported|evolution:cy" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor for each case keeps rows from carrying over. The recorder is shared and
        // must stay empty throughout.
        TestListEditor editor;
        editor.show();
        ccImportAB* page = OpenPage(editor);
        QPointer<QWidget> window = page->window();
        Tick(page->radImportMode(c.mode));
        if (!c.label.isEmpty()) {
            // The label is typed with the focus on the filter. "WORK" matches the lower-case work
            // labels, and Ann, who has no work address, is left out.
            page->cmbABLabelFilter()->setFocus();
            QTest::keyClicks(page->cmbABLabelFilter(), c.label);
        }
        // Team lists Bo before Ann, and the rows follow the list's order.
        if (c.group)
            Tick(page->chkImportOnlyFromGroup());
        ASSERT_TRUE(Import(page));
        // A completed import: the editor reloaded, the window closed.
        EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
        EXPECT_EQ(Rows(editor), c.rows);
        // One reload per completed import, which also marks the editor modified.
        EXPECT_EQ(editor.changes, 1);
        EXPECT_TRUE(editor.isWindowModified());
        EXPECT_TRUE(messages.Messages().empty());
    }
}

TEST_F(AddressBookPageTest, SynchronisingFollowsTheBookAndAnUnchangedBookChangesNothing)
{
    TestListEditor editor;
    editor.show();
    // The typed contact gets an identifier from the list but no address-book UID.
    auto typed = QVBContact::Create();
    typed->SetEMailAddress(u"typed@example.com");
    typed->SetUniqueID(editor.list->generateNewContactUID());
    editor.list->MyContacts().Append(typed);

    ccImportAB* page = OpenPage(editor);
    Tick(page->radImportMode(2));
    ASSERT_TRUE(Import(page));
    // 7 is the typed contact plus every address: Ann 2, Bo 2, Acme 1 and Cy 1.
    ASSERT_EQ(editor.list->MyContacts().size(), 7);
    // Index 0 is the typed contact, so these mark Ann's and Bo's first addresses. Both statuses
    // must survive synchronising.
    editor.list->MyContacts().at(1)->SetStatus(u"Sent Successfully");
    editor.list->MyContacts().at(3)->SetStatus(u"Unsubscribe");
    auto snapshot = [&] {
        QStringList s;
        for (const QVBContactRef& c : editor.list->MyContacts())
            s << QStringLiteral("%1 %2 %3").arg(c->UniqueID()).arg(c->EMailAddress(), c->Status());
        return s;
    };
    const QStringList before = snapshot();

    // Synchronising with the unchanged book: nothing changes.
    page = OpenPage(editor);
    Tick(page->radImportMode(2));
    Tick(page->chkSyncLast());
    ASSERT_TRUE(Import(page));
    EXPECT_EQ(snapshot(), before);

    // The book changes: Ann's second address, Bo gains one, Cy is gone.
    RunSql(book,
        "UPDATE properties SET value = replace(value, 'ann@home.example', 'ann@new.example') WHERE card = 'ann';");
    RunSql(book,
        QStringLiteral("UPDATE properties SET value = %1 WHERE card = 'bo' AND name = '_vCard';")
            .arg(SqlText(BoCard({ "bo@example.com", "bo@home.example", "bo@third.example" }).at(0).second)));
    // With Evolution's table emptied, Cy is in no book any more.
    RunSql(evolution, "DELETE FROM folder_id;");

    page = OpenPage(editor);
    QPointer<QWidget> window = page->window();
    Tick(page->radImportMode(2));
    Tick(page->chkSyncLast());
    Tick(page->chkSyncEraseNonExistant());
    // Erasing asks first; Cancel starts nothing.
    QString question;
    // Armed before the click, because that click waits in the question's loop.
    AnswerQuestion(QStringLiteral("Cancel"), &question);
    QTest::mouseClick(page->btnImportABAll(), Qt::LeftButton);
    EXPECT_EQ(question, "Erase the contacts of this list that are not in your address book?");
    // Cancel started no import thread.
    EXPECT_EQ(page->myThread(), nullptr);
    EXPECT_EQ(snapshot(), before);

    AnswerQuestion(QStringLiteral("Erase and Import"));
    ASSERT_TRUE(Import(page));
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    // The typed contact and Cy are erased. Kept statuses show existing rows updated in place:
    // Ann's changed address replaces her old one in its row, and Bo's new third address is added
    // at the end.
    EXPECT_EQ(Rows(editor),
        QStringList({ "Ann|Lee|ann@example.com|Sent Successfully|thunderbird:ann",
            "Ann|Lee|ann@new.example|Imported|thunderbird:ann", "Bo|Berg|bo@example.com|Unsubscribe|thunderbird:bo",
            "Bo|Berg|bo@home.example|Imported|thunderbird:bo", "Acme Ltd||sales@acme.example|Imported|thunderbird:acme",
            "Bo|Berg|bo@third.example|Imported|thunderbird:bo" }));
    // The contact that took Ann's new address kept its identifier.
    EXPECT_EQ(editor.list->MyContacts().at(1)->UniqueID(), before.at(2).section(u' ', 0, 0).toInt());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(AddressBookPageTest, AnIncompleteReadingNeverErases)
{
    // A second book that cannot be read.
    WriteAll(QDir(profile).filePath(QStringLiteral("abook-1.sqlite")), "not a database, just some bytes of text");
    TestListEditor editor;
    editor.show();
    auto typed = QVBContact::Create();
    typed->SetEMailAddress(u"typed@example.com");
    // In no book, so an erase would remove it.
    editor.list->MyContacts().Append(typed);

    // Said on the page, not in a box; the reasons behind its button.
    ccImportAB* page = OpenPage(editor);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(page->lblBookStatus()->text(), "One address book could not be read whole.");
    ASSERT_TRUE(page->btnBookDetails()->isVisible());
    QTest::mouseClick(page->btnBookDetails(), Qt::LeftButton);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        "Some of your address books could not be read whole.\n\n" + QDir(profile).filePath("abook-1.sqlite")
            + ": It is damaged or not an address book database.");
    messages.Clear();
    EXPECT_EQ(page->popGroup()->count(), 2); // what could be read is offered

    QPointer<QWidget> window = page->window();
    Tick(page->chkSyncLast());
    Tick(page->chkSyncEraseNonExistant());
    // Erase is answered, yet a partial reading erases nothing: an error box appears, the list is
    // unchanged and the window stays open.
    AnswerQuestion(QStringLiteral("Erase and Import"));
    ASSERT_TRUE(Import(page));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.startsWith(
        "An error occurred while importing from your Address Book\n\nSome of your address books could not be read"));
    EXPECT_EQ(Rows(editor), QStringList({ "||typed@example.com||" }));
    EXPECT_FALSE(window.isNull());
    EXPECT_FALSE(page->progImport()->isVisible());
    EXPECT_EQ(page->btnCancel(0)->text(), "Cancel");
    EXPECT_NE(page->myThread(), nullptr); // kept until the next import

    // Without erasing, what was read is synchronised.
    messages.Clear();
    Tick(page->chkSyncEraseNonExistant());
    // Mode 0 takes each contact's first address: the typed contact plus Ann, Bo, Acme and Cy gives
    // 5.
    ASSERT_TRUE(Import(page));
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    EXPECT_EQ(editor.list->MyContacts().size(), 5);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(AddressBookPageTest, FailuresAndStopLeaveTheWindowOpen)
{
    TestListEditor editor;
    editor.show();
    ccImportAB* page = OpenPage(editor);
    QPointer<QWidget> window = page->window();

    // The chosen group is gone by the time Import is pressed.
    Tick(page->chkImportOnlyFromGroup());
    // The lists table is emptied after the page read it, so Team is still offered but the import
    // cannot find it.
    RunSql(book, "DELETE FROM lists;");
    ASSERT_TRUE(Import(page));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        "An error occurred while importing from your Address Book\n\nThe selected Address Book group could not be "
        "found!");
    EXPECT_TRUE(editor.list->MyContacts().isEmpty());
    EXPECT_FALSE(window.isNull());
    EXPECT_TRUE(editor.isWindowModified());
    EXPECT_EQ(editor.changes, 0); // reloaded only when the thread is let go

    // Stop right after Import: nothing is added, the window stays, the
    // editor reloads, no message.
    messages.Clear();
    // Unticked, so this import runs on the whole book. It is stopped before anything is added.
    Tick(page->chkImportOnlyFromGroup());
    bool followed = false;
    QObject::connect(page, &ccImportAB::ImportFollowed, [&] { followed = true; });
    QTest::mouseClick(page->btnImportABAll(), Qt::LeftButton);
    // Pressing Import let go of the failed import's thread, and that reload is the first change.
    EXPECT_EQ(editor.changes, 1); // the failed import was let go
    EXPECT_TRUE(page->progImport()->isVisible());
    EXPECT_EQ(page->btnCancel(0)->text(), "Stop");
    ThreadImporterAB* running = page->myThread();
    QTest::mouseClick(page->btnImportABAll(), Qt::LeftButton); // a second Import only beeps
    EXPECT_EQ(page->myThread(), running);
    QTest::mouseClick(page->btnCancel(0), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return followed; }));
    EXPECT_TRUE(editor.list->MyContacts().isEmpty());
    EXPECT_FALSE(window.isNull());
    // Letting go of the stopped import reloads the editor once more.
    EXPECT_EQ(editor.changes, 2);
    EXPECT_FALSE(page->progImport()->isVisible());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(AddressBookPageTest, VCardFilesChosenByTheUserJoinTheBook)
{
    const QString file = home.File(QStringLiteral("export.vcf"));
    WriteAll(file,
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:D=FCrr;Dani=\r\nela\r\n"
        "EMAIL;TYPE=INTERNET,HOME:dani@example.com\r\nCATEGORIES:Club\r\nEND:VCARD\r\n");
    TestListEditor editor;
    editor.show();
    ccImportAB* page = OpenPage(editor);
    ASSERT_EQ(page->popGroup()->count(), 2);
    // The button's menu, then the file dialog.
    bool clicked = false;
    // The vCard button's menu runs its own event loop, so this zero timer runs inside it. It arms
    // the file-dialog answer first, then picks the item that opens the dialog.
    QTimer::singleShot(0, [&] {
        ChooseInFileDialog(file);
        clicked = ClickMenuItem(QStringLiteral("Choose a vCard File..."));
    });
    QTest::mouseClick(page->btnVCards(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return clicked; }));
    // The file's CATEGORIES line adds a third group, Club. The chosen path is stored in
    // Preferences.
    ASSERT_TRUE(RunUntil([&] { return page->popGroup()->count() == 3; }));
    EXPECT_EQ(page->popGroup()->itemText(2), "Club");
    EXPECT_EQ(Preferences::AddressBookVCardPath(), file);

    QPointer<QWidget> window = page->window();
    Tick(page->chkImportOnlyFromGroup());
    page->popGroup()->setCurrentIndex(2);
    ASSERT_TRUE(Import(page));
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(editor.list->MyContacts().size(), 1);
    // The name is quoted-printable ISO-8859-1 split by a soft line break, and it must come out as
    // Daniela Dürr.
    EXPECT_EQ(editor.list->MyContacts().at(0)->FirstName(), QStringLiteral("Daniela"));
    EXPECT_EQ(editor.list->MyContacts().at(0)->LastName(), QStringLiteral("Dürr"));
}

TEST_F(AddressBookPageTest, VariableListsAndDesktopsWithoutABook)
{
    {
        TestListEditor editor(false);
        ccImportAB* page = OpenPage(editor);
        // A variable list gets the page's info tab, index 2, instead of the import controls.
        EXPECT_EQ(page->tabMain()->currentIndex(), 2);
        EXPECT_TRUE(page->lblBigInfo1()->isVisible());
        EXPECT_EQ(page->lblBigInfo1()->text(), "Address Book import is not available for Variable Lists.");
        QPointer<QWidget> window = page->window();
        QTest::keyClick(page, Qt::Key_Escape); // no button answers Escape here
        EXPECT_FALSE(window.isNull());
        QTest::keyClick(page, Qt::Key_Return); // Return is this page's Cancel
        EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    }
    // With the home folder removed, neither book exists. No group is offered, and Import answers
    // with one error box.
    QDir(home.Path()).removeRecursively();
    TestListEditor editor;
    ccImportAB* page = OpenPage(editor);
    EXPECT_EQ(page->popGroup()->count(), 0);
    EXPECT_TRUE(messages.Messages().empty());
    ASSERT_TRUE(Import(page));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        "An error occurred while importing from your Address Book\n\nCannot import as Address Book is not available.");
}

TEST_F(AddressBookPageTest, ABookInUseIsSaidOnThePageWhileTheWindowAnswers)
{
    // An older Thunderbird's book, in rollback-journal mode, held locked by
    // the running program.
    RunSql(book, "PRAGMA journal_mode = DELETE;");
    // sqlite3 keeps an exclusive transaction open. In rollback-journal mode that keeps every
    // reader out.
    QProcess thunderbird;
    thunderbird.start(QStringLiteral("sqlite3"), { book });
    ASSERT_TRUE(thunderbird.waitForStarted());
    thunderbird.write("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 'locked';\n");
    // "locked" is printed only after BEGIN EXCLUSIVE, so any output means the book is held.
    ASSERT_TRUE(RunUntil([&] { return thunderbird.waitForReadyRead(50) || thunderbird.bytesAvailable() > 0; }));

    TestListEditor editor;
    editor.show();
    wndImport* w = OpenImport(editor);
    ClickToolbarButton(w, 2);
    ccImportAB* page = w->myImportAB();
    // The book is still being read, and the page answers the user.
    ASSERT_TRUE(page->IsReadingBook());
    EXPECT_TRUE(page->lblBookStatus()->text().startsWith("Reading your address books..."));
    Tick(page->radImportMode(1));
    EXPECT_TRUE(page->cmbABLabelFilter()->isEnabled());

    ASSERT_TRUE(RunUntil([&] { return !page->IsReadingBook(); }));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(page->lblBookStatus()->text(), "One address book could not be read whole.");
    EXPECT_EQ(page->popGroup()->count(), 1); // Evolution's "Family"
    QTest::mouseClick(page->btnBookDetails(), Qt::LeftButton);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.endsWith(
        book + ": It is in use by its program. Quit that program and try again."))
        << messages.Messages()[0].message.toStdString();

    // Committing and quitting releases the lock and ends sqlite3 before the test does.
    thunderbird.write("COMMIT;\n.quit\n");
    thunderbird.closeWriteChannel();
    ASSERT_TRUE(thunderbird.waitForFinished(10000));
}

TEST_F(AddressBookPageTest, AnEvolutionListImportsAsAGroupOfItsMembers)
{
    // An Evolution contact list: is_list is 1, and its EMAIL entry names Cy's contact and his
    // address number 0.
    RunSql(evolution,
        QStringLiteral("INSERT INTO folder_id (uid, is_list, vcard) VALUES ('pas-id-list', 1, %1);")
            .arg(SqlText("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pas-id-list\r\nFN:Cousins\r\nN:;Cousins;;;\r\n"
                         "X-EVOLUTION-LIST:TRUE\r\n"
                         "EMAIL;X-EVOLUTION-DEST-CONTACT-UID=cy;X-EVOLUTION-DEST-EMAIL-NUM=0:Cy Cole "
                         "<cy@work.example>\r\nEND:VCARD")));
    TestListEditor editor;
    editor.show();
    ccImportAB* page = OpenPage(editor);
    QStringList groups;
    for (int i = 0; i < page->popGroup()->count(); ++i)
        groups << page->popGroup()->itemText(i);
    EXPECT_EQ(groups, QStringList({ "Team", "Family", "Cousins" }));

    QPointer<QWidget> window = page->window();
    // Only the members of Cousins are imported: Cy, with the address the list names.
    Tick(page->radImportMode(2));
    Tick(page->chkImportOnlyFromGroup());
    page->popGroup()->setCurrentIndex(2);
    ASSERT_TRUE(Import(page));
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    EXPECT_EQ(Rows(editor), QStringList({ "Cy|Cole|cy@work.example|Imported|evolution:cy" }));
}

namespace
{

// Chooses a row of a pop-up menu the user's way: a click opens it, the
// arrow keys go to the row and Return chooses it.
void ChooseInPopup(QComboBox* popup, const QString& text)
{
    // Home, then one Down per row, reaches the row. "Team (Arbeit)" at row 1 takes Home and a
    // single Down.
    QTest::mouseClick(popup, Qt::LeftButton);
    QAbstractItemView* view = popup->view();
    ASSERT_TRUE(RunUntil([view] { return view->isVisible(); }));
    const int row = popup->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(RunUntil([view] { return !view->isVisible(); }));
    // A wrong row fails here rather than in the import.
    ASSERT_EQ(popup->currentText(), text);
}

} // namespace

TEST_F(AddressBookPageTest, EachGroupOfferedIsTheGroupImported)
{
    // A second Thunderbird book, "Arbeit", with a list "Team" of its own.
    const QString arbeit = QDir(profile).filePath(QStringLiteral("abook-1.sqlite"));
    CreateThunderbirdBook(arbeit);
    AddThunderbirdCard(
        arbeit, "dora", ThunderbirdPerson("dora", "Dora", "Diaz", { { "work", "dora@arbeit.example" } }));
    AddThunderbirdList(arbeit, "team2", "Team", { "dora" });
    // The book's name is what tells the two Team lists apart in the offered titles.
    NameThunderbirdBooks(profile, { { QStringLiteral("abook-1.sqlite"), QStringLiteral("Arbeit") } });
    CloseThunderbirdBook(book);
    CloseThunderbirdBook(arbeit);
    // Evolution: the category "Friends" (Eve) and the contact list
    // "Friends" (Cy); the list "Book Club" of Ada at her work address, Cy,
    // and an address typed into the list.
    const QString ada = QStringLiteral("pas-id-ada-5f1c2e0b9d8a7c6e5f4d3c2b1a09");
    // Evolution gets both a category and a contact list called Friends. Book Club's third member
    // has no contact, only an address.
    RunSql(evolution,
        QStringLiteral("INSERT INTO folder_id (uid, is_list, vcard) VALUES ('eve', 0, %1), (%2, 0, %3), "
                       "('friends', 1, %4), ('club', 1, %5);")
            .arg(SqlText("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:eve\r\nN:Eng;Eve;;;\r\nEMAIL;TYPE=HOME:eve@example.com\r\n"
                         "CATEGORIES:Friends\r\nEND:VCARD"),
                SqlText(ada),
                SqlText(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nN:Lovelace;Ada;;;\r\n"
                                       "EMAIL;TYPE=HOME:ada@example.com\r\nEMAIL;TYPE=WORK:ada@work.example\r\n"
                                       "END:VCARD")
                            .arg(ada)),
                SqlText(EvolutionListCard(
                    "friends", "Friends", { EvolutionListEntry("cy", 0, "Cy Cole", "cy@work.example") })),
                SqlText(EvolutionListCard("club", "Book Club",
                    { EvolutionListEntry(ada, 1, "Ada Lovelace", "ada@work.example"),
                        EvolutionListEntry("cy", 0, "Cy Cole", "cy@work.example"),
                        EvolutionListEntry(QString(), 0, "Walk In", "walkin@example.org") }))));

    const struct {
        QString title;
        QStringList rows;
    } cases[] = {
        { "Team (Personal Address Book)",
            { "Bo|Berg|bo@example.com|Imported|thunderbird:bo", "Ann|Lee|ann@example.com|Imported|thunderbird:ann" } },
        { "Team (Arbeit)", { "Dora|Diaz|dora@arbeit.example|Imported|thunderbird:dora" } },
        { "Friends (Personal, category)", { "Eve|Eng|eve@example.com|Imported|evolution:eve" } },
        { "Friends (Personal, contact list)", { "Cy|Cole|cy@work.example|Imported|evolution:cy" } },
        // The first address of each member is the one the list mails.
        { "Book Club",
            { "Ada|Lovelace|ada@work.example|Imported|evolution:" + ada,
                "Cy|Cole|cy@work.example|Imported|evolution:cy", "Walk In||walkin@example.org|Imported|" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        TestListEditor editor;
        editor.show();
        ccImportAB* page = OpenPage(editor);
        // The offered titles are checked only for the first case; every case reads the same books.
        if (&c == &cases[0]) {
            QStringList offered;
            for (int i = 0; i < page->popGroup()->count(); ++i)
                offered << page->popGroup()->itemText(i);
            EXPECT_EQ(offered,
                QStringList({ "Team (Personal Address Book)", "Team (Arbeit)", "Family", "Friends (Personal, category)",
                    "Friends (Personal, contact list)", "Book Club" }));
        }
        QPointer<QWidget> window = page->window();
        Tick(page->chkImportOnlyFromGroup());
        ChooseInPopup(page->popGroup(), c.title);
        ASSERT_TRUE(Import(page));
        EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
        QStringList rows = Rows(editor);
        // An address alone is known by its list.
        for (QString& row : rows)
            if (row.startsWith(u"Walk In"))
                row = row.section(u'|', 0, 3) + u'|';
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(messages.Messages().empty());
    }
    // Nothing was written into the profile.
    EXPECT_FALSE(QFileInfo::exists(book + QStringLiteral("-shm")));
    EXPECT_FALSE(QFileInfo::exists(arbeit + QStringLiteral("-shm")));
}

TEST_F(AddressBookPageTest, ACardWithoutItsEndIsSaidAndTheCardsAfterItImported)
{
    QByteArray cards;
    for (int i = 1; i <= 14; ++i) {
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Card;Number" + QByteArray::number(i) + ";;;\r\nEMAIL:card"
            + QByteArray::number(i) + "@example.com\r\n";
        if (i != 3)
            cards += "END:VCARD\r\n";
    }
    const QString file = home.File(QStringLiteral("fourteen.vcf"));
    WriteAll(file, cards);
    Preferences::SetAddressBookVCardPath(file);
    // With both databases emptied, the vCard file is the only book with cards.
    RunSql(book, "DELETE FROM properties;");
    RunSql(evolution, "DELETE FROM folder_id;");

    TestListEditor editor;
    editor.show();
    ccImportAB* page = OpenPage(editor);
    EXPECT_EQ(page->lblBookStatus()->text(), "One address book could not be read whole.");
    QTest::mouseClick(page->btnBookDetails(), Qt::LeftButton);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        "Some of your address books could not be read whole.\n\n" + file
            + ": The card that begins on line 11 has no END:VCARD; it was read up to line 15, where the next card "
              "begins.");
    messages.Clear();

    QPointer<QWidget> window = page->window();
    ASSERT_TRUE(Import(page));
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(editor.list->MyContacts().size(), 14);
    // Card 3 is still imported and card 4 keeps its own row: 14 contacts, the fourth being card4.
    EXPECT_EQ(editor.list->MyContacts().at(3)->EMailAddress(), "card4@example.com");
    EXPECT_EQ(editor.list->MyContacts().at(13)->FirstName(), "Number14");
}
