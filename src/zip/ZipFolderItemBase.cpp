/*
 * Builds and maintains the folder tree over an archive's flat entry list. MakeRoot creates a
 * parentless root, then each entry's path components go to findItem, which walks or creates items
 * from the root down, and setEntry attaches the entry; a path seen again keeps the older entries
 * as previous versions. remove tears a subtree down deepest first, asking the archive to drop
 * every current and previous entry before unlinking the item from its parent. prepareStore deletes
 * a same-named child before a store, so a name is held by only one child.
 */
#include "zip/ZipFolderItemBase.h"

#include "framework/Exceptions.h"
#include "zip/NixFolderItem.h"
#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"

namespace qv
{

ZipFolderItemBase::ZipFolderItemBase(
    std::weak_ptr<ZipArchive*> zar, std::weak_ptr<ZipFolderItemBase> parent, const QString& name)
    : mZar(std::move(zar))
    , mParent(std::move(parent))
    , mName(name)
{
}

ZipFolderItemBase::~ZipFolderItemBase() = default;

std::shared_ptr<ZipFolderItem> ZipFolderItemBase::MakeRoot(ZipArchiveData& data, ZipArchive& archive)
{
    auto root = std::make_shared<ZipFolderItem>(archive.WeakSelf(), std::weak_ptr<ZipFolderItemBase>(), QString());
    root->buildTree(data);
    return root;
}

void ZipFolderItemBase::buildTree(ZipArchiveData& data)
{
    mIsFolder = true;
    for (const std::shared_ptr<ZipEntry>& entry : data.Entries()) {
        if (!entry)
            continue;
        QStringList parts;
        entry->GetPath(parts);
        // With last = size - 1 this returns the entry's own item; parts ["a", "b", "c.txt"] makes
        // "a" and "b" folders and "c.txt" the item. Empty parts give last = -1, so the entry lands
        // on the root.
        findItem(parts, int(parts.size()) - 1, true)->setEntry(entry);
    }
}

ZipArchive& ZipFolderItemBase::zar() const
{
    const std::shared_ptr<ZipArchive*> archive = mZar.lock();
    // Either the shared cell being gone or the pointer inside it being null means the archive no
    // longer exists.
    if (!archive || !*archive)
        throw NilObjectException(QStringLiteral("The archive of this folder tree is gone"));
    return **archive;
}

std::shared_ptr<ZipFolderItem> ZipFolderItemBase::childNamed(const QString& cleanedName) const
{
    // key() case-folds, so "Readme" and "README" reach the same child; a missing key gives a null
    // pointer.
    return mChildrenDict.value(key(cleanedName));
}

std::shared_ptr<ZipFolderItem> ZipFolderItemBase::findItem(const QStringList& parts, int last, bool create)
{
    // Recursion resolves parts[0..last-1] first and looks up parts[last] in that item; without
    // create, a missing component makes the whole lookup null.
    if (last < 0)
        return std::static_pointer_cast<ZipFolderItem>(shared_from_this());
    const std::shared_ptr<ZipFolderItem> parent = findItem(parts, last - 1, create);
    if (!parent)
        return nullptr;
    // Every item a path runs through is marked a folder, even one first made for a file entry.
    parent->mIsFolder = true;
    std::shared_ptr<ZipFolderItem> child = parent->Child(parts[last]);
    if (!child && create)
        child = parent->createChild(parts[last]);
    return child;
}

std::shared_ptr<ZipFolderItem> ZipFolderItemBase::createChild(const QString& name)
{
    auto child = std::make_shared<ZipFolderItem>(mZar, weak_from_this(), name);
    mChildrenArray.push_back(child);
    // The array keeps the order and the dictionary the lookup; remove expects each child to be in
    // both.
    mChildrenDict.insert(key(name), child);
    return child;
}

void ZipFolderItemBase::setEntry(std::shared_ptr<ZipEntry> entry)
{
    if (entry->IsDirectory())
        mIsFolder = true;
    // The replaced entry stays in the archive; keeping it lets remove delete it too.
    if (mEntry)
        mPrevInstances.push_back(mEntry);
    mEntry = std::move(entry);
}

bool ZipFolderItemBase::removeEntry(const std::shared_ptr<ZipEntry>& entry)
{
    ZipArchive& archive = zar();
    // The archive finds the entry by object identity, so the item must hold the archive's own
    // entry objects.
    if (!archive.RemoveEntry(archive.IndexOfEntry(entry.get()))) {
        mErrMsg = archive.ErrorMessage();
        return false;
    }
    return true;
}

bool ZipFolderItemBase::remove()
{
    // A removed child unlinks itself from this array, so taking the back each time empties it; the
    // check below throws instead of looping forever on a child that reported success but stayed
    // listed.
    while (!mChildrenArray.empty()) {
        const std::shared_ptr<ZipFolderItem> last = mChildrenArray.back();
        if (!last->remove())
            return false;
        if (!mChildrenArray.empty() && mChildrenArray.back() == last)
            throw OutOfBoundsException(QStringLiteral("Internal error: ZipFolderItemBase.remove failed"));
    }
    // Each child was in both containers, so an emptied array must leave the dictionary empty.
    if (!mChildrenDict.isEmpty())
        throw OutOfBoundsException(QStringLiteral("Internal error: ZipFolderItemBase.remove failed"));
    if (mEntry) {
        if (!removeEntry(mEntry))
            return false;
        mEntry.reset();
    }
    // Oldest first; each version is erased from the list only after the archive dropped it, so a
    // failure leaves the rest listed.
    while (!mPrevInstances.empty()) {
        if (!removeEntry(mPrevInstances.front()))
            return false;
        mPrevInstances.erase(mPrevInstances.begin());
    }
    // The root has no parent to leave. A child whose name is no longer its
    // key still leaves its parent's list.
    if (const std::shared_ptr<ZipFolderItemBase> parent = mParent.lock()) {
        for (auto it = parent->mChildrenDict.begin(); it != parent->mChildrenDict.end(); ++it)
            if (it.value().get() == this) {
                parent->mChildrenDict.erase(it);
                break;
            }
        auto& siblings = parent->mChildrenArray;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                           [this](const std::shared_ptr<ZipFolderItem>& c) { return c.get() == this; }),
            siblings.end());
    }
    return true;
}

