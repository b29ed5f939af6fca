// The background XML writer: order, coalescing of quick saves, failures
// reported on the owner's thread, and no write lost when it goes away.
#include "model/XMLFileWriter.h"
#include "model/XMLFiles.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

using namespace qv;
using namespace qv::test;

namespace
{

class XMLFileWriterTest : public ::testing::Test
{
protected:
    TempHome home;
    MessageRecorder messages;
    std::mutex mutex;
    std::vector<QString> ran; // "file:number", in the order written
    std::promise<void> gate;
    std::shared_future<void> opened { gate.get_future().share() };
    std::promise<void> atGate;

    // Submits the first write, which waits at the gate, and returns once it
    // is under way.
    void SubmitHeld(XMLFileWriter& writer, const QString& file, int number)
    {
        writer.Submit(File(file + QStringLiteral(".xml")), Numbered(file, number, true));
        atGate.get_future().wait();
    }

    // A write of number to file; the first one waits at the gate, so that
    // the test can queue others behind it.
    XMLFileWriter::Write Numbered(const QString& file, int number, bool waitAtGate = false)
    {
        return [this, file, number, waitAtGate](XMLOut& out) {
            if (waitAtGate) {
                atGate.set_value();
                opened.wait();
            }
            {
                std::lock_guard lock(mutex);
                ran.push_back(file + u':' + QString::number(number));
            }
            out.Open("saved");
            AppendXMLIntegerElement(out, "number", number);
            out.Close();
        };
    }
    FolderItem File(const QString& name) const { return FolderItem(home.File(name)); }
    int Stored(const QString& name) const
    {
        return ReadXMLFile(File(name), false).GetInteger(QStringLiteral("number"), -1);
    }
    std::vector<QString> Ran()
    {
        std::lock_guard lock(mutex);
        return ran;
    }
};

} // namespace

TEST_F(XMLFileWriterTest, QuickSavesAreCoalescedAndTheLastStateIsWritten)
{
    XMLFileWriter writer;
    SubmitHeld(writer, "a", 1);
    // While the first write is under way, thirty more states of a, and b's.
    for (int n = 2; n <= 30; ++n) {
        writer.Submit(File("a.xml"), Numbered("a", n));
        if (n == 10)
            writer.Submit(File("b.xml"), Numbered("b", n));
    }
    EXPECT_TRUE(writer.Busy());
    gate.set_value();
    const XMLFileWriter::Outcome outcome = writer.Finish();
    EXPECT_TRUE(outcome.saved);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_FALSE(writer.Busy());
    // The first, b's (queued before the last state of a), then a's last one:
    // no later state is overtaken by an earlier one.
    EXPECT_EQ(Ran(), (std::vector<QString> { "a:1", "b:10", "a:30" }));
    EXPECT_EQ(writer.WritesDone(), 3);
    EXPECT_EQ(Stored("a.xml"), 30);
    EXPECT_EQ(Stored("b.xml"), 10);
    // Nothing left behind but the two files: the temporary files of the
    // writes that gave way are gone too.
    EXPECT_EQ(QDir(home.Path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_EQ(QDir(SpecialFolder::Temporary().Child(QStringLiteral("Quillvane")).NativePath())
                  .entryList(QDir::Files | QDir::Hidden)
                  .size(),
        0);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(XMLFileWriterTest, AFailureNobodyWaitsForIsReportedOnTheOwnersThread)
{
    const QString folder = home.File(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const FolderItem destination(folder + QStringLiteral("/settings.xml"));
    test::WriteAll(destination.NativePath(), "old");

    // What the synchronous save tells the user for the same failure.
    QString told;
    {
        ReadOnlyFolder locked(folder);
        ASSERT_TRUE(locked.ok);
        pugi::xml_document doc;
        doc.append_child("saved");
        FolderItem d = destination;
        EXPECT_FALSE(SaveXMLFile(&doc, d, false));
        ASSERT_EQ(messages.Messages().size(), 1u);
        told = messages.Messages()[0].message;
        messages.Clear();

        XMLFileWriter writer;
        std::vector<std::pair<QString, bool>> reported; // message, on the owner's thread
        writer.SetFailureReporter([&](const QString& m) {
            reported.emplace_back(m, QThread::currentThread() == QCoreApplication::instance()->thread());
        });
        writer.Submit(destination, Numbered("settings", 1));
        ASSERT_TRUE(RunUntil([&] { return !reported.empty(); }));
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].first, told);
        EXPECT_TRUE(reported[0].second);
        // Reported once: Finish has nothing more to tell.
        const XMLFileWriter::Outcome outcome = writer.Finish();
        EXPECT_FALSE(outcome.saved);
        EXPECT_TRUE(outcome.message.isEmpty());

        // A caller that waits gets the message itself, and the reporter
        // stays quiet.
        writer.Submit(destination, Numbered("settings", 2));
        const XMLFileWriter::Outcome waited = writer.Finish();
        EXPECT_FALSE(waited.saved);
        EXPECT_EQ(waited.message, told);
        QCoreApplication::processEvents();
        EXPECT_EQ(reported.size(), 1u);
    }
    EXPECT_EQ(test::ReadAll(destination.NativePath()), QByteArray("old"));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(XMLFileWriterTest, GoingAwayFinishesTheQueuedWrites)
{
    {
        XMLFileWriter writer;
        SubmitHeld(writer, "a", 1);
        writer.Submit(File("b.xml"), Numbered("b", 2));
        writer.Submit(File("a.xml"), Numbered("a", 3));
        gate.set_value();
    }
    EXPECT_EQ(Ran(), (std::vector<QString> { "a:1", "b:2", "a:3" }));
    EXPECT_EQ(Stored("a.xml"), 3);
    EXPECT_EQ(Stored("b.xml"), 2);
}
