#include "framework/Resources.h"
#include "model/ContactListSnapshot.h"
#include "model/LargeXMLPrompt.h"
#include "model/SystemPreferences.h"
#include "model/XMLFiles.h"
#include "settings/ProgramSettings.h"
#include "settings/SecretStore.h"
#include "settings/modGlobals.h"
#include "support/TestSupport.h"
#include "util/HeldTempFile.h"
#include "util/TempFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace qv;
using namespace qv::test;
namespace g = qv::modGlobals;

namespace
{

class ProgramSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString bus = FixtureValue(QStringLiteral("keyring"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        ASSERT_FALSE(bus.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
        g::ResetForTests();
        SecretStore::Instance().ResetForTests();
    }
    QString SettingsPath() const { return ProgramSettingsFile().NativePath(); }
    // Every file below the private home, as bytes.
    QByteArray AllFiles() const
    {
        QByteArray all;
        for (QDirIterator it(home.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            all += ReadAll(it.next());
        return all;
    }
    void Reload()
    {
        g::ResetForTests();
        SecretStore::Instance().ResetForTests();
        g::LoadProgramSettings();
    }

    TempHome home;
    MessageRecorder messages;
};

const QString kHostile[] = { QStringLiteral("a & b <c> \"q\" 'q' ]]>"), QStringLiteral("line1\r\nline2\nline3"),
    QStringLiteral("100% %41"), QStringLiteral("Zoë – 日本語 😀"), QString(), QStringLiteral("  spaced  ") };

ContactListRef HostileContactList(const QString& name, int contacts)
{
    auto list = ContactList::Create();
    list->Name = name;
    list->UniqueWebID = name + QStringLiteral("-web");
    for (int i = 0; i < 12; ++i)
        list->FieldNames[static_cast<size_t>(i)] = kHostile[i % std::size(kHostile)];
    for (int k = 0; k < contacts; ++k) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(QStringLiteral("user%1@example.org").arg(k));
        c->SetFirstName(kHostile[k % std::size(kHostile)]);
        c->SetLastName(kHostile[(k + 1) % std::size(kHostile)]);
        c->SetStatus(kHostile[(k + 2) % std::size(kHostile)]);
        for (int j = 0; j < 12; ++j)
            c->SetCustomFieldValue(j, kHostile[(k + j) % std::size(kHostile)]);
        c->SetDateSubscribed(k == 0 ? std::optional<Date>() : Date::FromTotalSeconds(3000000000.0 + k));
        c->SetUniqueID(list->generateNewContactUID());
        list->MyContacts().Append(c);
    }
    return list;
}

struct ListSnapshot {
    QString name, webID;
    QStringList fieldNames;
    std::vector<QStringList> contacts;
    bool operator==(const ListSnapshot&) const = default;
};

ListSnapshot Snapshot(const ContactList& list)
{
    ListSnapshot s { list.Name, list.UniqueWebID, {}, {} };
    for (const QString& f : list.FieldNames)
        s.fieldNames << f;
    for (const QVBContactRef& c : list.MyContacts()) {
        QStringList row { c->EMailAddress(), c->FirstName(), c->LastName(), c->Status(), c->AddressBookUID(),
            c->dateSubscribed() ? QString::number(c->dateSubscribed()->TotalSeconds(), 'f', 0)
                                : QStringLiteral("(none)") };
        row << c->CustomFieldValues();
        s.contacts.push_back(row);
    }
    return s;
}

} // namespace

TEST_F(ProgramSettingsTest, FirstRunGivesDefaultsAndWritesThem)
{
    g::LoadProgramSettings();
    EXPECT_EQ(g::mSMTPPort, 25);
    EXPECT_EQ(g::MailBoxPort, 110);
    EXPECT_EQ(g::MailBoxEncryption, QStringLiteral("No encryption"));
    EXPECT_TRUE(g::MailBoxRemoveBounceOnlyIfExist);
    EXPECT_TRUE(g::MailBoxFlagUnsubRecips);
    EXPECT_FALSE(g::MailBoxRemoveBounceMsgs);
    EXPECT_EQ(g::softwareUpdateLastMsg, QStringLiteral("Not checked."));
    EXPECT_TRUE(g::CheckUpdatesAtStartup);
    EXPECT_TRUE(g::SCRInstallOnLaunch);
    EXPECT_TRUE(g::showUnsupportedWarning);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(g::DefaultFieldNames[static_cast<size_t>(i)], QStringLiteral("untitled %1").arg(i + 1));
    const std::vector<MailboxMatch> bounce { { "MAILER-DAEMON", "Sender" }, { "postmaster", "Sender" },
        { "error", "Subject" }, { "returned", "Subject" }, { "failure", "Subject" },
        { "Could Not Be Delivered", "Subject" } };
    const std::vector<MailboxMatch> unsub { { "remove", "Subject" }, { "delete", "Subject" },
        { "unsubscribe", "Subject" }, { "remove", "Message" }, { "delete", "Message" }, { "unsubscribe", "Message" } };
    EXPECT_EQ(g::MailboxBounceMatches, bounce);
    EXPECT_EQ(g::MailboxUnsubMatches, unsub);
    EXPECT_TRUE(g::GlobalContactLists.empty());
    EXPECT_TRUE(messages.Messages().empty());

    ASSERT_TRUE(g::SaveProgramSettings());
    const QString path = SettingsPath();
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QByteArray err;
    EXPECT_EQ(RunProgram(QStringLiteral("xmllint"), { QStringLiteral("--noout"), path }, nullptr, &err), 0)
        << err.data();
    const XMLData root = ReadXMLFile(FolderItem(path), false);
    EXPECT_EQ(root.GetElementName(), QStringLiteral("program-settings"));
    EXPECT_EQ(
        root.GetXMLData(QStringLiteral("preferences/sHeaders")).GetURLDecodedString(QStringLiteral("Header12"), {}),
        QStringLiteral("untitled 12"));
    EXPECT_TRUE(root.HasValue(QStringLiteral("recipient-lists")));
    EXPECT_FALSE(root.HasValue(QStringLiteral("NSRecentDocuments")));

    // An empty text comes back as its default at the next start.
    g::MailBoxEncryption.clear();
    ASSERT_TRUE(g::SaveProgramSettings());
    Reload();
    EXPECT_EQ(g::MailBoxEncryption, QStringLiteral("No encryption"));
}

TEST_F(ProgramSettingsTest, ListsSettingsAndSecretsRoundTrip)
{
    g::LoadProgramSettings();
    for (const char* name : { "First list", "Second & <list>", "Dritte Liste – ü" }) {
        auto list = HostileContactList(QString::fromUtf8(name), 5);
        list->UniqueID = g::NextContactListID();
        g::GlobalContactLists.push_back(list);
    }
    g::GlobalContactLists[1]->WebIDSecret = QStringLiteral("web-PW-7c1f");
    for (const char* name : { "Greetings", "Signatures" }) {
        auto vars = VariableList::Create();
        vars->Name = QString::fromUtf8(name);
        for (const QString& v : kHostile) {
            auto var = QVBVariable::Create(v);
            var->SetUniqueID(vars->generateNewVariableUID());
            vars->MyVariables().Append(var);
        }
        vars->UniqueID = g::NextVariableListID();
        g::GlobalVariableLists.push_back(vars);
    }
    g::mSMTPServer = QStringLiteral("smtp.roundtrip.test");
    g::mSMTPPort = 587;
    g::mSMTPUsername = QStringLiteral("ann & co");
    g::mSMTPPassword = QStringLiteral("smtp-PW-93ab");
    g::MailBoxServer = QStringLiteral("pop.roundtrip.test");
    g::MailBoxUsername = QStringLiteral("ann");
    g::MailBoxPassword = QStringLiteral("pop-PW-51de");
    g::MailboxBounceMatches = { { kHostile[0], QStringLiteral("Subject") } };
    g::MailboxUnsubMatches.clear();
    g::DefaultFieldNames[0] = kHostile[1];
    g::ABLabelFilter = kHostile[3];
    g::winExportToolbarView = -7;
    g::softwareUpdateLastCheck = 3000000000.27;

    const QString docA = home.File(QStringLiteral("a.qvb")), docB = home.File(QStringLiteral("b.qvb")),
                  docC = home.File(QStringLiteral("c.qvb"));
    std::vector<FolderItem> recent;
    for (const QString& d : { docA, docB, docC }) {
        WriteAll(d, "doc");
        recent.emplace_back(d);
    }
    g::SetRecentDocumentsHooks({ nullptr, [&] { return recent; } });

    std::vector<ListSnapshot> before;
    for (const auto& l : g::GlobalContactLists)
        before.push_back(Snapshot(*l));
    ASSERT_TRUE(g::SaveProgramSettings());

    // No password in clear (nor percent-encoded) in any file written.
    const QByteArray files = AllFiles();
    for (const char* secret : { "smtp-PW-93ab", "pop-PW-51de", "web-PW-7c1f" })
        EXPECT_FALSE(files.contains(secret)) << secret;
    QByteArray err;
    EXPECT_EQ(RunProgram(QStringLiteral("xmllint"), { QStringLiteral("--noout"), SettingsPath() }, nullptr, &err), 0);

    QFile::remove(docB);
    std::vector<FolderItem> added;
    g::SetRecentDocumentsHooks({ [&](const FolderItem& f) { added.insert(added.begin(), f); }, nullptr });
    Reload();
    EXPECT_DOUBLE_EQ(g::softwareUpdateLastCheck, 3000000000.3);

    ASSERT_EQ(g::GlobalContactLists.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Snapshot(*g::GlobalContactLists[i]), before[i]) << i;
        EXPECT_EQ(g::GlobalContactLists[i]->UniqueID, static_cast<int>(i + 1));
    }
    EXPECT_FALSE(g::GlobalContactLists[0]->MyContacts()[0]->dateSubscribed().has_value());
    EXPECT_EQ(g::NextContactListID(), 4);
    ASSERT_EQ(g::GlobalVariableLists.size(), 2u);
    EXPECT_EQ(g::GlobalVariableLists[1]->UniqueID, 2);
    EXPECT_EQ(g::NextVariableListID(), 3);
    // Every value comes back in its place, the empty one included.
    ASSERT_EQ(g::GlobalVariableLists[0]->MyVariables().Count(), static_cast<int>(std::size(kHostile)));
    for (int i = 0; i < static_cast<int>(std::size(kHostile)); ++i)
        EXPECT_EQ(g::GlobalVariableLists[0]->MyVariables()[i]->Value(), kHostile[i]) << i;

    EXPECT_EQ(g::mSMTPPassword, QStringLiteral("smtp-PW-93ab"));
    EXPECT_EQ(g::MailBoxPassword, QStringLiteral("pop-PW-51de"));
    EXPECT_EQ(g::GlobalContactLists[1]->WebIDSecret, QStringLiteral("web-PW-7c1f"));
    EXPECT_EQ(g::mSMTPUsername, QStringLiteral("ann & co"));
    EXPECT_EQ(g::mSMTPPort, 587);
    EXPECT_EQ(g::MailboxBounceMatches, (std::vector<MailboxMatch> { { kHostile[0], QStringLiteral("Subject") } }));
    EXPECT_TRUE(g::MailboxUnsubMatches.empty()); // deleted rules stay deleted
    EXPECT_EQ(g::DefaultFieldNames[0], kHostile[1]);
    EXPECT_EQ(g::ABLabelFilter, kHostile[3]);
    EXPECT_EQ(g::winExportToolbarView, -7);
    ASSERT_EQ(added.size(), 2u); // b.qvb is gone: dropped silently
    EXPECT_EQ(added[0].NativePath(), docA);
    EXPECT_EQ(added[1].NativePath(), docC);
    EXPECT_TRUE(messages.Messages().empty());
    g::SetRecentDocumentsHooks({});
}

// Stored settings files are read by every later version: the bytes written
// for a fixed set of settings, rules and lists (texts with markup, control
// characters, line ends, non-ASCII, lone surrogates, empty fields, absent
// dates) stay exactly those of tests/settings/golden/program-settings.xml.
TEST_F(ProgramSettingsTest, WrittenFileKeepsItsExactBytes)
{
    g::LoadProgramSettings();
    const QString odd[] = { QStringLiteral("a & b <c> \"q\" 'q' ]]>"), QStringLiteral("cr\rlf\r\nlf\ntab\t"),
        QString::fromUtf16(u"ctl\u0001\u001f\u007f nul\u0000 end", 15), QStringLiteral("Zoë – 日本語 😀"),
        QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00), QString(), QStringLiteral("100% %41 + ~._-") };
    for (int i = 0; i < 12; ++i)
        g::DefaultFieldNames[static_cast<size_t>(i)] = odd[i % std::size(odd)];
    g::ABLabelFilter = odd[0];
    g::mSMTPServer = odd[3];
    g::mSMTPUsername = odd[1];
    g::mSMTPPort = 465;
    g::MailBoxEncryption = odd[5];
    g::winExportToolbarView = -7;
    g::EnableLiveSearch = true;
    g::softwareUpdateLastCheck = 3000000000.27;
    g::MailboxBounceMatches = { { odd[2], QStringLiteral("Subject") }, { odd[5], odd[4] } };
    g::MailboxUnsubMatches.clear();
    for (int l = 0; l < 2; ++l) {
        auto list = HostileContactList(odd[(l + 3) % std::size(odd)], 9);
        for (int k = 0; k < list->MyContacts().Count(); ++k) {
            QVBContactRef c = list->MyContacts()[k];
            c->SetAddressBookUID(odd[(k + l) % std::size(odd)]);
            c->SetCustomFieldValue(k % 12, odd[k % std::size(odd)]);
        }
        list->UniqueID = g::NextContactListID();
        g::GlobalContactLists.push_back(list);
    }
    g::GlobalContactLists.push_back(ContactList::Create()); // no name, no contacts
    for (int l = 0; l < 2; ++l) {
        auto vars = VariableList::Create();
        vars->Name = odd[l];
        for (int v = 0; v < (l == 0 ? 7 : 0); ++v) {
            auto var = QVBVariable::Create(odd[v]);
            var->SetUniqueID(vars->generateNewVariableUID());
            vars->MyVariables().Append(var);
        }
        vars->UniqueID = g::NextVariableListID();
        g::GlobalVariableLists.push_back(vars);
    }
    const std::vector<FolderItem> recent { FolderItem(QStringLiteral("/nonexistent/Recent & <1> ü.qvb")),
        FolderItem(QStringLiteral("/nonexistent/second.qvb")) };
    g::SetRecentDocumentsHooks({ nullptr, [&] { return recent; } });