bool ZipFolderItemBase::prepareStore(QString& name, QString& path)
{
    // The name is cleaned before the lookup so the clash check and the built path use the stored
    // form.
    name = ZipArchive::CleanName(name);
    auto* self = static_cast<ZipFolderItem*>(this);
    if (childNamed(name) && !self->DeleteChild(name))
        return false;
    // For the item at "docs/img" and name "x.png" the path becomes "docs/img/x.png"; at the root
    // Path() is empty and it is just "x.png".
    QStringList parts = self->Path();
    parts << name;
    path = parts.join(QLatin1Char('/'));
    return true;
}

bool ZipFolderItemBase::prepareStore(const std::vector<NixFolderItem>& items)
{
    auto* self = static_cast<ZipFolderItem*>(this);
    for (const NixFolderItem& item : items) {
        // Once this folder has no children nothing more can clash, so the loop stops early.
        if (mChildrenArray.empty())
            break;
        const QString name = ZipArchive::CleanName(item.Name());
        if (childNamed(name) && !self->DeleteChild(name))
            return false;
    }
    return true;
}

std::shared_ptr<ZipFolderItemBase> ZipFolderItemBase::treeRoot()
{
    std::shared_ptr<ZipFolderItemBase> item = shared_from_this();
    // Climbs weak parent links until one cannot be locked.
    while (const std::shared_ptr<ZipFolderItemBase> up = item->mParent.lock())
        item = up;
    return item;
}

} // namespace qv
