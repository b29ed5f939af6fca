/*
 * Parses and formats mail addresses. Parse takes "Name <local@domain>" or a bare addr-spec. It
 * refuses line breaks, finds the first "<" outside quotes, unquotes or decodes the display name,
 * then checks and splits the addr-spec with SplitAddrSpec. ParseList cuts the text at commas
 * outside quotes and angle brackets and hands each piece to Parse, stopping at the first failure.
 * EnvelopeForm gives local@domain with a non-ASCII domain turned into ACE, and HeaderForm puts an
 * encoded, quoted or plain display name in front of it.
 */
#include "framework/net/MailAddress.h"

#include "framework/net/MailHeaderWriter.h"
#include "framework/net/MimeEncoding.h"

#include <QUrl>

namespace qv
{

namespace
{

// RFC 5322 §3.2.3 atext, extended with non-ASCII characters (RFC 6532 §3.2).
bool IsAtext(QChar c)
{
    const char16_t u = c.unicode();
    // Non-ASCII characters count as atext when printable and not white space.
    if (u >= 128)
        return c.isPrint() && !c.isSpace();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    return QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(c);
}

bool HasControlOrSpace(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() < 32 || c.unicode() == 127 || c.isSpace())
            return true;
    return false;
}

bool IsDotAtom(QStringView s)
{
    // No dot may come first or last, and no two may follow each other: "a..b" and ".a" are
    // refused.
    if (s.isEmpty() || s.front() == u'.' || s.back() == u'.' || s.contains(u".."))
        return false;
    for (const QChar c : s)
        if (c != u'.' && !IsAtext(c))
            return false;
    return true;
}

bool IsQuotedLocal(QStringView s)
{
    if (s.size() < 2 || s.front() != u'"' || s.back() != u'"')
        return false;
    for (qsizetype i = 1; i + 1 < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        // A backslash takes the next character with it. When that character is the closing quote,
        // as in "a\" (four characters), the check on i + 1 fails and the string counts as
        // unterminated.
        if (u == '\\') {
            ++i;
            if (i + 1 >= s.size())
                return false;
            continue;
        }
        if (u == '"' || u < 32 || u == 127)
            return false;
    }
    return true;
}

bool IsDomain(QStringView s)
{
    // A domain literal needs at least one character between the brackets, each printable ASCII
    // other than brackets and backslash.
    if (s.size() > 2 && s.front() == u'[' && s.back() == u']') {
        for (const QChar c : s.mid(1, s.size() - 2))
            if (c.unicode() < 33 || c.unicode() > 126 || c == u'[' || c == u']' || c == u'\\')
                return false;
        return true;
    }
    if (!IsDotAtom(s))
        return false;
    // Host names: letters, digits and hyphens per label (non-ASCII for IDN).
    for (const QChar c : s)
        if (c.unicode() < 128 && !c.isLetterOrNumber() && c != u'.' && c != u'-')
            return false;
    return true;
}

bool SplitAddrSpec(const QString& addrSpec, QString* local, QString* domain, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (addrSpec.isEmpty())
        return fail(QStringLiteral("The address is empty."));
    if (HasControlOrSpace(addrSpec))
        return fail(QStringLiteral("The address \"%1\" holds white space or control characters.").arg(addrSpec));
    // The split is at the last "@", so a quoted local part may hold one. at <= 0 covers a missing
    // "@" and an empty local part, and an "@" at the end leaves the domain empty.
    const qsizetype at = addrSpec.lastIndexOf(u'@');
    if (at <= 0 || at == addrSpec.size() - 1)
        return fail(QStringLiteral("The address \"%1\" is not of the form name@domain.").arg(addrSpec));
    const QString l = addrSpec.left(at);
    const QString d = addrSpec.mid(at + 1);
    if (!(IsDotAtom(l) || IsQuotedLocal(l)))
        return fail(QStringLiteral("The address \"%1\" has an invalid local part.").arg(addrSpec));
    if (HasControlOrSpace(d) || !IsDomain(d))
        return fail(QStringLiteral("The address \"%1\" has an invalid domain.").arg(addrSpec));
    // RFC 5321 §4.5.3.1: local part 64 octets, path 256 octets.
    if (l.toUtf8().size() > 64 || addrSpec.toUtf8().size() > 254)
        return fail(QStringLiteral("The address \"%1\" is too long.").arg(addrSpec));
    *local = l;
    *domain = d;
    return true;
}

bool NameNeedsQuoting(const QString& name)
{
    for (const QChar c : name)
        if (!(IsAtext(c) || c == u' '))
            return true;
    // Dots, commas and "@" are not atext and force quoting, and so do spaces at either end, which
    // an unquoted phrase would lose.
    return name.startsWith(u' ') || name.endsWith(u' ');
}

} // namespace

bool MailAddress::IsAddrSpec(const QString& text)
{
    QString l, d;
    return SplitAddrSpec(text, &l, &d, nullptr);
}

