/*
 * Runs the two crash windows one after the other, each modally. The quit window's answer then
 * either ends the process at once or returns control to the interrupted program.
 */
#include "app/CrashHandler.h"

#include "app/AppServices.h"
#include "app/SharedGlobals.h"
#include "app/wndCrashQuit.h"
#include "app/wndCrashReporter.h"

#include "ui/controls/TextAreaUndo.h"

namespace qv::SharedGlobals
{

bool HandleUnhandledException(const CrashInfo& info)
{
    if (bHandlingCrash)
        return false;
    // The flag is set before any window is made, so an exception raised while the windows are up
    // is declined instead of entering this handler again.
    bHandlingCrash = true;

    auto* reporter = new wndCrashReporter();
    reporter->txtCrashReport()->setPlainText(CrashLogText(info));
    reporter->ShowModal();

    int choice = 0;
    auto* ask = new wndCrashQuit();
    QObject::connect(ask, &wndCrashQuit::Closing, [&choice](int c) { choice = c; });
    ask->ShowModal();

    // A choice of 1 means quit. The service entry comes first so that tests can replace ending the
    // process.
    if (choice == 1) {
        if (const auto& quit = Services().QuitImmediately)
            quit();
        else
            QuitImmediately();
    }
    bHandlingCrash = false;
    return true;
}

bool HandleUnhandledException(std::exception_ptr exception, const QStringList& fallbackStack)
{
    if (bHandlingCrash)
        return false;
    return HandleUnhandledException(CrashInfoFromException(exception, fallbackStack));
}

} // namespace qv::SharedGlobals
