#include "framework/Exceptions.h"
#include "support/TestSupport.h"
#include "util/ErrorTrail.h"
#include "util/FileCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::FileCommands;
using qv::test::MessageRecorder;
using qv::test::ReadAll;
using qv::test::TempHome;
using qv::test::WriteAll;

TEST(FileCommands, NamesAndExtensions)
{
    struct {
        const char* name;
        const char* extension;
        const char* without;
    } cases[] = {
        { "readme", "", "readme" },
        { "readme.", "", "readme." },
        { ".profile", "profile", "" },
        { "a.b.c", "c", "a.b" },
        { "archive.abcdefghij", "abcdefghij", "archive" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension)) << c.name;
        EXPECT_EQ(NameWithoutExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.without)) << c.name;
    }
    EXPECT_EQ(ItemExtension(FolderItem(QStringLiteral("/x/archive.abcdefghi"))), QStringLiteral("abcdefghi"));
    EXPECT_EQ(ItemExtension(FolderItem(QStringLiteral("/x/archive.abcdefghij"))), QString());
    EXPECT_EQ(ItemExtension(FolderItem()), QString());
    EXPECT_EQ(ItemBaseName(FolderItem(QStringLiteral("/x/report.pdf"))), QStringLiteral("report"));
    EXPECT_THROW(ItemBaseName(FolderItem()), NilObjectException);
    EXPECT_FALSE(ItemExists(FolderItem()));
    EXPECT_TRUE(ItemExists(FolderItem(QStringLiteral("/"))));
}

