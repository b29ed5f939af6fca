/*
 * Runs one rule of a syntax definition. Each context keeps an alternation of its sub-contexts'
 * patterns, each wrapped in a group of its own, and records the number of each wrapping group, so
 * the group that takes a match names the sub-context. highlight scans a span of a line with that
 * alternation through NextMatch. It styles the gaps itself and hands each match down to the
 * sub-context found. Patterns are cached on first use, and the compiled alternation is fetched
 * again only after addSubContext marks it stale, so a context must be complete before it is added
 * to its parent.
 */
#include "editor/HighlightContext.h"

#include "editor/LineText.h"
#include "editor/RegexCache.h"
#include "editor/TextPlaceholder.h"
#include "framework/TextCompare.h"

#include <QRegularExpression>

namespace qv
{

namespace
{
QString joined(const QStringList& items) { return items.join(QLatin1Char('|')); }
} // namespace

HighlightContext::HighlightContext(bool caseSensitive, bool withWhitespaceContext)
    : caseSensitive_(caseSensitive)
{
    // The whitespace context is added before anything else, so it is alternative 0, wrapped by
    // group 1, which is what NextMatch's shortcut checks for.
    if (withWhitespaceContext) {
        auto ws = std::make_shared<HighlightContext>(false, false);
        ws->EntryRegEx = QString::fromLatin1(kWhitespacePattern);
        ws->Name = QString::fromLatin1(kWhitespaceName);
        addSubContext(std::move(ws));
    }
}

void HighlightContext::addKeyword(const QString& word)
{
    if (!word.isEmpty())
        keywords_.append(word);
}

void HighlightContext::addRegEx(const QString& pattern)
{
    if (!pattern.isEmpty())
        regexes_.append(pattern);
}

// The first pattern that is set wins, and a built one is kept in contextRegEx_, so keywords added
// after the first call are not seen. Example: keywords "if" and "else" give \b(if|else)\b. With
// nothing to build from, the result is empty and is built again on the next call.
QString HighlightContext::contextRegEx()
{
    if (!StartRegEx.isEmpty())
        return StartRegEx;
    if (!EntryRegEx.isEmpty())
        return EntryRegEx;
    if (!contextRegEx_.isEmpty())
        return contextRegEx_;
    if (!keywords_.isEmpty())
        contextRegEx_ = QStringLiteral("\\b(") + joined(keywords_) + QStringLiteral(")\\b");
    else if (!regexes_.isEmpty())
        contextRegEx_ = QLatin1Char('(') + joined(regexes_) + QLatin1Char(')');
    else
        contextRegEx_ = subContextRegEx();
    return contextRegEx_;
}

// Built from the sub-contexts present at the first call and then cached; it stays empty, and
// uncached, while there are none.
QString HighlightContext::subContextRegEx()
{
    if (!subContextRegEx_.isEmpty() || subContexts_.empty())
        return subContextRegEx_;
    QStringList parts;
    for (const auto& s : subContexts_)
        parts.append(s->contextRegEx());
    subContextRegEx_ = QLatin1Char('(') + joined(parts) + QLatin1Char(')');
    return subContextRegEx_;
}

int32_t HighlightContext::CountGroups(const QString& pattern)
{
    // captureCount is -1 for a pattern the engine cannot compile; only then is the bracket count
    // below used. Example: "(a)(?:b)[(]" counts 1.
    const int engine = QRegularExpression(pattern).captureCount();
    if (engine >= 0)
        return engine;
    // Refused by the engine: count opening brackets that open a capturing
    // group, outside classes and escapes.
    int32_t count = 0;
    bool escaped = false;
    bool inClass = false;
    // classStart marks the character right after an opening [, where ] is a literal and does not
    // close the class.
    bool classStart = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\')) {
            escaped = true;
            classStart = false;
        } else if (c == QLatin1Char('(')) {
            // A bracket directly followed by ? is not counted, nor is one inside a class or after
            // a backslash.
            if (!inClass && !escaped && (i + 1 >= pattern.size() || pattern[i + 1] != QLatin1Char('?')))
                ++count;
            escaped = false;
            classStart = false;
        } else if (c == QLatin1Char('[')) {
            if (inClass || escaped) {
                escaped = false;
                classStart = false;
            } else {
                inClass = true;
                classStart = true;
            }
        } else if (c == QLatin1Char(']')) {
            if (!classStart)
                inClass = false;
            classStart = false;
        } else {
            escaped = false;
            classStart = false;
        }
    }
    return count;
}

void HighlightContext::addSubContext(std::shared_ptr<HighlightContext> subContext)
{
    if (!subContext)
        return;
    // The pattern is read before the move; contextRegEx caches it at once, which is why the
    // sub-context must already be complete.
    const QString pattern = subContext->contextRegEx();
    subContexts_.push_back(std::move(subContext));
    // Keeps subExpressionIndex_ parallel to subContexts_ and ascending, as the binary search in
    // FindWrappingEntry needs.
    AppendAlternative(searchPattern_, subExpressionIndex_, subExpressionCount_, pattern);
    pruning_.add(pattern, caseSensitive_);
    searchReStale_ = true;
}

