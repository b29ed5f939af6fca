// GMime pulls in GLib, whose headers use names that Qt defines as macros
// (signals, slots): it must come before every Qt header.
#include <gmime/gmime.h>

// Qt and our own headers after GMime.
#include "framework/net/ReceivedMessage.h"

#include "framework/net/MimeEncoding.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace qv
{

namespace
{

// Deeper MIME nesting than this is not a real message; GMime's parser
// recurses per level, so such a message is read flat instead.
constexpr int kMaximumNestingHints = 200;
constexpr int kMaximumDepth = 64;

GMimeParserOptions* ParserOptions()
{
    static GMimeParserOptions* options = [] {
        g_mime_init();
        GMimeParserOptions* o = g_mime_parser_options_new();
        // Bounces come from "MAILER-DAEMON" with or without a domain.
        g_mime_parser_options_set_allow_addresses_without_domain(o, TRUE);
        g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        // Undeclared 8-bit header text: UTF-8 when valid, else Latin-1.
        static const char* fallback[] = { "utf-8", "iso-8859-1", nullptr };
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        return o;
    }();
    return options;
}

template <typename T> struct GObjectRef {
    T* p = nullptr;
    explicit GObjectRef(T* object)
        : p(object)
    {
    }
    ~GObjectRef()
    {
        if (p)
            g_object_unref(p);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

QString Utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Bytes in an unknown or undeclared charset: UTF-8 when they are valid
// UTF-8, otherwise Latin-1 (every byte sequence is valid Latin-1).
QString GuessText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// Converts with iconv; an invalid byte becomes U+FFFD and conversion goes on.
// Returns false when the charset is unknown to iconv.
bool IconvToUtf8(const QByteArray& charset, const QByteArray& bytes, QString* out)
{
    const char* name = g_mime_charset_iconv_name(charset.constData());
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray result;
    result.reserve(bytes.size() + bytes.size() / 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (true) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, inLeft ? &in : nullptr, &inLeft, &outPtr, &outLeft);
        result.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        if (errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a sequence cut off at the end: mark it and
        // skip one byte.
        result.append("\xEF\xBF\xBD");
        if (inLeft == 0)
            break;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    *out = QString::fromUtf8(result);
    return true;
}

QString DecodeCharset(const QByteArray& bytes, const char* declared)
{
    const QByteArray charset = QByteArray(declared ? declared : "").trimmed().toLower();
    if (charset.isEmpty() || charset == "us-ascii" || charset == "ascii" || charset == "utf-8" || charset == "utf8")
        return GuessText(bytes);
    QString text;
    if (IconvToUtf8(charset, bytes, &text))
        return text;
    return GuessText(bytes);
}

// Header text: encoded words decoded by our own decoder, every charset
// through DecodeCharset (GMime's decoder cuts some real-world forms short).
QString HeaderCharset(const QByteArray& charset, const QByteArray& bytes)
{
    return DecodeCharset(bytes, charset.isEmpty() ? nullptr : charset.constData());
}

QString DecodeHeaderText(const QByteArray& raw) { return MimeEncoding::DecodeWords(raw, &HeaderCharset); }

// The raw value of a header field, unfolded; encoded words left as they are.
QByteArray UnfoldedValue(GMimeHeader* header)
{
    QByteArray raw(g_mime_header_get_raw_value(header));
    raw.replace("\r\n", "").replace('\n', "").replace('\r', "");
    return raw.trimmed();
}

// The display name of the first member of a raw address list when that
// member is "phrase <address>" and address is the one GMime found: quoted
// strings unquoted, comments dropped, encoded words decoded. False for any
// other form (a bare address, a group), which GMime's reading then names.
bool FirstDisplayName(const QByteArray& raw, const QString& address, QString* name)
{
    QByteArray phrase;
    bool quoted = false;
    int comment = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quoted) {
            if (c == '\\' && i + 1 < raw.size())
                phrase += raw[++i];
            else if (c == '"')
                quoted = false;
            else
                phrase += c;
            continue;
        }
        if (comment > 0) {
            if (c == '\\')
                ++i;
            else if (c == '(')
                ++comment;
            else if (c == ')')
                --comment;
            continue;
        }
        switch (c) {
        case '"':
            quoted = true;
            break;
        case '(':
            comment = 1;
            phrase += ' ';
            break;
        case ',':
        case ':':
        case ';':
            return false;
        case '<': {
            const qsizetype close = raw.indexOf('>', i + 1);
            if (close < 0 || QString::fromUtf8(raw.mid(i + 1, close - i - 1).trimmed()) != address)
                return false;
            QString text = DecodeHeaderText(phrase.trimmed()).trimmed();
            for (QChar& ch : text)
                if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
                    ch = u' ';
            *name = text;
            return true;
        }
        default:
            phrase += c;
            break;
        }
    }
    return false;
}

// The display name of the old form "address (comment)" when address is the
// one GMime found: the comment's text (nested comments kept as they stand,
// quoted pairs unquoted), encoded words decoded. False for any other form.
bool CommentDisplayName(const QByteArray& raw, const QString& address, QString* name)
{
    const qsizetype open = raw.indexOf('(');
    if (open <= 0 || raw.left(open).contains('"') || raw.left(open).contains('<')
        || QString::fromUtf8(raw.left(open).trimmed()) != address)
        return false;
    QByteArray text;
    int depth = 1;
    qsizetype i = open + 1;
    for (; i < raw.size() && depth > 0; ++i) {
        const char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            text += raw[++i];
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            break;
        text += c;
    }
    if (depth != 0)
        return false;
    const QByteArray rest = raw.mid(i + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(','))
        return false;
    QString decoded = DecodeHeaderText(text.trimmed()).trimmed();
    for (QChar& ch : decoded)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            ch = u' ';
    *name = decoded;
    return true;
}

QByteArray PartContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.p);
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
    return QByteArray(reinterpret_cast<const char*>(array->data), static_cast<qsizetype>(array->len));
}

QString ObjectText(GMimeObject* object)
{
    char* text = g_mime_object_to_string(object, nullptr);
    QString result = GuessText(QByteArray(text ? text : ""));
    g_free(text);
    return result;
}

void AppendText(QString* target, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!target->isEmpty())
        target->append(QStringLiteral("\n\n"));
    target->append(text);
}

