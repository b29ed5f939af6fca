/*
 * Tests MailMerge, which replaces [--...--] tags in mail text: To-prefixed contact fields, named
 * global and local variable lists served in sequence or at random, and current dates. The fixture
 * builds one contact list with renamed custom fields, a full contact and a nameless one, and
 * several variable lists, and hands them and a seeded random generator to one MailMerge. globalPos
 * and localPos are sequential positions that Merge and ReplaceWithVars read and advance; they
 * persist across calls within a test. The styled variants do the same work over StyledText runs
 * and keep each run's colour and style.
 */
#include "SendTestSupport.h"
#include "send/MailMerge.h"
#include "send/modStyledTextToHTML.h"

#include <QLocale>
#include <QRandomGenerator>

using namespace qv;

namespace
{

class MailMergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list = ContactList::Create();
        list->FieldNames[0] = QStringLiteral("Company");
        list->FieldNames[1] = QStringLiteral("FirstName"); // a built-in name: never served
        list->FieldNames[2] = QStringLiteral("city");
        list->FieldNames[3] = QStringLiteral("CITY"); // same name again: field 2 serves it
        auto c = QVBContact::Create();
        c->SetFirstName(QStringLiteral("Ann"));
        c->SetLastName(QStringLiteral("Lee"));
        c->SetEMailAddress(QStringLiteral("ann@example.test"));
        // Twelve custom values v0 to v11, so each field index can be recognised by its value.
        for (int i = 0; i < 12; ++i)
            c->SetCustomFieldValue(i, QStringLiteral("v%1").arg(i));
        c->SetDateSubscribed(Date::FromDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0))));
        list->MyContacts().Append(c);
        auto d = QVBContact::Create();
        d->SetEMailAddress(QStringLiteral("nameless@example.test"));
        // No subscription date; the SubscribedDate tag then reads "unknown".
        d->SetDateSubscribed(std::nullopt);
        list->MyContacts().Append(d);

        // Names is found first for the tag "names", so the lower-case duplicate is never used;
        // Empty and one cover lists with no value and with a single value.
        globals = { MakeList("Names", { "a0", "a1", "a2" }), MakeList("B", { "b0", "b1", "b2" }), MakeList("Empty", {}),
            MakeList("one", { "only" }), MakeList("names", { "shadowed" }) };
        locals = { MakeList("Local", { "l0", "l1" }), MakeList("Short", { "s0" }) };
        merge.SetRecipientList(list);
        merge.SetGlobalVariableLists(&globals);
        merge.SetLocalVariableLists(&locals);
        // The fixed seed 7 makes the random draws repeat between runs.
        merge.SetRandom(&random);
    }

    static VariableListRef MakeList(const char* name, std::initializer_list<const char*> values)
    {
        auto l = VariableList::Create();
        l->Name = QString::fromLatin1(name);
        for (const char* v : values)
            l->MyVariables().Append(QVBVariable::Create(QString::fromLatin1(v)));
        return l;
    }

    // Works on a copy and runs the full merge with the To prefix, advancing the fixture's
    // positions.
    QString Merged(const QString& text, int contact = 0)
    {
        QString t = text;
        merge.Merge(t, QStringLiteral("To"), contact, globalPos, localPos);
        return t;
    }

    ContactListRef list;
    std::vector<VariableListRef> globals, locals;
    QRandomGenerator random { 7 };
    MailMerge merge;
    int32_t globalPos = 0;
    int32_t localPos = 0;
};

TEST_F(MailMergeTest, RecipientTags)
{
    const QString longDate = Date::FromDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0))).LongDate();
    const struct {
        QString in;
        QString out;
        int contact;
    } cases[] = {
        { "[--To:FullName--]", "Ann Lee", 0 },
        { "[--to:fullname--]|[--TO:FIRSTNAME--]", "Ann Lee|Ann", 0 },
        { "[--To:LastName--] [--To:EMailAddress--]", "Lee ann@example.test", 0 },
        { "[--To:SubscribedDate--]", longDate, 0 },
        { "[--To:SubscribedDate--]", "unknown", 1 },
        { "[--To:FullName--]", " ", 1 },
        { "[--To:Company--]", "v0", 0 },
        { "[--To:FirstName--]", "Ann", 0 }, // not custom field 1
        { "[--To:City--] [--To:CITY--]", "v2 v2", 0 },
        { "[--To:untitled 5--] [--To:untitled 12--]", "v4 v11", 0 },
        { "[--To:untitled 1--]", "[--To:untitled 1--]", 0 }, // field 1 is named
        { "[--To:Nope--] [--From:FirstName--] [--To:FirstName", "[--To:Nope--] [--From:FirstName--] [--To:FirstName",
            0 },
        { "[--junk [--To:FirstName--]--]", "[--junk Ann--]", 0 },
        { "x[--To:FirstName--][--To:FirstName--]y", "xAnnAnny", 0 },
    };
    for (const auto& c : cases) {
        QString t = c.in;
        merge.ReplaceWithInfo(t, QStringLiteral("To"), c.contact);
        EXPECT_EQ(t, c.out) << c.in.toStdString();
    }
    QString from = QStringLiteral("[--From:FullName--] [--To:FullName--]");
    // With the prefix "from", neither the From tag nor the To tag is replaced.
    merge.ReplaceWithInfo(from, QStringLiteral("from"), 0);
    EXPECT_EQ(from, "[--From:FullName--] [--To:FullName--]");
    // Field names are read at each call, so after renaming field 4 only Firm finds it, and
    // untitled 5 no longer does.
    list->FieldNames[4] = QStringLiteral("Firm"); // renaming is seen at the next call
    QString renamed = QStringLiteral("[--To:Firm--] [--To:untitled 5--]");
    merge.ReplaceWithInfo(renamed, QStringLiteral("To"), 0);
    EXPECT_EQ(renamed, "v4 [--To:untitled 5--]");
}

