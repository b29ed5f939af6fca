#pragma once

#include "framework/FolderItem.h"
#include "transfer/CSVField.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringView>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace qv
{

// Reads a comma-separated file one record at a time, like a database record
// set: the constructor opens the file (read only) and reads the first
// record; MoveNext reads the next; fields are reached by position
// (IdxField, counted from 1). The first line is an ordinary record.
//
// The format is RFC 4180's: comma-separated, double quotes around a field
// protect commas, quotes (doubled) and line ends (CR, LF and CR LF kept as
// they stand); a record ends at CR, LF or CR LF outside quotes. Where the
// RFC says nothing:
// - a double quote inside an unquoted field is kept as a character;
// - after a closing quote, a byte other than a comma, a line end or another
//   quote is kept and the field is quoted again up to the next quote;
// - an empty line gives no record;
// - a UTF-8 byte-order mark at the start of the file is skipped;
// - at the end of the file an empty last field after a comma is dropped,
//   an empty quoted field ("") is kept, and an unterminated quoted field
//   keeps its text and sets UnterminatedQuote() so the caller can warn.
//
// The reader keeps the field bytes undecoded; FieldText() takes them as
// UTF-8, or as Windows Latin 1 when they are not valid UTF-8, without NULs.
// Only a regular file is opened (never a pipe or a device).
//
// Failure: a file that cannot be opened leaves the reader without a stream
// (IsOpen() false, OpenError() says why; EndOfFile() true, no fields); a read
// error in the middle ends the file there and sets ReadError(). Nothing
// throws.
//
// The file is read through a 64 KB buffer (larger only for a longer
// record); only the current record is held.
class CSVRecordSet
{
public:
    explicit CSVRecordSet(const FolderItem& file);
    explicit CSVRecordSet(const QString& path);

    bool IsOpen() const { return file_.isOpen(); }
    // Why the open file can no longer be read as it was when opened (it was
    // changed in place, or another file now has its name); empty while it
    // can.
    QString ChangedSinceOpened() const;
    QString OpenError() const { return openError_; }
    // The file was not opened because it is not a regular file.
    bool NotRegularFile() const { return notRegularFile_; }
    QString ReadError() const { return readError_; }
    bool UnterminatedQuote() const { return unterminatedQuote_; }

    // Always false.
    bool BOF() const { return false; }
    // True when no stream is open, or the file is exhausted and the current
    // record has no fields. (EOF itself is the C library's macro.)
    bool EndOfFile() const;
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // Always -1: the reader never counts records.
    int RecordCount() const { return -1; }
    void Close();
    void DeleteRecord() { }
    void Edit() { }
    void MoveLast() { }
    void MovePrevious() { }
    void Update() { }
    // A new field holding the text at position (1 to FieldCount); nothing
    // for any other position.
    std::optional<CSVField> IdxField(int position) const;
    // Opens the file again when it was closed, goes back to its start and
    // reads the first record.
    void MoveFirst();
    void MoveNext();

    // The file given to the constructor.
    FolderItem myFile;

    // Field i (from 0) of the current record as text, and as the bytes read
    // (valid until the reader moves).
    QString FieldText(int index) const;
    QByteArrayView FieldBytes(int index) const;
    // The fields of the current record as text.
    QStringList Fields() const;
    // The fields of the current record decoded into text, and a view of
    // each into it (FieldCount entries); for readers of many records, which
    // reuse both.
    void DecodeFields(QString& text, std::vector<QStringView>& fields) const;
    // Byte offset at which the current record starts (empty lines before it
    // skipped), and just after its end.
    qint64 RecordStart() const { return recordStart_; }
    qint64 Position() const { return bufStart_ + bufPos_; }
    qint64 Size() const { return size_; }
    // Reads the record starting at offset (a RecordStart() seen earlier).
    void MoveTo(qint64 offset);
    // Goes back to the start of the file without reading a record.
    void Rewind();
    // Moves past the next record without keeping its fields (to find where
    // records start, quickly); its start, or -1 when no record is left.
    qint64 SkipRecord();

    // Bytes of a field taken as text: UTF-8, or Windows Latin 1 when they
    // are not valid UTF-8; NUL bytes are left out.
    static QString DecodeField(QByteArrayView bytes);
    // The same, appended to text.
    static void AppendDecodedField(QString& text, QByteArrayView bytes);

private:
    static void appendDecoded(QString& text, QByteArrayView bytes);
    void open();
    void seek(qint64 offset);
    bool fill();
    // Reads the next record's fields (MoveNext), or passes it, counting its
    // fields and the length of its last one only (SkipRecord).
    void readFields();
    void passRecord();
    // Both begin at the record's first byte (a byte-order mark skipped).
    void startRecord();
    // After a line end c outside quotes: takes the LF of a CR LF; false on
    // an empty line (emptyLine), where the record is then looked for anew.
    bool lineEnded(char c, bool emptyLine);
    // readFields: ends the field being read (the next starts at bufPos_),
    // and keeps byte c of it where it does not lie (after a quote).
    void endField();
    void keepByte(char c);

    // Where the reader stands within a record.
    enum class State {
        StartOfField, // before a field's first byte
        Unquoted, // within a field that opened without a quote
        Quoted, // within quotes
        QuoteInQuoted, // just after a quote within quotes
    };

    // A field of the current record: where its bytes lie in buf_.
    struct Span {
        qsizetype start;
        qsizetype end;
    };

    QFile file_;
    // What the file was when it was opened.
    struct Identity {
        dev_t device;
        ino_t inode;
        off_t size;
        time_t mtime;
        long mtimeNs;
        time_t ctime;
        long ctimeNs;
    };
    std::optional<Identity> opened_;
    QString openError_;
    bool notRegularFile_ = false;
    QString readError_;
    // The file's bytes from offset bufStart_ on; bufPos_ is the next byte to
    // read. While a record is read for its fields, the buffer keeps it whole
    // (its start moves to the front when more is read, and the buffer grows
    // for a record longer than itself), so that its fields are read in
    // place; a quoted field with doubled quotes is undoubled in place.
    QByteArray buf_;
    qint64 bufStart_ = 0;
    qsizetype bufPos_ = 0;
    // Bytes before this index in buf_ may have been changed (undoubled
    // quotes): reading them again means reading the file again.
    qsizetype changedEnd_ = 0;
    qint64 size_ = 0;
    // The current record's fields, where its first byte lies in buf_, and
    // the field being read (its start, and where its next byte goes).
    std::vector<Span> fields_;
    qsizetype recordFirst_ = 0;
    qsizetype fieldStart_ = 0;
    qsizetype fieldWrite_ = 0;
    State state_ = State::StartOfField;
    qint64 recordStart_ = 0;
    bool unterminatedQuote_ = false;
    bool skipping_ = false;
    int skippedFields_ = 0;
    qint64 skippedLength_ = 0;
};

} // namespace qv
