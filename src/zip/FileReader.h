#pragma once

#include "framework/FolderItem.h"
#include "zip/BinaryStream.h"
#include "zip/SeqDataInputStream.h"

#include <memory>

namespace qv
{

// Reads a file's data from front to back. Read and Skip raise
// RuntimeException while the reader is not open; a failed Open records the
// error "open or read error" (code -1).
class FileReader : public SeqDataInputStream
{
public:
    explicit FileReader(const FolderItem& file);
    ~FileReader() override;

    void ClearError() override { error = false; }
    void Close() override;
    bool AtEOF() override;
    void GetErrorDescription(int& code, QString& text) override;
    bool HadError() override { return error; }
    bool Open() override;
    QByteArray Read(int count) override;
    bool Skip(quint64 count) override;

    // The open stream (null while closed).
    std::shared_ptr<BinaryStream> bs;

protected:
    FileReader() = default;
    bool error = false;
    FolderItem f;
};

} // namespace qv
