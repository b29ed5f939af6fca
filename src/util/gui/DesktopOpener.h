#pragma once

#include <QUrl>

// Opening a file or a web page with the desktop's own program for it (a PDF
// viewer, a web browser), and telling the user when the desktop cannot.
namespace qv::DesktopOpener
{

// Hands url to the desktop's opener (xdg-open; Qt's own launcher where
// there is none) and returns at once. Only local files and http and https
// addresses are opened: anything else gives false and does nothing.
//
// When the desktop cannot open it, the user is told in a message that names
// the file (its full path) or the address: at once when there is no opener
// at all (false is returned), or later, on the event loop, when the opener
// ends with a failure because no program on this desktop shows that kind of
// file. An opener still running after 20 seconds is taken to be showing it
// (xdg-open waits for the program it started on some desktops); its end is
// no longer watched.
bool Open(const QUrl& url);

} // namespace qv::DesktopOpener
