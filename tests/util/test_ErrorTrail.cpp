#include "util/ErrorTrail.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ErrorTrail, RecentMessagesKeep201NewestFirst)
{
    ErrorTrail::ClearRecentMessages();
    ErrorTrail::LogMessage(QString()); // an empty message is listed too
    EXPECT_EQ(ErrorTrail::RecentMessages(), QStringList { QString() });

    ErrorTrail::ClearRecentMessages();
    for (int i = 1; i <= 202; ++i) {
        ErrorTrail::LogMessage(QStringLiteral("m%1").arg(i));
        const QStringList recent = ErrorTrail::RecentMessages();
        ASSERT_EQ(recent.size(), std::min(i, ErrorTrail::kMaxRecentIndex + 1));
        ASSERT_EQ(recent.front(), QStringLiteral("m%1").arg(i));
    }
    const QStringList recent = ErrorTrail::RecentMessages();
    ASSERT_EQ(recent.size(), 201);
    for (int index = 0; index <= 200; ++index)
        EXPECT_EQ(recent[index], QStringLiteral("m%1").arg(202 - index));
    EXPECT_FALSE(recent.contains(QStringLiteral("m1")));
    ErrorTrail::ClearRecentMessages();
}

TEST(ErrorTrail, SecretsAreMaskedBeforeLogging)
{
    struct Case {
        const char* in;
        const char* expected;
    };
    const Case cases[] = {
        { "login failed: password=hunter2 user=bob", "login failed: password=**** user=bob" },
        { "Password: 's3cret word' next", "Password: **** next" },
        { "mSMTPPassword=abc&x=1", "mSMTPPassword=****&x=1" },
        { "C: PASS hunter2", "C: PASS ****" },
        { "C: AUTH PLAIN AGJvYgBodW50ZXIy", "C: AUTH PLAIN ****" },
        { "<MailBoxPassword>hunter2</MailBoxPassword>", "<MailBoxPassword>****</MailBoxPassword>" },
        { "GET https://bob:hunter2@example.com/x", "GET https://bob:****@example.com/x" },
        { "2 tests passed: ok", "2 tests passed: ok" },
        { "Database Error for DB: /home/a/Quillvane History", "Database Error for DB: /home/a/Quillvane History" },
    };
    ErrorTrail::ClearRecentMessages();
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorTrail::MaskSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.expected)) << c.in;
        ErrorTrail::LogMessage(QString::fromUtf8(c.in));
        EXPECT_EQ(ErrorTrail::RecentMessages().front(), QString::fromUtf8(c.expected));
    }
    ErrorTrail::ClearRecentMessages();
}

namespace
{

[[noreturn]] void inner(RuntimeException*& raised)
{
    try {
        throw OutOfBoundsException(QStringLiteral("index 7"), 7);
    } catch (RuntimeException& e) {
        raised = &e;
        ErrorTrail::Reraise(e, QStringLiteral("A"));
    }
}

[[noreturn]] void outer(RuntimeException*& raised)
{
    try {
        inner(raised);
    } catch (RuntimeException& e) {
        ErrorTrail::Reraise(&e, QStringLiteral("B"));
    }
}

} // namespace

TEST(ErrorTrail, ReraiseKeepsTheObjectAndGrowsItsTrail)
{
    RuntimeException* raised = nullptr;
    try {
        outer(raised);
    } catch (const OutOfBoundsException& e) {
        EXPECT_EQ(&e, raised); // the very object, not a copy
        EXPECT_EQ(e.Message(), u"index 7");
        EXPECT_EQ(e.ErrorNumber(), 7);
        EXPECT_EQ(ErrorTrail::TrailOf(&e), QStringLiteral("\nA\nB"));
    } catch (...) {
        ADD_FAILURE() << "wrong kind";
    }

    // A different exception starts a trail of its own.
    try {
        try {
            throw XmlException(QStringLiteral("bad"));
        } catch (RuntimeException& e) {
            EXPECT_TRUE(ErrorTrail::TrailOf(&e).isEmpty());
            ErrorTrail::Reraise(e, QStringLiteral("Preferences.Load"));
        }
    } catch (const XmlException& e) {
        EXPECT_EQ(ErrorTrail::TrailOf(&e), QStringLiteral("\nPreferences.Load"));
    }
}

TEST(ErrorTrail, ReraiseEdgeCases)
{
    EXPECT_THROW(ErrorTrail::Reraise(nullptr, QStringLiteral("X")), NilObjectException);
    EXPECT_TRUE(ErrorTrail::TrailOf(nullptr).isEmpty());

    // Outside a handler a copy of the same kind is raised, trail included.
    IOException notHandled(QStringLiteral("disk"), 5);
    try {
        ErrorTrail::Reraise(notHandled, QStringLiteral("Loose.Call"));
    } catch (const IOException& e) {
        EXPECT_EQ(e.Message(), u"disk");
        EXPECT_EQ(e.Trail(), QStringLiteral("\nLoose.Call"));
    }

    RuntimeException plain(QStringLiteral("x"));
    ErrorTrail::SetTrail(&plain, QStringLiteral("\nOne"));
    EXPECT_EQ(ErrorTrail::TrailOf(&plain), u"\nOne");
    ErrorTrail::SetTrail(&plain, QStringLiteral("\nTwo"));
    EXPECT_EQ(ErrorTrail::TrailOf(&plain), u"\nTwo");
}
