#pragma once

#include <QString>

namespace qv
{

// How the sender writes header texts, addresses and the plain body, by the
// document's switch for international characters (supportUTF8), and how the
// preview reads them back.
//
// With the switch on, header texts become RFC 2047 encoded words (Q
// encoding, at most 75 characters a word, ISO-8859-1 when the text fits,
// UTF-8 otherwise), also when they are plain ASCII; display names likewise,
// each address of a list on its own. With the switch off, texts are passed
// as they are and the message's header writer encodes what is not ASCII, so
// no 8-bit text is ever sent raw either way. Line breaks and other control
// characters never survive into a header text.

// Header text (wordWanted) or plain-text body (not wordWanted). The body
// with the switch on becomes the quoted-printable form of its ISO-8859-1
// bytes (UTF-8 when it does not fit).
QString ISOEncodeString(bool supportUTF8, bool wordWanted, const QString& text);

// A mailbox or a comma-separated list of them. With the switch on, each
// display name becomes encoded words; a text that is not a valid list is
// returned as it is (the message refuses it as a malformed address).
QString ISOEncodeAddress(bool supportUTF8, const QString& address);

// For display: with the switch on, each mailbox as its display name in
// double quotes, a blank and the address in angle brackets (or the bare
// address); otherwise the text unchanged.
QString ISODecodeAddress(bool supportUTF8, const QString& address);

// For display: with the switch on, every encoded word decoded; a text
// without encoded words is read as the quoted-printable body. Otherwise the
// text unchanged.
QString ISODecodeString(bool supportUTF8, const QString& text);

// The address text of a mailbox: empty when address is empty; the bare
// address when both names are empty; otherwise the names (joined by one
// blank when both are given) as an RFC 5322 quoted string, a blank and the
// address in angle brackets. Double quotes and backslashes in the names are
// escaped and line breaks become blanks, so the result always reads back as
// the one mailbox it was made from.
QString MakeAddressString(const QString& name1, const QString& name2, const QString& address);

} // namespace qv