std::optional<MailAddress> MailAddress::Parse(const QString& input, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<MailAddress> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // This check runs on the raw input, before trimmed() could strip a trailing line break instead
    // of refusing it.
    for (const QChar c : input)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return fail(QStringLiteral("The address holds a line break or a NUL character."));
    const QString text = input.trimmed();
    MailAddress a;
    // Find the angle-addr outside any quoted string.
    qsizetype open = -1;
    bool inQuote = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, an escaped character is skipped so that \" does not end the quoted
        // string.
        if (c == u'\\' && inQuote) {
            ++i;
            continue;
        }
        if (c == u'"')
            inQuote = !inQuote;
        else if (c == u'<' && !inQuote) {
            open = i;
            break;
        }
    }
    QString addrSpec;
    if (open < 0) {
        addrSpec = text;
    } else {
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            return fail(QStringLiteral("The address \"%1\" lacks its closing \">\".").arg(text));
        if (close != text.size() - 1)
            return fail(QStringLiteral("The text \"%1\" holds more than one address.").arg(text));
        addrSpec = text.mid(open + 1, close - open - 1);
        const QString rawName = text.left(open).trimmed();
        if (rawName.startsWith(u'"')) {
            if (rawName.size() < 2 || !rawName.endsWith(u'"'))
                return fail(QStringLiteral("The display name of \"%1\" is not quoted properly.").arg(text));
            QString name;
            for (qsizetype i = 1; i + 1 < rawName.size(); ++i) {
                QChar c = rawName[i];
                // A backslash escapes only when a character other than the closing quote follows
                // it. In "a\" (quotes included), the backslash is kept as a literal.
                if (c == u'\\' && i + 2 < rawName.size())
                    c = rawName[++i];
                else if (c == u'"')
                    return fail(QStringLiteral("The display name of \"%1\" is not quoted properly.").arg(text));
                name.append(c);
            }
            // RFC 2047 §5: no encoded word inside a quoted string; text that
            // looks like one is the name itself.
            a.name_ = name;
        } else {
            // An unquoted name with a quote mark, ">" or comma would be ambiguous, so it must be
            // quoted.
            if (rawName.contains(u'"') || rawName.contains(u'>') || rawName.contains(u','))
                return fail(QStringLiteral("The display name of \"%1\" needs quotation marks.").arg(text));
            // Unquoted names may hold RFC 2047 encoded words, which are decoded here.
            a.name_ = MimeEncoding::DecodeWords(rawName);
        }
        // Control characters, whether from decoding or from the quoted text, become spaces.
        for (qsizetype i = 0; i < a.name_.size(); ++i)
            if (a.name_[i].unicode() < 32 || a.name_[i].unicode() == 127)
                a.name_[i] = u' ';
    }
    // On failure, SplitAddrSpec has already filled in the error.
    if (!SplitAddrSpec(addrSpec, &a.local_, &a.domain_, error))
        return std::nullopt;
    return a;
}

std::optional<QList<MailAddress>> MailAddress::ParseList(const QString& text, QString* error)
{
    QList<MailAddress> out;
    bool inQuote = false;
    bool inAngle = false;
    qsizetype start = 0;
    // Parses the text from start up to end, leaving the comma out, then moves start past the
    // comma. An error text comes from Parse.
    auto take = [&](qsizetype end) -> bool {
        const QString member = text.mid(start, end - start);
        auto a = Parse(member, error);
        if (!a)
            return false;
        out.append(*a);
        start = end + 1;
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuote && c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'"')
            inQuote = !inQuote;
        else if (!inQuote && c == u'<')
            inAngle = true;
        else if (!inQuote && c == u'>')
            inAngle = false;
        else if (!inQuote && !inAngle && c == u',' && !take(i))
            return std::nullopt;
    }
    // The last member follows the final comma. An empty text or a trailing comma leaves an empty
    // member, which Parse refuses as an empty address, so the whole list fails.
    if (!take(text.size()))
        return std::nullopt;
    return out;
}

// Only the local part counts here, since EnvelopeForm turns a non-ASCII domain into ACE.
bool MailAddress::NeedsUtf8() const { return !MimeEncoding::IsAscii(local_); }

QByteArray MailAddress::EnvelopeForm() const
{
    QByteArray domain;
    // ASCII domains and domain literals are kept as they are. If QUrl::toAce gives an empty
    // result, the UTF-8 domain is used instead.
    if (MimeEncoding::IsAscii(domain_) || domain_.startsWith(u'['))
        domain = domain_.toUtf8();
    else
        domain = QUrl::toAce(domain_);
    if (domain.isEmpty())
        domain = domain_.toUtf8();
    return local_.toUtf8() + '@' + domain;
}

QByteArray MailAddress::HeaderForm(bool latin1Preferred, qsizetype firstWordLength) const
{
    const QByteArray addr = EnvelopeForm();
    // A blank display name gives the bare address with no angle brackets.
    if (name_.trimmed().isEmpty())
        return addr;
    QByteArray out;
    // A display name with a word too long for one header line is encoded
    // too: encoded words can be folded between them, a quoted string cannot.
    // A name holding "=?" is encoded too, so that no reader takes it for an
    // encoded word (RFC 2047 §7), quoted or not.
    if (!MimeEncoding::IsAscii(name_) || MailHeaderWriter::HasUnfoldableWord(name_)
        || name_.contains(QLatin1String("=?"))) {
        out = MimeEncoding::EncodeWords(name_, MimeEncoding::WordContext::Phrase, latin1Preferred, firstWordLength);
    } else if (NameNeedsQuoting(name_)) {
        out.append('"');
        // Here the name is all ASCII, as the first branch takes every other name, so each
        // character fits a char. Quote marks and backslashes get a backslash: Doe, "J" becomes
        // "Doe, \"J\"".
        for (const QChar c : name_) {
            if (c == u'"' || c == u'\\')
                out.append('\\');
            out.append(static_cast<char>(c.unicode()));
        }
        out.append('"');
    } else {
        // A name of atext and inner spaces, such as John Smith, goes out as it is.
        out = name_.toLatin1();
    }
    return out + " <" + addr + '>';
}

} // namespace qv
