/*
 * Runs one extraction or compression of a handed-over archive on a background queue and reports to
 * a messenger. Decompress or Compress record the run's settings; start resets the error state,
 * installs this object as the archive's progress monitor, posts the start message, starts the
 * timer and queues the task. The worker records the first failure through showError and writes a
 * progress snapshot under a mutex, which the timer's CheckStatus posts. When the task ends, a
 * queued workerDone joins the worker, detaches the archive and posts the final messages; running_
 * blocks a second start until then.
 */
#include "zip/ZipThread.h"

#include "framework/Exceptions.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/messenger.h"

#include <QDateTime>
#include <QMetaObject>

namespace qv
{

ZipThread::ZipThread(QObject* parent)
    : QObject(parent)
{
    timer_.setInterval(300);
    connect(&timer_, &QTimer::timeout, this, &ZipThread::CheckStatus);
}

ZipThread::~ZipThread()
{
    // Sets the abort flag so the archive stops at its next progress call, then waits; a still-held
    // archive is detached and closed only after the worker is done.
    abortRequested_ = true;
    work_.Wait();
    if (zar_) {
        zar_->SetProgressMonitor(nullptr);
        zar_->Close();
    }
}

void ZipThread::Decompress(
    std::shared_ptr<ZipArchive> archive, const FolderItem& destination, bool decodeMacBinary, messenger* m)
{
    dest_ = destination;
    decodeMacBinary_ = decodeMacBinary;
    doCompress_ = false;
    start(std::move(archive), m, QStringLiteral("Decompression_Started"));
}

void ZipThread::Compress(std::shared_ptr<ZipArchive> archive, const std::vector<FolderItem>& items, int macBinaryMode,
    int aliasHandling, bool includeInvisibles, messenger* m)
{
    dest_ = FolderItem();
    items_ = items;
    mbMode_ = macBinaryMode;
    aliasHandling_ = aliasHandling;
    includeInvisibles_ = includeInvisibles;
    doCompress_ = true;
    // Closing the archive at the end forgets its file.
    archiveFolder_ = archive ? archiveFolder(*archive) : QVariant();
    start(std::move(archive), m, QStringLiteral("Compression_Started"));
}

void ZipThread::start(std::shared_ptr<ZipArchive> archive, messenger* m, const QString& startMessage)
{
    if (!archive || !m)
        throw NilObjectException(QString());
    if (running_)
        throw RuntimeException(QStringLiteral("A ZIP run is already going on"));
    isError_ = false;
    errorMsg_.clear();
    rootfileName_.clear();
    zar_ = std::move(archive);
    m_ = m;
    // A messenger that is also a QObject is tracked through a QPointer so post can tell it was
    // destroyed; a plain messenger cannot be checked.
    messengerObject_ = dynamic_cast<QObject*>(m);
    messengerIsObject_ = messengerObject_ != nullptr;
    zar_->SetProgressMonitor(this);
    post(startMessage, QString());
    timer_.start();
    running_ = true;
    work_.Post([this] {
        try {
            if (doCompress_)
                compressTask();
            else
                decompressTask();
        } catch (const RuntimeException& e) {
            // Every exception is turned into the run's error and still falls through to
            // workerDone, so the final messages are posted.
            showError(e.Message().isEmpty() ? QStringLiteral("Internal error (exception)") : e.Message());
        } catch (const std::exception& e) {
            showError(QString::fromUtf8(e.what()));
        } catch (...) {
            showError(BackgroundWork::DescribeCurrentException());
        }
        // Queued, so workerDone runs on this object's thread, where it joins the worker.
        QMetaObject::invokeMethod(this, "workerDone", Qt::QueuedConnection);
    });
}

void ZipThread::showError(const QString& text)
{
    // Only the first failure is reported; later ones follow from it.
    if (!isError_)
        errorMsg_ = text;
    isError_ = true;
}

bool ZipThread::extractOne(ZipEntry& e)
{
    const FolderItem target = e.MakeDestination(dest_, false);
    // Two entries whose names become the same file ("a:b" and "a-b") would
    // silently leave only the last one.
    if (!target.IsNil() && !e.IsDirectory() && extracted_.contains(target.NativePath())) {
        showError(QStringLiteral("Extraction of \"") + e.RawPath()
            + QStringLiteral("\" failed: another entry of the archive was already unpacked to the same name"));
        return false;
    }
    // A nil target counts as a failure; files pass decodeMacBinary_ and fixed flags, folders the
    // plain Extract.
    const bool ok = !target.IsNil()
        && (e.IsDirectory() ? e.Extract(target) : e.Extract(target, decodeMacBinary_, true, false, false));
    if (!ok)
        showError(QStringLiteral("Extraction of \"") + e.RawPath() + QStringLiteral("\" failed: ") + e.ErrorMessage());
    else if (!e.IsDirectory())
        extracted_.insert(target.NativePath());
    return ok;
}

void ZipThread::decompressTask()
{
    const int count = zar_->EntryCount();
    if (count == 0) {
        showError(QStringLiteral("The archive is empty"));
        zar_->Close();
        return;
    }
    qint64 compressed = 0, declared = 0;
    // Entries are numbered from 1. Compressed sizes give the progress total; declared sizes are
    // checked against the limit, so with the default 4 << 30 = 4294967296 bytes an archive
    // declaring 5 GB is refused before any write.
    for (int i = 1; i <= count; ++i) {
        compressed += zar_->Entry(i)->CompressedSize();
        declared += zar_->Entry(i)->Size();
    }
    if (declared > extractionLimit_) {
        showError(QStringLiteral("The archive would unpack to %1 bytes, more than the limit of %2 bytes")
                      .arg(declared)
                      .arg(extractionLimit_));
        zar_->Close();
        return;
    }
    mTotalBytes_ = compressed;
    mTotalFinished_ = 0;
    extracted_.clear();

    bool stopped = false;
    // Files first, then links (so no file is ever written through one).
    for (int pass = 0; pass < 2 && !stopped; ++pass) {
        for (int i = 1; i <= zar_->EntryCount() && !stopped; ++i) {
            const auto e = zar_->Entry(i);
            // Pass 0 takes non-links, pass 1 only links; a regular file in pass 0 gives false !=
            // false, so it is processed. Folders wait for the loop below.
            if (e->IsDirectory() || e->IsSymlink() != (pass == 1))
                continue;
            if (!extractOne(*e)) {
                stopped = true;
            } else if (abortRequested_) {
                // Stopped between two entries: the run is not complete, and
                // must not be reported as finished.
                showError(QStringLiteral("Extraction failed: Aborted"));
                stopped = true;
            }
        }
    }
    if (!stopped) {
        // A failed folder is recorded by extractOne but does not set stopped, so the remaining
        // folders still go.
        for (int n = zar_->EntryCount(); n >= 1; --n) {
            const auto e = zar_->Entry(n);
            if (e->IsDirectory())
                extractOne(*e);
        }
        // The top item is the first component of entry 1's path.
        for (const QString& component : zar_->Entry(1)->Path()) {
            if (!component.isEmpty()) {
                rootfileName_ = component;
                break;
            }
        }
    }
    // Close runs even after a failure; showError keeps the first text anyway.
    if (!zar_->Close() && !stopped)
        showError(zar_->ErrorMessage());
}

void ZipThread::compressTask()
{
    qint64 sum = 0;
    for (const FolderItem& item : items_) {
        sum += zar_->CalcItemSize(item, mbMode_);
        if (item.Directory())
            sum += zar_->CalcFolderSize(
                item, mbMode_, ZipArchive::MacAliasHandling(aliasHandling_), includeInvisibles_);
    }
    bool failed = false;
    // 1 << 31 = 2147483648 bytes; a sum exactly that large is refused too.
    if (sum >= (qint64(1) << 31)) {
        showError(QStringLiteral("data exceeds archive limit of 2GB"));
        failed = true;
    } else {
        mTotalBytes_ = sum;
        mTotalFinished_ = 0;
        for (const FolderItem& item : items_) {
            if (abortRequested_) {
                showError(QStringLiteral("Compression failed: Aborted"));
                failed = true;
                break;
            }
            // The third argument is false only for an item named "mimetype" in any letter case.
            const bool store = item.Name().compare(QLatin1String("mimetype"), Qt::CaseInsensitive) == 0;
            const int index = zar_->AddItemToRoot(item, mbMode_, !store);
            // AddItemToRoot gives the new entry's index from 1; below 1 is a failure.
            if (index < 1) {
                showError(zar_->ErrorMessage());
                failed = true;
                break;
            }
            // A folder's contents go under the path of the entry just added for it.
            if (item.Directory()
                && !zar_->AddFolderContents(item, zar_->Entry(index)->RawPath(), mbMode_,
                    ZipArchive::MacAliasHandling(aliasHandling_), includeInvisibles_)) {
                showError(zar_->ErrorMessage());
                failed = true;
                break;
            }
        }
    }
    if (!zar_->Close() && !failed)
        showError(zar_->ErrorMessage());
}

void ZipThread::ZipFileError(const FolderItem&, int code, const QString& message, bool&)
{
    // Code 5 while packing with message "m" gives "An error (5) occurred while packing. m"; stop
    // is left unchanged.
    showError(QStringLiteral("An error (%1) occurred while %2. ")
                  .arg(code)
                  .arg(doCompress_ ? QStringLiteral("packing") : QStringLiteral("unpacking"))
        + message);
}

void ZipThread::ZipFileStarting(const FolderItem&, bool&) { }

void ZipThread::ZipProgress(ZipEntry* entry, qint64 total, qint64 done, bool& abort)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        // ZipProgress runs on the worker, CheckStatus on this object's thread; the mutex guards
        // the snapshot they share.
        std::lock_guard<std::mutex> lock(snapshotMutex_);
        // The snapshot is rebuilt at most every 10 ms, but a report with done == total is always
        // taken so an entry's end is never lost.
        if (now - lastSnapshotMs_ > 10 || done == total) {
            lastSnapshotMs_ = now;
            // 3000 bytes finished earlier plus 500 into the current entry reports 3500.
            snapshot_ = QVariantMap { { QStringLiteral("name"), entry ? entry->RawPath() : QString() },
                { QStringLiteral("mTotalBytes"), mTotalBytes_ },
                { QStringLiteral("mTotalFinished"), mTotalFinished_ + done } };
        }
    }
    if (done == total)
        mTotalFinished_ += total;
    // The abort request reaches the archive through its own flag.
    if (abortRequested_)
        abort = true;
}

