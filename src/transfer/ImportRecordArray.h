#pragma once

#include "framework/LargePageAllocator.h"
#include "transfer/myImportRecord.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace qv
{

class CSVRecordSet;
class DelimitedRecords;

// The rows an import panel loaded (its xLoadedRecords), in source order.
// Rows either live in memory (web imports), in a delimited text kept once
// (text imports, see DelimitedRecords), or stay in the CSV file they came
// from: then only each row's byte offset is kept, and a row is read again
// when asked for, so a file of any size costs eight bytes a row.
// Reading rows in order streams the file; the file stays open while the
// array refers to it, so a file deleted meanwhile still reads.
//
// A row that cannot be read back (the file shrank) comes out empty.
class ImportRecordArray
{
public:
    ImportRecordArray();
    ~ImportRecordArray();
    ImportRecordArray(const ImportRecordArray&) = delete;
    ImportRecordArray& operator=(const ImportRecordArray&) = delete;

    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    int LastIndex() const { return Count() - 1; }
    // Row i (0 to LastIndex()); an empty record for any other index.
    myImportRecord At(int i) const;

    // Row i's fields as views, for readers of many rows: no text is copied
    // for rows held in memory, and a file's row is decoded into the row's
    // own buffer, reused from row to row. The views stay valid until the
    // next read into the same RowView or a change of the array.
    struct RowView {
        std::vector<QStringView> fields;
        QString text;
    };
    void ReadRow(int i, RowView& row) const;

    // Where each of a file's records starts, grown as records are found
    // (never sized from a guess: a file of short records and one huge field
    // needs few). A large file's starts lie in large pages (a million
    // records take 8 MB, which otherwise fault in page by page as they are
    // written).
    using RecordStarts = std::vector<qint64, LargePageAllocator<qint64>>;

    void Clear();
    // Appends an in-memory row (the array must not refer to a file).
    void Append(myImportRecord record);
    // Replaces the rows by in-memory rows.
    void Assign(std::vector<myImportRecord> records);
    // From now on the rows are those of the CSV file, starting at offsets.
    void AssignCSV(std::unique_ptr<CSVRecordSet> reader, RecordStarts offsets);
    // From now on the rows are those of a delimited text.
    void AssignText(std::unique_ptr<DelimitedRecords> records);
    // Why the rows can no longer be read as they were found (their CSV file
    // was changed or replaced since); empty while they can.
    QString SourceChanged() const;
    // Reads the whole file from its start for where each record begins,
    // then takes its rows as AssignCSV does (at once, for callers that need
    // not keep the user interface going meanwhile).
    void LoadCSV(std::unique_ptr<CSVRecordSet> reader);
private:
    // Puts the reader on file row i; false when the row cannot be read.
    bool readerOn(int i) const;

    std::vector<myImportRecord> records_;
    std::unique_ptr<CSVRecordSet> reader_;
    RecordStarts offsets_;
    std::unique_ptr<DelimitedRecords> text_;
};

} // namespace qv
