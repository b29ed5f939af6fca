#pragma once

#include "zip/NixFolderItem.h"
#include "zip/SeqDataInputStream.h"

namespace qv
{

// Reads the target path of a symbolic link (at most 2,048 bytes), which is
// what an archive stores for a link. Open fails ("open or read error") when
// the item is not a link.
class SymlinkReader : public SeqDataInputStream
{
public:
    explicit SymlinkReader(const NixFolderItem& link)
        : f(link)
    {
    }
    ~SymlinkReader() override { SymlinkReader::Close(); }

    void ClearError() override { error = false; }
    void Close() override;
    bool AtEOF() override { return !mOpened || mReadOfs >= mSymlinkData.size(); }
    void GetErrorDescription(int& code, QString& text) override;
    bool HadError() override { return error; }
    bool Open() override;
    QByteArray Read(int count) override;
    bool Skip(quint64 count) override;

    static constexpr int kMaxTarget = 2048;

private:
    NixFolderItem f;
    QByteArray mSymlinkData;
    qint64 mReadOfs = 0;
    bool mOpened = false;
    bool error = false;
};

} // namespace qv