    ASSERT_TRUE(g::SaveProgramSettings());
    g::SetRecentDocumentsHooks({});
    const QByteArray written = ReadAll(SettingsPath());
    const QString goldenPath = SourceDir() + QStringLiteral("/settings/golden/program-settings.xml");
    const QByteArray golden = ReadAll(goldenPath);
    if (written != golden)
        WriteAll(QStringLiteral("program-settings.actual.xml"), written); // beside the test, to compare
    ASSERT_FALSE(golden.isEmpty()) << "missing " << goldenPath.toStdString();
    EXPECT_TRUE(written == golden) << "the settings file's bytes changed: see program-settings.actual.xml";
    EXPECT_TRUE(messages.Messages().empty());
}

// A settings file saved by an earlier version gives every setting to its
// typed variable under the element it was written with, and a save writes
// the same elements back.
TEST_F(ProgramSettingsTest, FileOfAnEarlierVersionReadsIntoTheTypedSettings)
{
    QDir().mkpath(QFileInfo(SettingsPath()).absolutePath());
    WriteAll(SettingsPath(),
        "<?xml version=\"1.0\"?><program-settings><preferences>"
        "<CompletedInitialSetup>True</CompletedInitialSetup><SCRInstallOnLaunch>False</SCRInstallOnLaunch>"
        "<showUnsupportedWarning>False</showUnsupportedWarning><CheckUpdatesAtStartup>False</CheckUpdatesAtStartup>"
        "<softwareUpdateIgnoreVersion>2.5</softwareUpdateIgnoreVersion>"
        "<softwareUpdateLastCheck>3000000123.5</softwareUpdateLastCheck>"
        "<softwareUpdateLastMsg>No%20new%20software%20updates</softwareUpdateLastMsg>"
        "<winPrefsToolbarHidden>True</winPrefsToolbarHidden><winPrefsToolbarLastPanel>2</winPrefsToolbarLastPanel>"
        "<winPrefsToolbarView>1</winPrefsToolbarView><EnableLiveSearch>True</EnableLiveSearch>"
        "<mSMTPServer>smtp.old.test</mSMTPServer><mSMTPPort>2525</mSMTPPort>"
        "<MailBoxPort>995</MailBoxPort><MailBoxEncryption>SSL</MailBoxEncryption>"
        "</preferences></program-settings>");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written by the earlier version" : "after a save of ours");
        Reload();
        EXPECT_TRUE(g::CompletedInitialSetup);
        EXPECT_FALSE(g::SCRInstallOnLaunch);
        EXPECT_FALSE(g::showUnsupportedWarning);
        EXPECT_FALSE(g::CheckUpdatesAtStartup);
        EXPECT_EQ(g::softwareUpdateIgnoreVersion, QStringLiteral("2.5"));
        EXPECT_DOUBLE_EQ(g::softwareUpdateLastCheck, 3000000123.5);
        EXPECT_EQ(g::softwareUpdateLastMsg, QStringLiteral("No new software updates"));
        EXPECT_TRUE(g::winPrefsToolbarHidden);
        EXPECT_EQ(g::winPrefsToolbarLastPanel, 2);
        EXPECT_EQ(g::winPrefsToolbarView, 1);
        EXPECT_TRUE(g::EnableLiveSearch);
        EXPECT_EQ(g::mSMTPServer, QStringLiteral("smtp.old.test"));
        EXPECT_EQ(g::mSMTPPort, 2525);
        EXPECT_EQ(g::MailBoxPort, 995);
        EXPECT_EQ(g::MailBoxEncryption, QStringLiteral("SSL"));
        ASSERT_TRUE(g::SaveProgramSettings());
    }
    const QByteArray saved = ReadAll(SettingsPath());
    for (const char* element : { "<CompletedInitialSetup>True<", "<softwareUpdateIgnoreVersion>2.5<",
             "<winPrefsToolbarLastPanel>2<", "<mSMTPPort>2525<", "<MailBoxEncryption>SSL<" })
        EXPECT_TRUE(saved.contains(element)) << element;
    EXPECT_TRUE(messages.Messages().empty());
}

