#include "framework/addressbook/AddressBookReading.h"

namespace qv
{

AddressBookReading::Opener AddressBookReading::UserBook(const QString& vCardPath)
{
    return [vCardPath](const ABAddressBook::Progress& progress) {
        return std::make_unique<ABAddressBook>(vCardPath, progress);
    };
}

AddressBookReading::AddressBookReading(Opener open, QObject* parent)
    : QObject(parent)
    , open_(std::move(open))
{
}

AddressBookReading::~AddressBookReading()
{
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void AddressBookReading::Release(std::unique_ptr<AddressBookReading> reading)
{
    if (!reading || !reading->thread_ || reading->done_)
        return;
    AddressBookReading* orphan = reading.release();
    orphan->disconnect();
    orphan->setParent(nullptr);
    connect(orphan, &AddressBookReading::Done, orphan, &QObject::deleteLater);
}

void AddressBookReading::Start()
{
    if (thread_)
        return;
    // The result travels in a shared box: the thread fills it, and the
    // finished signal (queued to this object's thread) moves it here.
    struct Result {
        std::unique_ptr<ABAddressBook> book;
        QString failure;
    };
    auto result = std::make_shared<Result>();
    thread_ = QThread::create([this, open = open_, result] {
        const ABAddressBook::Progress progress = [this](int percent) {
            QMetaObject::invokeMethod(
                this,
                [this, percent] {
                    percent_ = percent;
                    emit Progress(percent);
                },
                Qt::QueuedConnection);
        };
        // Nothing thrown leaves the thread: out of memory is said.
        try {
            result->book = open(progress);
        } catch (const std::bad_alloc&) {
            result->book.reset();
            result->failure = QStringLiteral("There is not enough memory to read your address books.");
        } catch (const std::exception& e) {
            result->book.reset();
            result->failure = QString::fromLocal8Bit(e.what());
        }
    });
    connect(thread_, &QThread::finished, this, [this, result] {
        book_ = std::move(result->book);
        failure_ = result->failure;
        done_ = true;
        percent_ = 100;
        emit Done();
    });
    thread_->start();
}

} // namespace qv
