// The streamed XML writer against pugixml's own serialisation of the same
// tree: byte for byte, for awkward texts, every element writer, nesting,
// empty elements and output larger than the writer's buffer.
#include "model/ContactList.h"
#include "model/ContactListSnapshot.h"
#include "model/XMLFiles.h"
#include "model/XMLNodeOut.h"
#include "model/XMLTextOut.h"
#include "support/TestSupport.h"
#include "util/ValueHelpers.h"

#include <QBuffer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

using namespace qv;
using namespace qv::test;

namespace
{

QByteArray TreeText(const pugi::xml_document& doc)
{
    std::ostringstream text;
    doc.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(text.str());
}

// What pugixml writes for the tree that write builds, as SaveXMLFile saves it.
QByteArray ThroughTree(const std::function<void(XMLOut&)>& write)
{
    pugi::xml_document doc;
    XMLNodeOut out(doc);
    write(out);
    return TreeText(doc);
}

QByteArray Streamed(const std::function<void(XMLOut&)>& write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    XMLTextOut out(buffer);
    write(out);
    EXPECT_TRUE(out.Finish());
    return buffer.data();
}

QString AllControlsAndMarkup()
{
    QString s;
    for (char16_t c = 1; c < 128; ++c)
        s += QChar(c);
    return s;
}

const QString kAwkward[] = {
    QStringLiteral("plain"), QStringLiteral("a & b <c> d > e \"double\" 'single' ]]> &amp; &#01;"),
    QStringLiteral("cr\rlf\ncrlf\r\nend"), QStringLiteral("\ttabs\t and  spaces "), AllControlsAndMarkup(),
    QStringLiteral("Zoë Ødegård – 日本語 😀 Σίσυφος"),
    QString(QChar(0xD800)) + QStringLiteral(" lone surrogates ") + QChar(0xDFFF),
    QStringLiteral("before") + QChar(0) + QStringLiteral("after the NUL"), QString(QChar(0)), QString(),
    QStringLiteral("100% %41 + ~"), QString(3000, QChar(u'<')), // one text longer than many lines
};

} // namespace

TEST(XMLTextOut, SameBytesAsTheTreeForEveryWriterAndText)
{
    const auto write = [](XMLOut& out) {
        out.Open("root");
        for (const bool encode : { false, true }) {
            out.Open(encode ? "encoded" : "plain");
            for (const QString& text : kAwkward)
                AppendXMLTextElement(out, "text", text, encode);
            AppendXMLStringArray(out, "array", "item", QStringList(std::begin(kAwkward), std::end(kAwkward)), encode);
            AppendXMLStringArray(out, "none", "item", QStringList(), encode); // writes nothing
            out.Close();
        }
        out.Open("numbers");
        for (const int32_t n : { 0, -1, 7, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max() })
            AppendXMLIntegerElement(out, "int", n);
        for (const double d : { 0.0, -0.04, 0.5, 12.0, 1234.56, -1234.56, 3000000000.27, 1e300,
                 std::numeric_limits<double>::infinity(), std::nan("") })
            AppendXMLDoubleElement(out, "double", d);
        AppendXMLDateElement(out, "date", std::nullopt); // writes nothing
        AppendXMLDateElement(out, "date", Date::FromTotalSeconds(3000000000.5));
        for (const uint32_t c : { 0u, 0xFFFFFFu, 0xFFFFFFFFu })
            AppendXMLColorElement(out, "color", c);
        AppendXMLBooleanElement(out, "yes", true);
        AppendXMLBooleanElement(out, "no", false);
        out.Close();
        out.Open("empty");
        out.Close();
        out.Open("deep");
        out.Open("deeper");
        out.Open("deepest");
        out.Close();
        AppendXMLTextElement(out, "after", u"x", false);
        out.Close();
        out.Close();
        out.Close();
    };
    const QByteArray expected = ThroughTree(write);
    const QByteArray streamed = Streamed(write);
    EXPECT_EQ(streamed, expected);
    // The tree's own forms are all in there: escapes, control characters as
    // two digits, the empty element with its blank.
    for (const char* form : { "&amp;", "&lt;", "&gt;", "&#01;", "&#31;", "<yes>True</yes>", "<empty />",
             "<text>before</text>", "\"double\" 'single'" })
        EXPECT_TRUE(expected.contains(form)) << form;
}

