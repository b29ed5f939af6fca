// The forms the publisher posts to the subscription web service, and the
// normalisation of short names and passwords.
#include "subscribe/SubscribeRequests.h"

#include <gtest/gtest.h>

namespace qv::test
{
namespace
{

using namespace qv::SubscribeRequests;

// Returns the value of the first entry with this key. The <absent> marker lets a check tell a
// missing key apart from an empty value.
QString Value(const Form& form, const QString& key)
{
    for (const auto& [k, v] : form)
        if (k == key)
            return v;
    return QStringLiteral("<absent>");
}

// Keys come back in form order, with any duplicates kept, so a test can check both which keys are
// sent and in what order.
QStringList Keys(const Form& form)
{
    QStringList keys;
    for (const auto& [k, v] : form)
        keys << k;
    return keys;
}

TEST(SubscribeRequests, FormatListIdKeepsLettersDigitsAndDashes)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // The cases show the rule: lower-case first, then turn each space into one dash and drop
    // everything else but a-z, 0-9 and dashes. Nothing is trimmed, so "  Lead " gives --lead-.
    // Tabs, underscores, dots and every non-ASCII letter vanish, so é, Ä and ß leave nothing
    // behind.
    const Case cases[] = {
        { "My List 2", "my-list-2" },
        { "Spring_Sale.2", "springsale2" },
        { "a  b", "a--b" },
        { "\t\t", "" },
        { "", "" },
        { "already-well-formed-9", "already-well-formed-9" },
        { "  Lead ", "--lead-" },
        { "Caf\xc3\xa9 <script>alert(\"x\")</script>", "caf-scriptalertxscript" },
        { "ÄÖÜ straße", "-strae" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatListId(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SubscribeRequests, PasswordsAreTrimmedNotNormalised)
{
    // Only the outer whitespace is removed. Letter case, punctuation and inner spaces stay as
    // typed.
    EXPECT_EQ(FormatListPassword(QStringLiteral("  S3cret!_Pass word\t")), QStringLiteral("S3cret!_Pass word"));
    EXPECT_EQ(FormatListPassword(QStringLiteral("UPPER-lower.#")), QStringLiteral("UPPER-lower.#"));
}

TEST(SubscribeRequests, ShortNameCheckAndDetailsRequestsSendTheTextsUnchanged)
{
    // The short name is sent as given, spaces included; only FormatListId normalises it.
    const Form check = ShortNameCheck(QStringLiteral(" abc "));
    EXPECT_EQ(Keys(check), QStringList({ "f", "l" }));
    EXPECT_EQ(Value(check, "f"), "le");
    EXPECT_EQ(Value(check, "l"), " abc ");

    // GetDetails sends an empty short name and an unencoded password, so & and < reach the form as
    // they are.
    const Form gd = GetDetails(QString(), QStringLiteral("p&<"));
    EXPECT_EQ(Keys(gd), QStringList({ "f", "l", "lp" }));
    EXPECT_EQ(Value(gd, "f"), "gd");
    EXPECT_EQ(Value(gd, "l"), "");
    EXPECT_EQ(Value(gd, "lp"), "p&<");
}

TEST(SubscribeRequests, ListFormsEntityEncodeTheDetailsAndLeaveAnEmptyWelcomeOut)
{
    ListDetails d;
    d.listName = QStringLiteral("Tom & Jerry <News> \"1\" 'x'");
    d.description = QStringLiteral("line 1\nline 2");
    d.password = QStringLiteral("p<w>");
    d.siteURL = QStringLiteral("https://example.com/?a=1&b=2");
    d.owner = QStringLiteral("Owner");
    d.ownerEmail = QStringLiteral("owner@example.com");
    d.siteName = QStringLiteral("Site");
    d.welcome = QStringLiteral(" ");

    // The short name under l is never encoded. Name, password and site URL have &, <, >, " and '
    // turned into entities. The newline in the description is sent unchanged.
    const Form c = CreateList(QStringLiteral("tom-&-jerry"), d);
    EXPECT_EQ(Keys(c), QStringList({ "f", "l", "ln", "ld", "lp", "su", "lo", "le", "wn", "wm" }));
    EXPECT_EQ(Value(c, "f"), "c");
    EXPECT_EQ(Value(c, "l"), "tom-&-jerry"); // never entity-encoded
    EXPECT_EQ(Value(c, "ln"), "Tom &amp; Jerry &lt;News&gt; &quot;1&quot; &#39;x&#39;");
    EXPECT_EQ(Value(c, "ld"), "line 1\nline 2");
    EXPECT_EQ(Value(c, "lp"), "p&lt;w&gt;");
    EXPECT_EQ(Value(c, "su"), "https://example.com/?a=1&amp;b=2");
    EXPECT_EQ(Value(c, "wm"), " ");

    // An empty welcome drops the wm key altogether, while an empty list name is still sent as an
    // empty ln.
    d.welcome.clear();
    d.listName.clear();
    const Form ml = ModifyList(QStringLiteral("abc"), d);
    EXPECT_EQ(Value(ml, "f"), "ml");
    EXPECT_EQ(Value(ml, "ln"), "");
    EXPECT_FALSE(Keys(ml).contains("wm"));
}

TEST(SubscribeRequests, CustomFieldsSendSixKeysPerRowWithThePassword)
{
    // With no rows only the function, list and password keys are sent.
    EXPECT_EQ(Keys(CustomFields(QStringLiteral("abc"), QStringLiteral("pw"), {})), QStringList({ "f", "l", "lp" }));

    std::vector<CustomFieldRow> rows(12);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].name = QStringLiteral("Field %1").arg(i);
    rows[0].type = QStringLiteral("Popup Menu");
    rows[0].show = true;
    rows[0].value = QStringLiteral("a|b");
    rows[1].type = QStringLiteral("checkbox");
    rows[1].valueIsCheckBox = true;
    rows[1].valueChecked = true;
    rows[1].value = QStringLiteral("old text");
    rows[1].required = true;
    rows[2].valueIsCheckBox = true;
    rows[3].value = QStringLiteral("a & b");

    const Form cf = CustomFields(QStringLiteral("abc"), QStringLiteral("pw"), rows);
    // That is 3 header keys plus 12 rows times 6 keys, 75 entries in all.
    ASSERT_EQ(cf.size(), 3 + 12 * 6);
    EXPECT_EQ(Value(cf, "f"), "cf");
    EXPECT_EQ(Value(cf, "l"), "abc");
    EXPECT_EQ(Value(cf, "lp"), "pw");
    // Each row adds its keys in a fixed order, field, type, value, req, show and sort, each
    // suffixed with the row index.
    EXPECT_EQ(cf[3].first, "field0");
    EXPECT_EQ(cf[4].first, "type0");
    EXPECT_EQ(cf[5].first, "value0");
    EXPECT_EQ(cf[6].first, "req0");
    EXPECT_EQ(cf[7].first, "show0");
    EXPECT_EQ(cf[8].first, "sort0");
    // The type is lower-cased with its spaces removed, so Popup Menu becomes popupmenu and the
    // default Text becomes text.
    EXPECT_EQ(Value(cf, "type0"), "popupmenu");
    EXPECT_EQ(Value(cf, "show0"), "1");
    EXPECT_EQ(Value(cf, "value0"), "a|b");
    // A checkbox row sends TRUE or FALSE from valueChecked and ignores its old text. Row 2 was
    // never checked and so sends FALSE.
    EXPECT_EQ(Value(cf, "value1"), "TRUE");
    EXPECT_EQ(Value(cf, "req1"), "1");
    EXPECT_EQ(Value(cf, "value2"), "FALSE");
    EXPECT_EQ(Value(cf, "value3"), "a & b"); // not entity-encoded
    EXPECT_EQ(Value(cf, "type3"), "text");
    EXPECT_EQ(Value(cf, "show3"), "0");
    EXPECT_EQ(Value(cf, "field11"), "Field 11");
    // The sort value is the row's index.
    EXPECT_EQ(Value(cf, "sort11"), "11");
}

} // namespace
} // namespace qv::test
