#include "support/DesktopOpenerStandIn.h"
#include "support/TestSupport.h"
#include "util/gui/DesktopOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

// The desktop's opener gets the file or the web address; when it finds no
// program for it, the user is told, and the message names the file, its
// folder and its whole path, or the address. Any other address, a file: address among them,
// is never handed on: files are opened only by path, from the program.
TEST(DesktopOpener, OpensOrSaysWhatCouldNotBeOpened)
{
    TempHome home;
    const QString manual = home.File(QStringLiteral("Quillvane Manual.pdf"));
    WriteAll(manual, "%PDF-1.4\n");
    const struct {
        QUrl url; // a local file is opened by its path
        int exitCode;
        bool handedOn;
        QString named; // in the message; empty: no message
    } cases[] = {
        { QUrl::fromLocalFile(manual), 0, true, QString() },
        { QUrl::fromLocalFile(manual), 3, true, manual },
        { QUrl(QStringLiteral("https://example.test/support/")), 0, true, QString() },
        { QUrl(QStringLiteral("https://example.test/support/")), 3, true,
            QStringLiteral("https://example.test/support/") },
        { QUrl(QStringLiteral("ftp://example.test/x")), 3, false, QString() },
        { QUrl(QStringLiteral("http://")), 0, false, QString() },
        { QUrl(QStringLiteral("javascript:alert(1)")), 0, false, QString() },
    };
    for (const auto& c : cases) {
        const std::string label = c.url.toString().toStdString() + " exit " + std::to_string(c.exitCode);
        MessageRecorder messages;
        DesktopOpenerStandIn opener(c.exitCode);
        if (c.url.isLocalFile()) {
            // Never as an address.
            EXPECT_FALSE(DesktopOpener::Open(c.url)) << label;
            EXPECT_EQ(DesktopOpener::OpenFile(c.url.toLocalFile()), c.handedOn) << label;
        } else {
            EXPECT_EQ(DesktopOpener::Open(c.url), c.handedOn) << label;
        }
        ASSERT_TRUE(RunUntil(DesktopOpenerStandIn::AllAnswered)) << label;
        const QStringList expected { c.url.isLocalFile() ? c.url.toLocalFile() : c.url.toString() };
        EXPECT_EQ(opener.Opened(), c.handedOn ? expected : QStringList()) << label;
        if (c.named.isEmpty()) {
            EXPECT_TRUE(messages.Messages().empty()) << label;
            continue;
        }
        ASSERT_EQ(messages.Messages().size(), 1u) << label;
        const MessageBoxRequest& m = messages.Messages()[0];
        EXPECT_TRUE(m.message.contains(QStringLiteral("could not be opened"))) << label;
        EXPECT_TRUE(m.explanation.contains(c.named)) << m.explanation.toStdString();
        if (c.url.isLocalFile()) {
            EXPECT_TRUE(m.message.contains(
                QStringLiteral("\"Quillvane Manual.pdf\" in the folder \"") + home.Path() + QStringLiteral("\"")))
                << m.message.toStdString();
        }
    }
}

// Reveal on a desktop without a file manager on D-Bus (these tests have no
// session bus) opens the item's folder; where nothing can open the folder,
// the user is told which folder and the item's whole path. A missing item is
// not handed on.
TEST(DesktopOpener, RevealOpensTheFolderOrSaysWhereTheItemIs)
{
    TempHome home;
    const QString folder = home.File(QStringLiteral("Download, 1 #2"));
    QDir().mkpath(folder);
    const QString item = folder + QStringLiteral("/Quillvane Download.zip");
    WriteAll(item, "PK");
    const struct {
        QString path;
        int opener;
        bool handedOn;
        bool told;
    } cases[] = {
        { item, 0, true, false },
        { folder, 0, true, false },
        { item, 3, true, true },
        { item, DesktopOpenerStandIn::kNoOpener, false, true },
        { folder + QStringLiteral("/gone.zip"), 0, false, false },
        { QString(), 0, false, false },
    };
    for (const auto& c : cases) {
        const std::string label = c.path.toStdString() + " opener " + std::to_string(c.opener);
        MessageRecorder messages;
        DesktopOpenerStandIn opener(c.opener);
        EXPECT_EQ(DesktopOpener::Reveal(c.path), c.handedOn) << label;
        const QString parent = QFileInfo(c.path).absolutePath();
        EXPECT_EQ(opener.OpenedWhenAnswered(), c.handedOn ? QStringList { parent } : QStringList()) << label;
        if (!c.told) {
            EXPECT_TRUE(messages.Messages().empty()) << label;
            continue;
        }
        ASSERT_EQ(messages.Messages().size(), 1u) << label;
        const MessageBoxRequest& m = messages.Messages()[0];
        EXPECT_TRUE(
            m.message.contains(QStringLiteral("The folder \"") + parent + QStringLiteral("\" could not be opened")))
            << m.message.toStdString();
        EXPECT_TRUE(m.explanation.contains(c.path)) << m.explanation.toStdString();
    }
}