// A list larger than the writer's buffer, written as a document does it and
// streamed as the settings file does: the same bytes.
TEST(XMLTextOut, ContactListStreamedAsTheTreeWritesIt)
{
    auto list = ContactList::Create();
    list->Name = kAwkward[1];
    list->UniqueWebID = kAwkward[5];
    for (int i = 0; i < 12; ++i)
        list->FieldNames[static_cast<size_t>(i)] = kAwkward[i % std::size(kAwkward)];
    for (int k = 0; k < 6000; ++k) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(QStringLiteral("user%1@example.org").arg(k));
        c->SetFirstName(kAwkward[k % std::size(kAwkward)]);
        c->SetStatus(kAwkward[(k + 1) % std::size(kAwkward)]);
        c->SetCustomFieldValue(k % 12, kAwkward[(k + 2) % std::size(kAwkward)]);
        c->SetDateSubscribed(k % 3 ? Date::FromTotalSeconds(3000000000.0 + k / 7.0) : std::optional<Date>());
        list->MyContacts().Append(c);
    }
    // As a document writes its lists: into a tree, then saved.
    pugi::xml_document doc;
    list->WriteToXML(doc.append_child("lists"));
    const QByteArray tree = TreeText(doc);
    EXPECT_GT(tree.size(), 2 << 20);

    // The snapshot is taken, then the list changes: the snapshot writes the
    // list as it was.
    const ContactListSnapshot snapshot(*list);
    list->MyContacts()[0]->SetStatus(u"changed afterwards");
    list->Name = QStringLiteral("renamed");
    const QByteArray streamed = Streamed([&](XMLOut& out) {
        out.Open("lists");
        snapshot.WriteToXML(out);
        out.Close();
    });
    EXPECT_TRUE(streamed == tree);
    EXPECT_EQ(snapshot.Count(), 6000);

    // And through the files: SaveXMLFile of the tree, SaveXMLFileStreamed.
    TempHome home;
    FolderItem a(home.File(QStringLiteral("tree.xml"))), b(home.File(QStringLiteral("streamed.xml")));
    ASSERT_TRUE(SaveXMLFile(&doc, a, true));
    QString message = QStringLiteral("unchanged");
    ASSERT_TRUE(SaveXMLFileStreamed(
        [&](XMLOut& out) {
            out.Open("lists");
            snapshot.WriteToXML(out);
            out.Close();
        },
        b, QString(), QString(), &message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(ReadAll(b.NativePath()) == ReadAll(a.NativePath()));
    EXPECT_TRUE(ReadAll(b.NativePath()) == tree);
}

// Memory made ready ahead for the snapshots of two lists is there, once,
// and is what the next snapshots fill; they write every contact as it stands
// then, also texts grown since the memory was made ready. Memory made ready
// that no coming save needs goes, and a large snapshot's memory goes when
// the snapshot does.
TEST(XMLTextOut, SnapshotsFillMemoryMadeReadyAhead)
{
    constexpr int kCount = 30011; // a size no other test's snapshot has
    auto list = ContactList::Create();
    for (int k = 0; k < kCount; ++k) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(QStringLiteral("user%1@example.org").arg(k));
        c->SetStatus(u"OK");
        list->MyContacts().Append(c);
    }
    const int before = ContactListSnapshot::KeptSetsFor(kCount);
    ContactListSnapshot::PrepareFor({ list.get(), list.get() });
    ContactListSnapshot::PrepareFor({ list.get(), list.get() }); // met by what is on its way
    ContactListSnapshot::WaitUntilPrepared();
    EXPECT_EQ(ContactListSnapshot::KeptSetsFor(kCount), before + 2);
    ContactListSnapshot::PrepareFor({ list.get(), list.get() }); // met by what is kept
    ContactListSnapshot::WaitUntilPrepared();
    EXPECT_EQ(ContactListSnapshot::KeptSetsFor(kCount), before + 2);

    // Texts much longer than the sample saw when the memory was made ready.
    for (int k = 0; k < kCount; k += 2)
        list->MyContacts()[k]->SetStatus(QStringLiteral("a much longer status than before %1").arg(k));
    const ContactListSnapshot snapshot(*list);
    EXPECT_EQ(ContactListSnapshot::KeptSetsFor(kCount), before + 1);
    const QByteArray streamed = Streamed([&](XMLOut& out) { snapshot.WriteToXML(out); });
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(streamed.constData(), static_cast<size_t>(streamed.size())));
    int k = 0;
    for (const pugi::xml_node user : doc.child("recipient-list").child("recipients").children("user")) {
        ASSERT_LT(k, kCount);
        const QVBContact& c = *list->MyContacts()[k];
        ASSERT_EQ(DecodeURLText(QString::fromUtf8(user.child_value("mEMailAddress"))), c.EMailAddress()) << k;
        ASSERT_EQ(DecodeURLText(QString::fromUtf8(user.child_value("mStatus"))), c.StatusView().toString()) << k;
        ++k;
    }
    EXPECT_EQ(k, kCount);

    // The other set made ready is let go when no save needs it any more.
    ContactListSnapshot::PrepareFor({});
    EXPECT_EQ(ContactListSnapshot::KeptSetsFor(kCount), before);
}

// The snapshot of a large list keeps no memory once it is gone; those of
// small lists keep theirs for the next ones, up to a bound.
TEST(XMLTextOut, LargeSnapshotsGiveTheirMemoryBack)
{
    const auto listOf = [](int count) {
        auto list = ContactList::Create();
        for (int k = 0; k < count; ++k) {
            auto c = QVBContact::Create();
            c->SetEMailAddress(QStringLiteral("reader%1@example.org").arg(k));
            list->MyContacts().Append(c);
        }
        return list;
    };
    const ContactListRef large = listOf(300000), small = listOf(500);
    const size_t before = ContactListSnapshot::KeptBytes();
    {
        const ContactListSnapshot snapshot(*large);
        EXPECT_EQ(snapshot.Count(), 300000);
    }
    EXPECT_LE(ContactListSnapshot::KeptBytes(), before);
    EXPECT_EQ(ContactListSnapshot::KeptSetsFor(300000), 0);
    { const ContactListSnapshot snapshot(*small); }
    EXPECT_GE(ContactListSnapshot::KeptSetsFor(500), 1);
}

TEST(XMLTextOut, AFailingDeviceIsReported)
{
    QBuffer closed; // never opened: every write fails
    XMLTextOut out(closed);
    out.Open("root");
    AppendXMLTextElement(out, "v", u"text", false);
    out.Close();
    EXPECT_FALSE(out.Finish());

    QBuffer open;
    open.open(QIODevice::WriteOnly);
    XMLTextOut unfinished(open);
    unfinished.Open("root");
    EXPECT_FALSE(unfinished.Finish()); // an element left open
}
