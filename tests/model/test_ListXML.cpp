/*
 * Checks that contact lists and variable lists survive a trip through an XML file. Texts full of
 * markup characters, line breaks, percent signs, non-ASCII and control characters are written by
 * WriteToXML, saved, and read back unchanged by SetupFromXML. The saved file is also checked from
 * outside: xmllint must accept it, and a Python script must percent-decode each element back to
 * the same texts. Files written by Python's URL quoting must also be read in. Further cases pin
 * down how the reader treats duplicate, unknown, differently cased and empty elements, and that a
 * DOCTYPE's entities are not expanded. The last cases cover how numbers, booleans, colours and
 * absent values are written and read.
 */
#include "../support/TestSupport.h"
#include "model/ContactList.h"
#include "model/VariableList.h"
#include "model/XMLFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// Each text stresses one part of the escaping: XML metacharacters and a CDATA end marker, every
// kind of line break, percent signs that look like escapes, edge whitespace, non-ASCII letters and
// an emoji, URL punctuation, NUL with another control character, and a null string. The null
// string compares equal to an empty one in Qt, so it passes as long as it comes back empty.
const QString kHostile[] = {
    QStringLiteral("plain"),
    QStringLiteral("a & b <c> \"quoted\" 'single' ]]>"),
    QStringLiteral("line1\r\nline2\rline3\nend"),
    QStringLiteral("100% %41 %zz %"),
    QStringLiteral(" leading and trailing \t "),
    QStringLiteral("Zoë Ødegård – 日本語 😀 Σίσυφος"),
    QStringLiteral("a+b=c?d#e/f\\g"),
    QString(QChar(0)) + QStringLiteral("nul and \x01 control"),
    QString(),
};
constexpr int kHostileCount = static_cast<int>(std::size(kHostile));

// Builds a list whose name, web ID, field names and every contact text are drawn from kHostile.
// Each field of a contact is shifted one text further than the last, so over the nine contacts
// every text lands in every kind of field.
ContactListRef HostileList()
{
    auto list = ContactList::Create();
    list->Name = kHostile[1];
    list->UniqueWebID = kHostile[5];
    for (int i = 0; i < 12; ++i)
        list->FieldNames[static_cast<size_t>(i)] = kHostile[i % kHostileCount];
    for (int k = 0; k < kHostileCount; ++k) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(kHostile[k]);
        c->SetFirstName(kHostile[(k + 1) % kHostileCount]);
        c->SetLastName(kHostile[(k + 2) % kHostileCount]);
        c->SetStatus(kHostile[(k + 3) % kHostileCount]);
        c->SetAddressBookUID(kHostile[(k + 4) % kHostileCount]);
        for (int j = 0; j < 12; ++j)
            c->SetCustomFieldValue(j, kHostile[(k + j) % kHostileCount]);
        // Every third contact has no date; the others a date with a fraction.
        c->SetDateSubscribed(k % 3 == 1 ? std::optional<Date>() : Date::FromTotalSeconds(3000000000.0 + k));
        // Set to true so that the round trip test, which expects false after reading back, shows
        // the flag does not come back from the file.
        c->SetIgnoreDuringMail(true);
        // The IDs are offset by 100 so they cannot match the 1, 2, 3 numbering the reader gives;
        // the round trip then shows that stored IDs are not kept.
        c->SetUniqueID(list->generateNewContactUID() + 100);
        list->MyContacts().Append(c);
    }
    return list;
}

// Compares everything the file is expected to carry. Unique IDs and the ignore flag are left out
// because reading renumbers and clears them. ASSERT_EQ on the counts returns from this helper
// before the loop could index past the shorter list.
void ExpectSameContacts(const ContactList& a, const ContactList& b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.UniqueWebID, b.UniqueWebID);
    EXPECT_EQ(a.FieldNames, b.FieldNames);
    ASSERT_EQ(a.MyContacts().Count(), b.MyContacts().Count());
    for (int i = 0; i < a.MyContacts().Count(); ++i) {
        const auto& x = a.MyContacts()[i];
        const auto& y = b.MyContacts()[i];
        EXPECT_EQ(x->EMailAddress(), y->EMailAddress()) << i;
        EXPECT_EQ(x->FirstName(), y->FirstName());
        EXPECT_EQ(x->LastName(), y->LastName());
        EXPECT_EQ(x->Status(), y->Status());
        EXPECT_EQ(x->AddressBookUID(), y->AddressBookUID());
        EXPECT_EQ(x->CustomFieldValues(), y->CustomFieldValues());
        EXPECT_EQ(x->dateSubscribed(), y->dateSubscribed());
    }
}

