#pragma once

#include <QString>
#include <QUrl>

// The one way this program opens anything outside itself: a web page in the
// user's browser, a file it wrote (a message preview) or ships (the manual)
// in the desktop's own program for it (a PDF viewer), or a file it keeps (a
// downloaded update) shown in the desktop's file manager.
//
// One rule decides what is opened. An address, wherever it came from (a web
// service's reply, an update feed, a link in a page, a document), is opened
// only when it is an http or https address with a host; anything else (a
// file: address, another program's scheme, a malformed address) gives false
// and does nothing. A local file or folder is opened only through OpenFile
// and Reveal, which the program calls with a path it chose itself, so no
// address from outside can ever open a file on this machine.
//
// All of them hand on to the desktop (xdg-open, Qt's own launcher where
// there is none; for Reveal the file manager over D-Bus first) and return at
// once. When the desktop cannot open it, the user is told in a message that
// names the address, or the file and the folder it is in (and its full
// path): at once when there is no opener at all (false is returned), or
// later, on the event loop, when the opener ends with a failure because no
// program on this desktop shows that kind of file. An opener still running
// after 20 seconds is taken to be showing it (xdg-open waits for the program
// it started on some desktops); its end is no longer watched.
//
// Tests stand in for the desktop with tests/support/DesktopOpenerStandIn.h,
// an xdg-open of their own first on PATH that records what it was given.
namespace qv::DesktopOpener
{

// Opens a web page: an http or https address with a host, nothing else.
bool Open(const QUrl& url);

// Opens a file that this program wrote or ships. False for an empty path.
bool OpenFile(const QString& path);

// Shows a file or folder in the desktop's file manager: selected, where a
// file manager offers that over D-Bus (org.freedesktop.FileManager1),
// otherwise by opening the folder it is in. False for an empty path or an
// item that does not exist (nothing is said), or when nothing could be
// started to show it (the user is told).
bool Reveal(const QString& path);

} // namespace qv::DesktopOpener
