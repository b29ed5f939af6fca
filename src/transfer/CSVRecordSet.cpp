#include "transfer/CSVRecordSet.h"

#include "framework/TextConverter.h"
#include "util/RegularFile.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/stat.h>

namespace qv
{

namespace
{
constexpr qsizetype kBufferSize = 64 * 1024;
constexpr char kComma = ',';
constexpr char kQuote = '"';
constexpr char kCR = '\r';
constexpr char kLF = '\n';

// Index of the first of the bytes cs in data[from, end), or end.
template <char... cs> qsizetype FindAny(const char* data, qsizetype from, qsizetype end)
{
    qsizetype i = from;
#ifdef __SSE2__
    for (; i + 16 <= end; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i hit = (_mm_cmpeq_epi8(v, _mm_set1_epi8(cs)) | ...);
        if (const int mask = _mm_movemask_epi8(hit))
            return i + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (i < end && ((data[i] != cs) && ...))
        ++i;
    return i;
}

bool isAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    uint64_t high = 0;
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; p < end; ++p)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}
} // namespace

CSVRecordSet::CSVRecordSet(const FolderItem& file)
    : myFile(file)
{
    if (myFile.IsNil())
        return;
    open();
    MoveNext();
}

CSVRecordSet::CSVRecordSet(const QString& path)
    : CSVRecordSet(path.isEmpty() ? FolderItem() : FolderItem(path))
{
}

