// Exceptions that escape event handlers reach the crash handler through the
// program's application class.
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include "app/AppServices.h"
#include "app/QuillvaneApplication.h"
#include "app/SharedGlobals.h"
#include "app/wndCrashQuit.h"
#include "app/wndCrashReporter.h"
#include "framework/Exceptions.h"

#include "ui/controls/TextAreaUndo.h"
#include <QEvent>
#include <QPushButton>
#include <stdexcept>

using namespace qv;
using qv::test::RunUntil;
using qv::test::WhenModalShows;

namespace
{

// An object whose event handler fails.
class FailingObject : public QObject
{
protected:
    void customEvent(QEvent*) override { throw NilObjectException(QStringLiteral("no document"), 7); }
};

TEST(CrashHandling, ExceptionInEventHandlerOpensReporterAndKeepOpenRunsOn)
{
    ScopedServices services;
    int quits = 0;
    Services().QuitImmediately = [&quits] { ++quits; };

    FailingObject failing;
    QString log;
    int declinedWhileOpen = 0;
    bool afterSecondFailure = false;
    WhenModalShows<wndCrashReporter>([&](wndCrashReporter* r) {
        log = r->txtCrashReport()->toPlainText();
        // Another failure while the reporter is up is declined and opens nothing.
        QTimer::singleShot(0, [&] {
            ++declinedWhileOpen;
            throw std::runtime_error("second failure");
        });
        QTimer::singleShot(1, [&, r] {
            afterSecondFailure = true;
            WhenModalShows<wndCrashQuit>([](wndCrashQuit* q) { q->btnKeepOpen()->click(); });
            r->btnQuit()->click();
        });
    });
    // An event whose handler fails, delivered by the event loop.
    bool resumed = false;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTimer::singleShot(0, [&resumed] { resumed = true; });
    EXPECT_TRUE(RunUntil([&] { return resumed && afterSecondFailure && !SharedGlobals::bHandlingCrash; }));

    EXPECT_TRUE(log.startsWith("Error Type: qv::NilObjectException\n")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("\n\nno document\nError Number: 7")) << log.toStdString();
    EXPECT_EQ(declinedWhileOpen, 1);
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(SharedGlobals::bHandlingCrash);

    // The program runs on: events are still delivered, and a later failure
    // opens a fresh report.
    QString second;
    WhenModalShows<wndCrashReporter>([&](wndCrashReporter* r) {
        second = r->txtCrashReport()->toPlainText();
        WhenModalShows<wndCrashQuit>([](wndCrashQuit* q) { q->btnKeepOpen()->click(); });
        r->close();
    });
    QTimer::singleShot(0, [] { throw std::out_of_range("row 12"); });
    EXPECT_TRUE(RunUntil([&] { return !second.isEmpty() && !SharedGlobals::bHandlingCrash; }));
    EXPECT_TRUE(second.startsWith("Error Type: std::out_of_range\n"));
    EXPECT_TRUE(second.endsWith("\n\nrow 12\nError Number: 0"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QuillvaneApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
