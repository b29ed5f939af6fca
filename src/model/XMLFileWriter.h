#pragma once

#include "framework/BackgroundWork.h"
#include "framework/FolderItem.h"
#include "model/XMLOut.h"
#include "util/HeldTempFile.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace qv
{

// Writes XML files on a worker (a BackgroundQueue of its own, which keeps
// the order of the writes), so that a large file (the program settings with
// a list of 100,000 contacts) never holds the user-interface thread. The caller copies what is to be written (a cheap
// snapshot, see ContactListSnapshot) into the write function it submits;
// the worker streams it out through SaveXMLFileStreamedThrough: a temporary
// file (made at Submit, on the owner's thread, and held until its write
// ends: HeldTempFile), then an atomic replacement of the destination. After
// each write the worker removes the held temporary files nobody holds any
// more (those of writes killed part-way in an earlier run).
//
// Writes run one at a time, in the order submitted. A write submitted for a
// destination that already has one waiting (not yet begun) replaces it: the
// later one holds the later state, so quick saves are coalesced, a later
// state is never overtaken by an earlier one, and the last state always
// reaches the disk.
//
// Failures: Finish gives the outcome of the last write to the caller; a
// failed write nobody finished waiting for is handed to the failure reporter
// on the thread that made the writer, through its event loop, with the text
// SaveXMLFile would have shown.
//
// Submit, Finish and the reporter belong to the thread that made the writer.
// Destroying the writer finishes the writes still queued (nothing submitted
// is lost), then stops the worker.
class XMLFileWriter
{
public:
    using Write = std::function<void(XMLOut&)>;
    struct Outcome {
        bool saved = false;
        QString message; // what the user is to be told; empty when saved
    };

    XMLFileWriter();
    ~XMLFileWriter();
    XMLFileWriter(const XMLFileWriter&) = delete;
    XMLFileWriter& operator=(const XMLFileWriter&) = delete;

    void Submit(const FolderItem& destination, Write write, const QString& macType = QString(),
        const QString& macCreator = QString());

    // Blocks until every submitted write has ended; gives the outcome of the
    // last one (saved when nothing was ever written). Its failure message is
    // for the caller to show, and is then not handed to the reporter; it is
    // empty when the reporter (or an earlier Finish) already had it.
    Outcome Finish();

    // A write queued or under way.
    bool Busy() const;
    // Writes carried out so far (replaced ones never run).
    int WritesDone() const;

    void SetFailureReporter(std::function<void(const QString& message)> reporter);

private:
    struct Job {
        uint64_t id = 0;
        HeldTempFile temp; // made at Submit
        FolderItem tempFolder;
        FolderItem destination;
        Write write;
        QString macType;
        QString macCreator;
    };
    struct Failure {
        uint64_t id;
        QString message;
    };

    // Carries out the job at the front of the queue, if any.
    void runOne();
    void deliverFailures();

    mutable std::mutex mutex_;
    std::condition_variable idle_; // Finish: a job ended
    std::deque<Job> queue_;
    bool running_ = false; // a job under way
    uint64_t nextId_ = 0;
    uint64_t lastId_ = 0; // last job ended
    Outcome lastOutcome_;
    int writesDone_ = 0;
    std::vector<Failure> failures_; // not yet reported
    std::function<void(const QString&)> reporter_;
    std::unique_ptr<QObject> receiver_; // on the owner's thread: receives the failures
    BackgroundQueue work_; // one task a job; the writes keep their order
};

} // namespace qv