// Loading the settings makes no memory ready for a save; a save about to
// come (a mailbox check starting) does, on a worker, so that the save copies
// the global lists into memory not touched for the first time on the
// user-interface thread; the file then holds every contact.
TEST_F(ProgramSettingsTest, ASaveAboutToComeHasItsMemoryReady)
{
    constexpr int kCount = 20011; // more contacts than any other test's list
    QByteArray file = "<?xml version=\"1.0\"?>\n<program-settings><preferences /><recipient-lists><recipient-list>"
                      "<list-setup><mName>Large</mName></list-setup><recipients>";
    for (int k = 0; k < kCount; ++k)
        file += "<user><mEMailAddress>reader" + QByteArray::number(k)
            + "%40example.org</mEMailAddress><mStatus>OK</mStatus></user>";
    file += "</recipients></recipient-list></recipient-lists></program-settings>\n";
    QDir().mkpath(QFileInfo(SettingsPath()).path());
    WriteAll(SettingsPath(), file);
    const int before = ContactListSnapshot::KeptSetsFor(kCount);
    Reload();
    ASSERT_EQ(g::GlobalContactLists.size(), 1u);
    ASSERT_EQ(g::GlobalContactLists.front()->MyContacts().Count(), kCount);
    ContactListSnapshot::WaitUntilPrepared();
    EXPECT_EQ(ContactListSnapshot::KeptSetsFor(kCount), before);
    g::PrepareProgramSettingsSave();
    ContactListSnapshot::WaitUntilPrepared();
    EXPECT_EQ(ContactListSnapshot::KeptSetsFor(kCount), before + 1);

    g::GlobalContactLists.front()->MyContacts()[kCount - 1]->SetStatus(u"Bounced");
    ASSERT_TRUE(g::SaveProgramSettings());
    Reload();
    ASSERT_EQ(g::GlobalContactLists.front()->MyContacts().Count(), kCount);
    EXPECT_EQ(g::GlobalContactLists.front()->MyContacts()[kCount - 1]->Status(), QStringLiteral("Bounced"));
    EXPECT_EQ(g::GlobalContactLists.front()->MyContacts()[kCount / 2]->EMailAddress(),
        QStringLiteral("reader%1@example.org").arg(kCount / 2));
}

