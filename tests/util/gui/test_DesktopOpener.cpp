#include "support/DesktopOpenerStandIn.h"
#include "support/TestSupport.h"
#include "util/gui/DesktopOpener.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

// The desktop's opener gets the file or address; when it finds no program
// for it, the user is told, and the message names the file (its whole path)
// or the address. Other kinds of address are never handed on.
TEST(DesktopOpener, OpensOrSaysWhatCouldNotBeOpened)
{
    TempHome home;
    const QString manual = home.File(QStringLiteral("Quillvane Manual.pdf"));
    WriteAll(manual, "%PDF-1.4\n");
    const struct {
        QUrl url;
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
    };
    for (const auto& c : cases) {
        const std::string label = c.url.toString().toStdString() + " exit " + std::to_string(c.exitCode);
        MessageRecorder messages;
        DesktopOpenerStandIn opener(c.exitCode);
        EXPECT_EQ(DesktopOpener::Open(c.url), c.handedOn) << label;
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
            EXPECT_TRUE(m.message.contains(QStringLiteral("\"Quillvane Manual.pdf\""))) << m.message.toStdString();
        }
    }
}
