// Reading the subscription web service's replies: the failure marker, the
// short-name check and the details of a list with its custom fields.
#include "subscribe/SubscribeReplies.h"

#include <gtest/gtest.h>

namespace qv::test
{
namespace
{

using namespace qv::SubscribeReplies;

// The marker is matched without regard to letter case in both the element name and its text. The
// text must still be exactly FALSE: the leading space on the last line is enough to miss it.
TEST(SubscribeReplies, TheFailureMarkerIsFoundInAnyLetterCase)
{
    EXPECT_TRUE(HasFailureMarker("<r><success>FALSE</success></r>"));
    EXPECT_TRUE(HasFailureMarker("<r><SUCCESS>false</Success></r>"));
    EXPECT_FALSE(HasFailureMarker("<r><success>TRUE</success></r>"));
    EXPECT_FALSE(HasFailureMarker("<r><success> FALSE</success></r>"));
}

TEST(SubscribeReplies, ShortNameCheckAnswers)
{
    struct Case {
        const char* reply;
        ShortNameAnswer answer;
    };
    // The cases show that order counts. A lower-case false seen before the code makes the check
    // fail, but a FALSE after a code of 0 still gives Free. The first code element wins in any
    // letter case, so CODE 0 beats a later code 1. A missing or empty code reads as Taken, and
    // only broken XML is Unreadable.
    const Case cases[] = {
        { "<r><success>TRUE</success><message>m</message><code>0</code></r>", ShortNameAnswer::Free },
        { "<r><success>TRUE</success><message>m</message><code>1</code></r>", ShortNameAnswer::Taken },
        { "<r><success>TRUE</success></r>", ShortNameAnswer::Taken },
        { "<r><code></code></r>", ShortNameAnswer::Taken },
        { "<r/>", ShortNameAnswer::Taken },
        { "<r><code>0</code><success>FALSE</success></r>", ShortNameAnswer::Free },
        { "<r><success>false</success><code>0</code></r>", ShortNameAnswer::CheckFailed },
        { "<r><CODE>0</CODE><code>1</code></r>", ShortNameAnswer::Free },
        { "", ShortNameAnswer::Unreadable },
        { "<r><code>0</r>", ShortNameAnswer::Unreadable },
    };
    for (const Case& c : cases) {
        const ShortNameReply r = ReadShortNameCheck(QString::fromUtf8(c.reply));
        EXPECT_EQ(r.answer, c.answer) << c.reply;
        // This ties the two fields together: xmlError holds text exactly when the answer is
        // Unreadable, and is empty for every other answer.
        EXPECT_EQ(r.xmlError.isEmpty(), c.answer != ShortNameAnswer::Unreadable) << c.reply;
    }
}

TEST(SubscribeReplies, DetailsAreDecodedAndEmptyElementsSkipped)
{
    // The list name passes through two decodings. The XML parser turns &amp;amp; into &amp;, and
    // the reader then turns that into a plain ampersand. The welcome message needs only the parser
    // to become Hi <b>.
    const DetailsReply r = ReadListDetails(
        QStringLiteral("<result><listDetails><id>7</id><listid>7</listid><listName>Tom &amp;amp; Jerry</listName>"
                       "<description/><listsecret>pw</listsecret><websiteURL>https://e.test/</websiteURL>"
                       "<listOwner>O</listOwner><ownerEmail>o@e.test</ownerEmail><websiteName>W</websiteName>"
                       "<welcomeMessage>Hi &lt;b&gt;</welcomeMessage><other>x</other></listDetails></result>"));
    ASSERT_EQ(r.kind, DetailsReply::Kind::Details);
    // The settings follow the reply's own order. The id, listid and other elements have no
    // DetailField, and the empty description is skipped, so none of them appears here.
    const std::vector<std::pair<DetailField, QString>> expected {
        { DetailField::ListName, "Tom & Jerry" },
        { DetailField::ListSecret, "pw" },
        { DetailField::WebsiteURL, "https://e.test/" },
        { DetailField::ListOwner, "O" },
        { DetailField::OwnerEmail, "o@e.test" },
        { DetailField::WebsiteName, "W" },
        { DetailField::WelcomeMessage, "Hi <b>" },
    };
    EXPECT_EQ(r.settings, expected);
    // The reply has no customFields element, so the flag stays false.
    EXPECT_FALSE(r.hasCustomFields);
}

TEST(SubscribeReplies, DetailsReplyShapes)
{
    // A root other than result is Unexpected even with a listDetails inside. So is a result whose
    // first child is unknown, and a result with no children at all.
    EXPECT_EQ(ReadListDetails("<other><listDetails/></other>").kind, DetailsReply::Kind::Unexpected);
    EXPECT_EQ(ReadListDetails("<result><foo/></result>").kind, DetailsReply::Kind::Unexpected);
    EXPECT_EQ(ReadListDetails("<result/>").kind, DetailsReply::Kind::Unexpected);
    // A root that is never closed is unreadable XML, so the reply is Unreadable and carries the
    // parser's error text.
    const DetailsReply unreadable = ReadListDetails("<result>");
    EXPECT_EQ(unreadable.kind, DetailsReply::Kind::Unreadable);
    EXPECT_FALSE(unreadable.xmlError.isEmpty());
    const DetailsReply wrong = ReadListDetails("<result><error>WrongSecretCode</error></result>");
    EXPECT_EQ(wrong.kind, DetailsReply::Kind::Error);
    EXPECT_EQ(wrong.error, "WrongSecretCode");
    // An empty error element still yields the Error kind path, with an empty error text.
    EXPECT_EQ(ReadListDetails("<result><error/></result>").error, "");
    // "customFields" counts only as the second child of "result".
    EXPECT_FALSE(ReadListDetails("<result><listDetails/><x/><customFields><f><fieldName>A</fieldName></f>"
                                 "</customFields></result>")
                     .hasCustomFields);
}

TEST(SubscribeReplies, CustomFieldsFillTheRowsTheyName)
{
    std::vector<CustomFieldRow> rows(4);
    rows[0].name = "First";
    rows[1].name = "Second";
    rows[2].name = "Third";
    rows[3].name = "Fourth";
    rows[3].value = "keep";
    // Rows are matched by fieldName without regard to letter case: second fills Second. A setting
    // that comes before the fieldName element of its field is dropped, as are all settings of a
    // field naming no row.
    const DetailsReply r = ReadListDetails(QStringLiteral(
        "<result><listDetails><listName>L</listName></listDetails><customFields>"
        // settings before the field's name belong to no row
        "<field><doShow>1</doShow><fieldName>second</fieldName><required>2.7</required>"
        "<values>checked</values><fieldType>checkbox</fieldType><sortOrder>1</sortOrder></field>"
        "<field><fieldName>Nobody</fieldName><doShow>1</doShow><values>lost</values></field>"
        "<field><values>also lost</values><fieldName>First</fieldName><doShow>TRUE</doShow>"
        "<values>a &amp;amp; b</values><fieldType>popupmenu</fieldType></field>"
        "<field><fieldName>Third</fieldName><doShow>1</doShow><required>0</required><values>TRUE</values></field>"
        "</customFields></result>"));
    ASSERT_TRUE(r.hasCustomFields);
    // There is one entry per field element, including the one named Nobody that fills no row.
    ASSERT_EQ(r.customFields.size(), 4u);
    ApplyCustomFields(rows, r);

    EXPECT_FALSE(rows[0].show); // "TRUE" is not a number
    EXPECT_EQ(rows[0].value, "a &amp; b"); // custom field values are not decoded
    EXPECT_FALSE(rows[0].valueChecked);
    EXPECT_EQ(rows[0].type, "popupmenu");

    EXPECT_FALSE(rows[1].show);
    // A required value of 2.7 counts as required, while 0 does not.
    EXPECT_TRUE(rows[1].required);
    EXPECT_EQ(rows[1].value, "checked");
    // Both the word checked and the word TRUE set valueChecked. The text a &amp; b does not.
    EXPECT_TRUE(rows[1].valueChecked);
    EXPECT_FALSE(rows[1].valueIsCheckBox); // the cell keeps its kind
    EXPECT_EQ(rows[1].type, "checkbox");

    EXPECT_TRUE(rows[2].show);
    EXPECT_FALSE(rows[2].required);
    EXPECT_EQ(rows[2].value, "TRUE");
    EXPECT_TRUE(rows[2].valueChecked);

    // The Fourth row is named by no field, so it keeps its own value and the default type Text.
    EXPECT_EQ(rows[3].value, "keep");
    EXPECT_EQ(rows[3].type, "Text");
}

} // namespace
} // namespace qv::test