// Writes the list into a document of its own and saves it.
QString SaveList(const ContactList& list, const VariableList* vars, const QString& path)
{
    // A fresh document on each call, so a save holds only this list, and the variables if given,
    // under a single lists root.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("lists");
    list.WriteToXML(root);
    if (vars)
        vars->WriteToXML(root);
    FolderItem file(path);
    // EXPECT rather than ASSERT: a failed save is reported, but the path is still returned and the
    // reads that follow fail visibly.
    EXPECT_TRUE(SaveXMLFile(&doc, file, true));
    return path;
}

} // namespace

TEST(ListXML, HostileTextsRoundTrip)
{
    TempHome home;
    auto list = HostileList();
    const QString path = SaveList(*list, nullptr, home.File(QStringLiteral("lists.xml")));
    // The list is looked up as the recipient-list child of the saved root, the element WriteToXML
    // adds.
    const XMLData root = ReadXMLFile(FolderItem(path), false);
    ASSERT_TRUE(root.Exists());
    ContactList back;
    back.SetupFromXML(root.GetXMLData(QStringLiteral("recipient-list")));
    ExpectSameContacts(*list, back);
    for (int i = 0; i < back.MyContacts().Count(); ++i) {
        EXPECT_EQ(back.MyContacts()[i]->UniqueID(), i + 1); // numbered afresh
        EXPECT_FALSE(back.MyContacts()[i]->IgnoreDuringMail());
    }
    // Contact 1 is one of those saved without a date (k % 3 == 1), and that absence comes back as
    // no date rather than a zero date.
    EXPECT_FALSE(back.MyContacts()[1]->dateSubscribed().has_value());
    // The web-service password never reaches the file.
    list->WebIDSecret = QStringLiteral("pa55word");
    SaveList(*list, nullptr, path);
    EXPECT_FALSE(ReadAll(path).contains("pa55word"));

    // Written a second time, the file is byte-identical: nothing drifts.
    const QByteArray first = ReadAll(path);
    SaveList(back, nullptr, path);
    SaveList(*list, nullptr, path);
    EXPECT_EQ(ReadAll(path), first);
}

TEST(ListXML, WrittenFilePassesXmllintAndPythonDecodesIt)
{
    TempHome home;
    auto list = HostileList();
    VariableList vars;
    // Each variable takes one hostile text in order, so the Python side can compare them by index.
    for (int k = 0; k < kHostileCount; ++k) {
        auto v = QVBVariable::Create(kHostile[k]);
        v->SetUniqueID(vars.generateNewVariableUID());
        vars.MyVariables().Append(v);
    }
    const QString path = SaveList(*list, &vars, home.File(QStringLiteral("lists.xml")));
    QByteArray out, err;
    // xmllint --noout exits 0 only for a well-formed file. This must hold even though two texts
    // contain NUL or a control character, which XML 1.0 does not allow in a document, so they can
    // reach the file only in encoded form.
    ASSERT_EQ(RunProgram(QStringLiteral("xmllint"), { QStringLiteral("--noout"), path }, &out, &err), 0) << err.data();

    // The script reads every value through urllib.parse.unquote, so passing means the writer's
    // escaping is plain percent-encoding of UTF-8. An element with no text gives an empty string.
    const char* script = R"(
import json, sys, urllib.parse, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
def t(e, name):
    x = e.find(name)
    return urllib.parse.unquote(x.text or '') if x is not None else None
users = []
for u in root.find('recipient-list/recipients').findall('user'):
    users.append([t(u, 'mEMailAddress'), t(u, 'mFirstName'), t(u, 'mLastName'), t(u, 'mStatus'),
                  t(u, 'AddressBookUID')] + [t(u, 'field-%d' % j) for j in range(12)])
variables = [urllib.parse.unquote(v.text or '') for v in root.findall('variable-list/variables/variable')]
print(json.dumps({'name': t(root.find('recipient-list/list-setup'), 'mName'), 'users': users, 'vars': variables}))
)";
    ASSERT_EQ(
        RunProgram(QStringLiteral("python3"), { QStringLiteral("-c"), QString::fromUtf8(script), path }, &out, &err), 0)
        << err.data();
    // If the script's output is not valid JSON, doc is empty and the checks below fail.
    const QJsonObject doc = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(doc[QStringLiteral("name")].toString(), list->Name);
    const QJsonArray users = doc[QStringLiteral("users")].toArray();
    ASSERT_EQ(users.size(), list->MyContacts().Count());
    // Each row holds the five named texts at indexes 0 to 4 and the twelve custom fields at 5 to
    // 16, the order in which the script builds it.
    for (int i = 0; i < users.size(); ++i) {
        const QJsonArray u = users[i].toArray();
        const auto& c = list->MyContacts()[i];
        EXPECT_EQ(u[0].toString(), c->EMailAddress()) << i;
        EXPECT_EQ(u[1].toString(), c->FirstName());
        EXPECT_EQ(u[2].toString(), c->LastName());
        EXPECT_EQ(u[3].toString(), c->Status());
        EXPECT_EQ(u[4].toString(), c->AddressBookUID());
        for (int j = 0; j < 12; ++j)
            EXPECT_EQ(u[5 + j].toString(), c->CustomFieldValue(j));
    }
    const QJsonArray v = doc[QStringLiteral("vars")].toArray();
    ASSERT_EQ(v.size(), kHostileCount);
    for (int k = 0; k < kHostileCount; ++k)
        EXPECT_EQ(v[k].toString(), kHostile[k]);
}

