// The addressing panel: its layout, the document's addressing fields there
// and back, the modified mark, attachments and custom headers.
#include "../ui/controls/ControlsTestSupport.h"
#include "compose/PanelHost.h"
#include "compose/ccAddressing.h"
#include "document/MailingDocument.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"
#include "support/WindowTestSupport.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "ui/controls/UtilityButton.h"
#include "ui/controls/UtilityButtonBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv;

namespace
{

struct Host : PanelHost {
    bool assigning = false;
    int marks = 0;
    bool IsAssigningValues() const override { return assigning; }
    void MarkDocumentModified() override { ++marks; }
};

class AddressingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = new ccAddressing();
        panel->myMainWindow = &host;
        panel->resize(500, 583);
        panel->show();
    }
    // The panel is deleted before the remaining top-level windows are closed, so a dialog a test
    // left open does not outlive it.
    void TearDown() override
    {
        delete panel;
        test::CloseAllWindows();
    }
    // Creates any missing parent folders, writes the bytes and returns the full path under the
    // temporary home. For example, "files/b.txt" also creates a files folder inside the home.
    QString makeFile(const QString& relative, const QByteArray& data = "data")
    {
        const QString path = home.File(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        test::WriteAll(path, data);
        return path;
    }
    // Collects column c of every row from top to bottom. An empty list yields an empty
    // QStringList, so a whole column can be compared against one literal list.
    QStringList column(ListBoxStriped* list, int c)
    {
        QStringList out;
        for (int row = 0; row < list->RowCount(); ++row)
            out << list->Cell(row, c);
        return out;
    }

    // home is a throwaway home folder for the files the tests create. messages captures the
    // message boxes the panel would show, so their count and text can be checked.
    test::TempHome home;
    test::MessageRecorder messages;
    Host host;
    ccAddressing* panel = nullptr;
};

TEST_F(AddressingTest, LayoutShowsOnlyTheVisibleColumnAndFollowsTheEdges)
{
    // Big labels 0 and 8 and small label 0 do not exist at all, while small label 8 does. Widgets
    // that exist but are hidden are checked separately below.
    EXPECT_EQ(panel->lblBigInfo(0), nullptr);
    EXPECT_EQ(panel->lblSmallInfo(0), nullptr);
    EXPECT_EQ(panel->lblBigInfo(8), nullptr);
    ASSERT_NE(panel->lblSmallInfo(8), nullptr);
    // Each widget here exists but must be hidden. The object name in the failure text tells which
    // one showed up.
    for (QWidget* hidden : std::initializer_list<QWidget*> { panel->lblBigInfo(1), panel->grpSenders(),
             panel->btnHeaderFromChoose(), panel->lblSmallInfo(1), panel->chkRotateSequentially(), panel->lblBigInfo(2),
             panel->txtHeaderCC(), panel->lblSmallInfo(2), panel->lblBigInfo(3), panel->txtHeaderBCC(),
             panel->lblSmallInfo(3), panel->lblSmallInfo(6) })
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // Each widget here must be visible on a fresh panel.
    for (QWidget* shown : std::initializer_list<QWidget*> { panel->txtHeaderReplyTo(), panel->txtHeaderReturnPath(),
             panel->txtHeaderReturnReceipt(), panel->txtOrganization(), panel->popPriority(), panel->popPrecedence(),
             panel->lstAttachments(), panel->lstHeaders(), panel->radAttach(0), panel->radAttach(1),
             panel->radAttach(2), panel->btnAttachmentsVerify(), panel->btnHeaderEdit() })
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();

    EXPECT_EQ(panel->lblBigInfo(7)->text(), QStringLiteral("Organizaton:"));
    EXPECT_EQ(panel->popPriority()->currentText(), QStringLiteral("Normal"));
    EXPECT_EQ(panel->popPrecedence()->currentIndex(), 0);
    EXPECT_TRUE(panel->radAttach(2)->isChecked());
    // Both lists start empty with nothing selected, so the two remove buttons and the header edit
    // button start disabled.
    EXPECT_FALSE(panel->cvsAttachmentsRemove()->isEnabled());
    EXPECT_FALSE(panel->cvsHeaderRemove()->isEnabled());
    EXPECT_FALSE(panel->btnHeaderEdit()->isEnabled());
    // Left to right: all, in order, at random.
    EXPECT_LT(panel->radAttach(2)->x(), panel->radAttach(1)->x());
    EXPECT_LT(panel->radAttach(1)->x(), panel->radAttach(0)->x());

    const QRect headers = panel->lstHeaders()->geometry();
    const QRect attachments = panel->lstAttachments()->geometry();
    const QRect edit = panel->btnHeaderEdit()->geometry();
    const QRect precedence = panel->popPrecedence()->geometry();
    const QRect replyTo = panel->txtHeaderReplyTo()->geometry();
    const QRect priority = panel->popPriority()->geometry();
    // Growing by 40 in width and 50 in height shows each control's anchoring. The header list
    // stretches both ways and its edit button moves by (40, 50). The attachment list and the
    // reply-to field only widen, precedence shifts right by 40, and priority stays put.
    panel->resize(540, 633);
    EXPECT_EQ(panel->lstHeaders()->height(), headers.height() + 50);
    EXPECT_EQ(panel->lstHeaders()->width(), headers.width() + 40);
    EXPECT_EQ(panel->btnHeaderEdit()->geometry(), edit.translated(40, 50));
    EXPECT_EQ(panel->lstAttachments()->geometry(), attachments.adjusted(0, 0, 40, 0));
    EXPECT_EQ(panel->popPrecedence()->geometry(), precedence.translated(40, 0));
    EXPECT_EQ(panel->txtHeaderReplyTo()->geometry(), replyTo.adjusted(0, 0, 40, 0));
    EXPECT_EQ(panel->popPriority()->geometry(), priority);
    // Even a much wider panel leaves the CC field hidden, so its visibility does not depend on
    // width.
    panel->resize(1200, 633);
    EXPECT_FALSE(panel->txtHeaderCC()->isVisible());
}

