#pragma once

#include <QStringList>
#include <vector>

namespace qv
{

// A call stack recorded at one moment: the return addresses only, so that
// recording is cheap (exceptions record one when they are made). Entries()
// turns them into readable lines on demand: the demangled function name and
// offset with the module it lives in, or the module and offset when the
// function has no exported name.
class StackTrace
{
public:
    StackTrace() = default;

    // The stack of the caller; skip leaves out that many innermost frames
    // besides Capture itself. At most kMaximumFrames frames are kept.
    static StackTrace Capture(int skip = 0);

    static constexpr int kMaximumFrames = 64;

    bool IsEmpty() const { return frames_.empty(); }
    int Size() const { return static_cast<int>(frames_.size()); }
    // One line per frame, innermost first.
    QStringList Entries() const;

    // A symbol line as the C library prints it ("module(mangled+0x1f) [0x...]")
    // in readable form ("function + 0x1f (module)"); other lines unchanged.
    static QString ReadableFrame(const char* symbolLine);

private:
    std::vector<void*> frames_;
};

} // namespace qv
