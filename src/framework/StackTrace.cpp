/*
 * Records raw return addresses with backtrace and later turns them into text through
 * backtrace_symbols, parsing each symbol line and demangling its function name.
 */
#include "framework/StackTrace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <string>

namespace qv
{

StackTrace StackTrace::Capture(int skip)
{
    StackTrace trace;
    // One slot beyond the limit, so that after Capture's own frame is dropped up to kMaximumFrames
    // remain.
    void* frames[kMaximumFrames + 1];
    const int count = ::backtrace(frames, kMaximumFrames + 1);
    // A negative skip counts as zero.
    const int first = 1 + std::max(0, skip); // leave out Capture itself
    for (int i = first; i < count && static_cast<int>(trace.frames_.size()) < kMaximumFrames; ++i)
        trace.frames_.push_back(frames[i]);
    return trace;
}

QStringList StackTrace::Entries() const
{
    QStringList out;
    if (frames_.empty())
        return out;
    // backtrace_symbols returns one malloc'd block holding all the strings, freed once here; when
    // it fails each frame falls back to its hex address.
    std::unique_ptr<char*, decltype(&std::free)> symbols(
        ::backtrace_symbols(frames_.data(), static_cast<int>(frames_.size())), &std::free);
    for (size_t i = 0; i < frames_.size(); ++i) {
        if (symbols)
            out << ReadableFrame(symbols.get()[i]);
        else
            out << QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(frames_[i]), 0, 16);
    }
    return out;
}

QString StackTrace::ReadableFrame(const char* symbolLine)
{
    const std::string line = symbolLine ? symbolLine : "";
    const size_t open = line.find('(');
    const size_t close = line.find(')', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos)
        return QString::fromLocal8Bit(line.c_str());
    const std::string module = line.substr(0, open);
    const std::string inside = line.substr(open + 1, close - open - 1);
    const size_t plus = inside.rfind('+');
    // rfind takes the last "+", splitting "_Z3foov+0x1f" into name "_Z3foov" and offset "0x1f".
    std::string name = plus == std::string::npos ? inside : inside.substr(0, plus);
    const std::string offset = plus == std::string::npos ? std::string() : inside.substr(plus + 1);

    if (!name.empty()) {
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> demangled(
            abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
        // A name that does not demangle, such as a plain C function's, is kept as printed.
        if (status == 0 && demangled)
            name = demangled.get();
    }
    std::string text;
    // With no name, "module(+0x1f)" reads "module + 0x1f".
    if (name.empty())
        text = module + (offset.empty() ? std::string() : " + " + offset);
    else
        text = name + (offset.empty() ? std::string() : " + " + offset) + " (" + module + ")";
    return QString::fromLocal8Bit(text.c_str());
}

} // namespace qv