TEST_F(AddressingTest, EveryFieldReachesTheDocumentAndBack)
{
    // One attachment file exists and the other's path does not, so loading must handle both a
    // present and a missing attachment.
    const QString file = makeFile(QStringLiteral("a.pdf"));
    MailingDocument d;
    d.txtOrganization = QStringLiteral("Orvinta");
    d.popPriority = 3;
    d.popPrecedence = 4;
    d.txtHeaderFrom = QStringLiteral("Local:Senders");
    d.chkRotateSequentially = true;
    d.txtHeaderCC = QStringLiteral("cc@example.com");
    d.txtHeaderBCC = QStringLiteral("bcc@example.com");
    d.txtHeaderReturnPath = QStringLiteral("bounce@example.com");
    d.txtHeaderReturnReceipt = QStringLiteral("rr@example.com");
    d.txtHeaderReplyTo = QStringLiteral("\"Me\" <me@example.com>");
    d.radAttach = 1;
    d.attachments.push_back({ FolderItem(file), file, false });
    d.attachments.push_back({ FolderItem(), QStringLiteral("/gone/missing.doc"), true });
    d.headers = { { QStringLiteral("X-One"), QStringLiteral("1") }, { QStringLiteral("X-Two"), QStringLiteral("2") } };

    // With assigning set, the load must not count as an edit. marks staying 0 shows the panel asks
    // the host before marking.
    host.assigning = true;
    panel->LoadFromDocument(d);
    host.assigning = false;
    EXPECT_EQ(host.marks, 0);
    EXPECT_EQ(panel->txtHeaderFrom_DEP()->text(), QStringLiteral("Local:Senders"));
    EXPECT_TRUE(panel->radAttach(1)->isChecked());
    // The missing file keeps its row (and its stored reference), marked.
    EXPECT_EQ(column(panel->lstAttachments(), 0), QStringList({ QStringLiteral("OK"), QStringLiteral("Error") }));

    // A fresh document saved from the panel must carry every loaded value. This includes the
    // missing attachment's stored path and its flag, which come back although the file cannot be
    // found.
    MailingDocument back;
    panel->SaveToDocument(back);
    EXPECT_EQ(back.txtOrganization, d.txtOrganization);
    EXPECT_EQ(back.popPriority, 3);
    EXPECT_EQ(back.popPrecedence, 4);
    EXPECT_EQ(back.txtHeaderFrom, d.txtHeaderFrom);
    EXPECT_TRUE(back.chkRotateSequentially);
    EXPECT_EQ(back.txtHeaderCC, d.txtHeaderCC);
    EXPECT_EQ(back.txtHeaderBCC, d.txtHeaderBCC);
    EXPECT_EQ(back.txtHeaderReturnPath, d.txtHeaderReturnPath);
    EXPECT_EQ(back.txtHeaderReturnReceipt, d.txtHeaderReturnReceipt);
    EXPECT_EQ(back.txtHeaderReplyTo, d.txtHeaderReplyTo);
    EXPECT_EQ(back.radAttach, 1);
    EXPECT_EQ(back.headers, d.headers);
    ASSERT_EQ(back.attachments.size(), 2u);
    // The attachment that exists comes back as its absolute native path.
    EXPECT_EQ(back.attachments[0].File.NativePath(), QFileInfo(file).absoluteFilePath());
    EXPECT_FALSE(back.attachments[0].Missing);
    EXPECT_EQ(back.attachments[1].SavedPath, QStringLiteral("/gone/missing.doc"));
    EXPECT_TRUE(back.attachments[1].Missing);

    // A stored attach mode other than 0 or 1 selects "Attach all"; a
    // priority out of range the first row.
    struct Case {
        int stored;
        int selected;
    };
    // Each load here runs without assigning set. A priority of 9 lies outside the list, so every
    // case also checks the fallback to row 0.
    for (const Case c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 5, 2 }, Case { -1, 2 } }) {
        MailingDocument m;
        m.radAttach = c.stored;
        m.popPriority = 9;
        panel->LoadFromDocument(m);
        EXPECT_TRUE(panel->radAttach(c.selected)->isChecked()) << c.stored;
        EXPECT_EQ(panel->popPriority()->currentIndex(), 0);
    }
}

