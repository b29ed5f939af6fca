#include "editor/RegexCache.h"

#include <QHash>

namespace qv
{

const QRegularExpression& RegexCache::get(const QString& pattern, bool caseSensitive, bool dotMatchesAll)
{
    static QHash<QString, QRegularExpression> cache[4];
    auto& table = cache[(caseSensitive ? 1 : 0) + (dotMatchesAll ? 2 : 0)];
    auto it = table.find(pattern);
    if (it == table.end()) {
        QRegularExpression::PatternOptions options;
        if (!caseSensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        if (dotMatchesAll)
            options |= QRegularExpression::DotMatchesEverythingOption;
        QRegularExpression re(pattern, options);
        re.optimize();
        it = table.insert(pattern, re);
    }
    return it.value();
}

QString RegexCache::check(const QString& pattern)
{
    const QRegularExpression& re = get(pattern, false);
    return re.isValid() ? QString() : re.errorString();
}

} // namespace qv
