#pragma once

#include "framework/StackTrace.h"

#include <QString>
#include <stdexcept>

namespace qv {

// The program's exception kinds. Routines that the design has raise an
// exception raise one of these; callers that can show a message catch them.
class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const QString& message, int errorNumber = 0)
        : std::runtime_error(message.toStdString()), message_(message), errorNumber_(errorNumber),
          stack_(StackTrace::Capture()) {}
    const QString& Message() const { return message_; }
    int ErrorNumber() const { return errorNumber_; }
    // Name of the kind, as shown in error trails and crash reports.
    virtual QString KindName() const { return QStringLiteral("RuntimeException"); }
    // Throws a copy of this exception as its own kind.
    [[noreturn]] virtual void Raise() const { throw *this; }

    // The error trail: one line end and one location label for each routine
    // that passed this exception on (see util/ErrorTrail.h). It lives and dies
    // with the exception object.
    const QString& Trail() const { return trail_; }
    void SetTrail(const QString& trail) { trail_ = trail; }

    // The call stack where the exception was made (copies keep it).
    const StackTrace& Stack() const { return stack_; }

private:
    QString message_;
    int errorNumber_;
    QString trail_;
    StackTrace stack_;
};

#define QV_EXCEPTION_KIND(Name)                                                                          \
    class Name : public RuntimeException {                                                               \
    public:                                                                                              \
        using RuntimeException::RuntimeException;                                                        \
        QString KindName() const override { return QStringLiteral(#Name); }                             \
        [[noreturn]] void Raise() const override { throw *this; }                                        \
    };

QV_EXCEPTION_KIND(NilObjectException)
QV_EXCEPTION_KIND(OutOfBoundsException)
QV_EXCEPTION_KIND(OutOfMemoryException)
QV_EXCEPTION_KIND(UnsupportedFormatException)
QV_EXCEPTION_KIND(UnsupportedOperationException)
QV_EXCEPTION_KIND(InvalidArgumentException)
QV_EXCEPTION_KIND(XmlException)
QV_EXCEPTION_KIND(IOException)
QV_EXCEPTION_KIND(KeyNotFoundException)
QV_EXCEPTION_KIND(TypeMismatchException)
QV_EXCEPTION_KIND(DatabaseException)
QV_EXCEPTION_KIND(ThreadEndException)
// A user-interface call made from a thread other than the user-interface thread.
QV_EXCEPTION_KIND(ThreadAccessingUIException)

#undef QV_EXCEPTION_KIND

} // namespace qv