TEST_F(ProgramSettingsTest, ClearPasswordsOfAnOldFileMoveToTheKeyring)
{
    const QString path = SettingsPath();
    WriteAll(path,
        "<program-settings><preferences>"
        "<mSMTPServer>smtp.legacy.test</mSMTPServer><mSMTPUsername>bob</mSMTPUsername>"
        "<mSMTPPassword>old%20smtp%26secret</mSMTPPassword>"
        "<MailBoxServer>pop.legacy.test</MailBoxServer><MailBoxPassword>oldpop</MailBoxPassword>"
        "<sHeaders><Header1>Town</Header1><Header2/><Header3>Zip</Header3></sHeaders>"
        "<MailboxBounceMatches><mailboxmatch><MatchString>bounce</MatchString>"
        "<MatchLocation>Subject</MatchLocation></mailboxmatch><other/></MailboxBounceMatches>"
        "<MailboxUnsubMatches/>"
        "</preferences><recipient-lists><RECIPIENT-LIST><list-setup><mName>L</mName>"
        "<mWebID>legacyweb</mWebID><mWebIDS>oldweb</mWebIDS></list-setup></RECIPIENT-LIST><note/>"
        "</recipient-lists></program-settings>");
    g::LoadProgramSettings();
    EXPECT_EQ(g::mSMTPPassword, QStringLiteral("old smtp&secret"));
    EXPECT_EQ(g::DefaultFieldNames[0], QStringLiteral("Town"));
    EXPECT_EQ(g::DefaultFieldNames[1], QString());
    EXPECT_EQ(g::DefaultFieldNames[2], QStringLiteral("Zip"));
    EXPECT_EQ(g::DefaultFieldNames[3], QString()); // not "untitled 4"
    EXPECT_EQ(g::MailboxBounceMatches, (std::vector<MailboxMatch> { { "bounce", "Subject" } }));
    EXPECT_TRUE(g::MailboxUnsubMatches.empty());
    ASSERT_EQ(g::GlobalContactLists.size(), 1u);
    ASSERT_TRUE(g::SaveProgramSettings());
    const QByteArray written = ReadAll(path);
    for (const char* secret : { "old%20smtp", "oldpop", "oldweb" })
        EXPECT_FALSE(written.contains(secret)) << secret;
    EXPECT_TRUE(written.contains("<mSMTPPassword />") || written.contains("<mSMTPPassword/>"));

    Reload(); // from the keyring now
    EXPECT_EQ(g::mSMTPPassword, QStringLiteral("old smtp&secret"));
    EXPECT_EQ(g::MailBoxPassword, QStringLiteral("oldpop"));
    EXPECT_EQ(g::GlobalContactLists[0]->WebIDSecret, QStringLiteral("oldweb"));

    // A second list of the same web list without a password leaves it be;
    // passwords the user cleared stay cleared after the next start.
    auto copy = g::GlobalContactLists[0]->duplicateMe();
    copy->WebIDSecret.clear();
    g::GlobalContactLists.push_back(copy);
    ASSERT_TRUE(g::SaveProgramSettings());
    Reload();
    ASSERT_EQ(g::GlobalContactLists.size(), 2u);
    EXPECT_EQ(g::GlobalContactLists[1]->WebIDSecret, QStringLiteral("oldweb"));
    g::mSMTPPassword.clear();
    for (const ContactListRef& list : g::GlobalContactLists)
        list->WebIDSecret.clear();
    ASSERT_TRUE(g::SaveProgramSettings());
    Reload();
    EXPECT_EQ(g::mSMTPPassword, QString());
    EXPECT_EQ(g::MailBoxPassword, QStringLiteral("oldpop"));
    EXPECT_EQ(g::GlobalContactLists[0]->WebIDSecret, QString());
}