TEST_F(AddressingTest, EditsMarkTheDocumentUnlessTheWindowFillsIt)
{
    // Changes made from code while the window is filling the panel are not reported.
    host.assigning = true;
    panel->txtHeaderReplyTo()->setText(QStringLiteral("x@example.com"));
    panel->popPriority()->setCurrentIndex(0);
    EXPECT_EQ(host.marks, 0);
    host.assigning = false;

    // Once assigning is off, typing and setting a combo box or check box from code each report
    // exactly one edit, so marks climbs by one per step.
    QTest::keyClicks(panel->txtHeaderReturnReceipt(), QStringLiteral("a"));
    EXPECT_EQ(host.marks, 1);
    QTest::keyClicks(panel->txtOrganization(), QStringLiteral("b"));
    EXPECT_EQ(host.marks, 2);
    panel->popPrecedence()->setCurrentIndex(2);
    EXPECT_EQ(host.marks, 3);
    panel->chkRotateSequentially()->setChecked(true);
    EXPECT_EQ(host.marks, 4);
    // The attach mode alone is no edit of the document's text.
    panel->radAttach(0)->setChecked(true);
    EXPECT_EQ(host.marks, 4);
}

TEST_F(AddressingTest, TheChooserAddsOnlyReadableRegularFiles)
{
    const QString a = makeFile(QStringLiteral("files/b.txt"));
    const QString folder = home.File(QStringLiteral("files"));
    const QString fifo = home.File(QStringLiteral("files/pipe"));
    // mkfifo creates a named pipe, which exists but is not a regular file.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString linkToFile = home.File(QStringLiteral("files/link"));
    ASSERT_TRUE(QFile::link(a, linkToFile));
    const QString unreadable = makeFile(QStringLiteral("files/secret"));
    // Only write permission is left, so the owner cannot read the file.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);

    // Each of these is refused: an empty item, a folder, a pipe, a path that does not exist, and
    // the unreadable file when the test user really cannot read it. Refusals add no row and mark
    // nothing.
    EXPECT_FALSE(panel->AddChosenFile(FolderItem()));
    EXPECT_FALSE(panel->AddChosenFile(FolderItem(folder)));
    EXPECT_FALSE(panel->AddChosenFile(FolderItem(fifo)));
    EXPECT_FALSE(panel->AddChosenFile(FolderItem(home.File(QStringLiteral("nothing")))));
    if (!QFileInfo(unreadable).isReadable()) { // root reads everything
        EXPECT_FALSE(panel->AddChosenFile(FolderItem(unreadable)));
    }
    EXPECT_EQ(panel->lstAttachments()->RowCount(), 0);
    EXPECT_EQ(host.marks, 0);

    // Through the dialog, twice the same file: two rows, each selected when added.
    for (int i = 0; i < 2; ++i) {
        // The dialog is modal, so the timer is set before the dialog opens. The zero-delay
        // callback then runs inside the dialog's own event loop, picks the file and accepts.
        QTimer::singleShot(0, [&] {
            auto* dialog = qApp->activeModalWidget() ? qobject_cast<QFileDialog*>(qApp->activeModalWidget()) : nullptr;
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add an Attachment"));
            dialog->selectFile(a);
            static_cast<QDialog*>(dialog)->accept();
        });
        // Adding the same file twice gives two rows, so duplicates are not merged. Each add marks
        // once, hence marks is 2.
        panel->cvsAttachmentsAdd()->Action(1, 1);
    }
    EXPECT_EQ(column(panel->lstAttachments(), 1), QStringList({ QStringLiteral("b.txt"), QStringLiteral("b.txt") }));
    // Column 2 holds the absolute path, while column 1 shows only the file name.
    EXPECT_EQ(column(panel->lstAttachments(), 2).first(), QFileInfo(a).absoluteFilePath());
    EXPECT_EQ(host.marks, 2);
    EXPECT_TRUE(panel->cvsAttachmentsRemove()->isEnabled());

    // A link that leads to a regular file is a regular file.
    EXPECT_TRUE(panel->AddChosenFile(FolderItem(linkToFile)));
    // A cancelled dialog adds nothing.
    QTimer::singleShot(0, [] { qApp->activeModalWidget()->close(); });
    // Closing the dialog without a choice leaves 3 rows: the two dialog adds plus the linked file.
    panel->cvsAttachmentsAdd_Action(0, 0);
    EXPECT_EQ(panel->lstAttachments()->RowCount(), 3);
}

