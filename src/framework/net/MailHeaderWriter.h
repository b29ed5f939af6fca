#pragma once

#include "framework/net/MailAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv
{

// The one place where outgoing header fields are written. Whatever a value
// holds (contact data, merged variables, document fields, custom headers),
// no CR, LF or NUL from it reaches the message: line breaks and other
// control characters become spaces before encoding. Non-ASCII text goes out
// as RFC 2047 encoded words; addresses are written from parsed mailboxes
// only. Lines are folded at white space to 76 characters where the text
// allows (RFC 5322 §2.1.1) and never exceed 998.
class MailHeaderWriter
{
public:
    // A field name of printable ASCII (33-126) without ":" (RFC 5322 §3.6.8),
    // at most 76 characters (so that the name and the start of its value
    // fit on a folded line).
    static bool IsValidName(QStringView name);
    static constexpr qsizetype kLongestName = 76;
    // The fields a message writes itself from its own data (From, To, Cc,
    // Bcc, Subject, Date, Message-ID, MIME-Version and every Content-*
    // field): an extra header of one of these names is never written.
    static bool IsMessageOwnName(QStringView name);

    // The text with every CR, LF, NUL and other control character except
    // tab turned into a space (a CR LF pair into one).
    static QString CleanText(const QString& text);

    // "Name: value" CRLF for unstructured text: cleaned, encoded when it is
    // not plain ASCII, when a word is too long to fold, or when it holds
    // "=?", which a reader could take for the start of an encoded word (RFC
    // 2047 §7); then folded between words, never right after the colon.
    // latin1Preferred chooses ISO-8859-1 over UTF-8 for encoded words when
    // the text fits it. With valueEncoded the value was made of encoded
    // words by the caller: they are read back and written again, in words
    // that fit the field's lines.
    static QByteArray TextField(
        const QString& name, const QString& value, bool latin1Preferred = true, bool valueEncoded = false);

    // "Name: mailbox, mailbox" CRLF from parsed mailboxes.
    static QByteArray AddressField(
        const QString& name, const QList<MailAddress>& addresses, bool latin1Preferred = true);

    // "Name: value" CRLF for a value already in header syntax (a date, a
    // message id, MIME parameters built by the caller). Any CR, LF or NUL
    // left in it is replaced, never passed on.
    static QByteArray RawField(const QString& name, const QByteArray& value);

    // True when the text has a run without white space too long to fold
    // within the 998-octet line limit: such text goes out as encoded words.
    static bool HasUnfoldableWord(const QString& text);

    // Folds one unfolded header line (without its CRLF) at white space.
    static QByteArray Fold(const QByteArray& line);

    // An RFC 2045 parameter value: a token when it is one, otherwise a
    // quoted-string of the cleaned ASCII text (non-ASCII as encoded words,
    // which mail readers accept for file names).
    static QByteArray ParameterValue(const QString& value);
};

} // namespace qv
