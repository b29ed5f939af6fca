/*
 * Opens, closes and lists a ZIP archive, keeping all of its state in the shared ZipArchiveData d
 * that ZipArchiveBase creates. Both Open overloads record the file or stream and the name
 * encoding, then either start an empty archive or read the directory through readDirectoryOrClose,
 * which drops the stream again on failure. writeMode is granted only when that succeeded and the
 * central directory was not found corrupted. Close writes the directory in write mode and resets
 * every flag, so the same object can be opened again. The listing members need entriesRead and
 * count entries from 1.
 */
#include "zip/ZipArchive.h"

#include "framework/Exceptions.h"
#include "zip/BinaryStream.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"

namespace qv
{

ZipArchive::ZipArchive() { z_setup(); }

ZipArchive::~ZipArchive()
{
    try {
        // Taken before Close, because Close clears justCreated.
        const bool created = IsOpen() && justCreated;
        // A new archive file whose directory could not be written is deleted rather than left
        // half-made. Exceptions are swallowed because a destructor must not throw.
        if (!Close() && created && !d->theFile.IsNil()) {
            FolderItem file = d->theFile;
            file.Delete();
        }
    } catch (const RuntimeException&) {
    }
}

bool ZipArchive::Open(std::shared_ptr<BinaryStream> stream, bool writable, const QString& encoding,
    bool scanLocalHeaders, bool mergeAppleDouble)
{
    errmsg.clear();
    // entriesRead still set means the archive is open, so Close must come first.
    if (entriesRead) {
        errmsg = QStringLiteral("Unexpected error (exception)");
        return false;
    }
    if (!stream) {
        errmsg = QStringLiteral("No stream specified");
        return false;
    }
    // A stream-backed archive has no file, so ArchiveSize throws and the destructor never deletes
    // anything.
    d->theFile = FolderItem();
    d->setArchiveEncoding(encoding);
    d->zipStream = stream;
    stream->SetPosition(0);
    bool result = false;
    // A zero-length stream is a new, empty archive; there is no directory to read.
    if (stream->Length() == 0) {
        entriesRead = true;
        justCreated = true;
        result = true;
    } else {
        // Companions are merged only when not writable (see readDirectoryOrClose).
        result = readDirectoryOrClose(scanLocalHeaders, mergeAppleDouble && !writable);
    }
    // Also needs the stream itself to accept writes; the file overload gets that from opening it
    // writable.
    writeMode = writable && result && !centralDirCorrupted && stream->IsWritable();
    if (writeMode)
        d->dirty = true;
    return result;
}

bool ZipArchive::Open(
    const FolderItem& file, bool writable, const QString& encoding, bool scanLocalHeaders, bool mergeAppleDouble)
{
    errmsg.clear();
    if (entriesRead) {
        errmsg = QStringLiteral("Unexpected error (exception)");
        return false;
    }
    if (file.IsNil()) {
        errmsg = QStringLiteral("No file specified");
        return false;
    }
    d->theFile = file;
    d->setArchiveEncoding(encoding);
    // A missing file opened writable is created and starts as an empty archive.
    if (writable && !file.Exists()) {
        auto stream = BinaryStream::Create(file.NativePath());
        if (!stream) {
            errmsg = QStringLiteral("Creating the archive file failed");
            return false;
        }
        d->zipStream = stream;
        entriesRead = true;
        justCreated = true;
        writeMode = true;
        d->dirty = true;
        return true;
    }
    auto stream = BinaryStream::Open(file.NativePath(), writable);
    if (!stream) {
        errmsg = QStringLiteral("Opening the archive file failed");
        return false;
    }
    d->zipStream = stream;
    const bool result = readDirectoryOrClose(scanLocalHeaders, mergeAppleDouble && !writable);
    writeMode = writable && result && !centralDirCorrupted;
    if (writeMode)
        d->dirty = true;
    return result;
}

// Companions are paired only in archives opened for reading: the directory
// of a writable archive is written back from its entry list, and paired
// companions (and the "__MACOSX/" folder entries) are not in it.
bool ZipArchive::readDirectoryOrClose(bool scanLocalHeaders, bool mergeAppleDouble)
{
    bool aborted = false;
    try {
        z_readDirectory(scanLocalHeaders, mergeAppleDouble, aborted);
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("Unexpected error (exception)");
        entriesRead = false;
    }
    const bool result = entriesRead && !aborted;
    if (!result) {
        // An abort from the progress monitor is a cancel, not an error, so no message is left.
        if (aborted)
            errmsg.clear();
        entriesRead = false;
        // Drops entries read before the failure, so a later Open starts from nothing.
        d->TruncateEntries(0);
        d->zipStream->Close();
        d->zipStream.reset();
    }
    return result;
}

bool ZipArchive::Open(const FolderItem& file, bool writable)
{
    return Open(file, writable, EncodedAsUnicode(), false, true);
}

bool ZipArchive::Close()
{
    // Closing an archive that is not open succeeds and changes nothing.
    if (!d || !d->zipStream)
        return true;
    bool result = false;
    try {
        result = writeMode ? z_writeDirectory() : true;
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("Internal error (Exception in z_writeDirectory)");
        result = false;
    }
    d->zipStream->Close();
    // A stream error after a successful directory write still fails the close. This is checked
    // only for file-backed archives without a working copy.
    if (d->zipStream->HadError() && result && workingCopyPath.isEmpty() && !d->theFile.IsNil()) {
        errmsg = QStringLiteral("Writing the archive directory failed");
        result = false;
    }
    d->zipStream.reset();
    // Must follow the stream's close and reset.
    dropWorkingCopy(); // a commit that did not happen leaves the archive as it was
    d->TruncateEntries(0);
    d->dirty = false;
    entriesRead = false;
    justCreated = false;
    marked = false;
    writeMode = false;
    writeSequentially = false;
    return result;
}

void ZipArchive::requireEntries() const
{
    if (!entriesRead)
        throw RuntimeException(QString());
}

int ZipArchive::EntryCount() const
{
    requireEntries();
    return d->EntryCount();
}

std::shared_ptr<ZipEntry> ZipArchive::Entry(int index) const
{
    requireEntries();
    // Valid indices run from 1 to EntryCount().
    if (index < 1 || index > d->EntryCount())
        throw OutOfBoundsException(QString());
    return d->EntryAt(index);
}

int ZipArchive::EntryIdxByRawPath(const QString& rawPath, int start) const
{
    requireEntries();
    // start may be one past the last entry, so a search can resume after a match on the last
    // entry.
    if (start < 1 || start > d->EntryCount() + 1)
        throw OutOfBoundsException(QString());
    return d->lookup(z_pathToEncName(rawPath), start);
}

int ZipArchive::IndexOfEntry(const ZipEntry* entry) const { return d->IndexOf(entry); }

QStringList ZipArchive::AllEntriesAsRawPaths() const
{
    QStringList paths;
    // There is no requireEntries here. On a closed archive the list is empty, because Close
    // truncates the entries.
    for (int i = 1; i <= d->EntryCount(); ++i)
        paths.append(d->EntryAt(i)->RawPath());
    return paths;
}

QString ZipArchive::CleanName(const QString& name) { return ZipArchiveData::cleanName(name); }

// A name is valid when cleaning leaves it unchanged.
bool ZipArchive::IsValidName(const QString& name) { return ZipArchiveData::cleanName(name) == name; }

QString ZipArchive::RawPath(const QStringList& names)
{
    QStringList cleaned;
    cleaned.reserve(names.size());
    for (const QString& n : names)
        cleaned.append(ZipArchiveData::cleanName(n));
    return cleaned.join(QLatin1Char('/'));
}

QString ZipArchive::RawPath(const FolderItem& base, const FolderItem& item)
{
    if (base.IsNil() || !base.Directory())
        return {};
    QStringList passed;
    FolderItem current = item;
    // Walks up from item, prepending each name until base is met. For example, base /a and item
    // /a/b/c give "b/c", and item equal to base gives "". Reaching a root (no parent, or its own
    // parent) without meeting base gives "".
    for (;;) {
        if (current.IsNil())
            return {};
        if (current.SameFileAs(base))
            return RawPath(passed);
        const FolderItem parent = current.Parent();
        if (parent.IsNil() || parent.SameFileAs(current))
            return {};
        passed.prepend(current.Name());
        current = parent;
    }
}

bool ZipArchive::IsOpen() const { return d->zipStream != nullptr; }

bool ZipArchive::IsWritable() const { return d->zipStream != nullptr && writeMode; }

bool ZipArchive::UsesAppleDittoFormat() const { return d->dittoFormat; }

qint64 ZipArchive::ArchiveSize() const
{
    if (d->theFile.IsNil())
        throw NilObjectException(QString());
    return d->theFile.Length();
}

int ZipArchive::DefaultOSMadeBy() const { return d->defaultOSMadeBy; }

void ZipArchive::SetDefaultOSMadeBy(int value) { d->defaultOSMadeBy = value; }

ZipProgressNotifier* ZipArchive::ProgressMonitor() const { return d->monitor; }

void ZipArchive::SetProgressMonitor(ZipProgressNotifier* monitor) { d->monitor = monitor; }

} // namespace qv