TEST(FileCommands, ByteSizesAndDecimals)
{
    struct {
        double bytes;
        const char* text;
    } cases[] = {
        { 0, "0 b" },
        { 512, "512 b" },
        { 1023, "1023 b" },
        { 1024, "1 K" },
        { 1536, "1 K" },
        { 2047, "1 K" },
        { 1048576, "1 MB" },
        { 1572864, "1.5 MB" },
        { 5000000, "4.76 MB" },
        { 1073741824, "1 GB" },
        { 5368709120.0, "5 GB" },
        { 1610612736.0, "1.5 GB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    EXPECT_EQ(DecimalText(4.768371, 2), QStringLiteral("4.76"));
    EXPECT_EQ(DecimalText(4.768371, 0), QStringLiteral("4"));
    EXPECT_EQ(DecimalText(4.5, 3), QStringLiteral("4.5"));
    EXPECT_EQ(DecimalText(12, 2), QStringLiteral("12"));
}

TEST(FileCommands, ErrorTexts)
{
    EXPECT_EQ(ErrorText(-35), ErrorText(101));
    EXPECT_EQ(ErrorText(101), QStringLiteral("The file or folder could not be found"));
    EXPECT_EQ(ErrorText(-41), ErrorText(103));
    EXPECT_EQ(ErrorText(-37), ErrorText(105));
    EXPECT_EQ(ErrorText(100), QStringLiteral("The destination item could not be found"));
    EXPECT_EQ(ErrorText(104), QStringLiteral("The file is currently in use by another process"));
    EXPECT_EQ(ErrorText(-10),
        QStringLiteral("Make sure the folder you are copying the files to is on the same "
                       "volume as the source folder."));
    EXPECT_EQ(ErrorText(0), QStringLiteral("Unknown error: 0"));
    EXPECT_EQ(ErrorText(-5000), QStringLiteral("Unknown error: -5000"));
    EXPECT_EQ(LastErrorText(102), ErrorText(102));
}

TEST(FileCommands, MoveToTrash)
{
    TempHome home;
    const QString folder = home.File(QStringLiteral("work"));
    QDir().mkpath(folder);
    const QString trashFiles = home.File(QStringLiteral("data/Trash/files"));

    // Two items of the same name both reach the trash; the trash keeps both.
    for (const char* content : { "first", "second" }) {
        WriteAll(folder + QStringLiteral("/report.pdf"), content);
        EXPECT_TRUE(MoveToTrash(FolderItem(folder + QStringLiteral("/report.pdf"))));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/report.pdf")));
    }
    const QStringList trashed = QDir(trashFiles).entryList(QDir::Files);
    ASSERT_EQ(trashed.size(), 2);
    QStringList contents;
    for (const QString& n : trashed)
        contents << QString::fromUtf8(ReadAll(trashFiles + u'/' + n));
    contents.sort();
    EXPECT_EQ(contents, (QStringList { QStringLiteral("first"), QStringLiteral("second") }));
    EXPECT_EQ(QDir(home.File(QStringLiteral("data/Trash/info"))).entryList(QDir::Files).size(), 2);
    // The trash the program made is the user's alone.
    for (const char* made : { "data/Trash", "data/Trash/files", "data/Trash/info" })
        EXPECT_EQ(QFileInfo(home.File(QString::fromLatin1(made))).permissions() & 0x0077, 0) << made;

    // Missing item: false, nothing logged.
    ErrorTrail::ClearRecentMessages();
    EXPECT_FALSE(MoveToTrash(FolderItem(folder + QStringLiteral("/none"))));
    EXPECT_FALSE(MoveToTrash(FolderItem()));
    EXPECT_TRUE(ErrorTrail::RecentMessages().isEmpty());

    // A trash that cannot be used: the item keeps its name and place.
    QDir(home.File(QStringLiteral("data/Trash"))).removeRecursively();
    WriteAll(home.File(QStringLiteral("data/Trash")), "not a folder");
    WriteAll(folder + QStringLiteral("/notes"), "keep");
    EXPECT_FALSE(MoveToTrash(FolderItem(folder + QStringLiteral("/notes"))));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/notes")), QByteArray("keep"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("notes") });
    ASSERT_EQ(ErrorTrail::RecentMessages().size(), 1);
    EXPECT_TRUE(ErrorTrail::RecentMessages().first().startsWith(QStringLiteral("Can't move file 'notes' to trash.")));
}

TEST(FileCommands, MoveItem)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("dest"));
    const FolderItem dest(dir.filePath(QStringLiteral("dest")));
    const QString src = dir.filePath(QStringLiteral("Quillvane.new"));
    QDir(dir.path()).mkpath(QStringLiteral("Quillvane.new/bin"));
    WriteAll(src + QStringLiteral("/bin/quillvane"), "v2");

    // Into place under a new name.
    FolderItem result;
    int code = -1;
    ASSERT_TRUE(MoveItem(FolderItem(src), dest, QStringLiteral("Quillvane"), result, kFSFileOperationOverwrite, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result.NativePath(), dest.NativePath() + QStringLiteral("/Quillvane"));
    EXPECT_EQ(ReadAll(result.NativePath() + QStringLiteral("/bin/quillvane")), QByteArray("v2"));

    // Over an existing folder: replaced with overwrite, refused without.
    QDir(dir.path()).mkpath(QStringLiteral("v3/bin"));
    WriteAll(dir.filePath(QStringLiteral("v3/bin/quillvane")), "v3");
    FolderItem r2;
    EXPECT_FALSE(MoveItem(FolderItem(dir.filePath(QStringLiteral("v3"))), dest, QStringLiteral("Quillvane"), r2,
        kFSFileOperationDefaultOptions, &code));
    EXPECT_EQ(code, FileError::InvalidName);
    EXPECT_EQ(ReadAll(result.NativePath() + QStringLiteral("/bin/quillvane")), QByteArray("v2"));
    ASSERT_TRUE(MoveItem(FolderItem(dir.filePath(QStringLiteral("v3"))), dest, QStringLiteral("Quillvane"), r2,
        kFSFileOperationOverwrite, &code));
    EXPECT_EQ(ReadAll(r2.NativePath() + QStringLiteral("/bin/quillvane")), QByteArray("v3"));
    EXPECT_EQ(QDir(dest.NativePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Quillvane") });

    // Failures: missing source, missing folder, bad name.
    FolderItem r3;
    EXPECT_FALSE(MoveItem(FolderItem(dir.filePath(QStringLiteral("none"))), dest, QStringLiteral("x"), r3, 1, &code));
    EXPECT_EQ(code, FileError::FileNotFound);
    WriteAll(dir.filePath(QStringLiteral("f")), "f");
    EXPECT_FALSE(MoveItem(FolderItem(dir.filePath(QStringLiteral("f"))), FolderItem(dir.filePath(QStringLiteral("no"))),
        QStringLiteral("x"), r3, 1, &code));
    EXPECT_EQ(code, FileError::DestDoesNotExist);
    EXPECT_FALSE(MoveItem(FolderItem(dir.filePath(QStringLiteral("f"))), dest, QStringLiteral("a/b"), r3, 1, &code));
    EXPECT_EQ(code, FileError::InvalidName);
    EXPECT_TRUE(r3.IsNil());
    EXPECT_THROW(MoveItem(FolderItem(), dest, QStringLiteral("x"), r3, 1), NilObjectException);
}

TEST(FileCommands, MoveItemAcrossVolumes)
{
    QTemporaryDir dir;
    QTemporaryDir shm(QStringLiteral("/dev/shm/qvtest-XXXXXX"));
    if (!shm.isValid())
        GTEST_SKIP() << "no /dev/shm";
    WriteAll(dir.filePath(QStringLiteral("f")), "across");
    FolderItem result;
    int code = 0;
    EXPECT_FALSE(MoveItem(FolderItem(dir.filePath(QStringLiteral("f"))), FolderItem(shm.path()), QStringLiteral("g"),
        result, kFSFileOperationDoNotMoveAcrossVolumes, &code));
    if (code != kCrossVolumeError)
        GTEST_SKIP() << "same file system";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("f"))));
    ASSERT_TRUE(MoveItem(
        FolderItem(dir.filePath(QStringLiteral("f"))), FolderItem(shm.path()), QStringLiteral("g"), result, 0, &code));
    EXPECT_EQ(ReadAll(shm.filePath(QStringLiteral("g"))), QByteArray("across"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("f"))));
}

