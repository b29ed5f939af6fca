// The version check: version comparison and splitting, the marker reading of
// the version list, and checks against the test HTTP server over TLS.
#include "UpdateTestTools.h"
#include "update/MacPADVersionCheckSocket.h"

#include <QSslCertificate>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
using namespace qv::test::update;

namespace
{

// The cases show how compareVersion ranks versions. Digit runs compare as numbers, so "1.10" beats
// "1.9" and "2.0" loses to "10.0". Other runs compare as text, so "1.0a" is not newer than "1.0b".
// A version with no letter part beats its "b" release, and an empty published version is never
// newer.
TEST(VersionCheck, ComparesVersionsRunByRun)
{
    struct Case {
        const char* published;
        const char* running;
        bool newer;
    };
    const Case cases[] = {
        { "1.0.1", "1.0", true }, { "1.10", "1.9", true }, { "1.1", "1.0.9", true }, { "1.0", "1.0b1", true },
        { "1.0b2", "1.0b1", true }, { "1.0b1", "1.0", false }, { "1.0a", "1.0b", false }, { "2.0", "10.0", false },
        { "2.1.3", "2.1.3", false }, { "1.00", "1.0", false }, // "00" is not a number run
        { "", "2.0", false }, { "1.0.10", "1.0", true },
        { "99999999999999999999.0", "99999999999999999998.0", true }, // beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacPADVersionCheckSocket::compareVersion(c.published, c.running), c.newer)
            << c.published << " against " << c.running;

    QStringList parts;
    // The version is cut wherever digits meet non-digits, and each non-digit character stands
    // alone, so "1..2" gives two "." parts. The list is replaced on each call rather than appended
    // to, and an empty version yields one empty part, not an empty list.
    MacPADVersionCheckSocket::splitVersion("1.10b3", parts);
    EXPECT_EQ(parts, (QStringList { "1", ".", "10", "b", "3" }));
    MacPADVersionCheckSocket::splitVersion("1..2", parts);
    EXPECT_EQ(parts, (QStringList { "1", ".", ".", "2" }));
    MacPADVersionCheckSocket::splitVersion("", parts);
    EXPECT_EQ(parts, QStringList { "" });
    // Entity names match in any case ("&LT;"), and the text is decoded only once, so "&amp;lt;"
    // ends as "&lt;" rather than "<".
    EXPECT_EQ(MacPADVersionCheckSocket::translateEntities("&LT;b&gt; &quot;x&quot; &amp;lt;"), "<b> \"x\" &lt;");
}

// A check object that counts its results.
struct Checker {
    // The fixture's CA is added so the test server's TLS certificate verifies. The slot keeps the
    // last result code and counts Finished signals, so a case can check that a check ends exactly
    // once.
    Checker()
    {
        s.AddCACertificates(QSslCertificate::fromPath(FixtureValue("ca", "ca_cert")));
        QObject::connect(&s, &MacPADVersionCheckSocket::Finished, [this](int c) {
            code = c;
            ++count;
        });
    }
    // Runs one check and waits for its result.
    int Run(const QString& url, const QString& running = "2.0.1")
    {
        // Both are reset so a reused Checker cannot report the previous run's result; -1 means no
        // result came.
        count = 0;
        code = -1;
        s.CheckVersion(url, running);
        // If RunUntil gives up before Finished arrives, the expectation fails and the returned
        // code stays -1.
        EXPECT_TRUE(RunUntil([&] { return count > 0; }));
        return code;
    }
    MacPADVersionCheckSocket s;
    int code = -1;
    int count = 0;
};

TEST(VersionCheck, ReadsTheVersionListOverVerifiedTls)
{
    Served served;
    const QString list = served.Put("list.plist",
        VersionList("2.1B3", { "https://h.test/u.dmg", "https://h.test/u.zip", "https://h.test/u.tar.gz" },
            { "aa", "bb" }, { "sa", "sb" }, "Line <b> & more", { "1200", "x" }));
    {
        Checker c;
        MacPADVersionCheckSocket& s = c.s;
        // Result 5 means the published "2.1B3" is newer than the running "2.0.1", and the version
        // is given back lowercased. There are three URLs but only two hashes and signatures, so
        // any index past an entry, or below zero, gives "" and a size of -1.
        EXPECT_EQ(c.Run(list), 5);
        EXPECT_EQ(s.ErrorMessage(), "New version found");
        EXPECT_EQ(s.NewVersion(), "2.1b3");
        EXPECT_EQ(s.ReleaseNotes(), "Line <b> & more");
        EXPECT_EQ(s.ProductPageURL(), "https://example.test/product");
        EXPECT_EQ(s.DownloadURLCount(), 3);
        EXPECT_EQ(s.DownloadURL(1), "https://h.test/u.zip");
        EXPECT_EQ(s.DownloadURL(3), "");
        EXPECT_EQ(s.DownloadURL(-1), "");
        EXPECT_EQ(s.DownloadSHA256(1), "bb");
        EXPECT_EQ(s.DownloadSignature(0), "sa");
        EXPECT_EQ(s.DownloadSignature(2), "");
        EXPECT_EQ(s.DownloadSize(0), 1200);
        EXPECT_EQ(s.DownloadSize(1), -1); // not a number
        EXPECT_EQ(s.DownloadSize(2), -1);

        // The same object, a page without download URLs.
        EXPECT_EQ(c.Run(served.Put("plain.plist", VersionList("2.0.1"))), 0);
        // Result 0 is the same version, and the second run on this object drops the previous
        // page's three download URLs.
        EXPECT_EQ(s.ErrorMessage(), "No new version");
        EXPECT_EQ(s.DownloadURLCount(), 0);
    }

    struct Case {
        QString url;
        int code;
        QString text;
    };
    // The codes used here are 1 for missing input, 2 for connection or TLS trouble, 3 for an HTTP
    // error or a page that is not a list, 4 for a list without productVersion. For the untrusted
    // server only the code is checked, since its text is not fixed.
    const Case cases[] = {
        { served.Put("404.plist", VersionList("9.0"), "404\n"), 3, "404 error returned from server" },
        { served.Put("html.plist", "<html>not a list</html>"), 3, "File was not valid XML" },
        { served.Put("noversion.plist", "<?xml version=\"1.0\"?><plist><dict></dict></plist>"), 4,
            "productVersion tag was not found" },
        // A redirect is read as the page it is, not followed.
        { served.Put("moved.plist", "redirect", "302\nLocation: " + list.toUtf8() + "\n"), 3,
            "File was not valid XML" },
        { "", 1, "URL was not given" },
        // Only https, verified.
        { FixtureValue("http", "base_url") + "/files/" + served.name + "/list.plist", 2,
            "The version list is only asked for over https" },
        { FixtureValue("http", "untrusted_base_url") + "/files/" + served.name + "/list.plist", 2, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Checker checker;
        EXPECT_EQ(checker.Run(c.url), c.code);
        EXPECT_EQ(checker.count, 1);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(checker.s.ErrorMessage(), c.text);
        }
    }
    Checker noVersion;
    // An empty running version stops the check with result 1 before the list is fetched.
    EXPECT_EQ(noVersion.Run(list, ""), 1);
    EXPECT_EQ(noVersion.s.ErrorMessage(), "Current version was not given");
}

TEST(VersionCheck, ASilentServerEndsTheCheckWithAFailure)
{
    // Accepts the request and never answers: the inactivity time-out ends
    // the check with result 2, once.
    Checker c;
    // A 300 ms inactivity limit keeps the wait for the silent server short.
    c.s.ReadTimeoutMs = 300;
    EXPECT_EQ(c.Run(FixtureValue("http", "tls_base_url") + "/hang"), 2);
    EXPECT_TRUE(c.s.ErrorMessage().startsWith("Socket error ")) << c.s.ErrorMessage().toStdString();
    EXPECT_EQ(c.count, 1);
}

} // namespace