// A thousand lists with old clear-text web passwords: moved to the keyring
// in one call at start-up; a save with nothing changed makes no keyring call;
// a changed password costs one.
TEST_F(ProgramSettingsTest, KeyringCallsOnlyForChangedSecrets)
{
    constexpr int kLists = 1000;
    QByteArray xml = "<program-settings><preferences><mSMTPServer>smtp.calls.test</mSMTPServer>"
                     "<mSMTPPassword>calls-smtp</mSMTPPassword></preferences><recipient-lists>";
    for (int i = 0; i < kLists; ++i)
        xml += QStringLiteral("<recipient-list><list-setup><mName>L%1</mName><mWebID>batch-%1</mWebID>"
                              "<mWebIDS>pw-%1</mWebIDS></list-setup></recipient-list>")
                   .arg(i)
                   .toUtf8();
    xml += "</recipient-lists></program-settings>";
    WriteAll(SettingsPath(), xml);
    SecretStore& store = SecretStore::Instance();
    g::LoadProgramSettings();
    ASSERT_EQ(g::GlobalContactLists.size(), static_cast<size_t>(kLists));
    const int atStart = store.CallCount();
    EXPECT_LE(atStart, 3); // the lists' item read and written, the SMTP password written
    EXPECT_TRUE(store.KeyringReachable());

    ASSERT_TRUE(g::SaveProgramSettings());
    EXPECT_EQ(store.CallCount(), atStart) << "unchanged secrets were written again";
    for (const char* secret : { "pw-1", "calls-smtp" })
        EXPECT_FALSE(ReadAll(SettingsPath()).contains(secret)) << secret;
    g::GlobalContactLists[7]->WebIDSecret = QStringLiteral("pw-new");
    ASSERT_TRUE(g::SaveProgramSettings());
    EXPECT_EQ(store.CallCount(), atStart + 1);

    Reload();
    EXPECT_EQ(store.CallCount(), 2); // the SMTP password and the lists' item, in one batch
    EXPECT_EQ(g::mSMTPPassword, QStringLiteral("calls-smtp"));
    EXPECT_EQ(g::GlobalContactLists[5]->WebIDSecret, QStringLiteral("pw-5"));
    EXPECT_EQ(g::GlobalContactLists[7]->WebIDSecret, QStringLiteral("pw-new"));
    EXPECT_EQ(g::GlobalContactLists[999]->WebIDSecret, QStringLiteral("pw-999"));
    ASSERT_TRUE(g::SaveProgramSettings());
    for (const ContactListRef& list : g::GlobalContactLists)
        list->WebIDSecret.clear();
    g::mSMTPPassword.clear();
    ASSERT_TRUE(g::SaveProgramSettings()); // leaves the shared keyring clean
    Reload();
    EXPECT_EQ(g::GlobalContactLists[5]->WebIDSecret, QString());
    EXPECT_EQ(g::mSMTPPassword, QString());
    EXPECT_TRUE(messages.Messages().empty());
}

// A timer that asks for a save while the save waits for the keyring does not
// run a second save inside the first: it is done once the first has ended.
TEST_F(ProgramSettingsTest, SaveAskedForDuringTheKeyringWaitRunsAfterIt)
{
    g::LoadProgramSettings();
    g::mSMTPServer = QStringLiteral("smtp.reentry.test");
    g::mSMTPPassword = QStringLiteral("reentry-PW");
    bool firedWhileBusy = false;
    bool nestedResult = false;
    QTimer::singleShot(0, [&] {
        firedWhileBusy = SecretStore::Instance().Busy();
        g::DefaultFieldNames[0] = QStringLiteral("changed during the wait");
        nestedResult = g::SaveProgramSettings();
        // The nested call returned without writing: the file is not there yet.
        EXPECT_FALSE(QFileInfo::exists(SettingsPath()));
    });
    ASSERT_TRUE(g::SaveProgramSettings());
    ASSERT_TRUE(firedWhileBusy);
    EXPECT_TRUE(nestedResult);
    EXPECT_TRUE(ReadAll(SettingsPath()).contains("changed%20during%20the%20wait")
        || ReadAll(SettingsPath()).contains("changed during the wait"));
    g::mSMTPPassword.clear();
    ASSERT_TRUE(g::SaveProgramSettings());
}

// A global list large enough that its write is still under way when the
// next save is asked for.
ContactListRef LargeList(int contacts)
{
    auto list = ContactList::Create();
    list->Name = QStringLiteral("Large");
    for (int k = 0; k < contacts; ++k) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(QStringLiteral("reader%1@example.org").arg(k));
        c->SetFirstName(QStringLiteral("Reader & <%1>").arg(k));
        c->SetStatus(u"OK");
        c->SetUniqueID(list->generateNewContactUID());
        list->MyContacts().Append(c);
    }
    list->UniqueID = g::NextContactListID();
    return list;
}

QString StoredStatus(int contact)
{
    const XMLData root = ReadXMLFile(ProgramSettingsFile(), false);
    ContactList list;
    list.SetupFromXML(root.GetXMLData(QStringLiteral("recipient-lists/recipient-list")));
    return contact < list.MyContacts().Count() ? list.MyContacts()[contact]->Status() : QStringLiteral("(none)");
}

// Saves asked for while a write is under way (as a mailing and a mailbox
// check ask, one per step): the window is not held, the writes are
// coalesced, none overtakes a later state, and the last state is the one
// in the file.
TEST_F(ProgramSettingsTest, QuickBackgroundSavesEndWithTheLastState)
{
    g::LoadProgramSettings();
    g::GlobalContactLists.push_back(LargeList(8000));
    ContactList& list = *g::GlobalContactLists.front();
    ASSERT_TRUE(g::SaveProgramSettingsInBackground());
    EXPECT_TRUE(g::ProgramSettingsWriteBusy()); // the first write is under way
    constexpr int kSaves = 25;
    for (int n = 1; n <= kSaves; ++n) {
        list.MyContacts()[n]->SetStatus(QStringLiteral("Bounced %1").arg(n));
        g::DefaultFieldNames[0] = QStringLiteral("state %1").arg(n);
        ASSERT_TRUE(g::SaveProgramSettingsInBackground());
    }
    // The settings change again after the last save: the file keeps the
    // state of that save.
    list.MyContacts()[0]->SetStatus(u"changed after the last save");
    ASSERT_TRUE(RunUntil([] { return !g::ProgramSettingsWriteBusy(); }));
    EXPECT_GE(g::ProgramSettingsWritesDone(), 2);
    EXPECT_LT(g::ProgramSettingsWritesDone(), kSaves + 1) << "the saves were not coalesced";
    EXPECT_TRUE(messages.Messages().empty());

    EXPECT_EQ(StoredStatus(0), QStringLiteral("OK"));
    Reload();
    ASSERT_EQ(g::GlobalContactLists.size(), 1u);
    const ContactList& back = *g::GlobalContactLists.front();
    ASSERT_EQ(back.MyContacts().Count(), 8000);
    for (int n = 1; n <= kSaves; ++n)
        EXPECT_EQ(back.MyContacts()[n]->Status(), QStringLiteral("Bounced %1").arg(n));
    EXPECT_EQ(back.MyContacts()[kSaves + 1]->Status(), QStringLiteral("OK"));
    EXPECT_EQ(back.MyContacts()[7999]->FirstName(), QStringLiteral("Reader & <7999>"));
    EXPECT_EQ(g::DefaultFieldNames[0], QStringLiteral("state %1").arg(kSaves));
}

