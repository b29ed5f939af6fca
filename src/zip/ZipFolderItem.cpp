/*
 * Keeps a tree of nodes that mirrors the paths inside a ZipArchive; a node may hold a ZipEntry,
 * and folder nodes list their children in mChildrenArray. The store methods check names with
 * prepareStore, add entries through the archive, then attach each new entry to a child node
 * through addStored or findItem. Extraction walks the tree depth first and passes one extraction
 * root down to every entry, so links are checked against that folder. Each public operation first
 * resets mErrMsg, and a failure deep in the tree copies its message up to the node that was asked.
 */
#include "zip/ZipFolderItem.h"

#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "zip/NixFolderItem.h"
#include "zip/StringReader.h"
#include "zip/ZipEntry.h"

namespace qv
{

ZipFolderItem::ZipFolderItem(
    std::weak_ptr<ZipArchive*> zar, std::weak_ptr<ZipFolderItemBase> parent, const QString& name)
    : ZipFolderItemBase(std::move(zar), std::move(parent), name)
{
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::Child(const QString& name) const
{
    // The name is cleaned the same way stored names are, so a raw name finds its cleaned child.
    return childNamed(ZipArchive::CleanName(name));
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::Parent() const
{
    return std::static_pointer_cast<ZipFolderItem>(mParent.lock());
}

QStringList ZipFolderItem::Path() const
{
    // A node with an entry takes the entry's own path. Otherwise the path is built from the node
    // names up to the root, and the root's own name is left out.
    QStringList parts;
    if (mEntry) {
        mEntry->GetPath(parts);
        return parts;
    }
    const ZipFolderItem* item = this;
    while (const std::shared_ptr<ZipFolderItem> up = item->Parent()) {
        parts.prepend(item->mName);
        item = up.get();
    }
    return parts;
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::Item(int index) const
{
    // Out-of-range indexes give null rather than reaching into the vector.
    if (index < 0 || index >= Count())
        return nullptr;
    return mChildrenArray[size_t(index)];
}

qint64 ZipFolderItem::TotalItemLength() const
{
    if (!mIsFolder)
        return mEntry ? qint64(mEntry->Size()) : 0;
    qint64 total = 0;
    for (const auto& c : mChildrenArray)
        total += c->TotalItemLength();
    return total;
}

qint64 ZipFolderItem::TotalCompressedBytes() const
{
    if (!mIsFolder)
        return mEntry ? qint64(mEntry->CompressedSize()) : 0;
    qint64 total = 0;
    for (const auto& c : mChildrenArray)
        total += c->TotalCompressedBytes();
    return total;
}

int ZipFolderItem::TotalItemCount() const
{
    if (!mIsFolder)
        return 1;
    // The folder counts itself, so an empty folder gives 1 and a folder holding two files gives 3.
    int total = 1;
    for (const auto& c : mChildrenArray)
        total += c->TotalItemCount();
    return total;
}

// A folder entry reports 0 whatever size its entry holds.
qint64 ZipFolderItem::Length() const { return mEntry && !mEntry->IsDirectory() ? qint64(mEntry->Size()) : 0; }

std::optional<Date> ZipFolderItem::ModificationDate() const { return mEntry ? mEntry->Time() : std::optional<Date>(); }

std::shared_ptr<ZipFolderItem> ZipFolderItem::addStored(const QString& name, int index)
{
    ZipArchive& archive = zar();
    // The archive signals a failure with an index below 1, since its entries count from 1. Its
    // message is then copied here.
    if (index < 1) {
        mErrMsg = archive.ErrorMessage();
        return nullptr;
    }
    const std::shared_ptr<ZipFolderItem> child = createChild(name);
    child->setEntry(archive.Entry(index));
    return child;
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::CreateEmptyFolder(const QString& name)
{
    resetError();
    QString cleaned = name;
    QString path;
    if (!prepareStore(cleaned, path))
        return nullptr;
    ZipArchive& archive = zar();
    if (!archive.requireWriteMode()) {
        mErrMsg = archive.ErrorMessage();
        return nullptr;
    }
    const int index
        = archive.z_zip(nullptr, 0, nullptr, 0, QByteArray(), path + QLatin1Char('/'), Date::Now(), nullptr, false);
    return addStored(cleaned, index);
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::StoreFile(const FolderItem& file, const QString& name, int macBinaryMode)
{
    if (file.Directory())
        throw RuntimeException(QString());
    resetError();
    QString cleaned = name.isEmpty() ? file.Name() : name;
    QString path;
    if (!prepareStore(cleaned, path))
        return nullptr;
    const qint64 result = zar().z_addItem(NixFolderItem(file), path, macBinaryMode, false, true);
    // Only the low 32 bits of z_addItem's result are used as the entry index.
    return addStored(cleaned, int(qint32(result & 0xFFFFFFFF)));
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::StoreStringAsFile(
    const QByteArray& data, const QString& name, const std::optional<Date>& date)
{
    if (name.isEmpty())
        throw RuntimeException(QString());
    resetError();
    QString cleaned = name;
    QString path;
    if (!prepareStore(cleaned, path))
        return nullptr;
    StringReader reader(data);
    const int index = zar().AddItemByStreams(
        &reader, data.size(), nullptr, 0, QByteArray(), path, nullptr, date ? *date : Date::Now());
    return addStored(cleaned, index);
}

std::shared_ptr<ZipFolderItem> ZipFolderItem::StoreFolderItem(
    const FolderItem& item, bool includeInvisibles, int macBinaryMode, ZipArchive::MacAliasHandling aliases)
{
    if (!item.Directory())
        return StoreFile(item, QString(), macBinaryMode);
    // The folder entry is stored first. An empty source folder ends here with just that entry.
    const std::shared_ptr<ZipFolderItem> folder = CreateEmptyFolder(item.Name());
    if (!folder || item.Count() < 1)
        return folder;
    if (folder->StoreFolderContents(item, includeInvisibles, macBinaryMode, aliases))
        return folder;
    mErrMsg = folder->mErrMsg;
    // If the contents fail, the folder node just made is removed again, and its message is kept on
    // this node.
    folder->remove();
    return nullptr;
}

bool ZipFolderItem::StoreFolderContents(
    const FolderItem& folder, bool includeInvisibles, int macBinaryMode, ZipArchive::MacAliasHandling aliases)
{
    if (folder.IsNil())
        throw NilObjectException(QStringLiteral("No folder to store"));
    resetError();
    ZipArchive& archive = zar();
    std::vector<NixFolderItem> files;
    std::vector<NixFolderItem> folders;
    archive.z_getAffectedFolderContents(folder, aliases, includeInvisibles, files, folders);
    // Names are checked against the existing children only when there are any.
    if (HasChildren() && (!prepareStore(files) || !prepareStore(folders)))
        return false;
    const QString prefix = RawPath() + QLatin1Char('/');
    // Entries count from 1, so this is the index the first new entry will get. Every entry from
    // here to the end was added by this call.
    const int first = archive.EntryCount() + 1;
    if (archive.z_addFolderContents(folder, prefix, aliases, macBinaryMode, includeInvisibles, false, true) != 0) {
        mErrMsg = archive.ErrorMessage();
        return false;
    }
    const auto root = std::static_pointer_cast<ZipFolderItem>(treeRoot());
    for (int i = first; i <= archive.EntryCount(); ++i) {
        const std::shared_ptr<ZipEntry> entry = archive.Entry(i);
        QStringList parts;
        entry->GetPath(parts);
        // findItem is called with true, and the entry is attached to the node at the entry's path.
        root->findItem(parts, int(parts.size()) - 1, true)->setEntry(entry);
    }
    return true;
}

bool ZipFolderItem::DeleteChild(const QString& name)
{
    resetError();
    if (const std::shared_ptr<ZipFolderItem> child = Child(name))
        return child->remove();
    mErrMsg = QStringLiteral("item not found: ") + name;
    return false;
}

bool ZipFolderItem::ExtractInto(const FolderItem& destination)
{
    if (destination.IsNil())
        throw NilObjectException(QStringLiteral("No destination given"));
    // Links may point anywhere inside the folder extracted into.
    return extractInto(destination, mIsFolder ? destination : destination.Parent());
}

bool ZipFolderItem::extractInto(const FolderItem& destination, const FolderItem& root)
{
    resetError();
    // A file node without an entry has nothing to write and counts as success.
    if (!mIsFolder) {
        if (mEntry) {
            mEntry->SetExtractionRoot(root);
            if (!mEntry->Extract(destination)) {
                mErrMsg = mEntry->ErrorMessage();
                return false;
            }
        }
        return true;
    }
    FolderItem target = destination;
    const NixFolderItem onDisk(target);
    if (!onDisk.ExistsNoFollow()) {
        if (!target.CreateAsFolder()) {
            mErrMsg = QStringLiteral("Folder creation failed: ") + target.AbsolutePath();
            return false;
        }
    } else if (!target.Directory() || (destination != root && !onDisk.IsRealFolder())) {
        // The given destination may be a link to a folder; a link below it
        // would lead the extraction out.
        mErrMsg = QStringLiteral("destination exists but is not a folder as required: ") + target.AbsolutePath();
        return false;
    }
    for (const std::shared_ptr<ZipFolderItem>& child : mChildrenArray) {
        const QString name = child->Name();
        // A child name that is empty, ".", "..", or holds "/" or NUL could leave the folder, so
        // the whole extraction stops.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
            || name.contains(QLatin1Char('/')) || name.contains(QChar(0))) {
            child->mErrMsg = QStringLiteral("Unsafe path in archive: ") + child->RawPath();
            mErrMsg = child->mErrMsg;
            return false;
        }
        // The item asked carries the reason too, not only the child where
        // the extraction stopped.
        if (!child->extractInto(target.TrueChild(name), root)) {
            mErrMsg = child->mErrMsg;
            return false;
        }
    }
    // The folder's own entry is extracted after its children. Adding files to a folder changes its
    // modification time, so the time set here would otherwise be lost.
    if (mEntry) {
        mEntry->SetExtractionRoot(root);
        if (!mEntry->Extract(target)) {
            mErrMsg = mEntry->ErrorMessage();
            return false;
        }
    }
    return true;
}

bool ZipFolderItem::ExtractFileAsString(QByteArray& data)
{
    resetError();
    if (mIsFolder || !mEntry)
        return false;
    // Read in memory: no work file left in a temporary folder.
    const QByteArray bytes = mEntry->Extract(true);
    // Extract returns a null array only on failure; an empty entry comes back as an empty,
    // non-null array.
    if (bytes.isNull()) {
        mErrMsg = mEntry->ErrorMessage();
        return false;
    }
    data = bytes;
    return true;
}

} // namespace qv
