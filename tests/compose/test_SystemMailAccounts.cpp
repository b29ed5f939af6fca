// The SMTP servers of the user's mail programs, read from a fake home.
#include "compose/SystemMailAccounts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::WriteAll(path, data);
}

// A Thunderbird profile with two servers (listed in the opposite order of
// their ids) and a default profile without any, plus one Evolution SMTP
// transport beside an account that is not one.
void makeMailPrograms(const QString& home)
{
    write(home + "/.thunderbird/profiles.ini",
        "[General]\nStartWithLastProfile=1\n\n"
        "[Profile1]\nName=empty\nIsRelative=1\nPath=abcd.empty\n\n"
        "[Profile0]\nName=default\nIsRelative=1\nPath=wxyz.default\nDefault=1\n");
    write(home + "/.thunderbird/abcd.empty/prefs.js", "user_pref(\"mail.smtpservers\", \"\");\n");
    write(home + "/.thunderbird/wxyz.default/prefs.js",
        "// Mozilla User Preferences\n"
        "user_pref(\"mail.smtpserver.smtp1.hostname\", \"smtp.one.example\");\n"
        "user_pref(\"mail.smtpserver.smtp1.port\", 587);\n"
        "user_pref(\"mail.smtpserver.smtp1.username\", \"one@one.example\");\n"
        "user_pref(\"mail.smtpserver.smtp2.hostname\", \"mail.two.example\");\n"
        "user_pref(\"mail.smtpserver.smtp2.username\", \"t\\\"wo\");\n"
        "user_pref(\"mail.smtpservers\", \"smtp2,smtp1\");\n");
    write(home + "/.config/evolution/sources/1234.source",
        "[Data Source]\nDisplayName=Work\nEnabled=true\n\n[Mail Transport]\nBackendName=smtp\n\n"
        "[Authentication]\nHost=smtp.work.example\nMethod=PLAIN\nPort=465\nUser=me\\sat\\swork\n");
    write(home + "/.config/evolution/sources/5678.source",
        "[Data Source]\nDisplayName=Inbox\n\n[Mail Account]\nBackendName=imapx\n\n"
        "[Authentication]\nHost=imap.work.example\nPort=993\nUser=me\n");
}

} // namespace

TEST(SystemMailAccounts, ThunderbirdThenEvolutionInTheirOrder)
{
    test::TempHome home;
    makeMailPrograms(home.Path());
    const std::vector<SystemMailAccount> accounts
        = SystemMailAccounts::Read(home.Path(), home.Path() + QStringLiteral("/.config"));
    const std::vector<SystemMailAccount> expected {
        { QStringLiteral("mail.two.example"), 0, QStringLiteral("t\"wo") },
        { QStringLiteral("smtp.one.example"), 587, QStringLiteral("one@one.example") },
        { QStringLiteral("smtp.work.example"), 465, QStringLiteral("me at work") },
    };
    EXPECT_EQ(accounts, expected);
}

TEST(SystemMailAccounts, NoMailProgramNoAccounts)
{
    test::TempHome home;
    EXPECT_TRUE(SystemMailAccounts::Read(home.Path(), home.Path() + QStringLiteral("/.config")).empty());
    // Damaged files give nothing either.
    static const char kGarbage[] = "\x00\x01garbage[[[\nPath=\x00\xff\n[Profile0\nPath";
    const QByteArray garbage(kGarbage, sizeof kGarbage - 1);
    write(home.Path() + "/.thunderbird/profiles.ini", garbage);
    ASSERT_EQ(QFileInfo(home.Path() + "/.thunderbird/profiles.ini").size(), garbage.size());
    write(home.Path() + "/.config/evolution/sources/x.source", "[Mail Transport\nBackendName=smtp\n");
    EXPECT_TRUE(SystemMailAccounts::Read(home.Path(), home.Path() + QStringLiteral("/.config")).empty());
}

TEST(SystemMailAccounts, PreferenceLines)
{
    struct Case {
        const char* prefs;
        std::vector<SystemMailAccount> expected;
    };
    const Case cases[] = {
        // Without the list of servers, every server found, in file order.
        { "user_pref(\"mail.smtpserver.b.hostname\", \"b.example\");\n"
          "user_pref(\"mail.smtpserver.a.hostname\", \"a.example\");\n",
            { { "b.example", 0, "" }, { "a.example", 0, "" } } },
        // A server without a host is of no use; a bad port is none.
        { "user_pref(\"mail.smtpservers\", \"s1,s2\");\n"
          "user_pref(\"mail.smtpserver.s1.port\", 25);\n"
          "user_pref(\"mail.smtpserver.s2.hostname\", \"s2.example\");\n"
          "user_pref(\"mail.smtpserver.s2.port\", 99999);\n",
            { { "s2.example", 0, "" } } },
        // Escapes are read; control characters never reach the field.
        { "user_pref(\"mail.smtpserver.x.hostname\", \"x\\u0041.example\");\n"
          "user_pref(\"mail.smtpserver.x.username\", \"a\\nb\");\n",
            { { "xA.example", 0, "a b" } } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemMailAccounts::ReadThunderbirdPrefs(c.prefs), c.expected) << c.prefs;
}