// Every value the file keeps of a contact, in one text.
QString Written(const QVBContact& c)
{
    const std::optional<Date> date = c.dateSubscribed();
    return QStringList(
        { c.AddressBookUID(), c.EMailAddress(), c.FirstName(), c.LastName(), c.Status(),
            c.CustomFieldValues().join(u'|'), date ? QString::number(date->TotalSeconds(), 'f', 3) : "none" })
        .join(u'/');
}

QStringList Written(const ContactList& list)
{
    QStringList contacts;
    for (const QVBContactRef& c : list.MyContacts())
        contacts << Written(*c);
    return contacts;
}

// How many contacts of a and b differ (a contact too many or too few
// counts as one).
qsizetype Differences(const QStringList& a, const QStringList& b)
{
    qsizetype differ = std::abs(a.size() - b.size());
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        differ += a[i] != b[i];
    return differ;
}

QStringList WrittenInFile()
{
    const XMLData root = ReadXMLFile(ProgramSettingsFile(), false);
    ContactList list;
    list.SetupFromXML(root.GetXMLData(QStringLiteral("recipient-lists/recipient-list")));
    return Written(list);
}

// A large list is copied for its save in slices, between the events, while
// the user goes on changing it (every kind of change, one at each turn of
// the event loop): the file holds the list as it was when the save was
// asked for, and the next save holds the changes.
TEST_F(ProgramSettingsTest, TheFileHoldsTheListAsItWasWhenTheSaveWasAskedFor)
{
    g::LoadProgramSettings();
    g::GlobalContactLists.push_back(LargeList(50000));
    const ContactListRef list = g::GlobalContactLists.front();
    const QStringList asked = Written(*list);
    ASSERT_TRUE(g::SaveProgramSettingsInBackground());
    int turns = 0;
    std::mt19937 random(11);
    QTimer editing;
    editing.setInterval(0);
    QObject::connect(&editing, &QTimer::timeout, [&] {
        RecordArray<QVBContact>& contacts = list->MyContacts();
        QVBContact& c = *contacts[static_cast<int>(random() % static_cast<unsigned>(contacts.Count()))];
        const int at = static_cast<int>(random() % static_cast<unsigned>(contacts.Count()));
        switch (turns++ % 7) {
        case 0:
            c.SetStatus(QStringLiteral("Bounced %1").arg(turns));
            break;
        case 1:
            c.SetFirstName(u"Renamed");
            c.SetLastName(u"Again");
            break;
        case 2:
            c.SetEMailAddress(QStringLiteral("moved%1@example.org").arg(turns));
            c.SetAddressBookUID(u"AB-1");
            break;
        case 3:
            c.SetCustomFieldValue(turns % 12, u"field");
            c.SetDateSubscribed(std::nullopt);
            break;
        case 4:
            contacts.Remove(at);
            break;
        case 5: {
            auto added = QVBContact::Create();
            added->SetEMailAddress(u"added@example.org");
            added->SetUniqueID(list->generateNewContactUID());
            contacts.Insert(at, added);
            break;
        }
        case 6: {
            QVBContact::Texts texts;
            texts.EMailAddress = u"replaced@example.org";
            texts.Status = u"Imported";
            c.SetTexts(texts);
            break;
        }
        }
    });
    editing.start();
    ASSERT_TRUE(RunUntil([] { return !g::ProgramSettingsWriteBusy(); }));
    editing.stop();
    EXPECT_GE(turns, 7) << "the save held the window";
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(Differences(WrittenInFile(), asked), 0);

    const QStringList changed = Written(*list);
    ASSERT_GT(Differences(changed, asked), 0);
    ASSERT_TRUE(g::SaveProgramSettings());
    EXPECT_EQ(Differences(WrittenInFile(), changed), 0);
}

// The quit saves with SaveProgramSettings, which waits: a background write
// still under way is not lost, nor overtaken, and the file holds the state
// of the quit when it returns.
TEST_F(ProgramSettingsTest, QuitWaitsForThePendingWrite)
{
    g::LoadProgramSettings();
    g::GlobalContactLists.push_back(LargeList(8000));
    g::GlobalContactLists.front()->MyContacts()[5]->SetStatus(u"Unsubscribe");
    ASSERT_TRUE(g::SaveProgramSettingsInBackground());
    EXPECT_TRUE(g::ProgramSettingsWriteBusy());
    g::GlobalContactLists.front()->MyContacts()[6]->SetStatus(u"Bounced");
    ASSERT_TRUE(g::SaveProgramSettings()); // the quit's save
    EXPECT_FALSE(g::ProgramSettingsWriteBusy());
    EXPECT_EQ(StoredStatus(5), QStringLiteral("Unsubscribe"));
    EXPECT_EQ(StoredStatus(6), QStringLiteral("Bounced"));
    EXPECT_TRUE(messages.Messages().empty());
}

