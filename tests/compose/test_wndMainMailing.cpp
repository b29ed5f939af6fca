// Mailings started from the document window as the user starts them (Send
// Now, then Send All in the sender), read back from the test SMTP server:
// what the author sees and chooses is what is sent.
#include "../send/gui/SenderTestSupport.h"
#include "ComposeTestSupport.h"
#include "compose/ccSendMail.h"
#include "compose/wndSetTextSize.h"
#include "filters/gui/EnhancedPopup.h"
#include "framework/net/ReceivedMessage.h"
#include "support/UserInput.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace qv;
using namespace qv::test;

namespace
{

class Mailing : public ComposeTest
{
protected:
    void SetUp() override
    {
        ComposeTest::SetUp();
        marker = NewMarker();
    }

    // A document that mails its local list "Walkers" through the test
    // server: one contact per first name, addressed "<name>-<marker>@…".
    MailingDocument Document(const QStringList& firstNames)
    {
        MailingDocument d;
        d.popFormat = 0;
        d.txtSubject = QStringLiteral("Walk on Sunday");
        d.bodyPlainText = QStringLiteral("Dear [--To:FirstName--],\nsee you there.\n");
        d.txtFromEmail = QStringLiteral("club@example.test");
        d.txtFromName = QStringLiteral("Riverside Walking Club");
        d.cmbSMTPServer = QStringLiteral("localhost");
        d.txtSMTPPort = SmtpValue("notls_port");
        d.popSSLMode = QStringLiteral("No encryption");
        d.txtQueueSize = QStringLiteral("0");
        d.txtSendLimit = QStringLiteral("0");
        d.txtFirstRecipient = QStringLiteral("1");
        d.chkEndOfList = true;
        ContactListRef list = ContactList::Create();
        list->Name = QStringLiteral("Walkers");
        for (const QString& name : firstNames) {
            QVBContactRef c = QVBContact::Create();
            c->SetFirstName(name);
            c->SetEMailAddress(name.toLower() + QLatin1Char('-') + marker + QStringLiteral("@example.test"));
            c->SetStatus(QStringLiteral("OK"));
            list->MyContacts().Append(c);
        }
        list->UniqueID = d.generateNewContactListUID();
        d.xContactLists.push_back(list);
        d.txtHeaderTo = QStringLiteral("Local:Walkers");
        return d;
    }

    wndMain* OpenSaved(MailingDocument& d, const QString& name)
    {
        FolderItem file(home.File(name));
        EXPECT_TRUE(d.SaveDocument(file));
        return Open(file);
    }

    // Send Now, then Send All in the sender that opens; true once the
    // mailing has ended and the sender closed.
    bool SendAll(wndMain* w)
    {
        if (!Choose(QStringLiteral("MessageSendNow")))
            return false;
        QPointer<wndSendProgress> sender = qobject_cast<wndSendProgress*>(w->SenderWindow());
        if (!sender)
            return false;
        sender->btnSendAll()->click();
        return RunUntil([&] { return sender.isNull(); }, 120000);
    }

    // The first names the stored messages of this test were sent to.
    QStringList MailedNames() const
    {
        QStringList names;
        for (const Stored& s : StoredFor(marker))
            for (const QString& to : s.envelope.value(QStringLiteral("rcpt_tos")).toVariant().toStringList())
                names << to.section(QLatin1Char('-'), 0, 0);
        names.sort();
        return names;
    }

    QString marker;
};

filterCompareRef FirstNameFilter(const QString& filterName, const QString& firstName)
{
    auto f = std::make_shared<filterCompare>();
    f->filterName = filterName;
    f->addFilter({ QStringLiteral("First Name"), firstName, filterCompare::kIsEqualTo });
    return f;
}

// The heights of the runs of rows of image that hold ink (dark pixels), top
// to bottom: one per line of text.
std::vector<int> InkLineHeights(const QImage& image)
{
    std::vector<int> heights;
    int run = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink) {
            ++run;
        } else if (run > 0) {
            heights.push_back(run);
            run = 0;
        }
    }
    if (run > 0)
        heights.push_back(run);
    return heights;
}

} // namespace

