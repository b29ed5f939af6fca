#include "app/QuillvaneApplication.h"

#include "app/CrashHandler.h"
#include "framework/StackTrace.h"

#include <cstdio>

namespace qv
{

namespace
{
// Handles one caught exception; false when the crash handler declined it.
bool handleCaught(std::exception_ptr exception)
{
    // Only exceptions of other kinds than the program's own need this stack;
    // it shows where the exception was caught.
    const QStringList here = StackTrace::Capture(1).Entries();
    if (SharedGlobals::HandleUnhandledException(exception, here))
        return true;
    const CrashInfo info = CrashInfoFromException(exception);
    std::fprintf(stderr, "Unhandled exception while a crash is being handled, dropped: %s: %s\n",
        qPrintable(info.ClassName), qPrintable(info.Message));
    return false;
}
} // namespace

QuillvaneApplication::QuillvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool QuillvaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleCaught(std::current_exception());
        return false;
    }
}

int QuillvaneApplication::Exec()
{
    for (;;) {
        try {
            return QApplication::exec();
        } catch (...) {
            handleCaught(std::current_exception());
        }
    }
}

} // namespace qv