TEST(ListXML, ReadsWhatPythonQuoteWrites)
{
    TempHome home;
    const QString path = home.File(QStringLiteral("py.xml"));
    // Python writes the file itself. It quotes the e-mail with quote's default, which leaves '/'
    // bare, and the first name with safe='', which encodes '/' too; the reader must decode both to
    // the same text.
    const char* script = R"(
import sys, json, urllib.parse
texts = json.loads(sys.stdin.read())
out = ['<recipient-list><list-setup><mName>%s</mName></list-setup><recipients>' % urllib.parse.quote(texts[0])]
for s in texts:
    out.append('<user><mEMailAddress>%s</mEMailAddress><mFirstName>%s</mFirstName></user>'
               % (urllib.parse.quote(s), urllib.parse.quote(s, safe='')))
out.append('</recipients></recipient-list>')
open(sys.argv[1], 'w', encoding='utf-8').write(''.join(out))
)";
    // The texts reach the script on standard input as JSON, which carries NUL intact and the null
    // string as an empty string.
    QJsonArray texts;
    for (const QString& s : kHostile)
        texts.append(s);
    QByteArray out, err;
    ASSERT_EQ(RunProgram(QStringLiteral("python3"), { QStringLiteral("-c"), QString::fromUtf8(script), path }, &out,
                  &err, 60000, QJsonDocument(texts).toJson()),
        0)
        << err.data();
    ContactList list;
    // This file's root is recipient-list itself, so it is passed to SetupFromXML directly.
    list.SetupFromXML(ReadXMLFile(FolderItem(path), false));
    // The name was written from texts[0], plain.
    EXPECT_EQ(list.Name, kHostile[0]);
    ASSERT_EQ(list.MyContacts().Count(), kHostileCount);
    for (int k = 0; k < kHostileCount; ++k) {
        EXPECT_EQ(list.MyContacts()[k]->EMailAddress(), kHostile[k]) << k;
        EXPECT_EQ(list.MyContacts()[k]->FirstName(), kHostile[k]) << k;
    }
}

