/*
 * Exercises RecipientPreview, which builds the message each mailable recipient would get and pages
 * through those recipients with next and previous actions. The fixture makes four contacts, a
 * global sequential variable list and message content with subject, plain, styled, CC and
 * organization parts, and wires them into a MessageBuilder that the preview holds. The tests check
 * the rendered labels, body and button states for each recipient. They also check that nothing is
 * built while a batch is built, and that the temporary HTML preview file is private and is removed
 * when replaced or when the preview goes away.
 */
#include "SendTestSupport.h"
#include "send/RecipientPreview.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace qv;

namespace
{

class RecipientPreviewTest : public ::testing::Test
{
protected:
    // Fills every part the preview shows; the é in the subject, sender name and CC checks
    // non-ASCII handling with UTF-8 both off and on.
    void SetUp() override
    {
        list = ContactList::Create();
        for (const char* name : { "Ann", "Bob", "Cy", "Dee" }) {
            auto c = QVBContact::Create();
            c->SetFirstName(QString::fromLatin1(name));
            c->SetEMailAddress(QString::fromLatin1(name).toLower() + QStringLiteral("@example.test"));
            list->MyContacts().Append(c);
        }
        // Seq feeds the subject's Sequential:Global tag, so each built message takes the next of
        // one, two, three; the first preview shows one.
        auto v = VariableList::Create();
        v->Name = QStringLiteral("Seq");
        for (const char* s : { "one", "two", "three" })
            v->MyVariables().Append(QVBVariable::Create(QString::fromLatin1(s)));
        globals.push_back(v);
        builder.mToList = list;
        builder.mFromEmail = QStringLiteral("me@example.test");
        builder.mFromName = QStringLiteral("M\u00e9");
        // The builder keeps the addresses of both vectors; they are declared before builder, so
        // they are destroyed after it.
        builder.SetVariableLists(&globals, &locals);
        // Format 4 offers both the Plain Text and HTML views, as ViewRows(4) asserts below.
        content.popFormat = 4;
        content.txtSubject = QStringLiteral("For [--To:FirstName--] \u00e9 [--Variable:Sequential:Global:Seq--]");
        content.txtPlainText = QStringLiteral("Plain for [--To:FirstName--] a=b");
        StyledRun r;
        r.Text = QStringLiteral("Styled for [--To:FirstName--] [LOCALIMAGE name=(a b.png) description=(x)]");
        content.txtWYSIWYG.Runs = { r };
        content.txtHeaderCC = QStringLiteral("\"C\u00e9\" <cc@example.test>");
        content.txtOrganization = QStringLiteral("Org");
        // These are positions in MyContacts, and ShowRecord takes an index into this vector rather
        // than into the contact list, so paging walks Ann (0), Cy (2) and Dee (3).
        preview.iRecipListValidArrayPos = { 0, 2, 3 }; // Bob is not mailable
    }

