#include "editor/AlternationPruning.h"

#include "framework/Regex.h"
#include "editor/RegexCache.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    lastKnown_ = false;
    char16_t required = 0;
    // Lookbehinds may hold the character before the match: not relied on.
    const int unit = term.contains(QLatin1String("(?<")) ? -1 : RegexCache::get(term, caseSensitive).requiredLastUnit();
    // A letter may match in either case: only characters without case count.
    if (unit > 0 && unit < 0xD800 && terms_.size() < kMaxTerms) {
        const QChar c(static_cast<char16_t>(unit));
        if (c.toLower() == c && c.toUpper() == c)
            required = c.unicode();
    }
    if (required != 0) {
        const uint64_t bit = uint64_t(1) << terms_.size();
        auto it = std::find_if(chars_.begin(), chars_.end(), [&](const Wanted& w) { return w.c == required; });
        if (it == chars_.end())
            chars_.push_back({ required, bit });
        else
            it->terms |= bit;
    }
    terms_.push_back(term);
}

void AlternationPruning::setCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == caseSensitive_)
        return;
    caseSensitive_ = caseSensitive;
    variants_.clear();
    lastKnown_ = false;
}

void AlternationPruning::reset(QStringView text, qsizetype from, qsizetype end)
{
    text_ = text;
    from_ = from;
    end_ = std::min<qsizetype>(end, text.size());
    lastKnown_ = false;
}

namespace
{

// The last position of c in text[from, end), -1 when there is none; eight
// characters at a time where the processor can.
qsizetype LastIndexOf(const char16_t* text, qsizetype from, qsizetype end, char16_t c)
{
    qsizetype p = end;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
    while (p - from >= 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p - 8));
        // Two bits per matching character; the highest is the last match.
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, needle)));
        if (mask != 0)
            return p - 8 + (31 - __builtin_clz(mask)) / 2;
        p -= 8;
    }
#endif
    while (p > from) {
        --p;
        if (text[p] == c)
            return p;
    }
    return -1;
}

} // namespace

void AlternationPruning::findLastOccurrences()
{
    // Read backwards from the end: on ordinary lines the character is found
    // at once. The characters go in the order in which the search passes
    // their last occurrence, for forPosition to drop their terms one after
    // the other (a missing one at once).
    order_.clear();
    for (const Wanted& w : chars_) {
        const qsizetype at = LastIndexOf(text_.utf16(), from_, end_, w.c);
        auto it = order_.end();
        while (it != order_.begin() && (it - 1)->at > at)
            --it;
        order_.insert(it, { at, w.terms });
    }
    passed_ = 0;
    dead_ = 0;
    deadAt_ = -1;
    current_ = nullptr;
    lastKnown_ = true;
}

const Regex& AlternationPruning::forPosition(const Regex& whole, qsizetype p)
{
    if (chars_.empty())
        return whole;
    if (!lastKnown_)
        findLastOccurrences();
    // The search mostly moves forward through the span: the terms whose
    // last character lies at or before p are dead, and only those passed
    // since the last call are added.
    if (p < deadAt_) {
        passed_ = 0;
        dead_ = 0;
        current_ = nullptr;
    }
    deadAt_ = p;
    const uint64_t before = dead_;
    while (passed_ < order_.size() && order_[passed_].at <= p)
        dead_ |= order_[passed_++].terms;
    if (dead_ == 0)
        return whole;
    if (current_ && dead_ == before)
        return *current_;
    if (const auto it = variants_.constFind(dead_); it != variants_.constEnd()) {
        current_ = it.value();
        return *current_;
    }
    QString pattern;
    for (size_t i = 0; i < terms_.size(); ++i) {
        if (i > 0)
            pattern += QLatin1Char('|');
        pattern += QLatin1Char('(');
        if (dead_ & (uint64_t(1) << i))
            pattern += QLatin1String("(?!)");
        pattern += terms_[i] + QLatin1Char(')');
    }
    current_ = &RegexCache::get(pattern, caseSensitive_);
    variants_.insert(dead_, current_);
    return *current_;
}

} // namespace qv