TEST_F(MailMergeTest, VariablesAndDates)
{
    const struct {
        QString in;
        QString out;
        int globalAfter;
        int localAfter;
    } cases[] = {
        { "[--Variable:Sequential:Global:Names--]", "a0", 1, 0 },
        // Lists are served in order: Names before B, whatever the text order.
        { "[--Variable:Sequential:Global:B--] [--Variable:Sequential:Global:Names--]", "b1 a0", 2, 0 },
        { "[--variable:sequential:global:names--] x4: [--Variable:Sequential:Global:Names--]"
          "[--Variable:Sequential:Global:Names--][--Variable:Sequential:Global:Names--]",
            "a0 x4: a1a2a0", 1, 0 },
        { "<[--Variable:Random:Global:Empty--][--Variable:Sequential:Global:Empty--]>", "<>", 0, 0 },
        { "[--Variable:Sequential:Global:one--][--Variable:Random:Global:one--]", "onlyonly", 0, 0 },
        { "[--Variable:Sequential:Local:Local--] [--Variable:Sequential:Local:Local--]", "l0 l1", 0, 0 },
        { "[--Variable:Sequential:Local:Names--] [--Variable:Sequential:Global:Local--]",
            "[--Variable:Sequential:Local:Names--] [--Variable:Sequential:Global:Local--]", 0, 0 },
    };
    for (const auto& c : cases) {
        globalPos = 0;
        localPos = 0;
        QString t = c.in;
        merge.ReplaceWithVars(globalPos, localPos, t);
        EXPECT_EQ(t, c.out) << c.in.toStdString();
        EXPECT_EQ(globalPos, c.globalAfter) << c.in.toStdString();
        EXPECT_EQ(localPos, c.localAfter) << c.in.toStdString();
    }
    // The example cycle of two lists of three taking turns on one position.
    globalPos = 0;
    QStringList cycle;
    for (int i = 0; i < 3; ++i)
        cycle << Merged("[--Variable:Sequential:Global:Names--][--Variable:Sequential:Global:B--]");
    // Turn one: a0 (position 1) and b1 (position 2); turn two: a2, then position 3 wraps to 0 for
    // b0 (position 1); turn three: a1 and b2.
    EXPECT_EQ(cycle, (QStringList { "a0b1", "a2b0", "a1b2" }));
    // A position beyond a shorter list wraps around.
    localPos = 1;
    // Position 1 is past the one value of Short: it wraps to s0 and ends at 0.
    EXPECT_EQ(Merged("[--Variable:Sequential:Local:Short--]"), "s0");
    EXPECT_EQ(localPos, 0);
    localPos = 7;
    // Position 7 on the two values of Local gives l1 and ends at 0.
    EXPECT_EQ(Merged("[--Variable:Sequential:Local:Local--]"), "l1");
    EXPECT_EQ(localPos, 0);
    // Random draws are per occurrence and come from the list.
    const QString r = Merged("[--Variable:Random:Global:Names--],[--Variable:Random:Global:Names--],"
                             "[--Variable:Random:Global:Names--],[--Variable:Random:Global:Names--]");
    for (const QString& v : r.split(u','))
        EXPECT_TRUE(v == "a0" || v == "a1" || v == "a2") << r.toStdString();

    // Only the two dates are compared with this reference; the time tags are only counted.
    const Date now;
    const QString dates = Merged("[--LongDate--]|[--LongTime--]|[--ShortDate--]|[--ShortTime--]|[--longdate--]");
    const QStringList parts = dates.split(u'|');
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0], now.LongDate());
    EXPECT_EQ(parts[2], now.ShortDate());
    EXPECT_EQ(parts[4], parts[0]);
}