// Styled text, one line without a size of its own and one set to 24 with
// the Set Text Size sheet: the HTML part the server received, shown at the
// editor's resolution, draws each line as tall as the editor drew it.
TEST_F(Mailing, StyledTextArrivesAtTheSizeTheEditorShowed)
{
    MailingDocument d = Document({ QStringLiteral("Ann") });
    d.popFormat = 2;
    wndMain* w = OpenSaved(d, QStringLiteral("styled.qvb"));
    ClickThroughWindow(w->txtWYSIWYG->viewport(), QPoint(10, 10));
    ASSERT_TRUE(RunUntil([&] { return w->xFocusControl == w->txtWYSIWYG; }));
    QTest::keyClicks(w->txtWYSIWYG, QStringLiteral("Hello"));
    QTest::keyClick(w->txtWYSIWYG, Qt::Key_Return);
    QTest::keyClicks(w->txtWYSIWYG, QStringLiteral("Hill"));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(w->txtWYSIWYG, Qt::Key_Left, Qt::ShiftModifier);
    w->FormatTextSize();
    auto* sheet = qobject_cast<wndSetTextSize*>(w->WorkerWindows().value(0));
    ASSERT_NE(sheet, nullptr);
    sheet->txtSize->setText(QStringLiteral("24"));
    sheet->btnSet->click();

    // What the editor shows, without caret or selection.
    QTextCursor end = w->txtWYSIWYG->textCursor();
    end.clearSelection();
    w->txtWYSIWYG->setTextCursor(end);
    w->txtSubject->setFocus();
    ASSERT_TRUE(RunUntil([&] { return !w->txtWYSIWYG->hasFocus(); }));
    const std::vector<int> shown = InkLineHeights(w->txtWYSIWYG->viewport()->grab().toImage());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GT(shown[1], shown[0]);

    ASSERT_TRUE(SendAll(w)) << (messages.Messages().empty() ? "" : messages.Messages().back().message.toStdString());
    const std::vector<Stored> stored = StoredFor(marker);
    ASSERT_EQ(stored.size(), 1u);
    const QString html = ReceivedMessage::Parse(stored[0].source).BodyHTML;
    ASSERT_FALSE(html.isEmpty());

    // The reader's default font is the editor's family; sizes come from the
    // message.
    QTextBrowser reader;
    QFont family = w->txtWYSIWYG->font();
    family.setPixelSize(50);
    reader.setFont(family);
    reader.resize(w->txtWYSIWYG->size());
    reader.setHtml(html);
    reader.show();
    ASSERT_EQ(reader.logicalDpiY(), w->txtWYSIWYG->logicalDpiY());
    const std::vector<int> received = InkLineHeights(reader.viewport()->grab().toImage());
    ASSERT_EQ(received.size(), 2u) << html.toStdString();
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(received[i], shown[i], 1) << "line " << i << "\n" << html.toStdString();
}

// Two filters of one name in a document written elsewhere: each gets a name
// of its own when the document opens, and the one chosen and counted is the
// one mailed.
TEST_F(Mailing, TheFilterCountedIsTheFilterMailed)
{
    MailingDocument d = Document({ QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Bob"),
        QStringLiteral("Cy"), QStringLiteral("Bob") });
    d.filters = { FirstNameFilter(QStringLiteral("Walkers"), QStringLiteral("Ann")),
        FirstNameFilter(QStringLiteral("Walkers"), QStringLiteral("Bob")) };
    d.selectedFilter = QStringLiteral("Walkers");
    wndMain* w = OpenSaved(d, QStringLiteral("filters.qvb"));
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_TRUE(messages.Messages().back().message.contains(QStringLiteral("\"Walkers\" is now \"Walkers (2)\"")))
        << messages.Messages().back().message.toStdString();
    messages.Clear();

    // The user picks the second filter with the keys and reads its count.
    w->ToolbarHandleClick(QStringLiteral("TBSendMail"));
    EnhancedPopup* filters = w->mySendMail->popFilters();
    EXPECT_EQ(filters->currentText(), QStringLiteral("Walkers"));
    filters->setFocus();
    QTest::keyClick(filters, Qt::Key_Down);
    ASSERT_EQ(filters->currentText(), QStringLiteral("Walkers (2)"));
    ASSERT_TRUE(RunUntil([&] { return w->mySendMail->txtFilterCount()->text().endsWith(QStringLiteral("filter.")); }));
    EXPECT_EQ(w->mySendMail->txtFilterCount()->text(), QStringLiteral("3 of 5 contacts match this filter."));

    ASSERT_TRUE(SendAll(w)) << (messages.Messages().empty() ? "" : messages.Messages().back().message.toStdString());
    EXPECT_EQ(MailedNames(), (QStringList { QStringLiteral("bob"), QStringLiteral("bob"), QStringLiteral("bob") }));

    // Saved and opened again, the choice is still that filter.
    QApplication::setActiveWindow(w);
    saveAs = FolderItem(home.File(QStringLiteral("filters-again.qvb")));
    ASSERT_TRUE(Choose(QStringLiteral("FileSaveAs")));
    messages.Clear();
    wndMain* again = Open(saveAs);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(again->mySendMail->popFilters()->currentText(), QStringLiteral("Walkers (2)"));
    EXPECT_EQ(again->Document().SelectedFilter()->filterName, QStringLiteral("Walkers (2)"));
}
