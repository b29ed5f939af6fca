#pragma once

#include "app/CrashLog.h"

#include <exception>

namespace qv::SharedGlobals
{

// Where every exception ends that no code of the program caught. Writes the
// crash log into a new crash report window and shows it modally (the user
// may send a report); once it has closed, asks through the crash quit window
// whether to end the program at once (the process ends here, nothing saved)
// or to keep it open.
//
// Returns true when the exception was handled (the program goes on, the
// interrupted event handler is abandoned) and false when it was declined:
// a crash is already being handled (bHandlingCrash). An exception raised
// while the windows are made propagates and leaves bHandlingCrash set, so
// that every later crash is declined.
bool HandleUnhandledException(const CrashInfo& info);
bool HandleUnhandledException(std::exception_ptr exception, const QStringList& fallbackStack = {});

} // namespace qv::SharedGlobals
