/*
 * Checks StackTrace. ReadableFrame turns one raw frame line into a readable form, demangling the
 * symbol and putting the module in parentheses after it. Capture returns a trace whose size stays
 * within kMaximumFrames and matches its entry count.
 */
#include "framework/StackTrace.h"

#include <gtest/gtest.h>

using qv::StackTrace;

TEST(StackTrace, ReadableFrames)
{
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        { "./quillvane(_ZN2qv3App10Event_OpenEv+0x1f) [0x55d1]", "qv::App::Event_Open() + 0x1f (./quillvane)" },
        { "/lib/libc.so.6(__libc_start_main+0x85) [0x7f00]", "__libc_start_main + 0x85 (/lib/libc.so.6)" },
        { "./quillvane(+0xd484ea) [0x55d1]", "./quillvane + 0xd484ea" },
        { "/lib/x(not_a_mangled_name) [0x1]", "not_a_mangled_name (/lib/x)" },
        { "[0x7f0012]", "[0x7f0012]" },
        { "", "" },
    };
    // Each line goes through ReadableFrame on its own, and the line is streamed into the failure
    // so a mismatch names its case.
    for (const Case& c : cases)
        EXPECT_EQ(StackTrace::ReadableFrame(c.line).toStdString(), c.expected) << c.line;
}

TEST(StackTrace, CaptureKeepsFramesUpToTheLimit)
{
    const StackTrace here = StackTrace::Capture();
    EXPECT_FALSE(here.IsEmpty());
    EXPECT_LE(here.Size(), StackTrace::kMaximumFrames);
    EXPECT_EQ(here.Entries().size(), here.Size());
    EXPECT_TRUE(StackTrace().Entries().isEmpty());
}
