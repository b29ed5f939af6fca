/*
 * Implements the naming, lookup, stored-reference and folder-walk helpers as free functions with
 * no shared state. The name helpers cut names with cutToBytes, so a result stays within
 * kMaxFileNameBytes of UTF-8 and no character is split. Lookups go through ChildByPath, which
 * ExistingChild and SupportOrResourceFile reuse. SaveInfoText writes a reference that
 * FolderItemFromSaveInfo reads back, handing absolute texts to FolderItemFromPathOrURL.
 * CollectFolderFiles walks a folder breadth first with a queue.
 */
#include "util/FileHelpers.h"

#include "framework/Exceptions.h"
#include "framework/Resources.h"
#include "framework/TextCompare.h"

#include <QDir>
#include <QUrl>
#include <deque>

namespace qv
{

namespace
{

// The longest prefix of text whose UTF-8 form has at most maxBytes bytes,
// never ending inside a surrogate pair.
QString cutToBytes(const QString& text, qsizetype maxBytes)
{
    // A budget of zero or less gives an empty text, as when an extension alone takes 255 bytes or
    // more.
    if (maxBytes <= 0)
        return QString();
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A high surrogate with a unit after it counts as one code point; a high surrogate at the
        // very end counts as a single unit.
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
            : text.at(i).unicode();
        const qsizetype units = c > 0xFFFF ? 2 : 1;
        // UTF-8 length by code point range: "é" (U+00E9) takes 2 bytes, "€" (U+20AC) 3, and a
        // character above U+FFFF takes 4 bytes and 2 UTF-16 units.
        const qsizetype len = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // Stops before the first character that would pass the budget. With maxBytes 5, "a€€"
        // counts 1 and then 4, the next "€" would make 7, so the result is "a€".
        if (bytes + len > maxBytes)
            break;
        bytes += len;
        i += units;
    }
    return text.left(i);
}

} // namespace

QString RemoveFileExtension(const QString& name)
{
    if (name.isEmpty())
        return QString();
    const QStringList pieces = name.split(u'.');
    if (pieces.size() == 1)
        return name;
    // A single leading dot marks a hidden name, not an extension. "a..b" splits into "a", "" and
    // "b" and gives "a.".
    if (pieces.size() == 2 && pieces.first().isEmpty())
        return name;
    return pieces.mid(0, pieces.size() - 1).join(u'.');
}

QString ReplaceFileExtension(const QString& name, const QString& extension)
{
    const QString base = RemoveFileExtension(name);
    // The base gets what the extension leaves: ".txt" is 4 bytes, so the base is cut to 251 bytes.
    return cutToBytes(base, kMaxFileNameBytes - extension.toUtf8().size()) + extension;
}

QString SuggestedSaveName(const QString& name)
{
    // Unlike RemoveFileExtension this splits at the last dot directly. ".profile" becomes an empty
    // base plus ".profile", and "name." keeps "." as its extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return cutToBytes(name, kMaxFileNameBytes);
    const QString extension = name.mid(dot);
    return cutToBytes(name.left(dot), kMaxFileNameBytes - extension.toUtf8().size()) + extension;
}

FolderItem ChildByPath(const FolderItem& folder, const QStringList& names)
{
    if (!folder)
        return FolderItem();
    FolderItem item = folder;
    for (const QString& name : names) {
        // A name Child rejects gives nil and ends the walk.
        item = item.Child(name);
        if (!item)
            return FolderItem();
    }
    const FolderItem parent = item.Parent();
    // With no names the folder itself comes back even when it has no parent, as at the root. With
    // names, a missing parent gives nil.
    if (!parent || !parent.Exists())
        return names.isEmpty() ? item : FolderItem();
    return item;
}

FolderItem ExistingChild(const FolderItem& folder, const QStringList& names) { return ChildByPath(folder, names); }

FolderItem SupportOrResourceFile(bool inSupportFolder, const QStringList& names)
{
    // Any RuntimeException raised during the lookup becomes a nil result instead of reaching the
    // caller.
    try {
        if (inSupportFolder) {
            // ChildByPath gives the product folder only when the user's data folder exists; the
            // product folder itself may be missing.
            const FolderItem product
                = ChildByPath(SpecialFolder::ApplicationData(), QStringList { QStringLiteral("Quillvane") });
            return product ? ExistingChild(product, names) : FolderItem();
        }
        const FolderItem data(DataDirectory());
        if (!data || !data.Directory())
            return FolderItem();
        return ExistingChild(data, names);
    } catch (const RuntimeException&) {
        return FolderItem();
    }
}

