#include "transfer/ImportRecordArray.h"

#include "transfer/CSVRecordSet.h"
#include "transfer/DelimitedRecords.h"

namespace qv
{

namespace
{
constexpr size_t kSampleRecords = 1000;
} // namespace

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
    if (i < 0 || i >= Count())
        return {};
    if (text_)
        return text_->At(i);
    if (!reader_)
        return records_[static_cast<size_t>(i)];
    const qint64 offset = offsets_[static_cast<size_t>(i)];
    // The reader already stands on the row after the last one read.
    if (reader_->RecordStart() != offset || reader_->EndOfFile())
        reader_->MoveTo(offset);
    myImportRecord record;
    if (reader_->RecordStart() == offset)
        record.myFields = reader_->Fields();
    reader_->MoveNext();
    return record;
}

void ImportRecordArray::ReadRow(int i, RowView& row) const
{
    row.fields.clear();
    if (i < 0 || i >= Count())
        return;
    if (text_) {
        text_->ReadRow(i, row.text, row.fields);
        return;
    }
    if (!reader_) {
        for (const QString& field : records_[static_cast<size_t>(i)].myFields)
            row.fields.emplace_back(field);
        return;
    }
    const qint64 offset = offsets_[static_cast<size_t>(i)];
    if (reader_->RecordStart() != offset || reader_->EndOfFile())
        reader_->MoveTo(offset);
    if (reader_->RecordStart() == offset)
        reader_->DecodeFields(row.text, row.fields);
    reader_->MoveNext();
}

void ImportRecordArray::Clear()
{
    records_.clear();
    offsets_.clear();
    reader_.reset();
    text_.reset();
}

void ImportRecordArray::Append(myImportRecord record) { records_.push_back(std::move(record)); }

void ImportRecordArray::Assign(std::vector<myImportRecord> records)
{
    Clear();
    records_ = std::move(records);
}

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

QString ImportRecordArray::SourceChanged() const { return reader_ ? reader_->ChangedSinceOpened() : QString(); }

void ImportRecordArray::AddRecordStart(RecordStarts& offsets, qint64 at, const CSVRecordSet& reader)
{
    offsets.push_back(at);
    // Room for the whole file at once, from the length of its first
    // records, rather than growing (and copying) step by step.
    if (offsets.size() == kSampleRecords && reader.Position() > 0)
        offsets.reserve(static_cast<size_t>(
            static_cast<double>(reader.Size()) / static_cast<double>(reader.Position()) * kSampleRecords * 1.05));
}

void ImportRecordArray::LoadCSV(std::unique_ptr<CSVRecordSet> reader)
{
    RecordStarts offsets;
    reader->Rewind();
    for (qint64 at; (at = reader->SkipRecord()) >= 0;)
        AddRecordStart(offsets, at, *reader);
    AssignCSV(std::move(reader), std::move(offsets));
}

} // namespace qv
