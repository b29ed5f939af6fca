/*
 * Turns a network error code into a user sentence: fixed codes map to their localized texts, codes
 * in the program's socket range borrow the explanation part of SocketErrorText, and anything else
 * becomes the code's decimal digits.
 */
#include "util/mServer.h"

#include "framework/net/SocketErrorText.h"

namespace qv::mServer
{

QString ErrorText(int32_t code)
{
    switch (code) {
    case 22:
        return mServer_kError22CouldNotConnectToServerCheckServerAddressAndTryAgain();
    case 100:
        return mServer_kCouldNotInitializeDriversMakeSureOpenTransportIsInstalledAndUpToDate();
    case 101:
        return mServer_kErrorOpeningConnection();
    case 102:
        return mServer_kConnectionDropped();
    case 103:
        return mServer_kDomainForAddressNotFoundMakeSureYourServerAddressIsCorrectAndThatYouAreConnectedToTheIntenet();
    case 105:
        return mServer_kAddressInUse();
    case 107:
        return mServer_kInvalidPortSpecifiedMakeSureYouHaveThePrivilagesToBindIt();
    case 301:
        return mServer_kTheUrlHasBeenMovedPermanentlyToANewLocation();
    case 302:
        return mServer_kTheUrlHasBeenMovedTemporarilyToANewLocation();
    case 403:
        return mServer_kYouDoNotHaveAuthorizationToAccessThisUrl();
    case 404:
        return mServer_kTheRequestedUrlCouldNotBeFound();
    case 500:
        return mServer_kInternalServerErrorTheServerEncounteredAnUnexpectedConditionWhichPreventedItFromFulfillingTheRequest();
    case 10002:
        return mServer_kExcludedByFilter();
    default:
        // The program's own socket codes (refused, time-out, TLS...) read as
        // the socket error texts explain them, from that one table.
        if (code >= SocketError::kConnectionRefusedError && code <= SocketError::kAuthenticationUnavailable) {
            // Example: a text "Title" followed by a blank line and "Explanation" gives
            // "Explanation"; a text with no blank line, or one starting "Unknown Socket Error",
            // falls through to the number.
            const QString text = SocketErrorText(code);
            const qsizetype gap = text.indexOf(QStringLiteral("\n\n"));
            if (gap >= 0 && !text.startsWith(QStringLiteral("Unknown Socket Error")))
                return text.mid(gap + 2);
        }
        // The fallback is plain digits, with a leading minus for negative codes, never a sentence.
        return QString::number(code);
    }
}

} // namespace qv::mServer
