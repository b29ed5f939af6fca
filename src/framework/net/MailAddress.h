#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qv
{

// One mailbox of an outgoing message: an optional display name and one
// bare address (RFC 5322 §3.4). Parsing is strict on the address itself: it is
// refused unless it is exactly one bare address without white space or control
// characters; the display name is taken from a quoted-string (as it
// stands: RFC 2047 allows no encoded word inside one), from plain words or
// from encoded words (which are decoded, and encoded again correctly on
// output).
class MailAddress
{
public:
    MailAddress() = default;

    // Parses "local@domain", "<local@domain>" or "display name <local@domain>".
    // std::nullopt, with the reason in *error, when the text is not exactly
    // one such mailbox.
    static std::optional<MailAddress> Parse(const QString& text, QString* error = nullptr);
    // Parses a comma-separated list of mailboxes; an empty text or empty
    // member is refused.
    static std::optional<QList<MailAddress>> ParseList(const QString& text, QString* error = nullptr);
    // Whether text is one bare address (no name, no angle brackets).
    static bool IsAddrSpec(const QString& text);

    const QString& DisplayName() const { return name_; }
    const QString& LocalPart() const { return local_; }
    const QString& Domain() const { return domain_; }
    // "local@domain" as given.
    QString Address() const { return local_ + u'@' + domain_; }

    // True when the local part holds non-ASCII characters, which only a
    // server offering SMTPUTF8 (RFC 6531) can carry.
    bool NeedsUtf8() const;
    // The address for MAIL FROM / RCPT TO: a non-ASCII domain in its ASCII
    // (IDNA) form; the local part as UTF-8.
    QByteArray EnvelopeForm() const;
    // The mailbox as it is written in a header: an ASCII name as a quoted
    // string when it needs quoting, a non-ASCII name as RFC 2047 encoded
    // words, the address in angle brackets; the bare address without a name.
    // firstWordLength shortens the first encoded word of the name, so that
    // it fits on a header line after the field's name.
    QByteArray HeaderForm(bool latin1Preferred = true, qsizetype firstWordLength = 75) const;

private:
    QString name_;
    QString local_;
    QString domain_;
};

} // namespace qv
