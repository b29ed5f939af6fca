#pragma once

#include "framework/MessageBox.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <vector>

namespace qv::test {

// Records every message box shown while it lives, instead of showing it.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<MessageBoxRequest>& Messages() const { return messages_; }
    void Clear() { messages_.clear(); }

private:
    std::vector<MessageBoxRequest> messages_;
    MessageBoxSink previous_;
};

// A private temporary folder, removed with everything in it at the end of
// the test. Also points the per-user locations (XDG config, data, cache,
// runtime) there, so the program under test never touches the real ones.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QStringList savedNames_;
    QList<QByteArray> savedValues_;
};

// Points the program's data folder (QV_DATA_DIR_OVERRIDE) at dir while it
// lives, then back to what it was.
class DataDirOverride {
public:
    explicit DataDirOverride(const QString& dir);
    ~DataDirOverride();
    DataDirOverride(const DataDirOverride&) = delete;
    DataDirOverride& operator=(const DataDirOverride&) = delete;

private:
    QByteArray saved_;
    bool wasSet_;
};

// The source tree's resources/ folder (the program's data folder).
QString SourceResources();

// Copies the folder from, with everything below it, to the new folder to;
// false when anything could not be copied.
bool CopyFolder(const QString& from, const QString& to);

// Makes a folder read-only while it lives: as root through a read-only bind
// mount of the folder onto itself, otherwise by its mode bits. ok tells
// whether that worked.
struct ReadOnlyFolder {
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    QByteArray path;
    bool mounted = false;
    bool ok = false;
};

// Puts a file system of its own, of that many kilobytes, over a folder
// while it lives (a tmpfs, so a write into the folder can fill its disk);
// root only. ok tells whether that worked.
struct SmallFileSystem {
    SmallFileSystem(const QString& folder, int kilobytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    QByteArray path;
    bool ok = false;
};

// Kills a save part-way, as a user's kill or a crash does: save runs over
// and over in a child process (a fork of this one), which gets SIGKILL once
// a temporary file of the save ("VRXTemp-*" in tempFolder) has content. Gives the temporary files the killed save left behind; tries
// again (up to 20 times) while a kill happened to leave none.
QStringList KillSaveMidWrite(const std::function<void()>& save, const QString& tempFolder);

// Reads a file whole; empty when it cannot be read.
QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& data);

// Folder of the source tree's tests/ (for fixture data files).
QString SourceDir();

// Value "key=value" from the info file a fixture writes into
// $QV_FIXTURE_DIR/<fixture>.env; empty when missing.
QString FixtureValue(const QString& fixture, const QString& key);

// Runs a program with arguments (no shell), returns its exit code, and
// stores its standard output and error. -1 when it could not start or timed out.
int RunProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr,
               QByteArray* err = nullptr, int timeoutMs = 60000, const QByteArray& input = QByteArray());

// Runs one disabled test of this test program (its full name, such as
// "Suite.DISABLED_Case") in a child process whose allocator refuses any
// block over megabytes MB: memory then runs out as on a full machine (Qt
// throws std::bad_alloc), while the test program itself goes on. Returns
// the child's output with *passed telling whether the test passed, or
// nothing when the limit cannot be set (it is AddressSanitizer's: an
// address-space limit cannot be, as its shadow memory exceeds any).
std::optional<QByteArray> RunWithAllocationLimit(const QString& disabledTest, int megabytes, bool* passed);

// The rows python3's csv.reader reads from a UTF-8 file, as an independent
// reader of what the program writes; error gets python's complaint when it
// could not read the file (the rows are then empty).
QList<QStringList> ReadCsvWithPython(const QString& path, QString* error = nullptr);

// The one way tests wait for something to happen: runs the event loop until
// done() is true (checked after every batch of events); false when it never
// became true within a generous guard time (a hang, not a speed limit).
bool RunUntil(const std::function<bool()>& done, int limitMs = 30000);

} // namespace qv::test