void ZipThread::post(const QString& name, const QVariant& value)
{
    if (!m_ || (messengerIsObject_ && messengerObject_.isNull()))
        return;
    m_->SendMessage(name, value);
}

QVariant ZipThread::archiveFolder(const ZipArchive& archive)
{
    try {
        return QVariant::fromValue(archive.ArchiveFolder());
    } catch (const NilObjectException&) {
        return QVariant(); // an archive on a stream has no folder
    }
}

QVariant ZipThread::topItem() const
{
    if (dest_.IsNil())
        return QVariant();
    // An empty rootfileName_ (a run that stopped early) gives the destination itself.
    return QVariant::fromValue(rootfileName_.isEmpty() ? dest_ : dest_.TrueChild(rootfileName_));
}

void ZipThread::CheckStatus()
{
    QVariantMap snapshot;
    {
        std::lock_guard<std::mutex> lock(snapshotMutex_);
        // Copied under the lock and posted outside it, so the worker is not held while the
        // messenger handles the message.
        snapshot = snapshot_;
    }
    // Empty until the first ZipProgress call.
    if (!snapshot.isEmpty())
        post(QStringLiteral("ZipThread_Progress"), snapshot);
}

void ZipThread::workerDone()
{
    // Joins the worker so the fields it wrote can be read here.
    work_.Wait();
    running_ = false;
    timer_.stop();
    zar_->SetProgressMonitor(nullptr);
    zar_.reset();
    if (doCompress_) {
        if (isError_) {
            post(QStringLiteral("ZipThread_Error"), errorMsg_);
            // Called directly after the timer stopped, to post the last snapshot in the order the
            // messenger expects.
            CheckStatus();
            post(QStringLiteral("Error"), QVariant());
        } else {
            post(QStringLiteral("ZipThread_Finished"), archiveFolder_);
            CheckStatus();
        }
        emit Finished();
        return;
    }
    if (isError_) {
        post(QStringLiteral("ZipThread_Error"), errorMsg_);
        CheckStatus();
        post(QStringLiteral("Error"), topItem());
    } else {
        post(QStringLiteral("Uncompressed_Finished"), topItem());
        CheckStatus();
        post(QStringLiteral("Uncompressed"), topItem());
    }
    emit Finished();
}

} // namespace qv
