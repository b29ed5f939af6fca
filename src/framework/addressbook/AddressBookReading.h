#pragma once

#include "framework/BackgroundWork.h"
#include "framework/addressbook/ABAddressBook.h"

#include <QObject>
#include <functional>
#include <memory>

namespace qv
{

// One reading of the user's address book on a worker thread (a
// BackgroundQueue of its own), so that a large vCard file or a book its
// program holds locked never stops the window. The worker touches only the
// files it reads and the book it builds; it reports through queued calls,
// received on the thread that made this object.
//
// Start() begins; Progress tells the percentage read; Done says the book
// is read, and Take() then hands it over (once). The object may go at any
// time: its destructor waits for the worker, whose reading of a locked
// database ends within the database's busy time-out.
class AddressBookReading : public QObject
{
    Q_OBJECT
public:
    // Opens the book to read, given where to tell the progress. Runs on the
    // reading thread; it must touch nothing the caller's thread uses.
    using Opener = std::function<std::unique_ptr<ABAddressBook>(const ABAddressBook::Progress&)>;

    // Reads the user's own books and vCardPath (when not empty).
    static Opener UserBook(const QString& vCardPath);

    explicit AddressBookReading(Opener open, QObject* parent = nullptr);
    ~AddressBookReading() override;

    void Start();
    // Lets a reading go without waiting for it: one still running deletes
    // itself when done, unheard.
    static void Release(std::unique_ptr<AddressBookReading> reading);
    bool IsDone() const { return done_; }
    int Percent() const { return percent_; }
    // The book read (nullptr before Done, and after the first Take()).
    std::unique_ptr<ABAddressBook> Take() { return std::move(book_); }
    // Why no book was read at all (out of memory), "" otherwise.
    QString Failure() const { return failure_; }

signals:
    void Progress(int percent);
    void Done();

private:
    Opener open_;
    bool started_ = false;
    std::unique_ptr<ABAddressBook> book_;
    QString failure_;
    bool done_ = false;
    int percent_ = 0;
    BackgroundQueue work_; // last: waited for before the rest goes
};

} // namespace qv
