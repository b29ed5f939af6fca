// The service's addresses, a list's public links and the embed snippet.
#include "subscribe/SubscribeService.h"

#include "settings/Preferences.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace qv::test
{
namespace
{

using namespace qv::SubscribeService;

class SubscribeServiceTest : public ::testing::Test
{
protected:
    // The store is reset through SetStore(nullptr) before and after each test, so a service URL
    // set in one test does not change the addresses another expects.
    void SetUp() override { Preferences::SetStore(nullptr); }
    void TearDown() override { Preferences::SetStore(nullptr); }
    TempHome home;
};

TEST_F(SubscribeServiceTest, TheAddressIsASettingWithTheMakersServiceAsDefault)
{
    // With nothing set, the address is the default service.
    EXPECT_EQ(Address(), "https://www.orvintasoft.com");
    EXPECT_TRUE(IsSecure());
    Preferences::SetSubscribeServiceURL("https://lists.example.test:8443/");
    // The trailing slash is stripped, and FunctionsURL appends /appfunctions.php to the result.
    // IsSecure follows the scheme, so plain http is not secure.
    EXPECT_EQ(Address(), "https://lists.example.test:8443");
    EXPECT_EQ(FunctionsURL(), "https://lists.example.test:8443/appfunctions.php");
    Preferences::SetSubscribeServiceURL("http://lists.example.test");
    EXPECT_FALSE(IsSecure());
}

TEST_F(SubscribeServiceTest, LinksAndTheSnippetForAShortName)
{
    Preferences::SetSubscribeServiceURL("https://svc.example.test");
    EXPECT_EQ(SubscribeLink("abc"), "https://svc.example.test/signup/abc/");
    EXPECT_EQ(UnsubscribeLink("abc"), "https://svc.example.test/unsubscribe.php?l=abc");
    EXPECT_EQ(SignupPage("abc"), "https://svc.example.test/signup/abc");
    EXPECT_EQ(EmbedSnippet(SubscribeLink("abc")),
        "<IFRAME SRC=\"https://svc.example.test/signup/abc/\" WIDTH=\"600\" HEIGHT=\"475\" FRAMEBORDER=\"0\" "
        "MARGINWIDTH=\"0\" MARGINHEIGHT=\"0\" SCROLLING=\"no\">   <a href=\"https://svc.example.test/signup/abc/\">"
        "Click here to subscribe</a></IFRAME>");
    // What is not a short name can change neither the path nor the page.
    EXPECT_EQ(SubscribeLink("a/../b\"><x"), "https://svc.example.test/signup/a%2F..%2Fb%22%3E%3Cx/");
    EXPECT_FALSE(EmbedSnippet("https://x/\"><script>").contains("<script>"));
}

TEST_F(SubscribeServiceTest, WellFormedShortNames)
{
    // A well-formed short name is non-empty and uses only lower-case ASCII letters, digits and
    // dashes. A lone dash or digit passes; upper case, spaces, slashes, quotes, é and a newline do
    // not.
    for (const char* good : { "abc", "a-1", "-", "0" })
        EXPECT_TRUE(IsWellFormedShortName(good)) << good;
    for (const char* bad : { "", "ABC", "a b", "a/b", "a\"b", "é", "a\n" })
        EXPECT_FALSE(IsWellFormedShortName(QString::fromUtf8(bad))) << bad;
}

} // namespace
} // namespace qv::test
