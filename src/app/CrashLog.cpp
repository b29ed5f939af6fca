/*
 * Turns a caught exception into a CrashInfo and formats that as the crash-log text. The class name
 * comes from demangling the exception's dynamic type.
 */
#include "app/CrashLog.h"

#include "framework/Exceptions.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace qv
{

namespace
{
QString demangledName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, which unique_ptr frees with std::free. On a
    // nonzero status the raw mangled name is used instead.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
    return QString::fromUtf8(type.name());
}
} // namespace

CrashInfo CrashInfoFromException(std::exception_ptr exception, const QStringList& fallbackStack)
{
    CrashInfo info;
    info.Stack = fallbackStack;
    if (!exception)
        return info;
    try {
        // Rethrowing is the only way to look inside an exception_ptr. The program's own exception
        // is caught first so that its recorded stack replaces the fallback stack.
        std::rethrow_exception(exception);
    } catch (const RuntimeException& e) {
        info.ClassName = demangledName(typeid(e));
        info.Stack = e.Stack().Entries();
        info.Message = e.Message();
        info.ErrorNumber = e.ErrorNumber();
    } catch (const std::exception& e) {
        info.ClassName = demangledName(typeid(e));
        info.Message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        info.ClassName = type ? demangledName(*type) : QStringLiteral("unknown exception");
    }
    return info;
}

QString CrashLogText(const CrashInfo& info)
{
    const QString lb = QStringLiteral("\n");
    QString text = QStringLiteral("Error Type: ") + info.ClassName;
    // An empty stack joins to an empty string, so one empty line still follows the class name.
    text += lb + info.Stack.join(lb);
    if (!info.Message.isEmpty())
        text += lb + lb + info.Message;
    text += lb + QStringLiteral("Error Number: ") + QString::number(info.ErrorNumber);
    return text;
}

} // namespace qv
