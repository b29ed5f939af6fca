/*
 * Maps a QAbstractSocket failure to the program's shared socket error codes and turns any such
 * code into user-facing text. SocketFailureCode folds Qt's many error values into the few codes
 * that SocketErrorText has texts for. Neither function keeps state; a socket usually passes the
 * result of the first into the second.
 */
#include "framework/net/SocketErrorText.h"

namespace qv
{

int SocketFailureCode(QAbstractSocket::SocketError error)
{
    // Several Qt errors share one code: both unsupported-operation errors give 106, and all three
    // TLS errors give 112. Any value not listed here, such as QAbstractSocket::NetworkError or
    // UnknownSocketError, gives 114.
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        // This gives 102, and SocketErrorText returns an empty string for 102, so a close by the
        // other side has no text of its own.
        return SocketError::kLostConnection;
    case QAbstractSocket::HostNotFoundError:
        return SocketError::kNameResolutionError;
    case QAbstractSocket::ConnectionRefusedError:
        return SocketError::kConnectionRefusedError;
    case QAbstractSocket::AddressInUseError:
        return SocketError::kAddressInUseError;
    case QAbstractSocket::SocketTimeoutError:
        return SocketError::kTimeoutError;
    case QAbstractSocket::SocketResourceError:
        return SocketError::kOutOfMemoryError;
    case QAbstractSocket::UnsupportedSocketOperationError:
    case QAbstractSocket::OperationError:
        return SocketError::kInvalidStateError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return SocketError::kTlsError;
    default:
        return SocketError::kNetworkError;
    }
}

QString SocketErrorText(int code)
{
    // Every non-empty result starts with a title line, then an empty line, then the explanation.
    const QString nl = QStringLiteral("\n");
    // text captures nl by reference, so it is only valid while this call runs. For example,
    // text("X (Code 1)", "Y") gives "X (Code 1)\n\nY".
    const auto text = [&](const char* title, const char* explanation) {
        return QString::fromUtf8(title) + nl + nl + QString::fromUtf8(explanation);
    };
    switch (code) {
    case 100:
        return text("OpenDriverError (Code 100)",
            "There was an error opening and initializing the socket driver. Either Open Transport (on the "
            "Macintosh), or WinSock (on Windows) is not installed, or the version is too early.");
    // These codes deliberately have no text. SocketFailureCode can produce 102, which gives an
    // empty result here.
    case 101:
    case 102:
    case 104:
        return QString();
    case 103:
        return text("NameResolutionError (Code 103)",
            "Unable to resolve the address that was specified. A prime example of this would be a mistyped "
            "IP address, or a domain name of an unknown or unreachable host. This could be casued by a lack "
            "of an Internet connection if trying to connect to a web site.");
    case 105:
        return text("AddressInUseError (Code 105)",
            "Cannot use the socket to connect on the port specified, because that port is already in use by "
            "another application.");
    case 106:
        return text(
            "InvalidStateError (Code 106)", "The socket is not in the proper state to perform the requested option.");
    case 107:
        return text("InvalidPortError (Code 107)",
            "The port specified for the socket to be used is invalid. This could mean that the port number "
            "is less than 0, or greater than 65,535. It could also mean that you do not have enough "
            "privileges to bind to that port. This happens under Mac OS X and Linux if you are not running "
            "as root and try to bind to a port below 1024. You can only bind to ports less than 1024 if you "
            "have root privileges. A normal 'Admin' user does not have root privileges.");
    // This is the only case that adds a third paragraph, after the explanation, so the title still
    // stands alone on the first line.
    case 108:
        return text("OutOfMemoryError (Code 108)",
                   "The application no longer has sufficient memory to use the socket requested.")
            + nl + nl + QStringLiteral("Please quit other applications to free up system memory and then try again.");
    // The codes from 110 on are the program's own socket failures (time-outs,
    // certificate checks, malformed replies), which the classic table lacks.
    case 110:
        return text("ConnectionRefusedError (Code 110)",
            "The server refused the connection. Check the server address and port, and that the server is "
            "running.");
    case 111:
        return text("TimeoutError (Code 111)",
            "The server did not answer in time. Check your Internet connection and the server address, then "
            "try again.");
    case 112:
        return text("SecureConnectionError (Code 112)",
            "A secure connection to the server could not be made: its certificate could not be verified, or "
            "it does not offer TLS 1.2 or later.");
    case 113:
        return text("ProtocolError (Code 113)", "The server sent a reply that could not be understood.");
    case 114:
        return text("NetworkError (Code 114)", "The connection failed because of a network error.");
    case 115:
        return text("TooManyRedirectsError (Code 115)", "The server redirected the request too many times.");
    case 116:
        return text("InvalidRequestError (Code 116)",
            "The request could not be sent: the address is not a valid http or https address, or a request "
            "header holds a line break.");
    case 117:
        return text("FileError (Code 117)", "The received data could not be written to the file.");
    case 118:
        return text("StartTLSError (Code 118)",
            "The server does not offer a secure connection (STARTTLS), which the account settings require.");
    case 119:
        return text("AuthenticationError (Code 119)",
            "The server offers no way to log in that the program can use, or the password would have gone "
            "over an unencrypted connection, which the account settings do not allow.");
    case 120:
        return text("SessionRefusedError (Code 120)",
            "The server refused the session before any message could be sent (at its greeting, at EHLO or "
            "at login).");
    // For example, code 999 gives "Unknown Socket Error", an empty line, then "Code: 999".
    default:
        return QStringLiteral("Unknown Socket Error") + nl + nl + QStringLiteral("Code: ") + QString::number(code);
    }
}

} // namespace qv