TEST_F(MailMergeTest, OnePassNeverMergesAValueAgain)
{
    list->MyContacts().at(0)->SetFirstName(u"[--To:LastName--]");
    list->MyContacts().at(0)->SetLastName(u"[--Variable:Sequential:Global:Names--] [--LongDate--]");
    globals[3]->MyVariables().at(0)->SetValue(QStringLiteral("[--Variable:Sequential:Global:one--]"));
    // Text put in by a tag is not scanned again, so tags inside contact fields or variable values
    // come out literally, and globalPos stays 0.
    EXPECT_EQ(Merged("[--To:FirstName--]/[--To:LastName--]/[--Variable:Sequential:Global:one--]"),
        "[--To:LastName--]/[--Variable:Sequential:Global:Names--] [--LongDate--]/[--Variable:Sequential:Global:one--]");
    EXPECT_EQ(globalPos, 0);
}

TEST_F(MailMergeTest, HTMLTargetEscapesContactDataOnly)
{
    list->MyContacts().at(0)->SetFirstName(u"<b>Ann & \"Co\"</b>");
    globals[3]->MyVariables().at(0)->SetValue(QStringLiteral("<i>ad</i>"));
    QString t = QStringLiteral("[--To:FirstName--] [--Variable:Random:Global:one--]");
    merge.Merge(t, QStringLiteral("To"), 0, globalPos, localPos, MailMerge::Target::HTML);
    // Only the contact's field is HTML-escaped; the variable value keeps its tags.
    EXPECT_EQ(t, "&lt;b&gt;Ann &amp; &quot;Co&quot;&lt;/b&gt; <i>ad</i>");
}

// Builds one styled run of text with a colour and optional bold and italic.
StyledRun S(const char* text, uint32_t color, bool bold = false, bool italic = false)
{
    StyledRun r;
    r.Text = QString::fromUtf8(text);
    r.TextColor = color;
    r.Bold = bold;
    r.Italic = italic;
    return r;
}

// Writes each run as text:colour plus b and i flags, joined by |, so a whole run list compares as
// one string.
QString Describe(const StyledText& t)
{
    QStringList out;
    for (const StyledRun& r : t.Runs)
        out << QStringLiteral("%1:%2%3%4").arg(r.Text).arg(r.TextColor).arg(r.Bold ? "b" : "").arg(r.Italic ? "i" : "");
    return out.join(u'|');
}

TEST_F(MailMergeTest, StyledMergeKeepsTheStylesAround)
{
    const struct {
        std::vector<StyledRun> runs;
        QString out;
    } cases[] = {
        { { S("Dear ", 0), S("[--To:FirstName--]", 0, true), S(", hi", 0) }, "Dear :0|Ann:0b|, hi:0" },
        { { S("x [--To:First", 1), S("Name--] y", 2) }, "x Ann:1| y:2" },
        { { S("a", 3), S("[--Variable:Random:Global:Empty--]", 4), S("b", 5) }, "a:3|b:5" },
        { { S("[--Variable:Random:Global:one--]", 0, true), S(" ", 0),
              S("[--Variable:Random:Global:one--]", 0, false, true) },
            "only:0b| :0|only:0i" },
        { { S("[--From:FirstName--]", 9) }, "[--From:FirstName--]:9" },
        { { S("before ", 1), S("[--To:EMailAddress--]", 2), S(" after [--To:LastName--]!", 3) },
            "before :1|ann@example.test:2| after Lee!:3" },
    };
    for (const auto& c : cases) {
        StyledText t;
        t.Runs = c.runs;
        // Uses the From prefix only for the case holding a From tag; the expected output leaves
        // that tag unchanged.
        QString prefix = Describe(t).contains("[--From") ? QStringLiteral("From") : QStringLiteral("To");
        merge.StyleMerge(t, prefix, 0, globalPos, localPos);
        EXPECT_EQ(Describe(t), c.out);
    }
    // The same characters as the plain merge; sequential positions shared.
    StyledText t;
    t.Runs = { S("[--Variable:Sequential:Local:Local--] and [--To:FullName--]", 0) };
    localPos = 0;
    merge.StyleReplaceWithInfo(t, QStringLiteral("To"), 0);
    merge.StyleReplaceWithVars(t, globalPos, localPos);
    EXPECT_EQ(t.PlainText(), "l0 and Ann Lee");
    // The two styled steps give the same text as the plain merge and advance localPos just as far,
    // from 0 to 1.
    EXPECT_EQ(localPos, 1);
    // A "[" of contact data cannot open a tag in the styled body.
    list->MyContacts().at(0)->SetFirstName(u"[REMOTEIMAGE name=(http://evil.test/x.png)]");
    StyledText u;
    u.Runs = { S("[--To:FirstName--]", 0) };
    merge.StyleReplaceWithInfo(u, QStringLiteral("To"), 0);
    // A bracket coming from contact data is swapped for the inert bracket character, so the
    // styled-to-HTML step cannot read it as a tag.
    EXPECT_EQ(u.PlainText().at(0), QChar(modStyledTextToHTML::kInertBracket));
}

} // namespace
