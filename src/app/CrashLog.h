#pragma once

#include <QString>
#include <QStringList>
#include <exception>

namespace qv
{

// What the crash handler reports of an exception that no code caught.
struct CrashInfo {
    // Full class name of the exception ("qv::NilObjectException").
    QString ClassName;
    // Call stack where it was raised, innermost first; may be empty.
    QStringList Stack;
    QString Message;
    int ErrorNumber = 0;
};

// Reads the class, stack, message and number of a caught exception. The
// program's own exceptions carry the stack of the place they were made; for
// any other exception fallbackStack (recorded where it was caught) stands in.
// Never throws.
CrashInfo CrashInfoFromException(std::exception_ptr exception, const QStringList& fallbackStack = {});

// The crash log shown in the crash report window and sent with a report:
//   "Error Type: " and the class name
//   one stack entry per line (one empty line when the stack is empty)
//   an empty line and the message, only when the message is not empty
//   "Error Number: " and the number
// Lines end in "\n"; no line end after the last line.
QString CrashLogText(const CrashInfo& info);

} // namespace qv
