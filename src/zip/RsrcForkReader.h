#pragma once

#include "zip/NixFolderItem.h"
#include "zip/SeqDataInputStream.h"

namespace qv
{

// Reads a file's resource fork. Linux files have no resource fork: it is kept
// in the extended attribute "user.com.apple.ResourceFork" where the file
// system allows one (at most 64 KiB, the kernel's limit for one value), and
// is otherwise absent. A file without one has an empty fork. Open fails ("open or read error (code)") when the file is
// missing.
class RsrcForkReader : public SeqDataInputStream
{
public:
    explicit RsrcForkReader(const NixFolderItem& file)
        : f(file)
    {
    }
    ~RsrcForkReader() override { RsrcForkReader::Close(); }

    void ClearError() override { errCode = 0; }
    void Close() override;
    bool AtEOF() override { return !opened || bytesRead >= fork.size(); }
    void GetErrorDescription(int& code, QString& text) override;
    bool HadError() override { return errCode != 0; }
    bool Open() override;
    QByteArray Read(int count) override;
    bool Skip(quint64 count) override;

    // The fork's length (0 when there is none or the file is missing).
    static qint64 ForkLength(const FolderItem& file);
    static const char* const kAttribute;

private:
    NixFolderItem f;
    QByteArray fork;
    qint64 bytesRead = 0;
    bool opened = false;
    int errCode = 0;
};

} // namespace qv
