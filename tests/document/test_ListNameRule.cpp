// The one rule for new list names, local or global.
#include "document/ListNameRule.h"

#include <gtest/gtest.h>

namespace qv::test
{
namespace
{

TEST(ListNameRule, RefusesWhatWouldBreakAReferenceOrATagAndRepeats)
{
    using V = ListNameRule::Verdict;
    const QString colon = QStringLiteral("List names cannot contain colons.\n\nPlease remove the colon and try again.");
    const QString brackets
        = QStringLiteral("List names cannot contain brackets.\n\nPlease remove the brackets and try again.");
    const QString taken = QStringLiteral("A list with this name already exists.\n\nEach name must be unique.");
    const QStringList existing = { QStringLiteral("Friends"), QStringLiteral("News ") };
    const struct {
        const char* name;
        V verdict;
        QString message;
    } cases[] = {
        { "", V::Empty, {} },
        { "   ", V::Accepted, {} }, // taken as typed, never trimmed
        { "Family", V::Accepted, {} },
        { "News", V::Accepted, {} }, // "News " is another name
        { "FRIENDS", V::Refused, taken },
        { "a:b", V::Refused, colon },
        { "Friends:", V::Refused, colon }, // the first broken rule is the one told
        { "x--]", V::Refused, brackets },
        { "[x", V::Refused, brackets },
        { "Zoë 東京", V::Accepted, {} },
    };
    for (const auto& c : cases) {
        const ListNameRule r = ListNameRule::Check(QString::fromUtf8(c.name), existing);
        EXPECT_EQ(r.verdict, c.verdict) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
}

} // namespace
} // namespace qv::test
