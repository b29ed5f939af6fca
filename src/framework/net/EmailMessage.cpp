#include "framework/net/EmailMessage.h"

#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "framework/net/MailHeaderWriter.h"
#include "framework/net/MimeEncoding.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>

namespace qv
{

namespace
{

// RFC 5322 §3.3 date-time, independent of the locale.
QByteArray RfcDate(const QDateTime& now)
{
    static const char* const kDays[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    static const char* const kMonths[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const QDate d = now.date();
    const QTime t = now.time();
    const int offset = now.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(kDays[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(kMonths[d.month() - 1]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
        .arg(absOffset % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

// The Date of messages made now. The local time and its offset cost a look
// at the time-zone file (a system call or more) each time they are asked
// for, and a mailing makes thousands of messages a second: the text is made
// once a second.
QByteArray RfcDateNow()
{
    thread_local qint64 second = -1;
    thread_local QByteArray text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        text = RfcDate(QDateTime::fromSecsSinceEpoch(now));
        second = now;
    }
    return text;
}

QByteArray RandomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return raw.toHex();
}

struct TextPart {
    QByteArray headers;
    QByteArray body;
};

// The usual text in one pass: ASCII without NUL and with no line longer
// than RFC 5321 §4.5.3.1.6 allows (998 octets), its line ends made CRLF.
// False for any other text, which MakeTextPart then takes the long way.
bool SevenBitAscii(const QString& text, QByteArray& out)
{
    const qsizetype n = text.size();
    out.resize(n * 2); // at most every character a lone line end that becomes two
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    char* o = out.data();
    qsizetype used = 0;
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
                ++i;
            o[used++] = '\r';
            o[used++] = '\n';
            run = 0;
            continue;
        }
        if (c == 0 || c >= 128 || ++run > 998)
            return false;
        o[used++] = static_cast<char>(c);
    }
    out.truncate(used);
    return true;
}

TextPart MakeTextPart(const QString& text, const char* subtype, bool latin1Preferred)
{
    TextPart p;
    if (SevenBitAscii(text, p.body)) {
        p.headers = MailHeaderWriter::RawField(
                        QStringLiteral("Content-Type"), QByteArray("text/") + subtype + "; charset=us-ascii")
            + MailHeaderWriter::RawField(QStringLiteral("Content-Transfer-Encoding"), "7bit");
        return p;
    }
    const bool ascii = MimeEncoding::IsAscii(text);
    const bool latin1 = !ascii && latin1Preferred && MimeEncoding::FitsLatin1(text);
    const QByteArray bytes = MimeEncoding::NormalizeLineEnds(latin1 ? text.toLatin1() : text.toUtf8());
    bool sevenBit = ascii && !bytes.contains('\0');
    if (sevenBit) {
        // RFC 5321 §4.5.3.1.6: text lines at most 998 octets.
        qsizetype run = 0;
        for (const char c : bytes) {
            run = (c == '\n') ? 0 : run + 1;
            if (run > 999) {
                sevenBit = false;
                break;
            }
        }
    }
    const char* charset = ascii ? "us-ascii" : (latin1 ? "iso-8859-1" : "utf-8");
    p.headers = MailHeaderWriter::RawField(
        QStringLiteral("Content-Type"), QByteArray("text/") + subtype + "; charset=" + charset);
    if (sevenBit) {
        p.headers += MailHeaderWriter::RawField(QStringLiteral("Content-Transfer-Encoding"), "7bit");
        p.body = bytes;
    } else {
        p.headers += MailHeaderWriter::RawField(QStringLiteral("Content-Transfer-Encoding"), "quoted-printable");
        p.body = MimeEncoding::QuotedPrintableEncode(bytes);
    }
    return p;
}

// RFC 2045 §5.1: type "/" subtype, each a token (no tspecials), so that a
// stored type cannot bring parameters of its own into the part header.
bool IsMediaType(const QString& text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash <= 0 || slash == text.size() - 1 || text.size() > 127)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (i == slash)
            continue;
        if (u <= 32 || u >= 127 || QStringView(u"()<>@,;:\\\"/[]?=").contains(QChar(u)))
            return false;
    }
    return true;
}

QByteArray AttachmentPart(const EmailAttachment& a, bool isInline)
{
    QByteArray type = a.MIMEType.toLatin1();
    if (!IsMediaType(a.MIMEType))
        type = "application/octet-stream";
    const QString name = a.Name.isEmpty() ? QStringLiteral("attachment") : a.Name;
    QByteArray out = MailHeaderWriter::RawField(
        QStringLiteral("Content-Type"), type + "; name=" + MailHeaderWriter::ParameterValue(name));
    out += MailHeaderWriter::RawField(QStringLiteral("Content-Transfer-Encoding"), "base64");
    if (!a.ContentID().isEmpty())
        out += MailHeaderWriter::RawField(QStringLiteral("Content-ID"), '<' + a.ContentID().toLatin1() + '>');
    QByteArray disposition = isInline ? "inline" : "attachment";
    disposition += "; filename=" + MailHeaderWriter::ParameterValue(name);
    if (!MimeEncoding::IsAscii(name)) {
        // RFC 2231 §3-4: charset-tagged, percent-encoded, in numbered
        // sections short enough to fold.
        const QByteArray encoded = name.toUtf8().toPercentEncoding();
        int section = 0;
        for (qsizetype i = 0; i < encoded.size(); ++section) {
            qsizetype n = std::min<qsizetype>(60, encoded.size() - i);
            if (i + n < encoded.size() && encoded[i + n - 1] == '%')
                n -= 1;
            else if (i + n < encoded.size() && n >= 2 && encoded[i + n - 2] == '%')
                n -= 2;
            disposition += "; filename*" + QByteArray::number(section) + "*=" + (section == 0 ? "utf-8''" : "")
                + encoded.mid(i, n);
            i += n;
        }
    }
    out += MailHeaderWriter::RawField(QStringLiteral("Content-Disposition"), disposition);
    out += "\r\n";
    out += a.Base64Lines();
    return out;
}

// A multipart body from finished parts (each: its headers, a blank line, its
// body). The CRLF before a delimiter belongs to the delimiter (RFC 2046
// §5.1.1), so it is always added: a body's own last line end survives.
QByteArray Multipart(const QByteArray& boundary, const QList<QByteArray>& parts)
{
    QByteArray out;
    for (const QByteArray& p : parts) {
        out += "--" + boundary + "\r\n";
        out += p;
        out += "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray ContentHeaders(const QByteArray& mediaType, const QByteArray& boundary)
{
    return MailHeaderWriter::RawField(QStringLiteral("Content-Type"), mediaType + "; boundary=\"" + boundary + '"');
}

} // namespace

EmailMessage::EmailMessage() = default;
EmailMessage::~EmailMessage() = default;

QList<MailAddress> EmailMessage::ParseOrThrow(const QString& text, const char* field)
{
    QString error;
    auto list = MailAddress::ParseList(text, &error);
    if (!list)
        throw InvalidArgumentException(QStringLiteral("Malformed Address (%1): %2").arg(QLatin1String(field), error));
    return *list;
}

void EmailMessage::AddRecipient(const QString& addresses)
{
    to_ += ParseOrThrow(addresses, "To");
    toText_ += addresses;
}

void EmailMessage::AddCCRecipient(const QString& addresses)
{
    cc_ += ParseOrThrow(addresses, "Cc");
    ccText_ += addresses;
}

void EmailMessage::AddBCCRecipient(const QString& addresses)
{
    bcc_ += ParseOrThrow(addresses, "Bcc");
    bccText_ += addresses;
}

void EmailMessage::FromAddress(const QString& address)
{
    QString error;
    auto a = MailAddress::Parse(address, &error);
    if (!a)
        throw InvalidArgumentException(QStringLiteral("Malformed Address (From): %1").arg(error));
    from_ = { *a };
    fromText_ = address;
}

bool EmailMessage::CanBeSent(QString* why) const
{
    if (from_.isEmpty()) {
        if (why)
            *why = QStringLiteral("The message has no sender address.");
        return false;
    }
    if (to_.isEmpty() && cc_.isEmpty() && bcc_.isEmpty()) {
        if (why)
            *why = QStringLiteral("The message has no recipient.");
        return false;
    }
    return true;
}

QByteArray EmailMessage::MailFrom() const { return from_.isEmpty() ? QByteArray() : from_.front().EnvelopeForm(); }

QList<QByteArray> EmailMessage::EnvelopeRecipients() const
{
    if (to_.size() + cc_.size() + bcc_.size() == 1) // a mailing's usual message
        return { (to_.isEmpty() ? (cc_.isEmpty() ? bcc_ : cc_) : to_).front().EnvelopeForm() };
    QList<QByteArray> out;
    QSet<QString> seen;
    for (const QList<MailAddress>* list : { &to_, &cc_, &bcc_ })
        for (const MailAddress& a : *list)
            if (!seen.contains(TextKey(a.Address()))) {
                seen.insert(TextKey(a.Address()));
                out.append(a.EnvelopeForm());
            }
    return out;
}

bool EmailMessage::NeedsUtf8() const
{
    for (const QList<MailAddress>* list : { &from_, &to_, &cc_, &bcc_ })
        for (const MailAddress& a : *list)
            if (a.NeedsUtf8())
                return true;
    return false;
}

QByteArray EmailMessage::BuildBody(QByteArray* contentHeaders) const
{
    // A charset named in an extra Content-Type header is honoured for the
    // plain-text part when the text fits it; everything else about the
    // structure is this class's (an HTML body names its own charset).
    const bool latin1Body
        = headers_.Value(QStringLiteral("Content-Type")).contains(QLatin1String("8859-1"), Qt::CaseInsensitive);
    int boundaryNo = 0;
    auto nextBoundary = [&] { return "=_qv_" + boundarySeed_ + '_' + QByteArray::number(++boundaryNo); };

    QList<const EmailAttachment*> inlined;
    QList<const EmailAttachment*> attached;
    for (const EmailAttachment& a : attachments_) {
        const bool used = !html_.isEmpty() && !a.ContentID().isEmpty()
            && html_.contains(QStringLiteral("cid:") + a.ContentID(), Qt::CaseInsensitive);
        (used ? inlined : attached).append(&a);
    }

    // Each entity: its content headers and body.
    QByteArray headers;
    QByteArray body;
    auto entity = [](const QByteArray& h, const QByteArray& b) { return h + "\r\n" + b; };

    const bool hasPlain = !plain_.isEmpty() || html_.isEmpty();
    QByteArray plainEntity;
    if (hasPlain) {
        const TextPart p = MakeTextPart(plain_, "plain", latin1Body);
        plainEntity = entity(p.headers, p.body);
        headers = p.headers;
        body = p.body;
    }
    if (!html_.isEmpty()) {
        const TextPart h = MakeTextPart(html_, "html", false);
        QByteArray htmlHeaders = h.headers;
        QByteArray htmlBody = h.body;
        if (!inlined.isEmpty()) {
            const QByteArray b = nextBoundary();
            QList<QByteArray> parts { entity(h.headers, h.body) };
            for (const EmailAttachment* a : inlined)
                parts.append(AttachmentPart(*a, true));
            htmlHeaders = ContentHeaders("multipart/related; type=\"text/html\"", b);
            htmlBody = Multipart(b, parts);
        }
        if (hasPlain && !plain_.isEmpty()) {
            const QByteArray b = nextBoundary();
            headers = ContentHeaders("multipart/alternative", b);
            body = Multipart(b, { plainEntity, entity(htmlHeaders, htmlBody) });
        } else {
            headers = htmlHeaders;
            body = htmlBody;
        }
    }
    if (!attached.isEmpty()) {
        const QByteArray b = nextBoundary();
        QList<QByteArray> parts { entity(headers, body) };
        for (const EmailAttachment* a : attached)
            parts.append(AttachmentPart(*a, false));
        headers = ContentHeaders("multipart/mixed", b);
        body = Multipart(b, parts);
    }
    *contentHeaders = headers;
    return body;
}

qint64 EmailMessage::EstimatedSize() const
{
    // Text may grow to three bytes a character (quoted-printable), base64 by
    // 4/3 and its line ends.
    qint64 size = 2048 + 3 * (static_cast<qint64>(plain_.size()) + html_.size() + subject_.size());
    for (const EmailAttachment& a : attachments_)
        size += 512 + (a.Data.size() + 2) / 3 * 4 * 78 / 76;
    return size;
}

QByteArray EmailMessage::Source() const
{
    if (boundarySeed_.isEmpty()) {
        boundarySeed_ = RandomHex(12);
        date_ = RfcDateNow();
        QByteArray domain = from_.isEmpty() ? QByteArray() : from_.front().EnvelopeForm();
        domain = domain.mid(domain.lastIndexOf('@') + 1);
        if (domain.isEmpty() || domain.startsWith('['))
            domain = "quillvane.invalid";
        messageId_ = '<' + RandomHex(16) + '@' + domain + '>';
    }
    QByteArray out;
    out.reserve(1024 + plain_.size() * 2 + html_.size() * 2);
    // Date and Message-ID are always the message's own: a header of either
    // name among the extra ones is not written (nor any other the message
    // writes itself; the Content-Type charset is read as a hint, see
    // BuildBody).
    out += MailHeaderWriter::RawField(QStringLiteral("Date"), date_);
    if (!from_.isEmpty())
        out += MailHeaderWriter::AddressField(QStringLiteral("From"), from_);
    if (!to_.isEmpty())
        out += MailHeaderWriter::AddressField(QStringLiteral("To"), to_);
    if (!cc_.isEmpty())
        out += MailHeaderWriter::AddressField(QStringLiteral("Cc"), cc_);
    if (!subject_.isEmpty())
        out += MailHeaderWriter::TextField(QStringLiteral("Subject"), subject_, true, headerTextEncoded_);
    out += MailHeaderWriter::RawField(QStringLiteral("Message-ID"), messageId_);
    for (int i = 0; i < headers_.Count(); ++i) {
        const QString name = headers_.Name(i);
        if (MailHeaderWriter::IsMessageOwnName(name))
            continue;
        if (EmailHeaders::IsAddressHeader(name)) {
            if (auto list = MailAddress::ParseList(headers_.Value(i)))
                out += MailHeaderWriter::AddressField(name, *list);
        } else {
            out += MailHeaderWriter::TextField(name, headers_.Value(i), true, headerTextEncoded_);
        }
    }
    out += "MIME-Version: 1.0\r\n";
    QByteArray contentHeaders;
    const QByteArray body = BuildBody(&contentHeaders);
    out += contentHeaders;
    out += "\r\n";
    out += body;
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

} // namespace qv