QString SaveInfoText(const FolderItem& item, const FolderItem& relativeTo)
{
    if (!item)
        return QString();
    if (!relativeTo)
        return item.NativePath();
    // Relative to "/a", "/a/b/c.txt" gives "b/c.txt" and "/x/y" gives "../x/y".
    return QDir(relativeTo.NativePath()).relativeFilePath(item.NativePath());
}

FolderItem FolderItemFromSaveInfo(const QString& text, const FolderItem& base)
{
    if (text.isEmpty())
        return FolderItem();
    // Without a base a relative text cannot be placed, so FolderItemFromPathOrURL receives it and
    // gives nil unless it is a file URL.
    if (QDir::isAbsolutePath(text) || !base)
        return FolderItemFromPathOrURL(text);
    // Joins the text onto the base: "b/c.txt" with base "/a" names "/a/b/c.txt".
    return FolderItem(QDir(base.NativePath()).absoluteFilePath(text));
}

FolderItem FolderItemFromPathOrURL(const QString& text)
{
    if (text.isEmpty())
        return FolderItem();
    if (text.startsWith(u'/'))
        return FolderItem(text);
    if (TextEquals(QStringView(text).left(7), u"file://")) {
        const QUrl url(QStringLiteral("file://") + text.mid(7));
        const QString local = url.isValid() ? url.toLocalFile() : QString();
        // Only a result that is an absolute local path is accepted; anything else falls through to
        // nil.
        if (!local.isEmpty() && local.startsWith(u'/'))
            return FolderItem(local);
    }
    return FolderItem();
}

void CollectFolderFiles(const FolderItem& folder, std::vector<FolderItem>& output, bool includeHidden,
    bool includeFolders, bool keepAliases)
{
    if (!folder || !folder.Exists())
        return;
    std::deque<FolderItem> queue { folder };
    bool starting = true;
    while (!queue.empty()) {
        const FolderItem item = queue.front();
        queue.pop_front();
        // The starting folder is the one the caller chose, even when it was
        // reached through a link; below it a kept link is listed, never
        // entered, which also rules out cycles.
        const bool enter = item.Directory() && (starting || !item.IsSymlink());
        starting = false;
        // The hidden test runs before the folder test, so a hidden folder is neither listed nor
        // entered.
        if (!includeHidden && !item.Visible())
            continue;
        if (enter) {
            // An unreadable entered folder is dropped entirely, even with includeFolders.
            if (!item.IsReadable())
                continue;
            const int count = item.Count();
            for (int i = 1; i <= count; ++i) {
                // The entry is taken by TrueItem so it can be tested for being a link. Item(i) is
                // asked for only when a link is to be followed.
                const FolderItem unresolved = item.TrueItem(i);
                if (!unresolved)
                    continue;
                const bool isLink = unresolved.IsSymlink();
                // Unreadable folders are dropped before queuing, so they never reach output.
                if (!isLink && unresolved.Directory() && !unresolved.IsReadable())
                    continue;
                if (isLink) {
                    if (keepAliases) {
                        // A kept link is queued as it is. When it is dequeued, enter is false
                        // because it is a link and not the start, so it is appended as an item
                        // even when it points to a folder.
                        queue.push_back(unresolved);
                    } else {
                        const FolderItem resolved = item.Item(i);
                        // A followed link that gives nil or a folder is dropped; only a link to a
                        // file is queued, in its resolved form.
                        if (resolved && !resolved.Directory())
                            queue.push_back(resolved);
                    }
                } else {
                    queue.push_back(unresolved);
                }
            }
            if (includeFolders)
                output.push_back(item);
        } else {
            // Files and kept links both end up here.
            output.push_back(item);
        }
    }
}

QString HomeRelativePath(const FolderItem& item, bool abbreviateHome)
{
    if (!item)
        return QString();
    const QString path = item.NativePath();
    if (!abbreviateHome)
        return path;
    const QString home = QDir::cleanPath(QDir::homePath());
    // With "/" as home, every path would match, so nothing is abbreviated.
    if (home == u"/" || home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The trailing "/" keeps home "/home/u" from matching "/home/u2". "/home/u/doc.txt" gives
    // "~/doc.txt".
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

bool IsSameFile(const FolderItem& first, const FolderItem& second)
{
    if (!first || !second)
        return false;
    // Nil items are ruled out before SameFileAs is asked.
    return first.SameFileAs(second);
}

} // namespace qv
