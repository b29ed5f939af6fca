#pragma once

#include <QAbstractSocket>
#include <QString>

namespace qv
{

// Socket failure codes shared by the SMTP, POP3 and HTTP sockets: the classic
// TCP socket codes (100-108), then the program's own (110 on). Each socket
// names them in its own constants; the values are these.
namespace SocketError
{
constexpr int kOpenDriverError = 100;
constexpr int kLostConnection = 102;
constexpr int kNameResolutionError = 103;
constexpr int kAddressInUseError = 105;
constexpr int kInvalidStateError = 106;
constexpr int kInvalidPortError = 107;
constexpr int kOutOfMemoryError = 108;
constexpr int kConnectionRefusedError = 110;
constexpr int kTimeoutError = 111;
constexpr int kTlsError = 112; // handshake failed or the certificate was refused
constexpr int kProtocolError = 113; // a reply that breaks the protocol
constexpr int kNetworkError = 114;
// HTTP only.
constexpr int kTooManyRedirects = 115;
constexpr int kInvalidRequestError = 116;
constexpr int kFileError = 117;
// SMTP only.
constexpr int kStartTlsUnavailable = 118;
constexpr int kAuthenticationUnavailable = 119;
constexpr int kSessionRefused = 120; // the server refused the session (greeting, EHLO/HELO, AUTH)
} // namespace SocketError

// The shared code of a failure a QAbstractSocket reports. A close by the
// other side (RemoteHostClosedError) gives kLostConnection; each socket
// decides itself whether that is a failure or the end of its session.
int SocketFailureCode(QAbstractSocket::SocketError error);

// The text for a socket error code: a title line naming the error and its
// code, an empty line, and an explanation; empty for 101, 102 and 104. Every
// non-empty result has its title alone on the first line ("Unknown Socket
// Error" for codes without a text), so a caller may keep only that line.
QString SocketErrorText(int code);

} // namespace qv
