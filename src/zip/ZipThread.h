#pragma once

#include "framework/BackgroundWork.h"
#include "framework/FolderItem.h"
#include "zip/ZipProgressNotifier.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace qv
{

class ZipArchive;
class messenger;

// Extracts a whole archive into a folder, or adds files and folders to an
// archive, on a worker thread (a BackgroundQueue of its own), and reports to
// a messenger on the user-interface thread.
//
// The archive is handed over: while the run lasts only the worker touches it
// (inflating and writing files share nothing with the rest of the program),
// and the worker closes it at the end. The worker reports through queued
// calls and a progress snapshot that a 300 ms timer on this object's thread
// posts as "ZipThread_Progress" (a map with "name", "mTotalBytes" and
// "mTotalFinished").
//
// Messages of an extraction, in order: "Decompression_Started" (an empty
// text); "ZipThread_Progress" while it runs; then, on success,
// "Uncompressed_Finished" with the extracted top item, a last
// "ZipThread_Progress" and "Uncompressed" with the top item; on failure,
// "ZipThread_Error" with the text of the failure (once), a last
// "ZipThread_Progress" and "Error" with the top item (or the destination).
// An empty archive is a failure. Finished is emitted after the last message.
//
// Files are extracted first, then symbolic links, then folders from last to
// first (so their dates stay). A failed file or link ends the run; a failed
// folder is reported and the rest go on. A run whose entries declare more
// than ExtractionLimit() bytes in all is refused before anything is written.
//
// Messages of a compression (Compress): "Compression_Started" (an empty
// text); "ZipThread_Progress" while it runs; then, on success,
// "ZipThread_Finished" with the folder holding the archive file (nothing for
// an archive on a stream) and a last "ZipThread_Progress"; on failure,
// "ZipThread_Error", a last "ZipThread_Progress" and "Error" with nothing.
// The items are added in their order, a folder with its contents, each
// deflated but one named "mimetype" (stored, as e-book containers need);
// more than 2 GB of data in all is refused before anything is added. The
// worker closes the archive at the end, which writes its directory.
//
// Abort() stops the run at the next chunk of data or the next entry, and the
// run then ends as a failure ("... failed: Aborted"). Destroying the object
// stops the run and waits for the worker; no message is posted after that,
// nor to a messenger that is a QObject once it is gone.
class ZipThread : public QObject, public ZipProgressNotifier
{
    Q_OBJECT
public:
    explicit ZipThread(QObject* parent = nullptr);
    ~ZipThread() override;

    void Decompress(
        std::shared_ptr<ZipArchive> archive, const FolderItem& destination, bool decodeMacBinary, messenger* m);
    void Compress(std::shared_ptr<ZipArchive> archive, const std::vector<FolderItem>& items, int macBinaryMode,
        int aliasHandling, bool includeInvisibles, messenger* m);
    void Abort() { abortRequested_ = true; }
    bool IsRunning() const { return running_; }
    bool HadError() const { return isError_; }
    QString ErrorMessage() const { return errorMsg_; }

    qint64 ExtractionLimit() const { return extractionLimit_; }
    void SetExtractionLimit(qint64 bytes) { extractionLimit_ = bytes; }
    static constexpr qint64 kDefaultExtractionLimit = qint64(4) << 30;

    // Progress notifier, called by the archive on the worker.
    void ZipFileError(const FolderItem& file, int code, const QString& message, bool& stop) override;
    void ZipFileStarting(const FolderItem& file, bool& flag) override;
    void ZipProgress(ZipEntry* entry, qint64 total, qint64 done, bool& abort) override;

signals:
    void Finished();

private slots:
    void CheckStatus();
    void workerDone();

private:
    void start(std::shared_ptr<ZipArchive> archive, messenger* m, const QString& startMessage);
    void decompressTask();
    void compressTask();
    bool extractOne(ZipEntry& entry);
    QSet<QString> extracted_; // the files and links written in this run
    void showError(const QString& text);
    void post(const QString& name, const QVariant& value);
    QVariant topItem() const;
    static QVariant archiveFolder(const ZipArchive& archive);

    std::shared_ptr<ZipArchive> zar_;
    FolderItem dest_;
    bool decodeMacBinary_ = false;
    bool doCompress_ = false;
    std::vector<FolderItem> items_;
    int mbMode_ = 0;
    int aliasHandling_ = 0;
    bool includeInvisibles_ = false;
    QVariant archiveFolder_;
    messenger* m_ = nullptr;
    QPointer<QObject> messengerObject_;
    bool messengerIsObject_ = false;
    QTimer timer_;
    BackgroundQueue work_;
    bool running_ = false; // from start until the worker's end is received
    qint64 extractionLimit_ = kDefaultExtractionLimit;

    // Written by the worker, read after it is joined (or under the mutex).
    std::atomic<bool> abortRequested_ { false };
    bool isError_ = false;
    QString errorMsg_;
    QString rootfileName_;
    qint64 mTotalBytes_ = 0;
    qint64 mTotalFinished_ = 0;
    std::mutex snapshotMutex_;
    QVariantMap snapshot_;
    qint64 lastSnapshotMs_ = 0;
};

} // namespace qv
