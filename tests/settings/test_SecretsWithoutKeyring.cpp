#include "model/SystemPreferences.h"
#include "settings/ProgramSettings.h"
#include "settings/SecretStore.h"
#include "settings/modGlobals.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
namespace g = qv::modGlobals;

namespace
{
// A session bus address where nothing listens, and a fresh program state.
void StartWithoutKeyring(const TempHome& home)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS",
        QFile::encodeName(QStringLiteral("unix:path=") + home.File(QStringLiteral("no-bus"))));
    g::ResetForTests();
    SecretStore::Instance().ResetForTests();
}
} // namespace

// With no Secret Service on the session bus, passwords stay in memory for
// the run, the user is told once, and no file receives them.
TEST(SecretsWithoutKeyring, KeptInMemoryAndToldOnce)
{
    TempHome home;
    MessageRecorder messages;
    StartWithoutKeyring(home);
    g::LoadProgramSettings();
    // Nothing to keep yet: no notice, however often it is saved.
    ASSERT_TRUE(g::SaveProgramSettings());
    ASSERT_TRUE(g::SaveProgramSettings());
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(SecretStore::Instance().CallCount(), 0);

    g::mSMTPServer = QStringLiteral("smtp.nokeyring.test");
    g::mSMTPPassword = QStringLiteral("memory-only-PW");
    g::MailBoxPassword = QStringLiteral("memory-only-POP");
    ASSERT_TRUE(g::SaveProgramSettings());
    ASSERT_TRUE(g::SaveProgramSettings());

    EXPECT_FALSE(SecretStore::Instance().KeyringReachable());
    EXPECT_EQ(SecretStore::Instance().Read(SecretStore::SMTPKey(QStringLiteral("smtp.nokeyring.test"), 25, QString())),
        QStringLiteral("memory-only-PW"));
    int told = 0;
    for (const auto& m : messages.Messages())
        told += m.message.contains(QStringLiteral("keyring")) ? 1 : 0;
    EXPECT_EQ(told, 1);
    for (QDirIterator it(home.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QByteArray bytes = ReadAll(it.next());
        EXPECT_FALSE(bytes.contains("memory-only")) << it.filePath().toStdString();
    }
}

// A clear-text password found in an old file has to be kept: the user is
// told at once, and the password serves for this run.
TEST(SecretsWithoutKeyring, OldFilePasswordWithoutKeyringIsToldOnce)
{
    TempHome home;
    MessageRecorder messages;
    StartWithoutKeyring(home);
    WriteAll(ProgramSettingsFile().NativePath(),
        "<program-settings><preferences><mSMTPServer>smtp.old.test</mSMTPServer>"
        "<mSMTPPassword>old-PW</mSMTPPassword></preferences><recipient-lists><recipient-list><list-setup>"
        "<mName>L</mName><mWebID>w</mWebID><mWebIDS>old-web</mWebIDS></list-setup></recipient-list>"
        "</recipient-lists></program-settings>");
    g::LoadProgramSettings();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("keyring")));
    EXPECT_EQ(g::mSMTPPassword, QStringLiteral("old-PW"));
    ASSERT_EQ(g::GlobalContactLists.size(), 1u);
    EXPECT_EQ(g::GlobalContactLists[0]->WebIDSecret, QStringLiteral("old-web"));
    ASSERT_TRUE(g::SaveProgramSettings());
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_FALSE(ReadAll(ProgramSettingsFile().NativePath()).contains("old-"));
}