TEST(FileCommands, TemporarySubfolder)
{
    TempHome home;
    MessageRecorder messages;
    const FolderItem folder = TemporarySubfolder(QStringLiteral("Quillvane"));
    ASSERT_FALSE(folder.IsNil());
    EXPECT_TRUE(folder.Directory());
    EXPECT_EQ(folder.Permissions(), 0700);
    EXPECT_TRUE(folder.NativePath().startsWith(home.Path()));
    EXPECT_EQ(TemporarySubfolder(QStringLiteral("Quillvane")), folder);

    // An existing file of that name comes back unchanged.
    WriteAll(SpecialFolder::Temporary().Child(QStringLiteral("afile")).NativePath(), "f");
    const FolderItem file = TemporarySubfolder(QStringLiteral("afile"));
    EXPECT_FALSE(file.Directory());
    EXPECT_EQ(ReadAll(file.NativePath()), QByteArray("f"));

    // A name that cannot be made: one message, then the nil-object error.
    EXPECT_THROW(TemporarySubfolder(QStringLiteral("a/b")), NilObjectException);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.startsWith(
        QStringLiteral("Could not create Temporary folder.\n\nThe system reported an error: ")));
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("The name provided is invalid.")));
}

TEST(FileCommands, ApplicationBundle)
{
    const FolderItem bundle = ApplicationBundle();
    ASSERT_FALSE(bundle.IsNil());
    EXPECT_TRUE(QCoreApplication::applicationFilePath().startsWith(bundle.NativePath() + u'/'));
    EXPECT_EQ(CurrentApplication(), bundle);
}
