/*
 * Looks each pattern up in one of four tables picked by the two flags, compiling and storing it on
 * a miss.
 */
#include "editor/RegexCache.h"

#include <QHash>
#include <memory>

namespace qv
{

const Regex& RegexCache::get(const QString& pattern, bool caseSensitive, bool dotMatchesAll)
{
    static QHash<QString, std::shared_ptr<Regex>> cache[4];
    auto& table = cache[(caseSensitive ? 1 : 0) + (dotMatchesAll ? 2 : 0)];
    auto it = table.find(pattern);
    // Entries are held by pointer and never removed, so references survive table growth.
    if (it == table.end())
        it = table.insert(pattern, std::make_shared<Regex>(pattern, caseSensitive, dotMatchesAll));
    return *it.value();
}

QString RegexCache::check(const QString& pattern)
{
    const Regex& re = get(pattern, false);
    return re.isValid() ? QString() : re.errorString();
}

} // namespace qv