// A pipe chosen in the dialog is refused and named with its reason.
TEST_F(AddressingTest, AChosenPipeIsNamedAsNoRegularFile)
{
    const QString fifo = home.File(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(qApp->activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(fifo);
        static_cast<QDialog*>(dialog)->accept();
    });
    // The dialog accepts the pipe, but the panel refuses it afterwards. It adds no row and shows
    // one message naming the absolute path and the reason.
    panel->cvsAttachmentsAdd_Action(0, 0);
    EXPECT_EQ(panel->lstAttachments()->RowCount(), 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("\"") + QFileInfo(fifo).absoluteFilePath()
            + QStringLiteral("\" is not a regular file (a folder, a device or a pipe) and cannot be attached."));
}

// The "+" button is drawn as disabled while its file dialog is up, and as
// itself again on the screen once its window is active again.
TEST_F(AddressingTest, TheAddButtonLooksActiveAgainWhenItsDialogCloses)
{
    // The interface pictures are loaded so the button draws its real images. The panel must be the
    // active window before the reference image is taken.
    test::LoadInterfacePictures();
    panel->activateWindow();
    ASSERT_TRUE(test::RunUntil([&] { return panel->isActiveWindow(); }));
    UtilityButton* add = panel->cvsAttachmentsAdd();
    // The button's rectangle in panel coordinates, used to cut the same area out of a grab of the
    // whole window.
    const QRect area(add->mapTo(panel, QPoint(0, 0)), add->size());
    auto onScreen = [&] {
        return panel->screen()->grabWindow(panel->winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
    };
    auto drawn = [&] { return add->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // This is how the button draws itself while the window is active. The screen must show the
    // same pixels before the test goes on, since the window system may paint later.
    const QImage active = drawn();
    ASSERT_TRUE(test::RunUntil([&] { return onScreen() == active; }));

    QImage whileOpen;
    // Runs inside the dialog's loop: it waits until the panel has lost activation, records how the
    // button draws then, and dismisses the dialog with Escape.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(qApp->activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        test::RunUntil([&] { return !panel->isActiveWindow(); });
        whileOpen = drawn();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // A real click through the window system opens the dialog, as a user's click would.
    test::ClickThroughWindow(add, QPoint(add->width() / 2, add->height() / 2));
    EXPECT_NE(whileOpen, active) << "drawn as disabled while the dialog is up";
    // The window system gives the activation back to the panel.
    if (!panel->isActiveWindow())
        panel->windowHandle()->requestActivate();
    ASSERT_TRUE(test::RunUntil([&] { return panel->isActiveWindow(); }));
    // Once the panel is active again, the screen must show the active look within three seconds.
    // The dismissed dialog added no row.
    EXPECT_TRUE(test::RunUntil([&] { return onScreen() == active; }, 3000));
    EXPECT_EQ(panel->lstAttachments()->RowCount(), 0);
}

TEST_F(AddressingTest, DroppedFoldersAddTheirVisibleRegularFiles)
{
    const QString top = makeFile(QStringLiteral("drop/z-top.txt"));
    makeFile(QStringLiteral("drop/sub/a-inner.txt"));
    // Hidden entries, whether a file or a whole folder, are skipped in a drop.
    makeFile(QStringLiteral("drop/.hidden"));
    makeFile(QStringLiteral("drop/.hiddenfolder/x.txt"));
    // Only the link to a file, of the pipe and the three links, adds a row, shown under its
    // target's name target.bin. The link to the folder is not followed, or target.bin would appear
    // twice.
    ASSERT_EQ(mkfifo(home.File(QStringLiteral("drop/pipe")).toLocal8Bit().constData(), 0600), 0);
    const QString target = makeFile(QStringLiteral("elsewhere/target.bin"));
    ASSERT_TRUE(QFile::link(target, home.File(QStringLiteral("drop/link-to-file"))));
    ASSERT_TRUE(QFile::link(home.File(QStringLiteral("elsewhere")), home.File(QStringLiteral("drop/link-to-folder"))));
    ASSERT_TRUE(QFile::link(home.File(QStringLiteral("none")), home.File(QStringLiteral("drop/dangling"))));

    // A real drop on the list.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(home.File(QStringLiteral("drop"))) });
    QWidget* viewport = panel->lstAttachments()->viewport();
    // As in a real drag, the drag must be accepted on entry before the drop is delivered to the
    // viewport.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    // Sorting first compares the set of names regardless of order. The next checks assert the
    // order itself and that every row reads "OK".
    QStringList names = column(panel->lstAttachments(), 1);
    names.sort();
    EXPECT_EQ(names,
        QStringList({ QStringLiteral("a-inner.txt"), QStringLiteral("target.bin"), QStringLiteral("z-top.txt") }));
    EXPECT_EQ(column(panel->lstAttachments(), 0), QStringList(3, QStringLiteral("OK")));
    // Sorted by name.
    EXPECT_EQ(column(panel->lstAttachments(), 1).first(), QStringLiteral("a-inner.txt"));
    // The whole drop counts as a single edit and leaves one row selected.
    EXPECT_EQ(host.marks, 1);
    EXPECT_EQ(panel->lstAttachments()->SelCount(), 1);

    // A hidden file alone adds nothing, yet the drop counts as an edit.
    panel->lstAttachments_DropObject({ home.File(QStringLiteral("drop/.hidden")) });
    EXPECT_EQ(panel->lstAttachments()->RowCount(), 3);
    EXPECT_EQ(host.marks, 2);
    (void)top;
}

TEST_F(AddressingTest, RemovingAndVerifyingAttachments)
{
    const QString a = makeFile(QStringLiteral("a.txt"));
    const QString b = makeFile(QStringLiteral("b.txt"));
    const QString c = makeFile(QStringLiteral("c.txt"));
    for (const QString& f : { a, b, c })
        panel->AddChosenFile(FolderItem(f));
    // Reset, so only the marks from the steps below are counted.
    host.marks = 0;

    // Verifying an empty list: the message, no mark.
    MailingDocument empty;
    // A second panel with no attachments, sharing the host, checks that verifying an empty list
    // shows the message without marking.
    ccAddressing other;
    other.myMainWindow = &host;
    other.btnAttachmentsVerify()->Push();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.startsWith(QStringLiteral("Verification complete.")));
    EXPECT_EQ(host.marks, 0);

    // Deleting b from disk makes the next verification mark its row "Error" while the other two
    // stay "OK". That verification marks the document and shows a second message.
    QFile::remove(b);
    panel->btnAttachmentsVerify()->Push();
    EXPECT_EQ(column(panel->lstAttachments(), 0),
        QStringList({ QStringLiteral("OK"), QStringLiteral("Error"), QStringLiteral("OK") }));
    EXPECT_GT(host.marks, 0);
    EXPECT_EQ(messages.Messages().size(), 2u);

    // Delete removes every selected row; the remove button follows the selection.
    ListBoxStriped* list = panel->lstAttachments();
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    EXPECT_TRUE(panel->cvsAttachmentsRemove()->isEnabled());
    host.marks = 0;
    list->setFocus();
    // Delete removes rows 0 and 2 together, leaving b.txt. It records one mark, and the remove
    // button turns disabled once the selection is gone.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(column(list, 1), QStringList({ QStringLiteral("b.txt") }));
    EXPECT_EQ(host.marks, 1);
    EXPECT_FALSE(panel->cvsAttachmentsRemove()->isEnabled());

    // Nothing selected: nothing removed, but marked, even while filling.
    host.assigning = true;
    // Nothing is selected and assigning is set, yet the action still marks once, so marks goes
    // from 1 to 2.
    panel->cvsAttachmentsRemove_Action(0, 0);
    EXPECT_EQ(list->RowCount(), 1);
    EXPECT_EQ(host.marks, 2);
}

TEST_F(AddressingTest, CustomHeadersAreAddedEditedAndRemoved)
{
    ListBoxStriped* list = panel->lstHeaders();
    // The first add opens the name editor on the new row. Adding rows by itself records no edit,
    // so marks stays 0 after both adds.
    panel->cvsHeaderAdd()->Action(1, 1);
    EXPECT_TRUE(list->IsEditing());
    panel->cvsHeaderAdd_Action(1, 1);
    EXPECT_EQ(column(list, 0), QStringList({ QStringLiteral("name"), QStringLiteral("name") }));
    EXPECT_EQ(column(list, 1), QStringList({ QStringLiteral("value"), QStringLiteral("value") }));
    EXPECT_EQ(host.marks, 0);

    // Typing into the open editor and finishing with Return stores the text.
    QLineEdit* editor = nullptr;
    // The editor is the visible line edit inside the viewport. It belongs to row 1, the row just
    // added.
    for (auto* e : list->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("X-Campaign"));
    // Return commits the text, storing it in row 1 and recording one edit.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(test::RunUntil([&] { return !list->IsEditing(); }));
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral("X-Campaign"));
    EXPECT_EQ(host.marks, 1);

    // What cannot be a header is refused when entered.
    struct Case {
        int column;
        QString text;
        bool taken;
    };
    // Names take letters, digits, '-', '_' and '.', up to 76 characters: 2 + 74 is taken, 2 + 75
    // is not. Spaces, colons, tabs, non-ASCII letters, an empty name, and Date, message-id,
    // Content-Type and From in any case are refused. Values may be empty or hold spaces and
    // colons, but not a line break or a NUL.
    const Case cases[] = {
        { 0, QStringLiteral("X-Ok_1.2"), true },
        { 0, QStringLiteral("X Bad"), false },
        { 0, QStringLiteral("X:Bad"), false },
        { 0, QStringLiteral(""), false },
        { 0, QStringLiteral("X-Caf\u00e9"), false },
        { 0, QStringLiteral("X-Tab\t"), false },
        { 0, QStringLiteral("X-") + QString(74, u'n'), true },
        { 0, QStringLiteral("X-") + QString(75, u'n'), false },
        { 0, QStringLiteral("Date"), false },
        { 0, QStringLiteral("message-id"), false },
        { 0, QStringLiteral("Content-Type"), false },
        { 0, QStringLiteral("From"), false },
        { 1, QStringLiteral("two words: fine"), true },
        { 1, QStringLiteral(""), true },
        { 1, QStringLiteral("a\r\nBcc: victim@example.com"), false },
        { 1, QStringLiteral("a\nb"), false },
        { 1, QString(QStringLiteral("nul")) + QChar(0), false },
    };
    // Each case writes straight into row 0 through the model. A refused text leaves the previous
    // cell in place, and each refusal shows exactly one message.
    for (const Case& c : cases) {
        messages.Clear();
        const QString before = list->Cell(0, c.column);
        const bool stored = list->Model()->setData(list->Model()->index(0, c.column), c.text, Qt::EditRole);
        EXPECT_EQ(stored, c.taken) << c.text.toStdString();
        EXPECT_EQ(list->Cell(0, c.column), c.taken ? c.text : before);
        EXPECT_EQ(messages.Messages().size(), c.taken ? 0u : 1u);
    }

    // Return edits the selected row's name; with nothing selected it is
    // still consumed.
    list->setFocus();
    // With no row selected, Return (character 13) is still consumed but opens no editor. Other
    // keys, such as "a", are passed on.
    list->SetListIndex(-1);
    EXPECT_TRUE(panel->lstHeaders_KeyDown(QString(QChar(13))));
    EXPECT_FALSE(list->IsEditing());
    EXPECT_FALSE(panel->lstHeaders_KeyDown(QStringLiteral("a")));
    list->SetListIndex(1);
    EXPECT_TRUE(panel->btnHeaderEdit()->isEnabled());
    EXPECT_TRUE(panel->cvsHeaderRemove()->isEnabled());
    // Edit opens the editor on the selected row, and Escape closes it again.
    panel->btnHeaderEdit()->Push();
    EXPECT_TRUE(list->IsEditing());
    for (auto* e : list->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            QTest::keyClick(e, Qt::Key_Escape);
    ASSERT_TRUE(test::RunUntil([&] { return !list->IsEditing(); }));

    // Backspace removes the selected rows and marks the document.
    host.marks = 0;
    list->SetListIndex(0);
    // Backspace (character 8) removes row 0, the row the cases above wrote into, leaving
    // X-Campaign. With no selection left, the edit button turns disabled.
    EXPECT_TRUE(panel->lstHeaders_KeyDown(QString(QChar(8))));
    EXPECT_EQ(column(list, 0), QStringList({ QStringLiteral("X-Campaign") }));
    EXPECT_EQ(host.marks, 1);
    EXPECT_FALSE(panel->btnHeaderEdit()->isEnabled());
    // Remove with nothing selected removes nothing but still marks.
    panel->cvsHeaderRemove_Action(0, 0);
    EXPECT_EQ(list->RowCount(), 1);
    EXPECT_EQ(host.marks, 2);

    MailingDocument d;
    // Saving writes the one remaining row as the document's only header.
    panel->SaveToDocument(d);
    ASSERT_EQ(d.headers.size(), 1u);
    EXPECT_EQ(d.headers[0].name, QStringLiteral("X-Campaign"));
}

TEST_F(AddressingTest, RowsAreReorderedByDraggingThemWithinTheList)
{
    ListBoxStriped* list = panel->lstHeaders();
    for (const char* name : { "X-A", "X-B", "X-C", "X-D" })
        list->AddRow(QStringList { QString::fromLatin1(name), QStringLiteral("v") });
    list->SetSelected(2, true);
    list->SetSelected(3, true);

    // The selected rows dropped on the second row go before it, in order.
    std::unique_ptr<QMimeData> data(list->Model()->mimeData({ list->Model()->index(2, 0) }));
    // A point two pixels inside row 1, so the drop lands on X-B.
    const QPoint onRowB(5, list->rowViewportPosition(1) + 2);
    QDragEnterEvent enter(onRowB, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(onRowB), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    EXPECT_EQ(column(list, 0), QStringList({ "X-A", "X-C", "X-D", "X-B" }));
    // The moved rows stay selected at their new places, 1 and 2, and the move counts as one edit.
    EXPECT_TRUE(list->Selected(1) && list->Selected(2));
    EXPECT_EQ(host.marks, 1);

    // Another list's rows are no move of these.
    std::unique_ptr<QMimeData> foreign(panel->lstAttachments()->Model()->mimeData({}));
    // Data taken from the attachment list's model is ignored here, so the order stays unchanged.
    QDropEvent other(QPointF(onRowB), Qt::CopyAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &other);
    EXPECT_EQ(column(list, 0), QStringList({ "X-A", "X-C", "X-D", "X-B" }));

    // To the end, when dropped below the rows.
    list->SetListIndex(0);
    // Row 0 (X-A) moves to index RowCount, which is after the last row.
    list->MoveSelectedRowsTo(list->RowCount());
    EXPECT_EQ(column(list, 0), QStringList({ "X-C", "X-D", "X-B", "X-A" }));
}

} // namespace
