#pragma once

#include "framework/FolderItem.h"
#include "zip/BinaryStream.h"
#include "zip/SeqDataOutputStream.h"

#include <memory>

namespace qv
{

// Writes a file's data from front to back. Open creates the file or empties
// an existing one. Every write is checked: a short write (disk full, device
// gone) records the error "open or write error" (code -1), and Close then
// returns false, so a file with holes is never reported as complete. Write,
// Skip, Flush and PreAllocate raise RuntimeException while not open.
class FileWriter : public SeqDataOutputStream
{
public:
    explicit FileWriter(const FolderItem& file);
    ~FileWriter() override;

    void ClearError() override { error = false; }
    bool Close() override;
    bool Flush() override;
    void GetErrorDescription(int& code, QString& text) override;
    bool Open() override;
    bool Skip(quint64 count) override;
    bool Write(const QByteArray& data) override;
    void PreAllocate(quint64 count) override;

    bool HadError() const { return error; }
    quint64 Written() const { return written; }

protected:
    std::shared_ptr<BinaryStream> bs;
    bool error = false;
    FolderItem f;
    quint64 written = 0;

private:
    qint64 mPreAllocated = 0;
};

} // namespace qv
