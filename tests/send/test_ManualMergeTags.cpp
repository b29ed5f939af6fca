#include "SendTestSupport.h"
#include "send/MailMerge.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <set>

using namespace qv;
using namespace qv::test;

namespace
{

QString ManualFile() { return SourceResources() + QStringLiteral("/Quillvane Manual.pdf"); }

// The manual's text as a PDF viewer shows it (poppler's pdftotext).
QString ManualText()
{
    QByteArray out, err;
    EXPECT_EQ(RunProgram(QStringLiteral("pdftotext"), { ManualFile(), QStringLiteral("-") }, &out, &err), 0)
        << err.constData();
    return QString::fromUtf8(out);
}

} // namespace

// The committed manual is the one tools/make_manual.py writes from its text,
// so what the tests below read is what the tool says.
TEST(ManualMergeTags, ManualIsTheToolsOutput)
{
    TempHome home;
    const QString fresh = home.File(QStringLiteral("manual.pdf"));
    QByteArray err;
    ASSERT_EQ(RunProgram(QStringLiteral("/usr/bin/python3"),
                  { SourceDir() + QStringLiteral("/../tools/make_manual.py"), fresh }, nullptr, &err),
        0)
        << err.constData();
    EXPECT_TRUE(ReadAll(fresh) == ReadAll(ManualFile())) << "run tools/make_manual.py again";
}

// Every merge tag the manual shows is one the merger serves: a recipient's
// copy gets data in its place, never the tag. The contact list and the
// variable list carry the names the manual's examples use.
TEST(ManualMergeTags, EveryExampleMerges)
{
    const QString text = ManualText();
    static const QRegularExpression tagPattern(QStringLiteral("\\[--.*?--\\]"));
    std::set<QString> tags;
    for (const QRegularExpressionMatch& m : tagPattern.globalMatch(text))
        tags.insert(m.captured());
    ASSERT_TRUE(tags.count(QStringLiteral("[--To:FirstName--]"))) << text.toStdString();

    auto list = ContactList::Create();
    list->FieldNames[0] = QStringLiteral("Company");
    auto ann = QVBContact::Create();
    ann->SetFirstName(QStringLiteral("Ann"));
    ann->SetLastName(QStringLiteral("Lee"));
    ann->SetEMailAddress(QStringLiteral("ann@example.test"));
    ann->SetCustomFieldValue(0, QStringLiteral("Riverside Walking Club"));
    ann->SetDateSubscribed(Date::FromDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0))));
    list->MyContacts().Append(ann);
    auto greetings = VariableList::Create();
    greetings->Name = QStringLiteral("Greetings");
    greetings->MyVariables().Append(QVBVariable::Create(QStringLiteral("Hello")));
    const std::vector<VariableListRef> globals { greetings };
    const std::vector<VariableListRef> locals;
    QRandomGenerator random { 1 };
    MailMerge merge;
    merge.SetRecipientList(list);
    merge.SetGlobalVariableLists(&globals);
    merge.SetLocalVariableLists(&locals);
    merge.SetRandom(&random);

    for (const QString& tag : tags) {
        QString merged = tag;
        int32_t globalPos = 0;
        int32_t localPos = 0;
        merge.Merge(merged, QStringLiteral("To"), 0, globalPos, localPos);
        EXPECT_FALSE(merged.isEmpty()) << tag.toStdString();
        EXPECT_FALSE(merged.contains(QStringLiteral("[--"))) << tag.toStdString() << " -> " << merged.toStdString();
    }
}