void HighlightContext::AppendAlternative(
    QString& alternation, std::vector<int32_t>& index, int32_t& groups, const QString& term)
{
    // Example: with groups at 0 and term "(a)(b)", the wrapper is group 1, index becomes [1], the
    // alternation "((a)(b))" and groups 3. A following term "x" is then wrapped by group 4, giving
    // index [1, 4].
    groups += 1;
    index.push_back(groups);
    if (!alternation.isEmpty())
        alternation += QLatin1Char('|');
    alternation += QLatin1Char('(') + term + QLatin1Char(')');
    groups += CountGroups(term);
}

const Regex& HighlightContext::searchRegex()
{
    if (searchReStale_) {
        searchRe_ = &RegexCache::get(searchPattern_, caseSensitive_);
        searchReStale_ = false;
    }
    return *searchRe_;
}

const Regex& HighlightContext::endRegex()
{
    // Looked up again whenever EndRegEx now holds a different text than at the last lookup.
    if (endReFor_ != EndRegEx || !endRe_ || endRe_->pattern() != EndRegEx) {
        endRe_ = &RegexCache::get(EndRegEx, caseSensitive_);
        endReFor_ = EndRegEx;
    }
    return *endRe_;
}

void HighlightContext::setBackgroundColor(Colour c)
{
    mBackgroundcolor = c;
    // The whitespace context, when first, takes the same background so spaces inside this context
    // are painted alike; a colour of 0 counts as no background.
    if (!subContexts_.empty() && TextEquals(subContexts_[0]->Name, QString::fromLatin1(kWhitespaceName)))
        subContexts_[0]->setBackgroundColor(c);
    mHasbackgroundcolor = c != 0;
}

void HighlightContext::setPlaceholderContextDef(const std::shared_ptr<HighlightContext>& p)
{
    // The first non-null placeholder context stays and later calls return at once. p becomes the
    // last sub-context here and is then passed down to every other sub-context; p itself is
    // skipped so it is not given itself.
    if (mPlaceholderContextDef)
        return;
    mPlaceholderContextDef = p;
    addSubContext(p);
    for (size_t i = 0; i < subContexts_.size(); ++i) {
        if (subContexts_[i] != p)
            subContexts_[i]->setPlaceholderContextDef(p);
    }
}

std::vector<std::shared_ptr<HighlightContext>> HighlightContext::Contexts() const
{
    std::vector<std::shared_ptr<HighlightContext>> out;
    for (const auto& s : subContexts_) {
        if (!TextEquals(s->Name, QString::fromLatin1(kWhitespaceName)))
            out.push_back(s);
    }
    return out;
}

void HighlightContext::ListKeywords(QStringList& words) const
{
    words += keywords_;
    for (const auto& s : subContexts_)
        s->ListKeywords(words);
}

int HighlightContext::FindWrappingEntry(const RegexMatch& m, const std::vector<int32_t>& index)
{
    // Groups are tried in ascending order, and the first one spanning the whole match decides.
    // Example: with index [1, 4] and a match by the second alternative, group 4 is the first to
    // span it, and lower_bound finds 4 at entry 1.
    for (int g = 1; g <= m.lastGroup(); ++g) {
        if (m.groupStart(g) == m.start && m.groupEnd(g) == m.end) {
            const auto it = std::lower_bound(index.begin(), index.end(), g);
            return it != index.end() && *it == g ? static_cast<int>(it - index.begin()) : -1;
        }
    }
    return 0;
}

