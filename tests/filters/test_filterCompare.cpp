#include "filters/filterCompare.h"
#include "framework/Exceptions.h"
#include "model/ContactList.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

using namespace qv;

namespace
{

constexpr double kNow = 3'900'000'000.0;
constexpr double kDay = 86400.0;

const filterCompare::Clock kClock = [] { return kNow; };

std::array<QString, 12> FieldNames()
{
    std::array<QString, 12> names;
    names[0] = QStringLiteral("Company");
    names[1] = QStringLiteral("status"); // shadowed by the built-in field
    names[2] = QStringLiteral("City");
    names[3] = QStringLiteral("COMPANY"); // a second field of the same name
    names[4] = QStringLiteral("Full Name");
    return names;
}

QVBContactRef Contact(const QString& first, const QString& last, const QString& mail, const QString& status,
    std::optional<double> date, const QString& company = {}, const QString& city = {}, const QString& company2 = {})
{
    auto c = std::make_shared<QVBContact>(QVBContact::WithoutDate {});
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMailAddress(mail);
    c->SetStatus(status);
    c->SetCustomFieldValue(0, company);
    c->SetCustomFieldValue(1, QStringLiteral("custom status"));
    c->SetCustomFieldValue(2, city);
    c->SetCustomFieldValue(3, company2);
    c->SetCustomFieldValue(4, QStringLiteral("custom full name"));
    if (date)
        c->SetDateSubscribed(Date::FromTotalSeconds(*date));
    return c;
}

// The contacts every case is tested against.
std::vector<QVBContactRef> Contacts()
{
    return {
        // 0: mixed case, date 3 days ahead
        Contact("John", "SMITH", "John.Smith@Example.com", "OK", kNow + 3 * kDay, "Acme Inc", "Zürich", "Other"),
        // 1: every field empty, no date
        Contact("", "", "", "", std::nullopt),
        // 2: date 3 days ago
        Contact("ann", "Smithers", "ann@example.org", "Bounced", kNow - 3 * kDay, "ACME", "Berlin"),
        // 3: subscribed exactly now
        Contact("Émile", "Zola", "emile@example.fr", "Unsubscribe", kNow, "", "Paris"),
        // 4: exactly 7 days ahead
        Contact("Bob", "", "bob@x.com", "OK", kNow + 7 * kDay),
        // 5: exactly 7 days ago
        Contact("", "Jones", "jones@x.com", "OK", kNow - 7 * kDay),
    };
}

struct Case {
    const char* field;
    int code;
    const char* value;
    std::vector<bool> expected; // per contact of Contacts()
};

const Case kCases[] = {
    // is equal to / is not equal to, letter case ignored
    { "Last Name", 0, "Smith", { 1, 0, 0, 0, 0, 0 } },
    { "last name", 7, "smith", { 0, 1, 1, 1, 1, 1 } },
    { "First Name", 0, "", { 0, 1, 0, 0, 0, 1 } },
    { "First Name", 0, "ÉMILE", { 0, 0, 0, 1, 0, 0 } },
    // contains / does not contain
    { "Email Address", 2, "EXAMPLE", { 1, 0, 1, 1, 0, 0 } },
    { "E-Mail Address", 6, "example", { 0, 1, 0, 0, 1, 1 } },
    { "e-mail address", 2, "x.com", { 0, 0, 0, 0, 1, 1 } },
    // begins with / ends with; an empty operand always holds; a shorter
    // value never equals the operand
    { "Last Name", 3, "smi", { 1, 0, 1, 0, 0, 0 } },
    { "Last Name", 4, "ERS", { 0, 0, 1, 0, 0, 0 } },
    { "Last Name", 3, "", { 1, 1, 1, 1, 1, 1 } },
    { "Last Name", 4, "", { 1, 1, 1, 1, 1, 1 } },
    { "First Name", 3, "Johnny", { 0, 0, 0, 0, 0, 0 } },
    // status is the built-in field, never the custom field of that name
    { "Status", 0, "ok", { 1, 0, 0, 0, 1, 1 } },
    { "STATUS", 0, "custom status", { 0, 0, 0, 0, 0, 0 } },
    // full name is the contact's display name, never the custom field
    { "Full Name", 0, "john smith", { 1, 0, 0, 0, 0, 0 } },
    { "Full Name", 2, "custom", { 0, 0, 0, 0, 0, 0 } },
    // custom fields: the first of two equal names is tested
    { "company", 2, "acme", { 1, 0, 1, 0, 0, 0 } },
    { "Company", 0, "Other", { 0, 0, 0, 0, 0, 0 } },
    { "city", 4, "RICH", { 1, 0, 0, 0, 0, 0 } },
    // a custom field the list does not have tests the empty text
    { "Country", 0, "", { 1, 1, 1, 1, 1, 1 } },
    { "Country", 6, "x", { 1, 1, 1, 1, 1, 1 } },
    { "Country", 0, "x", { 0, 0, 0, 0, 0, 0 } },
    // date tests: exclusive bounds, absent dates never hold
    { "Date Subscribed", 9, "7", { 1, 0, 0, 0, 0, 0 } },
    { "Subscribed Date", 8, "7", { 0, 0, 1, 0, 0, 0 } },
    { "date subscribed", 9, "7 days", { 1, 0, 0, 0, 0, 0 } },
    { "Date Subscribed", 9, "7.5", { 1, 0, 0, 0, 1, 0 } },
    { "Date Subscribed", 8, "8", { 0, 0, 1, 0, 0, 1 } },
    { "Date Subscribed", 9, "days", { 0, 0, 0, 0, 0, 0 } },
    { "Date Subscribed", 9, "0", { 0, 0, 0, 0, 0, 0 } },
    { "Date Subscribed", 8, "-30", { 0, 0, 0, 0, 0, 0 } },
    { "Date Subscribed", 9, "-30", { 0, 0, 0, 0, 0, 0 } },
    // a text test of the date tests the empty text; a date test of a text
    // tests the date 0
    { "Date Subscribed", 0, "", { 1, 1, 1, 1, 1, 1 } },
    { "First Name", 9, "100000", { 0, 0, 0, 0, 0, 0 } },
    { "First Name", 8, "100000", { 1, 1, 1, 1, 1, 1 } },
    // codes without a test never hold
    { "First Name", 1, "John", { 0, 0, 0, 0, 0, 0 } },
    { "First Name", 5, "John", { 0, 0, 0, 0, 0, 0 } },
    { "First Name", 42, "", { 0, 0, 0, 0, 0, 0 } },
};

filterCompare Filter(bool isAnd, std::initializer_list<filterItem> items)
{
    filterCompare f;
    f.isAnd = isAnd;
    for (const filterItem& i : items)
        f.addFilter(i);
    return f;
}

} // namespace