bool IsAttachment(GMimeObject* object)
{
    const char* disposition = g_mime_object_get_disposition(object);
    return disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
}

bool IsDeliveryStatus(GMimeContentType* type)
{
    return g_mime_content_type_is_type(type, "message", "delivery-status")
        || g_mime_content_type_is_type(type, "message", "global-delivery-status");
}

// Some mail servers send their delivery reports as multipart/mixed: a
// multipart that holds a delivery-status part is read as a report, so its
// returned message is kept as under multipart/report.
bool HoldsDeliveryStatus(GMimeMultipart* multipart)
{
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) {
        GMimeObject* part = g_mime_multipart_get_part(multipart, i);
        if (part && IsDeliveryStatus(g_mime_object_get_content_type(part)))
            return true;
    }
    return false;
}

// What the walk saw besides the bodies: the text outside every multipart's
// parts (preamble and epilogue), and whether any leaf part was there at all.
struct WalkExtras {
    QString outsideText;
    bool sawPart = false;
};

void Walk(GMimeObject* object, ReceivedMessage* message, bool inReport, int depth, WalkExtras* extras)
{
    if (!object || depth > kMaximumDepth)
        return;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const bool report = g_mime_content_type_is_type(type, "multipart", "report") || HoldsDeliveryStatus(multipart);
        if (report)
            message->IsDeliveryReport = true;
        for (const char* outside :
            { g_mime_multipart_get_prologue(multipart), g_mime_multipart_get_epilogue(multipart) })
            if (outside)
                AppendText(&extras->outsideText, GuessText(QByteArray(outside)).trimmed());
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            Walk(g_mime_multipart_get_part(multipart, i), message, inReport || report, depth + 1, extras);
        return;
    }
    extras->sawPart = true;
    if (GMIME_IS_MESSAGE_PART(object)) {
        // An attached or returned message: kept whole, not searched.
        if (inReport && message->ReturnedMessage.isEmpty()) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (inner)
                message->ReturnedMessage = ObjectText(GMIME_OBJECT(inner));
        }
        return;
    }
    if (!GMIME_IS_PART(object))
        return;
    GMimePart* part = GMIME_PART(object);
    const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
    if (IsDeliveryStatus(type)) {
        const QString status = DecodeCharset(PartContent(part), charset);
        AppendText(&message->DeliveryStatus, status);
        message->IsDeliveryReport = true;
        return;
    }
    if (inReport
        && (g_mime_content_type_is_type(type, "text", "rfc822-headers")
            || g_mime_content_type_is_type(type, "message", "global-headers"))) {
        if (message->ReturnedMessage.isEmpty())
            message->ReturnedMessage = DecodeCharset(PartContent(part), charset);
        return;
    }
    if (IsAttachment(object) || !g_mime_content_type_is_type(type, "text", "*"))
        return;
    QString* target = nullptr;
    if (g_mime_content_type_is_type(type, "text", "plain"))
        target = &message->BodyPlainText;
    else if (g_mime_content_type_is_type(type, "text", "html"))
        target = &message->BodyHTML;
    else if (g_mime_content_type_is_type(type, "text", "enriched")
        || g_mime_content_type_is_type(type, "text", "richtext"))
        target = &message->BodyEnriched;
    if (target)
        AppendText(target, DecodeCharset(PartContent(part), charset));
}

