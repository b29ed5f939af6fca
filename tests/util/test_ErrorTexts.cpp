#include "framework/FolderItem.h"
#include "framework/Localized.h"
#include "framework/net/SocketErrorText.h"
#include "support/TestSupport.h"
#include "util/FolderItemExtension.h"
#include "util/kCommonStrings.h"
#include "util/kMenuStrings.h"
#include "util/kQueskConstants.h"
#include "util/mServer.h"

#include <QDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace qv;

TEST(mServer, ErrorText)
{
    struct Case {
        int code;
        const char* expected;
    };
    const Case cases[] = {
        { 22, "Error 22: Could not connect to server. Check server address and try again." },
        { 100, "Could not initialize drivers. Make sure Open Transport is installed and up to date." },
        { 101, "Error opening connection." },
        { 102, "Connection dropped." },
        { 103,
            "Domain for address not found. Make sure your server address is correct and that you are connected "
            "to the Intenet." },
        { 105, "Address in use." },
        { 107, "Invalid port specified. Make sure you have the privilages to bind it." },
        { 301, "The url has been moved permanently to a new location." },
        { 302, "The url has been moved temporarily to a new location." },
        { 403, "You do not have authorization to access this URL." },
        { 404, "The requested URL could not be found." },
        { 500,
            "Internal server error. The server encountered an unexpected condition which prevented it from "
            "fulfilling the request." },
        { 10002, "Excluded by filter" },
        { 110,
            "The server refused the connection. Check the server address and port, and that the server is running." },
        { 111,
            "The server did not answer in time. Check your Internet connection and the server address, then try "
            "again." },
        { 112,
            "A secure connection to the server could not be made: its certificate could not be verified, or it "
            "does not offer TLS 1.2 or later." },
        { 120, "120" },
        { 104, "104" },
        { 106, "106" },
        { 200, "200" },
        { 401, "401" },
        { 0, "0" },
        { -1, "-1" },
        { -2147483647 - 1, "-2147483648" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mServer::ErrorText(c.code), QString::fromUtf8(c.expected)) << c.code;
    // Every code of the program's own has a sentence, the same as the socket
    // error text gives.
    for (int code = 110; code <= 119; ++code) {
        EXPECT_NE(mServer::ErrorText(code), QString::number(code)) << code;
        EXPECT_TRUE(SocketErrorText(code).endsWith(mServer::ErrorText(code))) << code;
    }
}

TEST(FolderItemExtension, FileErrorText)
{
    struct Case {
        int code;
        const char* label;
        const char* explanation; // nullptr: the label is the whole text
    };
    const Case cases[] = {
        { -5000, "Access denied (-5000).", "The current user does not have the applicable permissions to the file." },
        { -33, "Directory is full (Code -33).", "The destination directory was full." },
        { -34, "No space left on disk (Code -34).", "The destination disk was full." },
        { 100, "DestDoesNotExistError (Code 100).", "Destination does not exist. CopyFileTo or MoveFileTo." },
        { 101, "File Not Found (Code 101).", "The File was not found." },
        { 102, "Access Denied (Code 102).",
            "Access was denied. You don't have permissions to access the specified location." },
        { 103, "Not Enough Memory (Code 103).", "The system has run out of available memory." },
        { 104, "File In Use (Code 104).", "The file is in use." },
        { 105, "Invalid Name (Code 105).", "Invalid name specified." },
        { 31, "Unknown File System Error (Code 31)", nullptr },
        { 0, "Unknown File System Error (Code 0)", nullptr },
        { -36, "Unknown File System Error (Code -36)", nullptr },
        { -1000, "Unknown File System Error (Code -1000)", nullptr },
        { -6000, "Unknown File System Error (Code -6000)", nullptr },
    };
    for (const Case& c : cases) {
        const QString label = QString::fromUtf8(c.label);
        const QString full = c.explanation ? label + QStringLiteral("\n\n") + QString::fromUtf8(c.explanation) : label;
        EXPECT_EQ(FileErrorText(c.code, false), full) << c.code;
        EXPECT_EQ(FileErrorText(c.code, true), label) << c.code;
    }
}

TEST(FolderItemExtension, ExplainsTheCodesFolderItemReports)
{
    struct Case {
        int err;
        const char* label;
    };
    const Case cases[] = {
        { ENOENT, "File Not Found (Code 101)." },
        { EACCES, "Access Denied (Code 102)." },
        { EROFS, "Access Denied (Code 102)." },
        { ENOMEM, "Not Enough Memory (Code 103)." },
        { EBUSY, "File In Use (Code 104)." },
        { EEXIST, "Invalid Name (Code 105)." },
        { ENOSPC, "No space left on disk (Code -34)." },
        { EMLINK, "Directory is full (Code -33)." },
        { EIO, "Unknown File System Error (Code -1005)" },
        { ELOOP, "Unknown File System Error (Code -1040)" },
    };
    for (const Case& c : cases) {
        const int code = FileError::FromErrno(c.err);
        EXPECT_EQ(FileErrorText(code, true), QString::fromUtf8(c.label)) << c.err;
        // Every code FolderItem reports comes with an explanation.
        const QString full = FileErrorText(code, false);
        EXPECT_TRUE(full.startsWith(QString::fromUtf8(c.label) + QStringLiteral("\n\n"))) << full.toStdString();
        EXPECT_GT(full.size(), qsizetype(qstrlen(c.label) + 2)) << c.err;
    }

    // A real failure: a path through a symbolic link loop.
    test::TempHome home;
    const QString loop = home.File(QStringLiteral("loop"));
    ASSERT_TRUE(QFile::link(loop, loop));
    FolderItem inside(loop + QStringLiteral("/x"));
    ASSERT_FALSE(inside.CreateAsFolder());
    EXPECT_NE(inside.LastErrorCode(), 0);
    EXPECT_FALSE(FileErrorText(inside.LastErrorCode(), false).isEmpty());
    EXPECT_FALSE(FileErrorText(inside.LastErrorCode(), false).contains(QStringLiteral("[^0]")));
}

TEST(LocalizedConstants, EnglishDefaults)
{
    LoadLocalizedTable(QStringLiteral("en"));
    struct Case {
        QString (*accessor)();
        const char* expected;
    };
    const Case cases[] = {
        { kQueskConstants_No_Selection, "No Selection" },
        { kQueskConstants_Speech, "Speech" },
        { kQueskConstants_bytes, "bytes" },
        { kQueskConstants_Could_not_create_Tempora, "Could not create Temporary folder." },
        { kQueskConstants_Downloaded_file_is_not_w, "Downloaded file is not writeable." },
        { kQueskConstants_Could_not_find_downloade, "Could not find downloaded file." },
        { kQueskConstants_An_error_occurred_while, "An error occurred while unzipping the file." },
        { kQueskConstants_Could_not_open_compresse, "Could not open compressed file." },
        { kQueskConstants_The_update_could_not_be, "The update could not be installed." },
        { kCommonStrings_KDelete, "Delete" },
        { kCommonStrings_kCopy, "Copy" },
        { kCommonStrings_kCut, "Cut" },
        { kCommonStrings_kPaste, "Paste" },
        { kCommonStrings_kSelectAll, "Select &All" },
        { kCommonStrings_kStartSpeaking, "Start Speaking" },
        { kCommonStrings_kStopSpeaking, "Stop Speaking" },
        { kCommonStrings_kUnableToCreateDatabase, "Unable To Create Database" },
        { kMenuStrings_kUndo, "&Undo" },
        { FolderItemExtension_kFailedToDeletePreexistingDestinationFile,
            "Failed to delete pre-existing destination file." },
        { FolderItemExtension_kFailedToCopyTemporaryFileToDestinationFile,
            "\"Failed to copy temporary file to destination file.\" " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accessor(), QString::fromUtf8(c.expected)) << c.expected;

    const QString msg = kCommonStrings_kUnableToMakeDatabaseMSG();
    EXPECT_TRUE(msg.startsWith(
        QStringLiteral("Quillvane could not create its database in the folder [FOLDER]. Make sure you have write "
                       "permission on this folder. Quillvane will now quit. If you are unable to solve this issue, "
                       "please visit ")));
    EXPECT_TRUE(msg.endsWith(QStringLiteral(" and we will work with you to solve this problem.")));
}

TEST(LocalizedConstants, KeysAreLookedUpExactlyAsSpelled)
{
    test::TempHome home;
    const QByteArray savedOverride = qgetenv("QV_DATA_DIR_OVERRIDE");
    QDir(home.Path()).mkpath(QStringLiteral("data/strings"));
    test::WriteAll(home.File(QStringLiteral("data/strings/xx.txt")),
        "kCommonStrings.kDelete\tlower-case key\n"
        "kCommonStrings.kCopy\tKopie\n"
        "kQueskConstants.Could_not_create_Tempora\tcut-short key\n"
        "mServer.kConnectionDropped\tVerbindung weg\n"
        "FolderItemExtension.kFileNotFoundCode101\tNicht da (101).\n"
        "FolderItemExtension.kUnknownFileSystemErrorCode\tUnbekannt ([^0])\n");
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(home.File(QStringLiteral("data"))));
    LoadLocalizedTable(QStringLiteral("xx"));

    EXPECT_EQ(kCommonStrings_KDelete(), u"Delete"); // the capital K does not match "kDelete"
    EXPECT_EQ(kCommonStrings_kCopy(), u"Kopie");
    EXPECT_EQ(kQueskConstants_Could_not_create_Tempora(), u"cut-short key");
    EXPECT_EQ(mServer::ErrorText(102), u"Verbindung weg");
    EXPECT_EQ(FileErrorText(101, true), u"Nicht da (101).");
    EXPECT_EQ(FileErrorText(7, false), u"Unbekannt (7)");

    qputenv("QV_DATA_DIR_OVERRIDE", savedOverride);
    LoadLocalizedTable(QStringLiteral("en"));
    EXPECT_EQ(kCommonStrings_kCopy(), u"Copy");
}
