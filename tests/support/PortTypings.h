#pragma once

#include <vector>

namespace qv::test
{

// Texts the user types into an emptied port field, the text the field then
// shows and the port it names (0: none, and a settings field keeps the port
// it had). Every port field of the program takes them alike.
struct PortTyping {
    const char* typed;
    const char* shown;
    int port;
};

inline const std::vector<PortTyping>& PortTypings()
{
    static const std::vector<PortTyping> typings = {
        { "587", "587", 587 },
        { "025", "025", 25 }, // leading zeros name the same port
        { "00110", "00110", 110 },
        { "65535", "65535", 65535 },
        { "65536", "6553", 6553 }, // the digit that passes 65535 is refused
        { "99999", "9999", 9999 },
        { "0", "0", 0 }, // on its way to a port, but none yet
        { "x1", "1", 1 }, // digits only
        { "2 5", "25", 25 },
        { "123456", "12345", 12345 }, // five digits at most
        { "", "", 0 },
    };
    return typings;
}

} // namespace qv::test
