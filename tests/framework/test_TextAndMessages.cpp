#include "framework/Localized.h"
#include "framework/MessageBox.h"
#include "framework/Resources.h"
#include "framework/TextCompare.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qv;

TEST(TextCompare, IgnoresLetterCase)
{
    EXPECT_TRUE(TextEquals(u"Ann@Example.COM", u"ann@example.com"));
    EXPECT_TRUE(TextEquals(u"Ärger", u"äRGER"));
    EXPECT_FALSE(TextEquals(u"a", u"a "));
    EXPECT_EQ(TextKey(u"MiXed"), TextKey(u"mixed"));
    EXPECT_EQ(InStr(u"Hello World", u"world"), 7);
    EXPECT_EQ(InStr(u"Hello", u"x"), 0);
    EXPECT_EQ(InStr(u"abcabc", u"ABC", 2), 4);
}

TEST(MessageBox, SinkRecordsAndRestores)
{
    {
        test::MessageRecorder rec;
        ShowMessageBox(QStringLiteral("Hello"), QStringLiteral("World"));
        ASSERT_EQ(rec.Messages().size(), 1u);
        EXPECT_EQ(rec.Messages()[0].message, u"Hello");
        EXPECT_EQ(rec.Messages()[0].explanation, u"World");
        {
            test::MessageRecorder inner;
            ShowMessageBox(QStringLiteral("Inner"));
            EXPECT_EQ(inner.Messages().size(), 1u);
        }
        ShowMessageBox(QStringLiteral("Again"));
        EXPECT_EQ(rec.Messages().size(), 2u);
    }
}

TEST(Localized, EnglishDefaultAndTableLookup)
{
    test::TempHome home;
    const QByteArray savedOverride = qgetenv("QV_DATA_DIR_OVERRIDE");
    QDir(home.Path()).mkpath(QStringLiteral("data/strings"));
    test::WriteAll(home.File(QStringLiteral("data/strings/fr.txt")),
        "# comment\ncDB.kDBError\tErreur de base\\nde donn\xc3\xa9"
        "es\n");
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(home.File(QStringLiteral("data"))));

    LoadLocalizedTable(QStringLiteral("fr"));
    EXPECT_EQ(LocalizedText("cDB.kDBError", "Database Error"), QStringLiteral("Erreur de base\nde données"));
    EXPECT_EQ(LocalizedText("cDB.kOther", "Other"), u"Other");
    LoadLocalizedTable(QStringLiteral("en"));
    EXPECT_EQ(LocalizedText("cDB.kDBError", "Database Error"), u"Database Error");

    qputenv("QV_DATA_DIR_OVERRIDE", savedOverride);
}

TEST(Resources, StaysInsideDataDirectory)
{
    test::TempHome home;
    const QByteArray savedOverride = qgetenv("QV_DATA_DIR_OVERRIDE");
    QDir(home.Path()).mkpath(QStringLiteral("data/pictures"));
    test::WriteAll(home.File(QStringLiteral("data/pictures/a.png")), "x");
    test::WriteAll(home.File(QStringLiteral("secret.txt")), "x");
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(home.File(QStringLiteral("data"))));

    EXPECT_EQ(ResourcePath(QStringLiteral("pictures/a.png")), home.File(QStringLiteral("data/pictures/a.png")));
    EXPECT_TRUE(ResourcePath(QStringLiteral("pictures/missing.png")).isEmpty());
    EXPECT_TRUE(ResourcePath(QStringLiteral("../secret.txt")).isEmpty());
    EXPECT_TRUE(ResourcePath(home.File(QStringLiteral("secret.txt"))).isEmpty());

    qputenv("QV_DATA_DIR_OVERRIDE", savedOverride);
}

// An installed tree finds its data beside its executable, wherever it was
// installed or moved to; without one, the prefix chosen at build time.
TEST(Resources, DataBesideTheExecutableFirst)
{
    test::TempHome home;
    for (const char* prefix : { "opt/qv", "moved/elsewhere/qv" }) {
        const QString root = home.File(QString::fromLatin1(prefix));
        QDir(root).mkpath(QStringLiteral("bin"));
        QDir(root).mkpath(QStringLiteral("share/quillvane/imgGeneral"));
        EXPECT_EQ(DataDirectoryFor(root + QStringLiteral("/bin")), root + QStringLiteral("/share/quillvane"));
    }
    QDir(home.Path()).mkpath(QStringLiteral("bare/bin"));
    const QString configured = DataDirectoryFor(QString());
    EXPECT_FALSE(configured.isEmpty());
    EXPECT_EQ(DataDirectoryFor(home.File(QStringLiteral("bare/bin"))), configured);

    // The override still comes first.
    const QByteArray savedOverride = qgetenv("QV_DATA_DIR_OVERRIDE");
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(home.File(QStringLiteral("opt/qv/share/quillvane"))));
    EXPECT_EQ(DataDirectory(), home.File(QStringLiteral("opt/qv/share/quillvane")));
    qputenv("QV_DATA_DIR_OVERRIDE", savedOverride);
}
