/*
 * Runs one opener on a background queue and brings its result back to this object's thread. Start
 * posts a task that calls the opener and turns its progress, and then its book or failure, into
 * queued calls that set the fields and emit Progress and Done. Release and the destructor decide
 * how the object goes while that task may still be running.
 */
#include "framework/addressbook/AddressBookReading.h"

namespace qv
{

AddressBookReading::Opener AddressBookReading::UserBook(const QString& vCardPath)
{
    // The path is captured by value, since the opener runs on the reading thread.
    return [vCardPath](const ABAddressBook::Progress& progress) {
        return std::make_unique<ABAddressBook>(vCardPath, progress);
    };
}

AddressBookReading::AddressBookReading(Opener open, QObject* parent)
    : QObject(parent)
    , open_(std::move(open))
{
}

// Waiting here keeps this valid for the task, which captured it in its queued calls.
AddressBookReading::~AddressBookReading() { work_.Wait(); }

void AddressBookReading::Release(std::unique_ptr<AddressBookReading> reading)
{
    // A reading never started, or already done, is simply deleted when reading goes out of scope.
    if (!reading || !reading->started_ || reading->done_)
        return;
    AddressBookReading* orphan = reading.release();
    // Disconnecting drops every listener and unparenting keeps a parent from deleting it while the
    // task still runs; deleteLater on Done ends it.
    orphan->disconnect();
    orphan->setParent(nullptr);
    connect(orphan, &AddressBookReading::Done, orphan, &QObject::deleteLater);
}

void AddressBookReading::Start()
{
    if (started_)
        return;
    started_ = true;
    // open is copied into the task, so the worker never reads open_.
    work_.Post([this, open = open_] {
        const ABAddressBook::Progress progress = [this](int percent) {
            QMetaObject::invokeMethod(
                this,
                [this, percent] {
                    percent_ = percent;
                    emit Progress(percent);
                },
                Qt::QueuedConnection);
        };
        // Nothing thrown leaves the task: out of memory is said.
        auto book = std::make_shared<std::unique_ptr<ABAddressBook>>();
        QString failure;
        try {
            *book = open(progress);
        } catch (const std::bad_alloc&) {
            book->reset();
            failure = QStringLiteral("There is not enough memory to read your address books.");
        } catch (const std::exception& e) {
            book->reset();
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            book->reset();
            failure = BackgroundWork::DescribeCurrentException();
        }
        // Received after the progress calls posted before it; the object
        // waits for this task before it goes, so it is still there.
        QMetaObject::invokeMethod(
            this,
            [this, book, failure] {
                book_ = std::move(*book);
                failure_ = failure;
                done_ = true;
                percent_ = 100;
                emit Done();
            },
            Qt::QueuedConnection);
    });
}

} // namespace qv