// A write that fails in the background is told to the user as the waiting
// save tells it, once, and the file stays as it was.
TEST_F(ProgramSettingsTest, AFailedBackgroundWriteIsToldToTheUser)
{
    g::LoadProgramSettings();
    g::GlobalContactLists.push_back(LargeList(200));
    ASSERT_TRUE(g::SaveProgramSettings());
    const QByteArray before = ReadAll(SettingsPath());
    g::GlobalContactLists.front()->MyContacts()[0]->SetStatus(u"Bounced");
    {
        ReadOnlyFolder locked(QFileInfo(SettingsPath()).absolutePath());
        ASSERT_TRUE(locked.ok);
        // The waiting save first: its message is the one the user knows.
        EXPECT_FALSE(g::SaveProgramSettings());
        ASSERT_EQ(messages.Messages().size(), 1u);
        const QString told = messages.Messages()[0].message;
        EXPECT_TRUE(told.startsWith(QStringLiteral("Failed to"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("com.orvintasoft.quillvane.xml"))) << told.toStdString();

        ASSERT_TRUE(g::SaveProgramSettingsInBackground()); // returns at once
        ASSERT_TRUE(RunUntil([&] { return messages.Messages().size() == 2; }));
        EXPECT_EQ(messages.Messages()[1].message, told);
        QCoreApplication::processEvents();
        EXPECT_TRUE(g::FinishProgramSettingsWrites() == false); // told already: not again
        EXPECT_EQ(messages.Messages().size(), 2u);
        EXPECT_EQ(ReadAll(SettingsPath()), before);
    }
    // Once the folder can be written again, the next save puts the change in.
    ASSERT_TRUE(g::SaveProgramSettingsInBackground());
    ASSERT_TRUE(RunUntil([] { return !g::ProgramSettingsWriteBusy(); }));
    EXPECT_EQ(StoredStatus(0), QStringLiteral("Bounced"));
    EXPECT_EQ(messages.Messages().size(), 2u);
}

// Whether some process holds the file (as a write in progress holds its
// temporary file).
bool HeldByAnother(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The files in the temporary files' folder, by name, joined by blanks.
std::string TempFileNames()
{
    return QDir(TempFilesFolder().NativePath())
        .entryList(QDir::Files | QDir::Hidden | QDir::System)
        .join(u' ')
        .toStdString();
}

// A settings write killed part-way leaves its temporary file (as large as
// the settings file), and every save queued behind it an empty one. The
// next start removes them, and so does every write; a temporary file still
// held by a write under way (of a running copy of the program, or a
// document's save in this one) is kept.
TEST_F(ProgramSettingsTest, TemporariesOfKilledWritesAreRemovedAtStartAndAfterEachWrite)
{
    // Writes that were killed: their files, held by nobody now.
    std::vector<QString> killed;
    for (const QByteArray& content : { QByteArray(300000, 'x'), QByteArray(), QByteArray() }) {
        HeldTempFile temp = HeldTempFile::Create();
        ASSERT_FALSE(temp.IsNil());
        WriteAll(temp.File().NativePath(), content);
        killed.push_back(temp.File().NativePath());
    }
    // A write of another copy of the program, under way in a process that
    // holds its file as that copy's writer does (flock(1) takes the lock on
    // the shell's descriptor, which sleep then keeps: one process).
    HeldTempFile other = HeldTempFile::Create();
    ASSERT_FALSE(other.IsNil());
    const QString running = other.File().NativePath();
    other.Release();
    WriteAll(running, QByteArray(1000, 'y'));
    QProcess holder;
    holder.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("exec 9<\"$0\" && flock -x 9 && exec sleep 600"), running });
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(RunUntil([&] { return HeldByAnother(running); }));
    // A document's save under way in this program: held, so kept.
    HeldTempFile documentSave = HeldTempFile::Create();
    ASSERT_FALSE(documentSave.IsNil());
    const FolderItem document = documentSave.File();
    ASSERT_EQ(QDir(TempFilesFolder().NativePath()).entryList(QDir::Files).size(), 5);

    // The start removes what the killed writes left, nothing else.
    g::LoadProgramSettings();
    QStringList expected { QFileInfo(running).fileName(), document.Name() };
    expected.sort();
    EXPECT_EQ(TempFileNames(), expected.join(u' ').toStdString());
    for (const QString& path : killed)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();

    // The other copy is killed in the middle of its write: the next write
    // removes its file. Quick saves queued behind each other leave nothing.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    g::GlobalContactLists.push_back(LargeList(3000));
    for (int n = 0; n < 10; ++n) {
        g::DefaultFieldNames[0] = QStringLiteral("state %1").arg(n);
        ASSERT_TRUE(g::SaveProgramSettingsInBackground());
    }
    ASSERT_TRUE(g::FinishProgramSettingsWrites());
    EXPECT_EQ(TempFileNames(), document.Name().toStdString());
    EXPECT_TRUE(messages.Messages().empty());
}

// The disk that holds the folder where the settings are written first fills
// up: the user is told that the disk is full and which folder's disk it is,
// the old file stays as it was and nothing is left on the full disk.
TEST_F(ProgramSettingsTest, AFullDiskIsSaidAsSuchAndWhere)
{
    SmallFileSystem small(qEnvironmentVariable("XDG_CACHE_HOME"), 128);
    if (!small.ok)
        GTEST_SKIP() << "a small file system of its own needs root here";
    g::LoadProgramSettings();
    g::GlobalContactLists.push_back(LargeList(100));
    ASSERT_TRUE(g::SaveProgramSettings());
    const QByteArray before = ReadAll(SettingsPath());
    ASSERT_LT(before.size(), 64 * 1024);

    g::GlobalContactLists.front() = LargeList(5000);
    EXPECT_FALSE(g::SaveProgramSettings());
    ASSERT_EQ(messages.Messages().size(), 1u);
    const QString told = messages.Messages()[0].message;
    EXPECT_EQ(told.toStdString(),
        std::string("\"com.orvintasoft.quillvane.xml\" could not be saved: the disk is full.\n\nThere is no "
                    "space left on the disk that holds ~/cache/Quillvane/Temporary/Quillvane, where the file is "
                    "written before it takes the old one's place. Make room on that disk and save again. The old "
                    "file was left as it was."));
    EXPECT_EQ(ReadAll(SettingsPath()), before);
    EXPECT_EQ(TempFileNames(), "");

    // A background save is told the same, through the event loop.
    ASSERT_TRUE(g::SaveProgramSettingsInBackground());
    ASSERT_TRUE(RunUntil([&] { return messages.Messages().size() == 2; }));
    EXPECT_EQ(messages.Messages()[1].message, told);
    EXPECT_EQ(ReadAll(SettingsPath()), before);
}

// A large global list makes a settings file over the 50 MB that other XML
// files are loaded at only when the user agrees: the program's own file is
// loaded whatever its size, without a question, also when the user once
// chose to skip large files for good.
TEST_F(ProgramSettingsTest, TheSettingsFileIsNeverQuestionedForItsSize)
{
    QStringList asked;
    const LargeXMLPromptHook saved = SetLargeXMLPrompt([&](const QString& name, const QString&) {
        asked << name;
        return LargeXMLAnswer { false, true };
    });
    SetWarnLargeXML(false);
    SetSkipLargeFile(true);
    g::LoadProgramSettings();
    ContactListRef list = LargeList(6000);
    const QString note(9000, QLatin1Char('n'));
    for (int k = 0; k < list->MyContacts().Count(); ++k)
        list->MyContacts()[k]->SetCustomFieldValue(0, note);
    g::GlobalContactLists.push_back(list);
    ASSERT_TRUE(g::SaveProgramSettings());
    ASSERT_GT(QFileInfo(SettingsPath()).size(), kLargeXMLFileLimit);

    Reload();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(g::ProgramSettingsFileKept());
    ASSERT_EQ(g::GlobalContactLists.size(), 1u);
    ASSERT_EQ(g::GlobalContactLists.front()->MyContacts().Count(), 6000);
    EXPECT_EQ(g::GlobalContactLists.front()->MyContacts()[5999]->CustomFieldValues().value(0), note);
    EXPECT_TRUE(messages.Messages().empty());
    SetLargeXMLPrompt(saved);
}

