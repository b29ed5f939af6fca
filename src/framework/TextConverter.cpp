/*
 * Converts between Unicode and a named byte encoding through iconv, opening each direction's
 * handle on first use and keeping it for later calls. Decoding writes U+FFFD for a byte the
 * encoding rejects and for a sequence cut off at the end. Encoding writes "?" for a character the
 * encoding cannot hold. Both fill an optional Report with the number of such places and where the
 * first was, or with -1 as the count when the encoding cannot be opened.
 */
#include "framework/TextConverter.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace qv
{

namespace
{

const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

QByteArray iconvNameFor(const QString& name)
{
    // These spellings of Mac OS Roman are all sent to iconv as "MACINTOSH"; any other name goes
    // through trimmed.
    static const char* const macRoman[] = { "MacRoman", "x-mac-roman", "Mac OS Roman", "Mac", "MacOSRoman" };
    for (const char* alias : macRoman) {
        if (name.trimmed().compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
            return QByteArrayLiteral("MACINTOSH");
    }
    return name.trimmed().toLatin1();
}

// Output buffer that grows as iconv needs room.
struct Output {
    QByteArray data;
    char* next = nullptr;
    size_t left = 0;

    explicit Output(qsizetype initial)
    {
        data.resize(qMax<qsizetype>(64, initial));
        next = data.data();
        left = static_cast<size_t>(data.size());
    }
    void grow(size_t atLeast = 0)
    {
        // Offsets are kept across the resize because it may move the buffer; the size at least
        // doubles, or grows enough for atLeast more bytes plus 64.
        const qsizetype used = next - data.data();
        data.resize(qMax(data.size() * 2, used + static_cast<qsizetype>(atLeast) + 64));
        next = data.data() + used;
        left = static_cast<size_t>(data.size() - used);
    }
    void append(const char* bytes, size_t n)
    {
        if (left < n)
            grow(n);
        memcpy(next, bytes, n);
        next += n;
        left -= n;
    }
    QByteArray finish()
    {
        data.resize(next - data.data());
        return data;
    }
};

void note(TextConverter::Report* report, qsizetype where)
{
    if (!report)
        return;
    // Only the first bad place's offset is kept; later ones just count.
    if (report->invalidCount == 0)
        report->firstInvalid = where;
    ++report->invalidCount;
}

int utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // A byte that cannot start a sequence counts as one, so the encoder still moves on.
    return 1;
}

} // namespace

// The tried flags keep a failed iconv_open from being tried again on every call; the destructor
// closes only handles that opened.
struct TextConverter::Handles {
    iconv_t decode = kNoHandle;
    iconv_t encode = kNoHandle;
    bool triedDecode = false;
    bool triedEncode = false;
    ~Handles()
    {
        if (decode != kNoHandle)
            iconv_close(decode);
        if (encode != kNoHandle)
            iconv_close(encode);
    }
};

TextConverter::TextConverter(const QString& encodingName)
    : name_(encodingName)
{
}

// A copy gets the name only and opens its own handles, since an iconv handle carries conversion
// state.
TextConverter::TextConverter(const TextConverter& other)
    : name_(other.name_)
{
}

TextConverter& TextConverter::operator=(const TextConverter& other)
{
    if (this != &other) {
        name_ = other.name_;
        // The old handles belong to the previous name, so they are closed and opened again on
        // demand.
        handles_.reset();
    }
    return *this;
}

TextConverter::TextConverter(TextConverter&&) noexcept = default;
TextConverter& TextConverter::operator=(TextConverter&&) noexcept = default;
TextConverter::~TextConverter() = default;

TextConverter::Handles& TextConverter::handles() const
{
    if (!handles_)
        handles_ = std::make_unique<Handles>();
    return *handles_;
}

QString TextConverter::IconvName() const { return QString::fromLatin1(iconvNameFor(name_)); }

bool TextConverter::IsKnownEncoding(const QString& encodingName)
{
    const QByteArray name = iconvNameFor(encodingName);
    if (name.isEmpty())
        return false;
    const iconv_t from = iconv_open("UTF-8", name.constData());
    const iconv_t to = iconv_open(name.constData(), "UTF-8");
    const bool ok = from != kNoHandle && to != kNoHandle;
    if (from != kNoHandle)
        iconv_close(from);
    if (to != kNoHandle)
        iconv_close(to);
    return ok;
}

bool TextConverter::IsValid() const { return IsKnownEncoding(name_); }

QString TextConverter::ToUnicode(const QByteArray& bytes, Report* report) const
{
    return QString::fromUtf8(ToUtf8(bytes, report));
}

QByteArray TextConverter::ToUtf8(const QByteArray& bytes, Report* report) const
{
    if (report)
        *report = Report();
    Handles& h = handles();
    if (!h.triedDecode) {
        h.triedDecode = true;
        const QByteArray name = iconvNameFor(name_);
        if (!name.isEmpty())
            h.decode = iconv_open("UTF-8", name.constData());
    }
    if (h.decode == kNoHandle) {
        if (report)
            report->invalidCount = -1;
        return QByteArray();
    }
    // Resets the shift state left by an earlier call, which could otherwise change how the first
    // bytes read.
    iconv(h.decode, nullptr, nullptr, nullptr, nullptr); // initial shift state

    static const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
    // Twice the input, at least 64 bytes, as a first guess; E2BIG grows it.
    Output out(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        if (iconv(h.decode, &in, &inLeft, &out.next, &out.left) != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            out.grow();
        } else if (errno == EILSEQ) {
            note(report, in - bytes.constData());
            out.append(kReplacement, 3);
            // Skips the one rejected byte and goes on, so one bad byte gives one U+FFFD.
            ++in;
            --inLeft;
        } else { // EINVAL: the input ends inside a sequence
            note(report, in - bytes.constData());
            if (report)
                report->truncated = true;
            out.append(kReplacement, 3);
            break;
        }
    }
    // Flushes the decoder, writing any bytes that end its shift state.
    while (iconv(h.decode, nullptr, nullptr, &out.next, &out.left) == static_cast<size_t>(-1) && errno == E2BIG)
        out.grow();
    return out.finish();
}

QByteArray TextConverter::FromUnicode(const QString& text, Report* report) const
{
    if (report)
        *report = Report();
    Handles& h = handles();
    if (!h.triedEncode) {
        h.triedEncode = true;
        const QByteArray name = iconvNameFor(name_);
        if (!name.isEmpty())
            h.encode = iconv_open(name.constData(), "UTF-8");
    }
    if (h.encode == kNoHandle) {
        if (report)
            report->invalidCount = -1;
        return QByteArray();
    }
    iconv(h.encode, nullptr, nullptr, nullptr, nullptr);

    const QByteArray utf8 = text.toUtf8();
    Output out(utf8.size() * 2);
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = static_cast<size_t>(utf8.size());
    while (inLeft > 0) {
        if (iconv(h.encode, &in, &inLeft, &out.next, &out.left) != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            out.grow();
            continue;
        }
        // A character the encoding cannot hold (or, never from toUtf8, a
        // broken sequence): write "?" in the encoding instead.
        const qsizetype offset = in - utf8.constData();
        if (report && report->invalidCount == 0)
            note(report, QString::fromUtf8(utf8.constData(), offset).size());
        else if (report)
            ++report->invalidCount;
        const size_t skip = qMin(inLeft, static_cast<size_t>(utf8Length(static_cast<unsigned char>(*in))));
        in += skip;
        inLeft -= skip;
        char question[] = "?";
        char* q = question;
        size_t qLeft = 1;
        // If the encoding cannot hold "?" either, nothing is written for that character.
        while (iconv(h.encode, &q, &qLeft, &out.next, &out.left) == static_cast<size_t>(-1)) {
            if (errno != E2BIG)
                break;
            out.grow();
        }
    }
    while (iconv(h.encode, nullptr, nullptr, &out.next, &out.left) == static_cast<size_t>(-1) && errno == E2BIG)
        out.grow();
    return out.finish();
}

} // namespace qv
