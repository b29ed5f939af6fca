// The one rule for a port: a whole number from 1 to 65535.
#include "framework/PortNumber.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(PortNumber, ATextNamesAPortFrom1To65535OrNone)
{
    const struct {
        const char* text;
        int port; // 0: none
    } cases[] = {
        { "25", 25 },
        { " 587 ", 587 },
        { "025", 25 },
        { "1", 1 },
        { "65535", 65535 },
        { "0", 0 },
        { "65536", 0 },
        { "70000", 0 },
        { "-25", 0 },
        { "", 0 },
        { "25a", 0 },
        { "0x19", 0 },
        { "2 5", 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortNumber::FromText(QString::fromLatin1(c.text)), c.port) << c.text;
        // IsPort agrees with FromText; zero, the "none" value, is never a port.
        EXPECT_EQ(PortNumber::IsPort(c.port), c.port != 0) << c.text;
    }
    // IsPort takes a 64-bit value, and one whose low 32 bits are 25 is still refused, so the check
    // does not truncate to int.
    EXPECT_FALSE(PortNumber::IsPort(int64_t(1) << 32 | 25));
}