// A quit after a start-up that failed before the settings were read writes
// nothing over the user's file.
TEST_F(ProgramSettingsTest, SettingsNeverReadAreNeverWritten)
{
    g::LoadProgramSettings();
    g::GlobalContactLists.push_back(HostileContactList(QStringLiteral("Precious"), 3));
    ASSERT_TRUE(g::SaveProgramSettings());
    const QByteArray before = ReadAll(SettingsPath());

    g::ResetForTests(); // a new run, stopped before loading
    EXPECT_FALSE(g::SaveProgramSettings());
    EXPECT_EQ(ReadAll(SettingsPath()), before);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ProgramSettingsTest, DamagedFileIsNeverOverwritten)
{
    const QString path = SettingsPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A real file cut off in the middle.
    g::LoadProgramSettings();
    g::GlobalContactLists.push_back(HostileContactList(QStringLiteral("Precious"), 50));
    ASSERT_TRUE(g::SaveProgramSettings());
    QByteArray full = ReadAll(path);
    const QByteArray truncated = full.left(full.size() / 2);
    WriteAll(path, truncated);

    Reload();
    ASSERT_EQ(messages.Messages().size(), 1u); // could not be read
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("Error Code:")));
    EXPECT_TRUE(g::ProgramSettingsFileKept());
    // The program is usable with defaults.
    EXPECT_EQ(g::mSMTPPort, 25);
    EXPECT_EQ(g::MailboxBounceMatches.size(), 6u);
    EXPECT_TRUE(g::GlobalContactLists.empty());

    EXPECT_FALSE(g::SaveProgramSettings());
    EXPECT_FALSE(g::SaveProgramSettings());
    EXPECT_EQ(ReadAll(path), truncated);
    ASSERT_EQ(messages.Messages().size(), 2u); // told once
    EXPECT_TRUE(messages.Messages()[1].message.contains(QStringLiteral("has not been replaced")));
}

TEST_F(ProgramSettingsTest, GlobalListLookupsAndEditors)
{
    EXPECT_EQ(g::FindGlobalContactList(1), -1);
    for (int i = 0; i < 3; ++i) {
        auto list = ContactList::Create();
        list->UniqueID = g::NextContactListID();
        g::GlobalContactLists.push_back(list);
    }
    EXPECT_EQ(g::FindGlobalContactList(2), 1);
    EXPECT_EQ(g::FindGlobalContactList(9), -1);
    EXPECT_EQ(g::NextContactListID(), 4);
    EXPECT_EQ(g::NextVariableListID(), 1);

    std::vector<int32_t> openIds;
    std::vector<ContactListRef> copies;
    g::SetContactListEditorOpener(
        { [&](int32_t id) { return std::find(openIds.begin(), openIds.end(), id) != openIds.end(); },
            [&](ContactListRef copy) {
                openIds.push_back(copy->UniqueID);
                copies.push_back(copy);
            } });
    g::OpenGlobalListEditor(true, 2);
    g::OpenGlobalListEditor(true, 2); // brought forward, not opened again
    g::OpenGlobalListEditor(true, 7); // no such list
    g::OpenGlobalListEditor(false, 2); // no variable editor installed
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0], g::GlobalContactLists[1]); // the editor works on a copy
    copies[0]->Name = QStringLiteral("edited, not saved");
    EXPECT_EQ(g::GlobalContactLists[1]->Name, QString());
    g::SetContactListEditorOpener({});
}

TEST_F(ProgramSettingsTest, MalformedAddresses)
{
    const QString pattern = QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$");
    struct Case {
        const char* pattern;
        const char* address;
        bool malformed;
    } cases[] = {
        { nullptr, "ann@example.org", false }, { nullptr, "ann@@example.org", true },
        { nullptr, "ann@example.org\r\nBcc: x@y.z", true },
        { "[", "ann@@example.org", false }, // a broken pattern flags nothing
        { "[", "ann @example.org", true }, // but white space always counts
        { ".*", "a\tb@c.d", true }, // a tab
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            g::IsMalformedEMail(c.pattern ? QString::fromLatin1(c.pattern) : pattern, QString::fromLatin1(c.address)),
            c.malformed)
            << c.address;
    EXPECT_TRUE(g::IsMalformedEMail(QStringLiteral(".*"), QStringLiteral("a") + QChar(0) + QStringLiteral("@b.c")));
}

TEST_F(ProgramSettingsTest, PicturesLoadInOrderAndStopAtTheFirstMissing)
{
    ASSERT_TRUE(g::LoadPictures());
    EXPECT_FALSE(g::picToolbarSubscribePage.isNull());
    EXPECT_EQ(g::iconGlobalList, g::picListGlobal);

    // A data folder without picToolbarFind.png stops the start.
    const QString data = home.File(QStringLiteral("data-copy"));
    for (const char* sub : { "imgGeneral", "imgToolbarButtons" }) {
        QDir().mkpath(data + QLatin1Char('/') + QLatin1String(sub));
        const QDir src(DataDirectory() + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& f : src.entryList(QDir::Files))
            if (f != QLatin1String("picToolbarFind.png"))
                QFile::copy(src.filePath(f), data + QLatin1Char('/') + QLatin1String(sub) + QLatin1Char('/') + f);
    }
    const QByteArray saved = qgetenv("QV_DATA_DIR_OVERRIDE");
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(data));
    g::ResetForTests();
    g::picToolbarFlag = QImage();
    g::picToolbarFind = QImage();
    g::iconGlobalList = QImage();
    EXPECT_FALSE(g::LoadPictures());
    EXPECT_FALSE(g::picToolbarEdit.isNull());
    EXPECT_TRUE(g::picToolbarFlag.isNull()); // later pictures are not loaded
    qputenv("QV_DATA_DIR_OVERRIDE", saved);
}