TEST(ListXML, ReaderEdgeCases)
{
    // The first user repeats mEMailAddress, has field-3 next to the look-alike field-03, and holds
    // an unknown element. Then come a comment, a non-user element, an upper-case USER with a date
    // of '12.', and an empty self-closed user.
    const char* xml = R"(<recipient-list>
  <recipients>
    <user><mEMailAddress>a%40x</mEMailAddress><mEMailAddress>second</mEMailAddress><field-3>three</field-3><field-03>no</field-03><extra>e</extra></user>
    <!-- a comment -->
    <note>not a user</note>
    <USER><mEMailAddress>b%40x</mEMailAddress><mDateSubscribed>12.</mDateSubscribed></USER>
    <user/>
  </recipients>
</recipient-list>)";
    // The list starts with a name and a field name so the read can show that they are cleared, not
    // kept.
    ContactList list;
    list.Name = QStringLiteral("old");
    list.FieldNames[0] = QStringLiteral("old");
    list.SetupFromXML(ParseXMLString(QString::fromUtf8(xml), false));
    // No list-setup: empty name, web identity and field names.
    EXPECT_EQ(list.Name, QString());
    EXPECT_EQ(list.FieldNames[0], QString());
    // Three contacts: user, USER and the empty user. The comment and the note add none, and the
    // element name is matched without regard to case.
    ASSERT_EQ(list.MyContacts().Count(), 3);
    const auto& a = list.MyContacts()[0];
    // The first mEMailAddress wins, and it is percent-decoded.
    EXPECT_EQ(a->EMailAddress(), QStringLiteral("a@x"));
    // Only field-3 fills field 3; field-03 is not read as the same number.
    EXPECT_EQ(a->CustomFieldValue(3), QStringLiteral("three"));
    for (int j : { 0, 1, 2, 4, 11 })
        EXPECT_EQ(a->CustomFieldValue(j), QString());
    EXPECT_FALSE(a->dateSubscribed().has_value());
    // The text '12.' is read as 12 seconds.
    EXPECT_EQ(list.MyContacts()[1]->dateSubscribed()->TotalSeconds(), 12);
    // Contacts are numbered from 1 in reading order, the empty one included.
    EXPECT_EQ(list.MyContacts()[2]->UniqueID(), 3);

    // Reading a second element appends and numbers on.
    list.SetupFromXML(ParseXMLString(QString::fromUtf8(xml), false));
    ASSERT_EQ(list.MyContacts().Count(), 6);
    EXPECT_EQ(list.MyContacts()[5]->UniqueID(), 6);
    // Positions 1 and 4 now both hold b@x; the lookup ignores case and returns the first, 1.
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u"B@X"), 1);

    // Without recipients nothing is added.
    ContactList none;
    // A list-setup alone sets the name; with no recipients element, no contacts are added.
    none.SetupFromXML(ParseXMLString(
        QStringLiteral("<recipient-list><list-setup><mName>n</mName></list-setup></recipient-list>"), false));
    EXPECT_EQ(none.Name, QStringLiteral("n"));
    EXPECT_TRUE(none.MyContacts().isEmpty());
}

TEST(ListXML, EmptyListsAndVariables)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("root");
    ContactList empty;
    VariableList noVars;
    noVars.Name = QStringLiteral("v");
    // An empty contact list and a variable list with no variables are written side by side, then a
    // list whose values include two empty strings.
    empty.WriteToXML(root);
    noVars.WriteToXML(root);
    VariableList withEmpty;
    for (const char* s : { "x", "", "y", "" }) {
        auto v = QVBVariable::Create(QString::fromUtf8(s));
        v->SetUniqueID(withEmpty.generateNewVariableUID());
        withEmpty.MyVariables().Append(v);
    }
    withEmpty.WriteToXML(root);
    // The empty contact list still writes its recipients element, but the empty variable list
    // writes no variables element.
    EXPECT_TRUE(root.child("recipient-list").child("recipients"));
    EXPECT_FALSE(root.child("variable-list").child("variables"));
    // All four values, the empty ones too, are written as items; root.last_child() is withEmpty's
    // variable-list.
    EXPECT_EQ(
        std::distance(root.last_child().child("variables").begin(), root.last_child().child("variables").end()), 4);

    // The document is saved to text and parsed back, so the read goes through a real parse.
    std::ostringstream text;
    doc.save(text);
    const XMLData r = ParseXMLString(QString::fromStdString(text.str()), false);
    VariableList back;
    // Over gives a reader of the same document positioned at withEmpty's element.
    back.SetupFromXML(r.Over(r.Node().last_child()));
    // Empty values are values: the list keeps its length, order and numbering.
    ASSERT_EQ(back.MyVariables().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.MyVariables()[i]->Value(), withEmpty.MyVariables()[i]->Value()) << i;
        EXPECT_EQ(back.MyVariables()[i]->UniqueID(), i + 1);
    }
    VariableList none;
    // GetXMLData finds the first variable-list, which is noVars's.
    none.SetupFromXML(r.GetXMLData(QStringLiteral("variable-list")));
    EXPECT_EQ(none.Name, QStringLiteral("v"));
    EXPECT_TRUE(none.MyVariables().isEmpty());
    ContactList emptyBack;
    emptyBack.SetupFromXML(r.GetXMLData(QStringLiteral("recipient-list")));
    // The empty recipients element reads back as no contacts.
    EXPECT_TRUE(emptyBack.MyContacts().isEmpty());
}

