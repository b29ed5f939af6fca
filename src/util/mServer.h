#pragma once

#include "framework/Localized.h"

#include <QString>
#include <cstdint>

// User texts for the error codes of network operations: socket error codes,
// HTTP status codes and the code 10002 ("Excluded by filter").
namespace qv
{

QV_LOCALIZED(mServer, kError22CouldNotConnectToServerCheckServerAddressAndTryAgain,
    "Error 22: Could not connect to server. Check server address and try again.")
QV_LOCALIZED(mServer, kCouldNotInitializeDriversMakeSureOpenTransportIsInstalledAndUpToDate,
    "Could not initialize drivers. Make sure Open Transport is installed and up to date.")
QV_LOCALIZED(mServer, kErrorOpeningConnection, "Error opening connection.")
QV_LOCALIZED(mServer, kConnectionDropped, "Connection dropped.")
QV_LOCALIZED(mServer, kDomainForAddressNotFoundMakeSureYourServerAddressIsCorrectAndThatYouAreConnectedToTheIntenet,
    "Domain for address not found. Make sure your server address is correct and that you are "
    "connected to the Intenet.")
QV_LOCALIZED(mServer, kAddressInUse, "Address in use.")
QV_LOCALIZED(mServer, kInvalidPortSpecifiedMakeSureYouHaveThePrivilagesToBindIt,
    "Invalid port specified. Make sure you have the privilages to bind it.")
QV_LOCALIZED(
    mServer, kTheUrlHasBeenMovedPermanentlyToANewLocation, "The url has been moved permanently to a new location.")
QV_LOCALIZED(
    mServer, kTheUrlHasBeenMovedTemporarilyToANewLocation, "The url has been moved temporarily to a new location.")
QV_LOCALIZED(mServer, kYouDoNotHaveAuthorizationToAccessThisUrl, "You do not have authorization to access this URL.")
QV_LOCALIZED(mServer, kTheRequestedUrlCouldNotBeFound, "The requested URL could not be found.")
QV_LOCALIZED(mServer,
    kInternalServerErrorTheServerEncounteredAnUnexpectedConditionWhichPreventedItFromFulfillingTheRequest,
    "Internal server error. The server encountered an unexpected condition which prevented it from "
    "fulfilling the request.")
QV_LOCALIZED(mServer, kExcludedByFilter, "Excluded by filter")

namespace mServer
{

// The sentence for a network error code, looked up anew at each call. The
// program's own socket codes 110 to 119 give the explanation of their socket
// error text (SocketErrorText). A code without a sentence gives the code in
// decimal and nothing else ("-1", "104").
QString ErrorText(int32_t code);

} // namespace mServer

} // namespace qv