void ReadHeaders(GMimeObject* object, ReceivedMessage* message)
{
    GMimeHeaderList* list = g_mime_object_get_header_list(object);
    const int count = list ? g_mime_header_list_get_count(list) : 0;
    for (int i = 0; i < count; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
        const QString name = Utf8(g_mime_header_get_name(header));
        // The raw value keeps the folding and the encoded words: unfold and
        // decode it ourselves so every field reads the same way.
        message->Headers.append({ name, DecodeHeaderText(UnfoldedValue(header)) });
    }
}

void ReadFrom(GMimeMessage* mime, ReceivedMessage* message)
{
    InternetAddressList* from = g_mime_message_get_from(mime);
    const int count = from ? internet_address_list_length(from) : 0;
    for (int i = 0; i < count && message->FromAddress.isEmpty(); ++i) {
        InternetAddress* address = internet_address_list_get_address(from, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            message->FromAddress = Utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
            message->FromName = Utf8(internet_address_get_name(address));
        }
    }
    // The name as our own decoder reads it, where the field's form allows.
    GMimeHeaderList* list = g_mime_object_get_header_list(GMIME_OBJECT(mime));
    GMimeHeader* field = list ? g_mime_header_list_get_header(list, "From") : nullptr;
    QString name;
    if (field && !message->FromAddress.isEmpty()
        && (FirstDisplayName(UnfoldedValue(field), message->FromAddress, &name)
            || CommentDisplayName(UnfoldedValue(field), message->FromAddress, &name)))
        message->FromName = name;
    if (message->FromAddress.isEmpty())
        message->FromAddress = message->Header(QStringLiteral("From")).trimmed();
}

