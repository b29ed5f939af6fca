#pragma once

#include "framework/FolderItem.h"

namespace qv
{

// A temporary file (as NewTempFile makes them, named "VRXTemp-" and 20
// random characters, with the extension ".held") that its maker holds for
// as long as this object lives: an advisory lock (flock) on the file, which
// the system drops when the process ends, however it ends. So a file left
// behind by a write that was killed part-way (as large as the file it was
// to replace) can be told from one a running write (of this or another
// running copy of the program) still needs: RemoveStale removes the first
// kind and never the second.
//
// The lock stays with the file's content when the file is renamed over its
// destination; the holder only closes it. Move-only.
class HeldTempFile
{
public:
    HeldTempFile() = default;
    ~HeldTempFile();
    HeldTempFile(HeldTempFile&& other) noexcept;
    HeldTempFile& operator=(HeldTempFile&& other) noexcept;
    HeldTempFile(const HeldTempFile&) = delete;
    HeldTempFile& operator=(const HeldTempFile&) = delete;

    // A new, empty, held file in the temporary files' folder; nil (File()
    // nil) when none can be made there.
    static HeldTempFile Create();

    const FolderItem& File() const { return file_; }
    bool IsNil() const { return file_.IsNil(); }
    // Lets the file go: the lock ends; the file itself is not touched.
    void Release();

    // Removes every held temporary file in folder that nobody holds any
    // more; returns how many it removed. Any thread; touches nothing else.
    static int RemoveStale(const FolderItem& folder);

private:
    FolderItem file_;
    int lock_ = -1;
};

} // namespace qv
