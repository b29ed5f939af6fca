#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string>

namespace qv
{

// Percent-encoding of texts as stored in the program's XML files
// (RFC 3986 §2.1). A text is encoded as its UTF-8 bytes; the unreserved
// characters A-Z a-z 0-9 - . _ ~ stay as they are, every other byte becomes
// "%" and two upper-case hexadecimal digits. A plus sign is encoded and is
// never read as a space, so the result interoperates with any standard
// percent-decoder (Python's urllib.parse.unquote among them).

// The percent-encoded form of text (ASCII only).
QByteArray EncodingToURL(QStringView text);
// Appends the percent-encoded form of text to out.
void AppendEncodingToURL(QStringView text, std::string& out);

// Decodes every "%" followed by two hexadecimal digits into its byte; every
// other character is kept (as its UTF-8 bytes). Gives the decoded bytes.
QByteArray DecodingFromURL(QStringView text);
QByteArray DecodingFromURL(const char* utf8, qsizetype length);

// Decodes into out, reusing its storage; returns false (out untouched) when
// the text holds no "%" and so needs no decoding.
bool DecodingFromURLInto(const char* utf8, qsizetype length, QByteArray& out);

// The decoded bytes taken as UTF-8 (invalid sequences become U+FFFD, as
// standard decoders do).
QString DecodeURLTextUtf8(const char* utf8, qsizetype length);
// The decoded bytes as they are: UTF-8 when they form valid UTF-8, otherwise
// each byte as one Latin-1 character, so that no byte is lost.
QString DecodeURLTextRaw(const char* utf8, qsizetype length);

} // namespace qv
