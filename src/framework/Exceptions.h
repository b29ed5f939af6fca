#pragma once

#include <QString>
#include <stdexcept>

namespace qv {

// The program's exception kinds. Routines that the design has raise an
// exception raise one of these; callers that can show a message catch them.
class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const QString& message, int errorNumber = 0)
        : std::runtime_error(message.toStdString()), message_(message), errorNumber_(errorNumber) {}
    const QString& Message() const { return message_; }
    int ErrorNumber() const { return errorNumber_; }
    // Name of the kind, as shown in error trails and crash reports.
    virtual QString KindName() const { return QStringLiteral("RuntimeException"); }

private:
    QString message_;
    int errorNumber_;
};

#define QV_EXCEPTION_KIND(Name)                                                                          \
    class Name : public RuntimeException {                                                               \
    public:                                                                                              \
        using RuntimeException::RuntimeException;                                                        \
        QString KindName() const override { return QStringLiteral(#Name); }                             \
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

#undef QV_EXCEPTION_KIND

} // namespace qv