// The empty values of a list as stored files hold them: self-closed, as
// this program writes them, open and closed, or holding only a comment.
TEST(ListXML, EmptyValuesInAnyFormAreRead)
{
    struct Case {
        const char* variables;
        QStringList values;
    };
    // The cases mix self-closed, open-and-closed and comment-only empties, an upper-case Variable,
    // a foreign element that is skipped, a percent escape, and no items at all.
    const Case cases[] = {
        { "<variable>red</variable><variable /><variable /><variable>blue</variable>", { "red", "", "", "blue" } },
        { "<variable></variable><variable>a%20b</variable><Variable></Variable>", { "", "a b", "" } },
        { "<variable><!-- none --></variable><other>no</other><variable>z</variable>", { "", "z" } },
        { "<variable/>", { "" } },
        { "", {} },
    };
    for (const Case& c : cases) {
        const QString xml = QStringLiteral("<variable-list><list-setup><mName>Colours</mName></list-setup>"
                                           "<variables>%1</variables></variable-list>")
                                .arg(QString::fromUtf8(c.variables));
        VariableList list;
        list.SetupFromXML(ParseXMLString(xml, false));
        QStringList values;
        for (const QVBVariableRef& v : list.MyVariables())
            values << v->Value();
        EXPECT_EQ(values, c.values) << c.variables;
        // MasterItemCount must agree with the list read, empty values included.
        EXPECT_EQ(list.MasterItemCount(), c.values.size()) << c.variables;
    }
}

TEST(ListXML, EntitiesAndDoctypeDoNothing)
{
    TempHome home;
    const QString secret = home.File(QStringLiteral("secret.txt"));
    WriteAll(secret, "TOPSECRET");
    // The DOCTYPE declares an external entity naming the file just written, and b, ten copies of
    // a, which would expand to 100 characters.
    const QString xml
        = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://%1\"><!ENTITY a "
                         "\"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n"
                         "<recipient-list><list-setup><mName>&x;&b;</mName></list-setup></recipient-list>")
              .arg(secret);
    const XMLData r = ParseXMLString(xml, false);
    const QString name = r.GetXMLData(QStringLiteral("list-setup")).GetRawString(QStringLiteral("mName"), QString());
    EXPECT_FALSE(name.contains(QStringLiteral("TOPSECRET")));
    // Under 20 characters means neither entity was expanded, since b alone would give 100.
    EXPECT_LT(name.size(), 20);
}

TEST(ListXML, NumberForms)
{
    // Each value is paired with the exact text FormatXMLNumber must produce. The text has one
    // rounded decimal, no zero before the point, and nothing after the point when that decimal is
    // 0. For example, 0.96 rounds to 1.0 and is written "1.", -3.25 becomes "-3.3", and
    // 3000000000.27 is written in full without an exponent.
    struct Case {
        double value;
        const char* text;
    } cases[] = { { 1234.56, "1234.6" }, { 12, "12." }, { 0, "." }, { 0.5, ".5" }, { -3.25, "-3.3" }, { -12, "-12." },
        { 3000000000.27, "3000000000.3" }, { 0.96, "1." } };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatXMLNumber(c.value), QString::fromLatin1(c.text)) << c.value;
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("r");
        AppendXMLDoubleElement(root, "d", c.value);
        // What is read back is the value of the written text, so 1234.56 returns as 1234.6: the
        // element carries only the rounded number.
        EXPECT_DOUBLE_EQ(XMLData(nullptr, root).GetDouble(QStringLiteral("d"), -1),
            QString::fromLatin1(c.text).toDouble() + 0.0 * c.value)
            << c.text;
    }
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("r");
    AppendXMLIntegerElement(root, "i", -42);
    AppendXMLBooleanElement(root, "t", true);
    AppendXMLBooleanElement(root, "f", false);
    // All 32 bits of a colour survive the write and the read.
    AppendXMLColorElement(root, "c", 0xFFFFFFFFu);
    // A missing date and an empty string array write nothing at all, since HasValue is false; an
    // empty element would still count as present.
    AppendXMLDateElement(root, "none", std::nullopt);
    AppendXMLStringArray(root, "empty", "item", {}, true);
    const XMLData r(nullptr, root);
    EXPECT_EQ(r.GetInteger(QStringLiteral("i"), 0), -42);
    EXPECT_TRUE(r.GetBoolean(QStringLiteral("t"), false));
    EXPECT_FALSE(r.GetBoolean(QStringLiteral("f"), true));
    EXPECT_EQ(r.GetColor(QStringLiteral("c"), 0), 0xFFFFFFFFu);
    EXPECT_FALSE(r.HasValue(QStringLiteral("none")));
    EXPECT_FALSE(r.HasValue(QStringLiteral("empty")));
}