std::pair<RegexMatch, int> HighlightContext::NextMatch(RegexScanner& scanner, const Regex& re,
    const std::vector<std::shared_ptr<HighlightContext>>& contexts, const std::vector<int32_t>& index, QStringView text,
    qsizetype end, AlternationPruning& pruning)
{
    const qsizetype p = scanner.SearchStartPosition;
    // The shortcut needs the whitespace context as alternative 0 wrapped by group 1, and a
    // character left to read.
    if (p < end && !contexts.empty() && !index.empty() && index[0] == 1) {
        const QChar c = text[p];
        const HighlightContext& ws = *contexts[0];
        if ((c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            && ws.subContexts_.empty() && !ws.isPlaceholder && ws.StartRegEx.isEmpty()
            && ws.EntryRegEx == QLatin1String(kWhitespacePattern)) {
            RegexMatch m;
            m.found = true;
            m.start = p;
            // CR followed by LF is taken as one two-character match, as the pattern's \x0D\x0A?
            // would take it, and the scanner moves past it without running the engine.
            m.end = p + ((c == QLatin1Char('\r') && p + 1 < end && text[p + 1] == QLatin1Char('\n')) ? 2 : 1);
            scanner.SearchStartPosition = m.end;
            return { m, 0 };
        }
    }
    // pruning chooses the regex to run from p; no match, or one that no wrapper spans, gives -1,
    // which ends the caller's loop.
    RegexMatch m = scanner.searchNext(pruning.forPosition(re, p));
    const int target = m.found ? FindWrappingEntry(m, index) : -1;
    return { std::move(m), target };
}

void HighlightContext::appendSegment(const LineText& line, qsizetype from, qsizetype to, SegmentList& segments) const
{
    const CharPos start = line.toChar(from);
    segments.emplace_back(
        start, line.toChar(to) - start, TextSegment::kText, HighlightColor, mBackgroundcolor, Bold, Italic, Underline);
}

bool HighlightContext::highlight(const LineText& line, qsizetype sourceStart, qsizetype sourceEnd, qsizetype matchStart,
    qsizetype matchEnd, RegexScanner& caller, SegmentList& segments, PlaceholderList& placeholders)
{
    qsizetype spanStart = matchStart;
    qsizetype spanEnd = matchEnd;
    bool open = false;
    // A delimited context runs from its start match to the end of its end pattern, searched from
    // matchEnd; without an end match it takes the rest of the source text and stays open. Either
    // way the caller resumes after the whole span.
    if (isDelimited()) {
        RegexScanner endSearch;
        const RegexMatch end = endSearch.search(endRegex(), line.text(), sourceStart, sourceEnd, matchEnd);
        if (end.found) {
            spanEnd = end.end;
        } else {
            spanEnd = sourceEnd;
            open = true;
        }
        caller.SearchStartPosition = spanEnd;
    }

    // A context without sub-contexts styles its span as one piece. A lone space, tab or line end
    // gets its own segment type with no style flags, and an empty span adds nothing.
    if (subContexts_.empty()) {
        const QStringView span = line.text().mid(spanStart, spanEnd - spanStart);
        const CharPos at = line.toChar(spanStart);
        int32_t type = -1;
        if (span == QLatin1String(" "))
            type = TextSegment::kSpace;
        else if (span == QLatin1String("\t"))
            type = TextSegment::kTab;
        else if (span == QLatin1String("\n") || span == QLatin1String("\r") || span == QLatin1String("\r\n"))
            type = TextSegment::kLineEnd;
        if (type >= 0)
            segments.emplace_back(
                at, line.toChar(spanEnd) - at, type, HighlightColor, mBackgroundcolor, false, false, false);
        else if (!span.isEmpty())
            appendSegment(line, spanStart, spanEnd, segments);
        return open;
    }

    const Regex& re = searchRegex();
    qsizetype last = spanStart;
    // The scanner and pruning state live in the context itself and are reset for this span, so one
    // tree can run only one highlight at a time.
    scanner_.setTarget(line.text(), spanStart, spanEnd);
    pruning_.reset(line.text(), spanStart, spanEnd);
    for (;;) {
        auto [m, target] = NextMatch(scanner_, re, subContexts_, subExpressionIndex_, line.text(), spanEnd, pruning_);
        if (target < 0)
            break;
        if (m.start > last)
            appendSegment(line, last, m.start, segments);
        last = m.start;
        const auto& sub = subContexts_[static_cast<size_t>(target)];
        // A placeholder match is not highlighted further: the group given by lastGroup is its
        // label, and the placeholder's segment goes into segments alongside it.
        if (!sub->isPlaceholder) {
            sub->highlight(line, spanStart, spanEnd, m.start, m.end, scanner_, segments, placeholders);
        } else {
            const int labelGroup = m.lastGroup();
            const CharPos at = line.toChar(m.start);
            const CharPos labelAt = line.toChar(m.groupStart(labelGroup));
            auto p = std::make_shared<TextPlaceholder>(at, line.toChar(m.end) - at, labelAt,
                line.toChar(m.groupEnd(labelGroup)) - labelAt, sub->HighlightColor, sub->BackgroundColor(), sub->Bold,
                sub->Italic, sub->Underline);
            segments.push_back(p->segment());
            placeholders.push_back(std::move(p));
        }
        // A delimited sub-context has moved scanner_ past its end match, so the next gap starts
        // there and not at the start match.
        last = std::max(last, scanner_.SearchStartPosition);
    }
    if (spanEnd > last)
        appendSegment(line, last, spanEnd, segments);
    return open;
}

QString HighlightContext::checkPatterns()
{
    const QString own = contextRegEx();
    // The own pattern, then the alternation, then the end pattern of a delimited context; the
    // first error is reported with the context's name and the pattern.
    for (const QString& p : { own, searchPattern_, isDelimited() ? EndRegEx : QString() }) {
        if (p.isEmpty())
            continue;
        if (const QString error = RegexCache::check(p); !error.isEmpty())
            return QStringLiteral("context \"%1\": %2 in %3").arg(Name, error, p);
    }
    for (const auto& s : subContexts_) {
        // A context listed as its own sub-context is skipped, so that direct cycle does not
        // recurse.
        if (s.get() == this)
            continue;
        if (const QString error = s->checkPatterns(); !error.isEmpty())
            return error;
    }
    return QString();
}

} // namespace qv
