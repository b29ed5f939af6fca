/*
 * Serves import rows from whichever source was assigned last: a DelimitedRecords text, a CSV
 * reader with each record's start offset, or in-memory records. Every reader checks text_ first,
 * then reader_, and otherwise uses records_. Assign and AssignText clear everything through Clear,
 * while AssignCSV clears records_ and text_ itself. Indexes out of range give empty results rather
 * than failing.
 */
#include "transfer/ImportRecordArray.h"

#include "transfer/CSVRecordSet.h"
#include "transfer/DelimitedRecords.h"

namespace qv
{

ImportRecordArray::ImportRecordArray() = default;
ImportRecordArray::~ImportRecordArray() = default;

int ImportRecordArray::Count() const
{
    if (text_)
        return text_->Count();
    return static_cast<int>(reader_ ? offsets_.size() : records_.size());
}

myImportRecord ImportRecordArray::At(int i) const
{
    // Checked before any source is touched, so a negative index or one at or past Count() gives an
    // empty record.
    if (i < 0 || i >= Count())
        return {};
    if (text_)
        return text_->At(i);
    if (!reader_)
        return records_[static_cast<size_t>(i)];
    myImportRecord record;
    // A row the reader cannot reach, such as in a file that shrank, leaves the record empty.
    if (readerOn(i))
        record.myFields = reader_->Fields();
    return record;
}

void ImportRecordArray::ReadRow(int i, RowView& row) const
{
    // Cleared first so that an index out of range or an unreadable row leaves no stale views
    // behind.
    row.fields.clear();
    if (i < 0 || i >= Count())
        return;
    if (text_) {
        text_->ReadRow(i, row.text, row.fields);
        return;
    }
    if (!reader_) {
        // The views point into the strings held in records_, with no copy.
        for (const QString& field : records_[static_cast<size_t>(i)].myFields)
            row.fields.emplace_back(field);
        return;
    }
    if (readerOn(i))
        reader_->DecodeFields(row.text, row.fields);
}

bool ImportRecordArray::readerOn(int i) const
{
    // Only row i is read: the next row may be far longer (a field of
    // hundreds of megabytes). Reading the rows in order still streams the
    // file, since each next row starts where the buffer stands.
    const qint64 offset = offsets_[static_cast<size_t>(i)];
    if (reader_->RecordStart() != offset || reader_->EndOfFile())
        reader_->MoveTo(offset);
    // After a move the start is checked again: a shorter file leaves the reader at end of file or
    // at another offset, and the row counts as unreadable.
    return reader_->RecordStart() == offset && !reader_->EndOfFile();
}

void ImportRecordArray::Clear()
{
    records_.clear();
    offsets_.clear();
    reader_.reset();
    text_.reset();
}

// Count() ignores records_ while text_ or reader_ is set, so a row appended then stays hidden.
void ImportRecordArray::Append(myImportRecord record) { records_.push_back(std::move(record)); }

void ImportRecordArray::Assign(std::vector<myImportRecord> records)
{
    Clear();
    records_ = std::move(records);
}

// The move assignment destroys any previous reader; offsets must belong to this reader.
void ImportRecordArray::AssignCSV(std::unique_ptr<CSVRecordSet> reader, RecordStarts offsets)
{
    records_.clear();
    text_.reset();
    reader_ = std::move(reader);
    offsets_ = std::move(offsets);
}

void ImportRecordArray::AssignText(std::unique_ptr<DelimitedRecords> records)
{
    Clear();
    text_ = std::move(records);
}

// Only a CSV source can change under the array; text and in-memory rows always give empty.
QString ImportRecordArray::SourceChanged() const { return reader_ ? reader_->ChangedSinceOpened() : QString(); }

// Rewinding first makes the offsets run from the start of the file. The loop stops at SkipRecord's
// first negative result, and the reader must not be null.
void ImportRecordArray::LoadCSV(std::unique_ptr<CSVRecordSet> reader)
{
    RecordStarts offsets;
    reader->Rewind();
    for (qint64 at; (at = reader->SkipRecord()) >= 0;)
        offsets.push_back(at);
    AssignCSV(std::move(reader), std::move(offsets));
}

} // namespace qv