int NestingHints(const QByteArray& source)
{
    // Cheap over-estimate of nesting depth: every multipart or embedded
    // message needs one of these words in a Content-Type field.
    // (Read in place: a lower-case copy of every message costs more than
    // the scan.)
    int hints = 0;
    const char* data = source.constData();
    const qsizetype size = source.size();
    for (qsizetype at = 0; at < size; ++at) {
        if ((data[at] | 0x20) != 'm')
            continue;
        const qsizetype left = size - at;
        for (const QByteArrayView word :
            { QByteArrayView("multipart/"), QByteArrayView("message/rfc822"), QByteArrayView("message/global") }) {
            if (left >= word.size() && qstrnicmp(data + at, word.data(), static_cast<size_t>(word.size())) == 0) {
                if (++hints > kMaximumNestingHints)
                    return hints;
                break;
            }
        }
    }
    return hints;
}

// Where the body starts: after the empty line that ends the header block
// (CR LF or LF line ends); -1 when there is none.
qsizetype BodyStart(const QByteArray& source)
{
    const qsizetype crlf = source.indexOf("\r\n\r\n");
    const qsizetype lf = source.indexOf("\n\n");
    if (lf >= 0 && (crlf < 0 || lf < crlf))
        return lf + 2;
    return crlf < 0 ? -1 : crlf + 4;
}

QString RawBodyText(const QByteArray& source)
{
    const qsizetype start = BodyStart(source);
    return start < 0 ? QString() : GuessText(source.mid(start)).trimmed();
}

void ParseFlat(const QByteArray& source, ReceivedMessage* message)
{
    const qsizetype bodyStart = BodyStart(source);
    // The header block with the empty line that ends it.
    const QByteArray head = bodyStart < 0 ? source : source.left(bodyStart);
    GObjectRef<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(head.constData(), static_cast<size_t>(head.size())));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    GObjectRef<GMimeObject> part(g_mime_parser_construct_part(parser.p, ParserOptions()));
    if (part.p)
        ReadHeaders(part.p, message);
    message->Subject = message->Header(QStringLiteral("Subject"));
    message->FromAddress = message->Header(QStringLiteral("From")).trimmed();
    if (bodyStart >= 0)
        message->BodyPlainText = GuessText(source.mid(bodyStart));
}

} // namespace

ReceivedMessage ReceivedMessage::Parse(const QByteArray& source)
{
    ReceivedMessage message;
    message.RawBytes = source;
    GMimeParserOptions* options = ParserOptions();

    if (NestingHints(source) > kMaximumNestingHints) {
        ParseFlat(source, &message);
        return message;
    }

    GObjectRef<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(source.constData(), static_cast<size_t>(source.size())));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    g_mime_parser_set_format(parser.p, GMIME_FORMAT_MESSAGE);
    GObjectRef<GMimeMessage> mime(g_mime_parser_construct_message(parser.p, options));
    if (!mime.p) {
        ParseFlat(source, &message);
        return message;
    }
    ReadHeaders(GMIME_OBJECT(mime.p), &message);
    message.Subject = message.Header(QStringLiteral("Subject"));
    ReadFrom(mime.p, &message);
    WalkExtras extras;
    Walk(g_mime_message_get_mime_part(mime.p), &message, false, 0, &extras);
    if (message.BodyPlainText.isEmpty() && message.BodyHTML.isEmpty() && message.BodyEnriched.isEmpty()
        && message.DeliveryStatus.isEmpty()) {
        // The structure yielded no text (a multipart whose boundary never
        // occurs leaves the whole report in its preamble): what stands
        // outside the parts, or with no part at all the raw body, is still
        // searched, so a failed address in it is found.
        if (!extras.outsideText.isEmpty())
            message.BodyPlainText = extras.outsideText;
        else if (!extras.sawPart)
            message.BodyPlainText = RawBodyText(source);
    }
    if (!message.DeliveryStatus.isEmpty())
        AppendText(&message.BodyPlainText, message.DeliveryStatus);
    return message;
}

QString ReceivedMessage::RawSource() const { return GuessText(RawBytes); }

QString ReceivedMessage::Header(const QString& name) const
{
    for (const auto& field : Headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return {};
}

} // namespace qv
