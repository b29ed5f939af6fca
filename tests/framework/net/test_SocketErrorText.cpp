// Socket error code to user text.

#include "framework/net/SocketErrorText.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace
{

// Walks a table of codes and checks each text's title line, its count of blank-line-separated
// blocks and, where given, the exact last block. Codes whose text is empty skip every other check.
TEST(SocketErrorText, TitlesExplanationsAndEmptyCodes)
{
    struct Case {
        int code;
        const char* firstLine; // nullptr: the whole text is empty
        // A null lastLine leaves the last block unchecked. The blocks field is the expected number
        // of paragraphs that "\n\n" separates.
        const char* lastLine;
        int blocks;
    };
    // The table has three kinds of code: codes with their own text, codes 101, 102 and 104 whose
    // text is empty, and codes outside the set (0, -1, 999). Those last ones fall back to "Unknown
    // Socket Error" with "Code: n" as the second block. Code 108 is the only one with three
    // blocks.
    const Case cases[] = {
        { 100, "OpenDriverError (Code 100)", nullptr, 2 },
        { 101, nullptr, nullptr, 0 },
        { 102, nullptr, nullptr, 0 },
        { 104, nullptr, nullptr, 0 },
        { 103, "NameResolutionError (Code 103)",
            "Unable to resolve the address that was specified. A prime example of this would be a mistyped IP "
            "address, or a domain name of an unknown or unreachable host. This could be casued by a lack of an "
            "Internet connection if trying to connect to a web site.",
            2 },
        { 105, "AddressInUseError (Code 105)", nullptr, 2 },
        { 106, "InvalidStateError (Code 106)", "The socket is not in the proper state to perform the requested option.",
            2 },
        { 107, "InvalidPortError (Code 107)", nullptr, 2 },
        { 108, "OutOfMemoryError (Code 108)",
            "Please quit other applications to free up system memory and then try again.", 3 },
        { 112, "SecureConnectionError (Code 112)", nullptr, 2 },
        { 0, "Unknown Socket Error", "Code: 0", 2 },
        { -1, "Unknown Socket Error", "Code: -1", 2 },
        { 999, "Unknown Socket Error", "Code: 999", 2 },
    };
    for (const Case& c : cases) {
        const QString text = qv::SocketErrorText(c.code);
        // Empty text has to be tested before the split, because QString::split on an empty string
        // yields one empty block, not none.
        if (!c.firstLine) {
            EXPECT_TRUE(text.isEmpty()) << c.code;
            continue;
        }
        const QStringList blocks = text.split(QStringLiteral("\n\n"));
        EXPECT_EQ(blocks.size(), c.blocks) << c.code;
        // section(u'\n', 0, 0) keeps the text up to the first newline, so the title must stand on
        // a line of its own.
        EXPECT_EQ(text.section(u'\n', 0, 0), QString::fromUtf8(c.firstLine)) << c.code;
        if (c.lastLine) {
            EXPECT_EQ(blocks.last(), QString::fromUtf8(c.lastLine)) << c.code;
        }
        // No block may hold a single newline. Every paragraph is therefore one line, and with the
        // title check above, the title is the whole first block.
        for (const QString& b : blocks)
            EXPECT_FALSE(b.contains(u'\n')) << c.code;
    }
}

} // namespace

namespace
{

// The program's own codes, shared by the SMTP, POP3 and HTTP sockets, each
// have a text of their own whose title names the code.
TEST(SocketErrorText, EverySharedCodeHasItsOwnText)
{
    // The range covers the ten codes 110 through 119 inclusive. Only the "(Code n)" ending is
    // checked, so the name in front of it may be anything.
    for (int code = 110; code <= 119; ++code) {
        const QString title = qv::SocketErrorText(code).section(u'\n', 0, 0);
        EXPECT_TRUE(title.endsWith(QStringLiteral("(Code %1)").arg(code))) << code << " " << title.toStdString();
    }
}

// Several Qt errors collapse onto one shared code. Both SSL failures give kTlsError, and
// UnknownSocketError falls to kNetworkError like NetworkError itself.
TEST(SocketErrorText, SocketFailuresMapToTheSharedCodes)
{
    namespace E = qv::SocketError;
    const struct {
        QAbstractSocket::SocketError error;
        int code;
    } cases[] = {
        { QAbstractSocket::ConnectionRefusedError, E::kConnectionRefusedError },
        { QAbstractSocket::RemoteHostClosedError, E::kLostConnection },
        { QAbstractSocket::HostNotFoundError, E::kNameResolutionError },
        { QAbstractSocket::SocketTimeoutError, E::kTimeoutError },
        { QAbstractSocket::AddressInUseError, E::kAddressInUseError },
        { QAbstractSocket::SocketResourceError, E::kOutOfMemoryError },
        { QAbstractSocket::OperationError, E::kInvalidStateError },
        { QAbstractSocket::SslHandshakeFailedError, E::kTlsError },
        { QAbstractSocket::SslInternalError, E::kTlsError },
        { QAbstractSocket::NetworkError, E::kNetworkError },
        { QAbstractSocket::UnknownSocketError, E::kNetworkError },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::SocketFailureCode(c.error), c.code) << c.error;
}

} // namespace
