#pragma once

#include "zip/NixFolderItem.h"
#include "zip/SeqDataOutputStream.h"

namespace qv
{

// Replaces a file's resource fork (kept as RsrcForkReader describes). The bytes are
// collected and stored at Close; a fork the file system cannot keep is
// dropped. Write and Skip raise RuntimeException while not open.
class RsrcForkWriter : public SeqDataOutputStream
{
public:
    explicit RsrcForkWriter(const NixFolderItem& file)
        : f(file)
    {
    }
    ~RsrcForkWriter() override { RsrcForkWriter::Close(); }

    void ClearError() override { errCode = 0; }
    bool Close() override;
    bool Flush() override;
    void GetErrorDescription(int& code, QString& text) override;
    bool Open() override;
    bool Skip(quint64 count) override;
    bool Write(const QByteArray& data) override;
    void PreAllocate(quint64) override { }

    static constexpr qint64 kMaxFork = 65536;

private:
    NixFolderItem f;
    QByteArray fork;
    bool tooLarge = false;
    bool opened = false;
    int errCode = 0;
};

} // namespace qv