TEST(filterCompare, EveryTestAgainstTheContactTable)
{
    const auto names = FieldNames();
    const auto contacts = Contacts();
    for (const Case& c : kCases) {
        for (bool isAnd : { false, true }) {
            const filterCompare f
                = Filter(isAnd, { { QString::fromUtf8(c.field), QString::fromUtf8(c.value), c.code } });
            for (size_t k = 0; k < contacts.size(); ++k) {
                EXPECT_EQ(f.CompareContact(*contacts[k], names, kClock), c.expected[k])
                    << c.field << " " << c.code << " \"" << c.value << "\" contact " << k << (isAnd ? " All" : " Any");
            }
        }
    }
}

TEST(filterCompare, AnyAndAllCombineCriteria)
{
    const auto names = FieldNames();
    const auto contacts = Contacts();
    const filterItem smith { "Last Name", "Smith", 3 }; // contacts 0, 2
    const filterItem example { "Email Address", "example", 2 }; // 0, 2, 3
    const filterItem never { "First Name", "x", 5 };
    struct {
        filterCompare filter;
        std::vector<bool> expected;
    } cases[] = {
        { Filter(true, { smith, example }), { 1, 0, 1, 0, 0, 0 } },
        { Filter(false, { smith, example }), { 1, 0, 1, 1, 0, 0 } },
        { Filter(true, { example, never }), { 0, 0, 0, 0, 0, 0 } },
        { Filter(false, { never, smith }), { 1, 0, 1, 0, 0, 0 } },
        { Filter(true, {}), { 0, 0, 0, 0, 0, 0 } },
        { Filter(false, {}), { 0, 0, 0, 0, 0, 0 } },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        for (size_t k = 0; k < contacts.size(); ++k)
            EXPECT_EQ(cases[i].filter.CompareContact(*contacts[k], names, kClock), cases[i].expected[k])
                << "case " << i << " contact " << k;
}

TEST(filterCompare, StopsAtTheDecidingCriterion)
{
    // The date test after the deciding criterion never runs, so the clock is
    // never read; when it does run, the clock is read once for all tests.
    const auto names = FieldNames();
    const auto john = Contacts()[0];
    int reads = 0;
    const filterCompare::Clock counting = [&] {
        ++reads;
        return kNow;
    };
    const filterItem holds { "First Name", "john", 0 };
    const filterItem fails { "First Name", "bob", 0 };
    const filterItem date { "Date Subscribed", "7", 9 };

    EXPECT_TRUE(Filter(false, { holds, date }).CompareContact(*john, names, counting));
    EXPECT_FALSE(Filter(true, { fails, date }).CompareContact(*john, names, counting));
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(Filter(true, { date, holds, date }).CompareContact(*john, names, counting));
    EXPECT_EQ(reads, 1);
}

TEST(filterCompare, NothingIsChangedAndItemsAreBounded)
{
    auto names = FieldNames();
    const auto before = names;
    auto john = Contacts()[0];
    const filterCompare f = Filter(true, { { "Company", "Acme", 2 }, { "Status", "OK", 0 } });
    const filterCompare copy = f;
    EXPECT_TRUE(f.CompareContact(*john, names, kClock));
    EXPECT_EQ(names, before);
    EXPECT_EQ(f, copy);
    EXPECT_EQ(john->FirstName(), QStringLiteral("John"));
    EXPECT_FALSE(john->IgnoreDuringMail());

    EXPECT_EQ(f.Count(), 2);
    EXPECT_EQ(f.Item(1).FieldName, QStringLiteral("Status"));
    EXPECT_THROW(f.Item(2), OutOfBoundsException);
    EXPECT_THROW(f.Item(-1), OutOfBoundsException);
}

TEST(filterCompare, SystemClockIsUsedWithoutOne)
{
    auto c = QVBContact::Create(); // subscribed now
    auto names = FieldNames();
    c->SetDateSubscribed(Date::FromTotalSeconds(Date::Now().TotalSeconds() - 3600));
    EXPECT_TRUE(Filter(false, { { "Date Subscribed", "1", 8 } }).CompareContact(*c, names));
    EXPECT_FALSE(Filter(false, { { "Date Subscribed", "1", 9 } }).CompareContact(*c, names));
}