void CSVRecordSet::open()
{
    file_.setFileName(myFile.NativePath());
    // Opening a pipe would wait for a writer, and a device never ends.
    notRegularFile_ = false;
    if (!IsRegularFile(myFile) && QFileInfo::exists(myFile.NativePath())) {
        openError_ = QStringLiteral("It is not a regular file.");
        notRegularFile_ = true;
        return;
    }
    if (!file_.open(QIODevice::ReadOnly)) {
        openError_ = file_.errorString();
        return;
    }
    struct stat opened;
    if (file_.isSequential() || ::fstat(file_.handle(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        openError_ = QStringLiteral("It is not a regular file.");
        notRegularFile_ = true;
        file_.close();
        return;
    }
    opened_ = Identity { opened.st_dev, opened.st_ino, opened.st_size, opened.st_mtim.tv_sec, opened.st_mtim.tv_nsec,
        opened.st_ctim.tv_sec, opened.st_ctim.tv_nsec };
    openError_.clear();
    size_ = file_.size();
    buf_.clear();
    bufStart_ = 0;
    bufPos_ = 0;
    changedEnd_ = 0;
}

QString CSVRecordSet::ChangedSinceOpened() const
{
    if (!file_.isOpen() || !opened_)
        return QString();
    struct stat now;
    if (::fstat(file_.handle(), &now) != 0 || now.st_size != opened_->size || now.st_mtim.tv_sec != opened_->mtime
        || now.st_mtim.tv_nsec != opened_->mtimeNs || now.st_ctim.tv_sec != opened_->ctime
        || now.st_ctim.tv_nsec != opened_->ctimeNs)
        return QStringLiteral("It was changed after it was opened.");
    // A file put in its place (as many programs save): the name no longer
    // stands for what was read. A file removed since still reads as it was.
    struct stat atPath;
    if (::stat(QFile::encodeName(myFile.NativePath()).constData(), &atPath) == 0
        && (atPath.st_dev != opened_->device || atPath.st_ino != opened_->inode))
        return QStringLiteral("Another file was saved in its place after it was opened.");
    return QString();
}

bool CSVRecordSet::EndOfFile() const
{
    if (!file_.isOpen())
        return true;
    return Position() >= size_ && fields_.empty() && bufPos_ >= buf_.size();
}

void CSVRecordSet::Close()
{
    if (file_.isOpen())
        file_.close();
    fields_.clear();
    buf_.clear();
    bufStart_ = 0;
    bufPos_ = 0;
    changedEnd_ = 0;
    state_ = State::StartOfField;
}

std::optional<CSVField> CSVRecordSet::IdxField(int position) const
{
    if (position < 1 || position > FieldCount())
        return std::nullopt;
    return CSVField(FieldText(position - 1));
}

QByteArrayView CSVRecordSet::FieldBytes(int index) const
{
    const Span f = fields_[static_cast<size_t>(index)];
    return QByteArrayView(buf_.constData() + f.start, f.end - f.start);
}

QString CSVRecordSet::FieldText(int index) const { return DecodeField(FieldBytes(index)); }

QStringList CSVRecordSet::Fields() const
{
    QStringList fields;
    fields.reserve(FieldCount());
    for (int i = 0; i < FieldCount(); ++i)
        fields.append(FieldText(i));
    return fields;
}

void CSVRecordSet::DecodeFields(QString& text, std::vector<QStringView>& fields) const
{
    text.truncate(0);
    fields.clear();
    if (fields_.empty())
        return;
    // A record of ASCII text (most are) is taken at once, separators and
    // quotes included, and each field is seen where its bytes lie.
    const qsizetype first = fields_.front().start;
    const QByteArrayView all(buf_.constData() + first, fields_.back().end - first);
    if (isAscii(all) && !all.contains('\0')) {
        text.append(QLatin1StringView(all.data(), all.size()));
        for (const Span f : fields_)
            fields.emplace_back(text.constData() + (f.start - first), f.end - f.start);
        return;
    }
    std::vector<qsizetype> ends;
    ends.reserve(fields_.size());
    for (int i = 0; i < FieldCount(); ++i) {
        AppendDecodedField(text, FieldBytes(i));
        ends.push_back(text.size());
    }
    qsizetype start = 0;
    for (const qsizetype end : ends) {
        fields.emplace_back(text.constData() + start, end - start);
        start = end;
    }
}

QString CSVRecordSet::DecodeField(QByteArrayView bytes)
{
    QString text;
    AppendDecodedField(text, bytes);
    return text;
}

void CSVRecordSet::AppendDecodedField(QString& text, QByteArrayView bytes)
{
    // A NUL byte is no text (and ends a text in C): none reaches a field.
    if (bytes.contains('\0')) {
        QString decoded;
        appendDecoded(decoded, bytes);
        text.append(decoded.remove(QChar(0)));
        return;
    }
    appendDecoded(text, bytes);
}

void CSVRecordSet::appendDecoded(QString& text, QByteArrayView bytes)
{
    if (isAscii(bytes)) {
        text.append(QLatin1StringView(bytes.data(), bytes.size()));
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError()) {
        text.append(decoded);
        return;
    }
    // Spreadsheets on Windows still write their CSV in the ANSI code page.
    static const TextConverter windowsLatin1(QStringLiteral("CP1252"));
    text.append(windowsLatin1.ToUnicode(bytes.toByteArray()));
}

void CSVRecordSet::MoveFirst()
{
    if (!file_.isOpen()) {
        if (myFile.IsNil())
            return;
        open();
        if (!file_.isOpen())
            return;
    }
    seek(0);
    MoveNext();
}

void CSVRecordSet::MoveTo(qint64 offset)
{
    if (!file_.isOpen())
        return;
    seek(offset);
    MoveNext();
}

void CSVRecordSet::seek(qint64 offset)
{
    // Bytes already read serve again unless reading records changed them.
    if (offset >= bufStart_ + changedEnd_ && offset <= bufStart_ + buf_.size()) {
        bufPos_ = offset - bufStart_;
        return;
    }
    buf_.clear();
    bufPos_ = 0;
    changedEnd_ = 0;
    recordFirst_ = 0;
    bufStart_ = offset;
    if (!file_.seek(offset))
        readError_ = file_.errorString();
}

// Makes sure a byte is ready at bufPos_; false at the end of the file (or
// of what could be read). While a record is read for its fields, its bytes
// so far stay in the buffer (moved to its front).
bool CSVRecordSet::fill()
{
    if (bufPos_ < buf_.size())
        return true;
    const qsizetype keep = skipping_ ? 0 : std::clamp(buf_.size() - recordFirst_, qsizetype(0), buf_.size());
    const qsizetype drop = buf_.size() - keep;
    if (keep > 0)
        std::memmove(buf_.data(), buf_.constData() + drop, static_cast<size_t>(keep));
    for (Span& f : fields_) {
        f.start -= drop;
        f.end -= drop;
    }
    recordFirst_ -= drop;
    fieldStart_ -= drop;
    fieldWrite_ -= drop;
    bufStart_ += drop;
    bufPos_ = keep;
    changedEnd_ = std::max(changedEnd_ - drop, qsizetype(0));
    // A record longer than half the buffer makes it grow, so that each read
    // still brings many bytes.
    const qsizetype room = std::max(kBufferSize, 2 * keep);
    buf_.resize(keep + room);
    const qint64 got = file_.read(buf_.data() + keep, room);
    if (got < 0) {
        readError_ = file_.errorString();
        buf_.resize(keep);
        size_ = bufStart_ + keep;
        return false;
    }
    buf_.resize(keep + got);
    if (got == 0) {
        // The file may have shrunk since it was opened.
        size_ = bufStart_ + keep;
        return false;
    }
    if (bufStart_ + buf_.size() > size_)
        size_ = bufStart_ + buf_.size();
    return true;
}

qint64 CSVRecordSet::SkipRecord()
{
    skipping_ = true;
    MoveNext();
    skipping_ = false;
    return skippedFields_ > 0 ? recordStart_ : -1;
}

void CSVRecordSet::Rewind()
{
    fields_.clear();
    if (file_.isOpen())
        seek(0);
}

void CSVRecordSet::MoveNext()
{
    fields_.clear();
    state_ = State::StartOfField;
    unterminatedQuote_ = false;
    skippedFields_ = 0;
    skippedLength_ = 0;
    if (!file_.isOpen())
        return;
    if (skipping_)
        passRecord();
    else
        readFields();
}

void CSVRecordSet::startRecord()
{
    recordFirst_ = fieldStart_ = fieldWrite_ = bufPos_;
    if (Position() == 0 && fill() && buf_.startsWith("\xEF\xBB\xBF"))
        bufPos_ = 3;
    recordStart_ = Position();
    recordFirst_ = fieldStart_ = fieldWrite_ = bufPos_;
}

bool CSVRecordSet::lineEnded(char c, bool emptyLine)
{
    if (c == kCR && fill() && buf_.at(bufPos_) == kLF)
        ++bufPos_;
    if (!emptyLine)
        return true;
    // An empty line: no record; the next one starts after it.
    recordStart_ = Position();
    recordFirst_ = fieldStart_ = fieldWrite_ = bufPos_;
    return false;
}

void CSVRecordSet::endField()
{
    fields_.push_back({ fieldStart_, fieldWrite_ });
    fieldStart_ = fieldWrite_ = bufPos_;
}

void CSVRecordSet::keepByte(char c)
{
    buf_.data()[fieldWrite_++] = c;
    changedEnd_ = std::max(changedEnd_, fieldWrite_);
}

void CSVRecordSet::readFields()
{
    startRecord();
    for (;;) {
        if (bufPos_ >= buf_.size() && !fill())
            break;
        char* const data = buf_.data();
        const qsizetype end = buf_.size();
        switch (state_) {
        case State::Quoted: {
            // Up to the next quote, every byte is the field's: moved down
            // over the quotes undoubled before it, if any.
            const void* q = std::memchr(data + bufPos_, kQuote, static_cast<size_t>(end - bufPos_));
            const qsizetype stop = q ? static_cast<const char*>(q) - data : end;
            const qsizetype n = stop - bufPos_;
            if (fieldWrite_ != bufPos_) {
                std::memmove(data + fieldWrite_, data + bufPos_, static_cast<size_t>(n));
                changedEnd_ = std::max(changedEnd_, fieldWrite_ + n);
            }
            fieldWrite_ += n;
            bufPos_ = stop;
            if (bufPos_ < end) {
                ++bufPos_;
                state_ = State::QuoteInQuoted;
            }
            break;
        }
        case State::QuoteInQuoted: {
            // A doubled quote, the field's end, the record's end, or a byte
            // kept as the field goes on quoted.
            const char c = data[bufPos_++];
            if (c == kQuote) {
                keepByte(kQuote);
                state_ = State::Quoted;
            } else if (c == kComma) {
                endField();
                state_ = State::StartOfField;
            } else if (c == kCR || c == kLF) {
                lineEnded(c, false);
                endField();
                return;
            } else {
                keepByte(c);
                state_ = State::Quoted;
            }
            break;
        }
        case State::StartOfField:
        case State::Unquoted: {
            // Field after field: their bytes stay where they lie; a quote
            // opens a field only as its first byte, and elsewhere is a
            // character.
            qsizetype stop;
            for (;;) {
                stop = FindAny<kComma, kQuote, kCR, kLF>(data, bufPos_, end);
                if (stop > bufPos_)
                    state_ = State::Unquoted;
                if (stop >= end || data[stop] == kCR || data[stop] == kLF)
                    break;
                bufPos_ = stop + 1;
                if (data[stop] == kComma) {
                    fields_.push_back({ fieldStart_, stop });
                    fieldStart_ = fieldWrite_ = bufPos_;
                    state_ = State::StartOfField;
                } else if (state_ == State::StartOfField) {
                    fieldStart_ = fieldWrite_ = bufPos_;
                    state_ = State::Quoted;
                    break;
                } else {
                    state_ = State::Unquoted; // a quote inside an unquoted field
                }
            }
            if (state_ == State::Quoted)
                break;
            fieldWrite_ = stop;
            bufPos_ = stop;
            if (bufPos_ >= end)
                break;
            // A line end.
            const char c = data[bufPos_++];
            if (lineEnded(c, state_ == State::StartOfField && fields_.empty())) {
                endField();
                return;
            }
            break;
        }
        }
    }
    // The end of the file. A closed quoted field is a value even when
    // empty (a one-column file writes an empty value as "").
    if (state_ == State::Quoted) {
        unterminatedQuote_ = true;
        endField();
    } else if (state_ == State::QuoteInQuoted || fieldWrite_ > fieldStart_) {
        endField();
    }
}

void CSVRecordSet::passRecord()
{
    startRecord();
    const auto endField = [this] {
        ++skippedFields_;
        skippedLength_ = 0;
    };
    for (;;) {
        if (bufPos_ >= buf_.size() && !fill())
            break;
        const char* const data = buf_.constData();
        const qsizetype end = buf_.size();
        switch (state_) {
        case State::Quoted: {
            const void* q = std::memchr(data + bufPos_, kQuote, static_cast<size_t>(end - bufPos_));
            const qsizetype stop = q ? static_cast<const char*>(q) - data : end;
            skippedLength_ += stop - bufPos_;
            bufPos_ = stop;
            if (bufPos_ < end) {
                ++bufPos_;
                state_ = State::QuoteInQuoted;
            }
            break;
        }
        case State::QuoteInQuoted: {
            const char c = data[bufPos_++];
            if (c == kComma) {
                endField();
                state_ = State::StartOfField;
            } else if (c == kCR || c == kLF) {
                lineEnded(c, false);
                endField();
                return;
            } else {
                ++skippedLength_; // a doubled quote, or a byte after a quote
                state_ = State::Quoted;
            }
            break;
        }
        case State::StartOfField:
        case State::Unquoted: {
            // Only quotes that open a field and line ends matter here: a run
            // of other bytes is passed at once, noting whether it ended a
            // field and how long the last is.
            const qsizetype stop = FindAny<kQuote, kCR, kLF>(data, bufPos_, end);
            if (stop > bufPos_) {
                const void* comma = memrchr(data + bufPos_, kComma, static_cast<size_t>(stop - bufPos_));
                if (comma) {
                    ++skippedFields_;
                    skippedLength_ = stop - (static_cast<const char*>(comma) - data) - 1;
                } else {
                    skippedLength_ += stop - bufPos_;
                }
                state_ = data[stop - 1] == kComma ? State::StartOfField : State::Unquoted;
                bufPos_ = stop;
            }
            if (bufPos_ >= end)
                break;
            const char c = data[bufPos_++];
            if (c == kQuote) {
                if (state_ == State::StartOfField)
                    state_ = State::Quoted;
                else
                    ++skippedLength_; // a quote inside an unquoted field
            } else if (lineEnded(c, state_ == State::StartOfField && skippedFields_ == 0)) {
                endField();
                return;
            }
            break;
        }
        }
    }
    // The end of the file.
    if (state_ == State::Quoted) {
        unterminatedQuote_ = true;
        endField();
    } else if (state_ == State::QuoteInQuoted || skippedLength_ > 0) {
        endField();
    }
}

} // namespace qv
