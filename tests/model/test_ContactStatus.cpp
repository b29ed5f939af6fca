// The one table of the statuses the program gives contacts, as the contact,
// the required-status filters and the list editor read it.
#include "model/ContactStatus.h"
#include "model/QVBContact.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ContactStatus, EveryStatusIsKeptAndReadBackByTheContact)
{
    QVBContact c;
    // Each status in the table, set on one reused contact, must read back unchanged both through
    // the view and through the owned copy.
    for (const QString& status : ContactStatus::Texts()) {
        c.SetStatus(status);
        EXPECT_EQ(c.StatusView(), status);
        EXPECT_EQ(c.Status(), status);
    }
    // Any other text is kept as it is.
    c.SetStatus(u"Send Error: 550 no such user");
    EXPECT_EQ(c.Status(), QStringLiteral("Send Error: 550 no such user"));
    c.SetStatus(u"");
    EXPECT_TRUE(c.Status().isEmpty());
}

TEST(ContactStatus, TheFiltersOfferEveryStatusButUnsubscribe)
{
    // The given label comes first, then the statuses from OK to Timeout, kCount entries in all
    // with Unsubscribe left out.
    const QStringList choices = ContactStatus::RequiredChoices(QStringLiteral("(Any Status)"));
    ASSERT_EQ(choices.size(), ContactStatus::kCount);
    EXPECT_EQ(choices.front(), QStringLiteral("(Any Status)"));
    EXPECT_EQ(choices[1], QStringLiteral("OK"));
    // This status's text ends in a space, and the choice keeps it exactly: the trimmed text is not
    // offered.
    EXPECT_TRUE(choices.contains(QStringLiteral("Protocol Error ")));
    EXPECT_FALSE(choices.contains(QStringLiteral("Protocol Error")));
    EXPECT_FALSE(choices.contains(QStringLiteral("Unsubscribe")));
    EXPECT_EQ(choices.back(), QStringLiteral("Timeout"));
}

TEST(ContactStatus, FailuresAreFoundInAnyLetterCaseAndWithinLongerTexts)
{
    const struct {
        const char* status;
        bool failure;
    } cases[] = {
        { "OK", false },
        { "Sent Successfully", false },
        { "Duplicate E-Mail", false },
        { "Flagged", false },
        { "Imported", false },
        { "", false },
        { "Bounced", true },
        { "send error: 550 no such user", true },
        { "Unsubscribe", true },
        { "Malformed Address", true },
    };
    // Matching ignores letter case and finds a failure inside a longer text, so "send error: 550
    // no such user" counts, while the empty status counts as no failure.
    for (const auto& c : cases)
        EXPECT_EQ(ContactStatus::IsFailure(QString::fromLatin1(c.status)), c.failure) << c.status;
}
