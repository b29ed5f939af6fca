#pragma once

#include "framework/Date.h"
#include "zip/ZipArchive.h"
#include "zip/ZipFolderItemBase.h"

#include <optional>

namespace qv
{

class FolderItem;

// A folder or file of an open archive's folder tree (ZipArchive::Tree gives
// the root). It answers where it stands and what its entry is, adds up sizes
// below it, extracts itself and everything below it, reads a file's data,
// and stores files, folders, texts and empty folders below a folder item.
// Stores and deletes change the archive and the tree together.
//
// A store under a name replaces a child of that name (letter case ignored)
// with all its entries. Operations that can fail reset this item's
// LastErrorMessage() first and leave the failure's text on the item where
// it happened; an extraction also leaves the first failure's text on the
// item it was called on and every folder item between.
class ZipFolderItem : public ZipFolderItemBase
{
public:
    ZipFolderItem(std::weak_ptr<ZipArchive*> zar, std::weak_ptr<ZipFolderItemBase> parent, const QString& name);

    // ---- queries ----
    std::vector<std::shared_ptr<ZipFolderItem>> Children() const { return mChildrenArray; }
    std::shared_ptr<ZipEntry> Entry() const { return mEntry; }
    // The child of that name (cleaned as stored names are, letter case
    // ignored); null when none.
    std::shared_ptr<ZipFolderItem> Child(const QString& name) const;
    QString Name() const { return mName; }
    bool HasChild(const QString& name) const { return Child(name) != nullptr; }
    bool HasChildren() const { return !mChildrenArray.empty(); }
    std::shared_ptr<ZipFolderItem> Parent() const;
    std::vector<std::shared_ptr<ZipEntry>> PreviousVersions() const { return mPrevInstances; }
    bool Directory() const { return mIsFolder; }
    // The entry's path components, or the names from the root down; empty
    // for the root.
    QStringList Path() const;
    QString RawPath() const { return Path().join(QLatin1Char('/')); }
    QString LastErrorMessage() const { return mErrMsg; }
    int Count() const { return int(mChildrenArray.size()); }
    // The child at index (from 0); null outside.
    std::shared_ptr<ZipFolderItem> Item(int index) const;
    qint64 TotalItemLength() const;
    qint64 TotalCompressedBytes() const;
    // This item, every folder below it and every file.
    int TotalItemCount() const;
    // The entry's size for a file item; 0 otherwise.
    qint64 Length() const;
    std::optional<Date> ModificationDate() const;

    // ---- changes (null or false on failure, LastErrorMessage() says why) ----
    std::shared_ptr<ZipFolderItem> CreateEmptyFolder(const QString& name);
    // An empty name stores the file under its own name. RuntimeException for
    // a folder.
    std::shared_ptr<ZipFolderItem> StoreFile(const FolderItem& file, const QString& name, int macBinaryMode);
    // RuntimeException for an empty name; no date is now.
    std::shared_ptr<ZipFolderItem> StoreStringAsFile(
        const QByteArray& data, const QString& name, const std::optional<Date>& date);
    std::shared_ptr<ZipFolderItem> StoreFolderItem(
        const FolderItem& item, bool includeInvisibles, int macBinaryMode, ZipArchive::MacAliasHandling aliases);
    bool StoreFolderContents(
        const FolderItem& folder, bool includeInvisibles, int macBinaryMode, ZipArchive::MacAliasHandling aliases);
    bool DeleteChild(const QString& name);
    bool Delete() { return remove(); }
    // A folder item into the folder destination (created when missing), its
    // own entry after its contents; a file item into the file destination.
    // Nothing is written outside the destination: a child whose name is not
    // one plain component ("..", empty, with "/" or NUL) is refused, a
    // folder on the way that is a link or a file is refused, and links in
    // the archive must point inside the destination.
    bool ExtractInto(const FolderItem& destination);
    // A file item's data; false for a folder or when extraction fails.
    bool ExtractFileAsString(QByteArray& data);

private:
    friend class ZipFolderItemBase;
    std::shared_ptr<ZipFolderItem> addStored(const QString& name, int index);
    bool extractInto(const FolderItem& destination, const FolderItem& root);
};

} // namespace qv
