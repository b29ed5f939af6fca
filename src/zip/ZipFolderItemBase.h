#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace qv
{

class NixFolderItem;
class ZipArchive;
class ZipArchiveData;
class ZipEntry;
class ZipFolderItem;

// The internals of an archive's folder tree (see ZipFolderItem for the
// public side): the flat entry list of an open ZipArchive as folders and
// files, found by path without regard to letter case.
//
// Ownership: the archive's state owns the root (ZipArchive::Tree), every
// folder owns its children; an item refers to its parent and to the archive
// only weakly, so the tree keeps neither alive. Operations that need a
// parent or an archive that is gone raise NilObjectException. Items hold the
// archive's very ZipEntry objects. Changes made through the archive itself
// are seen only after a rebuild (ZipArchive::Tree(true)).
class ZipFolderItemBase : public std::enable_shared_from_this<ZipFolderItemBase>
{
public:
    virtual ~ZipFolderItemBase();
    ZipFolderItemBase(const ZipFolderItemBase&) = delete;
    ZipFolderItemBase& operator=(const ZipFolderItemBase&) = delete;

    // The root of a new tree over the archive's entries.
    static std::shared_ptr<ZipFolderItem> MakeRoot(ZipArchiveData& data, ZipArchive& archive);

protected:
    ZipFolderItemBase(std::weak_ptr<ZipArchive*> zar, std::weak_ptr<ZipFolderItemBase> parent, const QString& name);

    // The item at parts[0..last]; with create, missing items are made on
    // the way (every item a path runs through becomes a folder). last < 0
    // is this item.
    std::shared_ptr<ZipFolderItem> findItem(const QStringList& parts, int last, bool create);
    // Takes the item, everything below it and all their entries out of the
    // archive (deepest first, a folder's own entries after its contents')
    // and unlinks it from its parent. False with mErrMsg on the item where
    // the archive refused.
    bool remove();
    // The archive; NilObjectException when it is gone.
    ZipArchive& zar() const;
    std::shared_ptr<ZipFolderItem> createChild(const QString& name);
    // The entry becomes the current one; the one before joins the previous
    // versions. A directory entry makes the item a folder.
    void setEntry(std::shared_ptr<ZipEntry> entry);
    // Before storing name in this folder: cleans it, deletes a child of that
    // name with its entries, and gives the archive path for it.
    bool prepareStore(QString& name, QString& path);
    // Deletes every child named like one of items.
    bool prepareStore(const std::vector<NixFolderItem>& items);
    std::shared_ptr<ZipFolderItemBase> treeRoot();
    void resetError() { mErrMsg.clear(); }
    std::shared_ptr<ZipFolderItem> childNamed(const QString& cleanedName) const;
    static QString key(const QString& name) { return name.toCaseFolded(); }

    std::weak_ptr<ZipArchive*> mZar;
    std::weak_ptr<ZipFolderItemBase> mParent;
    std::shared_ptr<ZipEntry> mEntry;
    QHash<QString, std::shared_ptr<ZipFolderItem>> mChildrenDict;
    std::vector<std::shared_ptr<ZipFolderItem>> mChildrenArray;
    std::vector<std::shared_ptr<ZipEntry>> mPrevInstances;
    bool mIsFolder = false;
    QString mName;
    QString mErrMsg;

private:
    void buildTree(ZipArchiveData& data);
    bool removeEntry(const std::shared_ptr<ZipEntry>& entry);
};

} // namespace qv
