#include "model/XMLFileWriter.h"

#include "model/XMLFiles.h"

#include <QObject>

namespace qv
{

XMLFileWriter::XMLFileWriter()
    : receiver_(std::make_unique<QObject>())
{
}

XMLFileWriter::~XMLFileWriter()
{
    // The writes still queued are carried out first.
    work_.Wait();
    // No call is posted after the wait; those still pending go with it.
    receiver_.reset();
}

void XMLFileWriter::Submit(
    const FolderItem& destination, Write write, const QString& macType, const QString& macCreator)
{
    // Made here: the worker then reads no per-user location.
    HeldTempFile temp = destination.IsNil() ? HeldTempFile() : HeldTempFile::Create();
    const FolderItem tempFolder = temp.IsNil() ? FolderItem() : temp.File().Parent();
    std::vector<HeldTempFile> dropped;
    {
        std::lock_guard lock(mutex_);
        Job job { ++nextId_, std::move(temp), tempFolder, destination, std::move(write), macType, macCreator };
        // A waiting write of the same file holds an earlier state: it gives
        // way to this one, which goes to the back of the queue so that the
        // order of the writes stays the order of the states.
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
            if (it->destination.NativePath() == destination.NativePath()) {
                dropped.push_back(std::move(it->temp));
                queue_.erase(it);
                break;
            }
        queue_.push_back(std::move(job));
    }
    // A task for a job dropped above finds the queue one shorter: the last
    // task then has nothing left to do.
    work_.Post([this] { runOne(); });
    // Removed while still held, so no removal of stale files counts them.
    for (HeldTempFile& unused : dropped)
        if (!unused.IsNil())
            FolderItem(unused.File()).Delete();
}

XMLFileWriter::Outcome XMLFileWriter::Finish()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !running_; });
    Outcome outcome = lastOutcome_;
    // The caller tells the user of this one, unless the reporter already has.
    const uint64_t last = lastId_;
    if (std::erase_if(failures_, [last](const Failure& f) { return f.id == last; }) == 0)
        outcome.message.clear();
    return outcome;
}

bool XMLFileWriter::Busy() const
{
    std::lock_guard lock(mutex_);
    return running_ || !queue_.empty();
}

int XMLFileWriter::WritesDone() const
{
    std::lock_guard lock(mutex_);
    return writesDone_;
}

void XMLFileWriter::SetFailureReporter(std::function<void(const QString&)> reporter)
{
    std::lock_guard lock(mutex_);
    reporter_ = std::move(reporter);
}

void XMLFileWriter::runOne()
{
    std::unique_lock lock(mutex_);
    if (queue_.empty())
        return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    lock.unlock();

    Outcome outcome;
    outcome.saved = SaveXMLFileStreamedThrough(job.temp.IsNil() ? FolderItem() : job.temp.File(), job.write,
        job.destination, job.macType, job.macCreator, &outcome.message);
    job.write = nullptr; // the snapshot is let go here, off the owner's thread
    job.temp.Release();
    HeldTempFile::RemoveStale(job.tempFolder);

    lock.lock();
    running_ = false;
    lastId_ = job.id;
    lastOutcome_ = outcome;
    ++writesDone_;
    if (!outcome.saved && !outcome.message.isEmpty()) {
        failures_.push_back({ job.id, outcome.message });
        QMetaObject::invokeMethod(
            receiver_.get(), [this] { deliverFailures(); }, Qt::QueuedConnection);
    }
    idle_.notify_all();
}

void XMLFileWriter::deliverFailures()
{
    std::vector<Failure> failures;
    std::function<void(const QString&)> reporter;
    {
        std::lock_guard lock(mutex_);
        failures.swap(failures_);
        reporter = reporter_;
    }
    if (reporter)
        for (const Failure& f : failures)
            reporter(f.message);
}

} // namespace qv