    ContactListRef list;
    std::vector<VariableListRef> globals, locals;
    MessageBuilder builder;
    MessageContent content;
    // Declared after builder, which it takes by reference, so builder is already constructed when
    // preview is; moving it above builder would bind it to an unbuilt object.
    RecipientPreview preview { builder };
};

TEST_F(RecipientPreviewTest, PagesThroughEachMailableRecipient)
{
    EXPECT_EQ(RecipientPreview::ViewRows(0), QStringList { "Plain Text" });
    EXPECT_EQ(RecipientPreview::ViewRows(2), QStringList { "HTML" });
    EXPECT_EQ(RecipientPreview::ViewRows(4), (QStringList { "Plain Text", "HTML" }));
    // Each pass resets the sequence positions and starts at the first recipient, so both passes
    // expect the same subject whether or not UTF-8 is on.
    for (bool utf8 : { false, true }) {
        content.chkSupportUTF8 = utf8;
        builder.ResetPositions();
        preview.iBrowseRecordIndex = 0;
        RecipientPreview::Shown s;
        // An empty view name falls back to HTML for format 4; the preview button is enabled there,
        // and the loop below shows it disabled for Plain Text.
        ASSERT_TRUE(preview.ShowRecord(content, 0, QString(), &s));
        EXPECT_EQ(s.view, "HTML");
        EXPECT_TRUE(s.btnPreviewEnabled);
        EXPECT_FALSE(s.btnPreviousEnabled);
        EXPECT_TRUE(s.btnNextEnabled);
        EXPECT_EQ(s.lblSubject, QStringLiteral("Subject: For Ann \u00e9 one"));
        EXPECT_EQ(s.lblTo, "To: \"Ann\" <ann@example.test>");
        EXPECT_EQ(s.lblCC, QStringLiteral("CC: \"C\u00e9\" <cc@example.test>"));
        EXPECT_EQ(s.lblOrg, "Organization: Org");
        EXPECT_TRUE(s.txtMsgPreview.contains("Styled for Ann")) << s.txtMsgPreview.toStdString();
        QStringList seen;
        // Ann is already shown, so the loop collects only Cy and Dee before btnNext_Action returns
        // false.
        while (preview.btnNext_Action(content, QStringLiteral("Plain Text"), &s)) {
            seen << s.txtMsgPreview;
            EXPECT_FALSE(s.btnPreviewEnabled);
        }
        EXPECT_EQ(seen, (QStringList { "Plain for Cy a=b", "Plain for Dee a=b" }));
        EXPECT_FALSE(s.btnNextEnabled);
        EXPECT_TRUE(s.btnPreviousEnabled);
        // Stepping back from Dee lands on Cy, not Bob, because position 1 is absent.
        EXPECT_TRUE(preview.btnPrevious_Action(content, QStringLiteral("Plain Text"), &s));
        EXPECT_EQ(s.txtMsgPreview, "Plain for Cy a=b");
        // Every preview moved the sequence (subject, styled and plain bodies).
        EXPECT_NE(builder.iMailingGlobalVariableArrayPos, 0);
    }
}

TEST_F(RecipientPreviewTest, NoPreviewWhileABatchIsBuilt)
{
    RecipientPreview::Shown s;
    preview.BatchBeingBuilt = true;
    // While BatchBeingBuilt is set, neither showing nor paging builds a message, so the sequence
    // position stays at 0.
    EXPECT_FALSE(preview.ShowRecord(content, 0, QString(), &s));
    EXPECT_FALSE(preview.btnNext_Action(content, QString(), &s));
    EXPECT_EQ(builder.iMailingGlobalVariableArrayPos, 0);
    preview.BatchBeingBuilt = false;
    // Index 3 is past the three mailable positions and is refused.
    EXPECT_FALSE(preview.ShowRecord(content, 3, QString(), &s));
    // A recipient whose message cannot be built says why.
    list->MyContacts().at(0)->SetEMailAddress(u"not an address");
    // The bad address does not stop the preview: ShowRecord still succeeds and puts the build
    // error in the body.
    ASSERT_TRUE(preview.ShowRecord(content, 0, QString(), &s));
    EXPECT_TRUE(s.txtMsgPreview.contains("Malformed Address")) << s.txtMsgPreview.toStdString();
}

TEST_F(RecipientPreviewTest, PreviewFileIsPrivateAndRemoved)
{
    test::TempHome home;
    QString opened;
    QString first;
    {
        RecipientPreview p(builder);
        // The callback receives the written path in place of a viewer; the upper-case CID: prefix
        // is stripped, and the é must read back as UTF-8.
        ASSERT_TRUE(p.btnPreview_Action(
            QStringLiteral("<img src=\"CID:ab.png\"> \u00e9"), [&](const QString& path) { opened = path; }));
        first = opened;
        EXPECT_TRUE(first.endsWith(".html"));
        // No group or other read or write bit may be set.
        EXPECT_EQ(QFileInfo(first).permissions()
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            0);
        EXPECT_EQ(QString::fromUtf8(test::ReadAll(first)), QStringLiteral("<img src=\"ab.png\"> \u00e9"));
        // A second preview writes a new file and deletes the previous one.
        ASSERT_TRUE(p.btnPreview_Action(QStringLiteral("<p>2</p>"), [&](const QString& path) { opened = path; }));
        EXPECT_NE(opened, first);
        EXPECT_FALSE(QFile::exists(first));
        EXPECT_TRUE(QFile::exists(opened));
    }
    // Leaving the block destroys p, which also removes the last file.
    EXPECT_FALSE(QFile::exists(opened));
}

} // namespace
