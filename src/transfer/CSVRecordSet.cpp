#include "transfer/CSVRecordSet.h"

#include "framework/TextConverter.h"

#include <QStringDecoder>
#include <cstring>

namespace qv
{

namespace
{
constexpr qint64 kBufferSize = 64 * 1024;
constexpr char kComma = ',';
constexpr char kQuote = '"';
constexpr char kCR = '\r';
constexpr char kLF = '\n';

enum State { kStartOfField = 1, kUnquoted = 2, kQuoted = 5, kQuoteInQuoted = 6 };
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
    if (!file_.open(QIODevice::ReadOnly)) {
        openError_ = file_.errorString();
        return;
    }
    if (file_.isSequential() || QFileInfo(file_).isDir()) {
        openError_ = QStringLiteral("not a regular file");
        file_.close();
        return;
    }
    openError_.clear();
    size_ = file_.size();
    buf_.clear();
    bufStart_ = 0;
    bufPos_ = 0;
}

bool CSVRecordSet::EndOfFile() const
{
    if (!file_.isOpen())
        return true;
    return Position() >= size_ && fieldEnds_.empty() && bufPos_ >= buf_.size();
}

void CSVRecordSet::Close()
{
    if (file_.isOpen())
        file_.close();
    fieldEnds_.clear();
    record_.clear();
    buf_.clear();
    bufStart_ = 0;
    bufPos_ = 0;
    state_ = 0;
}

std::optional<CSVField> CSVRecordSet::IdxField(int position) const
{
    if (position < 1 || position > FieldCount())
        return std::nullopt;
    return CSVField(FieldText(position - 1));
}

QByteArrayView CSVRecordSet::FieldBytes(int index) const
{
    const auto i = static_cast<size_t>(index);
    const qsizetype start = i == 0 ? 0 : fieldEnds_[i - 1];
    return QByteArrayView(record_.constData() + start, fieldEnds_[i] - start);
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

void CSVRecordSet::DecodeFields(QString& text, std::vector<qsizetype>& ends) const
{
    text.truncate(0);
    ends.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        AppendDecodedField(text, FieldBytes(i));
        ends.push_back(text.size());
    }
}

namespace
{
bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
} // namespace

QString CSVRecordSet::DecodeField(QByteArrayView bytes)
{
    QString text;
    AppendDecodedField(text, bytes);
    return text;
}

void CSVRecordSet::AppendDecodedField(QString& text, QByteArrayView bytes)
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
    if (offset >= bufStart_ && offset <= bufStart_ + buf_.size()) {
        bufPos_ = static_cast<int>(offset - bufStart_);
        return;
    }
    buf_.clear();
    bufPos_ = 0;
    bufStart_ = offset;
    if (!file_.seek(offset))
        readError_ = file_.errorString();
}

// Makes sure a byte is ready at bufPos_; false at the end of the file (or
// of what could be read).
bool CSVRecordSet::fill()
{
    if (bufPos_ < buf_.size())
        return true;
    bufStart_ += buf_.size();
    bufPos_ = 0;
    buf_.resize(kBufferSize);
    const qint64 got = file_.read(buf_.data(), kBufferSize);
    if (got < 0) {
        readError_ = file_.errorString();
        buf_.clear();
        size_ = bufStart_;
        return false;
    }
    buf_.resize(static_cast<int>(got));
    if (got == 0) {
        // The file may have shrunk since it was opened.
        size_ = bufStart_;
        return false;
    }
    if (bufStart_ + got > size_)
        size_ = bufStart_ + got;
    return true;
}

void CSVRecordSet::addField()
{
    if (skipping_) {
        ++skippedFields_;
        skippedLength_ = 0;
        return;
    }
    fieldEnds_.push_back(record_.size());
}

void CSVRecordSet::keep(const char* bytes, qsizetype n)
{
    if (skipping_)
        skippedLength_ += n;
    else
        record_.append(bytes, n);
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
    fieldEnds_.clear();
    record_.truncate(0);
    if (file_.isOpen())
        seek(0);
}

void CSVRecordSet::MoveNext()
{
    fieldEnds_.clear();
    record_.truncate(0);
    state_ = kStartOfField;
    unterminatedQuote_ = false;
    skippedFields_ = 0;
    skippedLength_ = 0;
    if (!file_.isOpen())
        return;

    if (Position() == 0 && fill() && buf_.startsWith("\xEF\xBB\xBF"))
        bufPos_ = 3;
    recordStart_ = Position();

    for (;;) {
        if (!fill())
            break;
        const char* data = buf_.constData();
        const int end = static_cast<int>(buf_.size());
        // Runs of ordinary bytes are copied at once.
        if (state_ == kQuoted) {
            const void* q = std::memchr(data + bufPos_, kQuote, static_cast<size_t>(end - bufPos_));
            const int stop = q ? static_cast<int>(static_cast<const char*>(q) - data) : end;
            keep(data + bufPos_, stop - bufPos_);
            bufPos_ = stop;
            if (bufPos_ >= end)
                continue;
            ++bufPos_;
            state_ = kQuoteInQuoted;
            continue;
        }
        if (state_ == kUnquoted) {
            int stop = bufPos_;
            while (stop < end && data[stop] != kComma && data[stop] != kCR && data[stop] != kLF)
                ++stop;
            keep(data + bufPos_, stop - bufPos_);
            bufPos_ = stop;
            if (bufPos_ >= end)
                continue;
        }
        const char c = data[bufPos_++];
        bool lineEnd = false;
        switch (state_) {
        case kStartOfField:
            if (c == kComma) {
                addField();
            } else if (c == kQuote) {
                state_ = kQuoted;
            } else if (c == kCR || c == kLF) {
                lineEnd = true;
            } else {
                keep(&c, 1);
                state_ = kUnquoted;
            }
            break;
        case kUnquoted: // only a comma or a line end reaches here
            if (c == kComma) {
                addField();
                state_ = kStartOfField;
            } else {
                lineEnd = true;
            }
            break;
        case kQuoteInQuoted:
            if (c == kQuote) {
                keep(&kQuote, 1);
                state_ = kQuoted;
            } else if (c == kComma) {
                addField();
                state_ = kStartOfField;
            } else if (c == kCR || c == kLF) {
                lineEnd = true;
            } else {
                keep(&c, 1);
                state_ = kQuoted;
            }
            break;
        default:
            break;
        }
        if (!lineEnd)
            continue;
        if (c == kCR && fill() && buf_.at(bufPos_) == kLF)
            ++bufPos_;
        if (state_ == kStartOfField && fieldEnds_.empty() && skippedFields_ == 0) {
            // An empty line: no record; the next one starts after it.
            recordStart_ = Position();
            continue;
        }
        addField();
        return;
    }

    if (state_ == kQuoted) {
        unterminatedQuote_ = true;
        addField();
    } else if (record_.size() > (fieldEnds_.empty() ? 0 : fieldEnds_.back()) || skippedLength_ > 0) {
        addField();
    }
}

} // namespace qv
