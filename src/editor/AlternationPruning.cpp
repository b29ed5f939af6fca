#include "editor/AlternationPruning.h"

#include "editor/Regex.h"
#include "editor/RegexCache.h"

namespace qv
{

namespace
{
// Only the first 64 terms are ever dropped (a mask bit each).
constexpr size_t kMaxTerms = 64;
} // namespace

void AlternationPruning::add(const QString& term, bool caseSensitive)
{
    caseSensitive_ = caseSensitive;
    variants_.clear();
    char16_t required = 0;
    // Lookbehinds may hold the character before the match: not relied on.
    const int unit = term.contains(QLatin1String("(?<")) ? -1 : RegexCache::get(term, caseSensitive).requiredLastUnit();
    // A letter may match in either case: only characters without case count.
    if (unit > 0 && unit < 0xD800 && terms_.size() < kMaxTerms) {
        const QChar c(static_cast<char16_t>(unit));
        if (c.toLower() == c && c.toUpper() == c)
            required = c.unicode();
    }
    terms_.push_back(term);
    required_.push_back(required);
    anyRequired_ = anyRequired_ || required != 0;
}

void AlternationPruning::setCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == caseSensitive_)
        return;
    caseSensitive_ = caseSensitive;
    variants_.clear();
}

void AlternationPruning::reset(QStringView text, qsizetype from, qsizetype end)
{
    text_ = text;
    from_ = from;
    end_ = std::min<qsizetype>(end, text.size());
    lastKnown_ = false;
}

void AlternationPruning::findLastOccurrences()
{
    // Read backwards from the end: on ordinary lines the character is found
    // at once.
    lastAt_.assign(terms_.size(), -1);
    for (size_t i = 0; i < terms_.size(); ++i) {
        const char16_t c = required_[i];
        if (c == 0)
            continue;
        qsizetype at = -1;
        for (size_t k = 0; k < i; ++k) {
            if (required_[k] == c) {
                at = lastAt_[k];
                break;
            }
        }
        if (at < 0)
            for (qsizetype p = end_ - 1; p >= from_; --p)
                if (text_[p].unicode() == c) {
                    at = p;
                    break;
                }
        lastAt_[i] = at;
    }
    lastKnown_ = true;
}

const Regex& AlternationPruning::forPosition(const Regex& whole, qsizetype p)
{
    if (!anyRequired_)
        return whole;
    if (!lastKnown_)
        findLastOccurrences();
    uint64_t dead = 0;
    for (size_t i = 0; i < terms_.size(); ++i)
        if (required_[i] != 0 && lastAt_[i] <= p)
            dead |= uint64_t(1) << i;
    if (dead == 0)
        return whole;
    if (const auto it = variants_.constFind(dead); it != variants_.constEnd())
        return *it.value();
    QString pattern;
    for (size_t i = 0; i < terms_.size(); ++i) {
        if (i > 0)
            pattern += QLatin1Char('|');
        pattern += QLatin1Char('(');
        if (dead & (uint64_t(1) << i))
            pattern += QLatin1String("(?!)");
        pattern += terms_[i] + QLatin1Char(')');
    }
    const Regex* re = &RegexCache::get(pattern, caseSensitive_);
    variants_.insert(dead, re);
    return *re;
}

} // namespace qv
