/*
 * Holds a whole syntax definition: the top-level contexts in one alternation built as in
 * HighlightContext, block start and end markers, and symbol rules in an alternation of their own.
 * highlightPart cuts one line into segments. It starts with the context the previous line left
 * open and records the one this line leaves open. It can stop after a budget of text and later
 * resume from the state kept in Progress; highlight runs it over a whole line in one call. Block
 * markers are matched on a cut prefix of the line, and ScanSymbols turns symbol matches into a
 * table.
 */
#include "editor/HighlightDefinition.h"

#include "editor/DocumentSymbol.h"
#include "editor/LineText.h"
#include "editor/RegexCache.h"
#include "editor/TextPlaceholder.h"
#include "framework/TextCompare.h"

#include <algorithm>
#include <tuple>

namespace qv
{

namespace
{
// Block markers and symbol rules run with the engine's default options:
// letter case ignored, "." not matching line ends.
const Regex& plainRegex(const QString& pattern) { return RegexCache::get(pattern, false, false); }

// The first characters of a line that block markers look at: long lines are
// cut, so a marker that backtracks cannot freeze the editor on them.
QStringView markerScope(QStringView line)
{
    qsizetype n = std::min<qsizetype>(line.size(), HighlightDefinition::kMarkerScanLimit);
    // If the cut falls between the two halves of a surrogate pair, the high half is dropped too,
    // so the scope never ends in half a character.
    if (n < line.size() && n > 0 && line[n - 1].isHighSurrogate())
        --n;
    return line.left(n);
}
} // namespace

HighlightDefinition::HighlightDefinition()
{
    // Entry 0, wrapped by group 1, is the whitespace context, as the NextMatch shortcut requires.
    auto ws = std::make_shared<HighlightContext>(false, false);
    ws->EntryRegEx = QString::fromLatin1(HighlightContext::kWhitespacePattern);
    ws->Name = QString::fromLatin1(HighlightContext::kWhitespaceName);
    addContext(std::move(ws));
}

void HighlightDefinition::addContext(std::shared_ptr<HighlightContext> c)
{
    if (!c)
        return;
    // When a placeholder context is set, every other context gets it as its last sub-context, down
    // its whole tree.
    if (c != PlaceholderContextDef)
        c->setPlaceholderContextDef(PlaceholderContextDef);
    // The pattern is cached now, so the context must be complete; its wrapper group keeps
    // subExpressionIndex_ parallel to subContexts.
    const QString pattern = c->contextRegEx();
    subContexts.push_back(std::move(c));
    HighlightContext::AppendAlternative(searchPattern_, subExpressionIndex_, subExpressionCount_, pattern);
    pruning_.add(pattern, caseSensitive_);
    searchReStale_ = true;
}

const Regex& HighlightDefinition::searchRegex()
{
    if (searchReStale_) {
        searchRe_ = &RegexCache::get(searchPattern_, caseSensitive_);
        searchReStale_ = false;
    }
    return *searchRe_;
}

void HighlightDefinition::addSymbol(std::shared_ptr<SymbolsDefinition> rule)
{
    if (!rule)
        return;
    const QString pattern = rule->EntryRegex;
    Symbols.push_back(std::move(rule));
    // Symbols and symbolIndex stay parallel, so ScanSymbols maps a match back to its rule; the
    // alternation is compiled again after each addition.
    HighlightContext::AppendAlternative(symbolPattern, symbolIndex, symbolCount, pattern);
    symbolRe_ = &plainRegex(symbolPattern);
}

void HighlightDefinition::setBlockStartMarker(const QString& pattern, double indent)
{
    // A pattern already present only gets its indent changed. isBlockStart and blockMarks match
    // with the first pattern, compiled when it is added, and use its indent.
    for (auto& [key, value] : blockStartDef) {
        if (key == pattern) {
            value = indent;
            return;
        }
    }
    blockStartDef.emplace_back(pattern, indent);
    if (blockStartDef.size() == 1)
        blockStartRe_ = &plainRegex(pattern);
}

void HighlightDefinition::setBlockEndMarker(const QString& pattern)
{
    // A pattern already present is ignored; as with start markers, matching uses the first one.
    if (std::find(blockEndDef.begin(), blockEndDef.end(), pattern) != blockEndDef.end())
        return;
    blockEndDef.push_back(pattern);
    if (blockEndDef.size() == 1)
        blockEndRe_ = &plainRegex(pattern);
}

std::shared_ptr<HighlightContext> HighlightDefinition::highlight(
    QStringView text, SegmentList& segments, PlaceholderList& placeholders, std::shared_ptr<HighlightContext> open)
{
    const LineText line(text);
    Progress progress(std::move(open));
    // A budget of size + 1 is never below size - last, so stop becomes size + 1, past every
    // position, and the line is finished in one call.
    highlightPart(line, segments, placeholders, progress, line.size() + 1);
    return progress.result;
}

bool HighlightDefinition::highlightPart(
    const LineText& line, SegmentList& segments, PlaceholderList& placeholders, Progress& progress, qsizetype budget)
{
    // A finished line is not scanned again.
    if (progress.done)
        return true;
    const qsizetype size = line.size();
    auto appendDefault = [&](qsizetype from, qsizetype to) {
        const CharPos at = line.toChar(from);
        segments.emplace_back(at, line.toChar(to) - at, TextSegment::kText, DefaultColor, 0, false, false, false);
    };
    const Regex& re = searchRegex();
    std::shared_ptr<HighlightContext>& result = progress.result;
    std::shared_ptr<HighlightContext>& open = progress.open;
    qsizetype last = progress.last;
    // The budget counts UTF-16 positions past the resume point. Example: size 100, last 10 and
    // budget 30 give stop 40, and work is put aside once last reaches 40 between two matches.
    const qsizetype stop = budget < size - last ? last + budget : size + 1;
    // The scanner resumes from the saved search position and last empty match, while pruning is
    // reset over the whole line on each call.
    scanner.resume(line.text(), 0, size, progress.searchFrom, progress.lastEmptyAt);
    pruning_.reset(line.text(), 0, size);
    for (;;) {
        if (last >= stop) {
            // Put aside between two matches, to go on from here.
            progress.last = last;
            progress.searchFrom = scanner.SearchStartPosition;
            progress.lastEmptyAt = scanner.lastEmptyAt();
            return false;
        }
        RegexMatch m;
        // The context found, held by the list (or by `open`, for the one
        // the previous line left open).
        HighlightContext* current = nullptr;
        int target = -1;
        qsizetype start = 0;
        qsizetype end = 0;
        // A context left open by the previous line is continued first, with an empty match at 0.
        // open is cleared after that turn, and because it refers into progress, the clearing
        // survives a pause.
        if (open) {
            current = open.get();
        } else {
            std::tie(m, target) = HighlightContext::NextMatch(
                scanner, re, subContexts, subExpressionIndex_, line.text(), size, pruning_);
            if (target < 0)
                break;
            current = subContexts[static_cast<size_t>(target)].get();
            start = m.start;
            end = m.end;
        }
        if (start > last)
            appendDefault(last, start);
        last = start;
        if (!current->isPlaceholder) {
            // A context still open at the end of the line becomes the result for the next line:
            // the continued one, or the one found by the match.
            if (current->highlight(line, 0, size, start, end, scanner, segments, placeholders))
                result = open ? open : subContexts[static_cast<size_t>(target)];
        } else {
            const int labelGroup = m.lastGroup();
            const CharPos at = line.toChar(start);
            const CharPos labelAt = line.toChar(m.groupStart(labelGroup));
            auto p = std::make_shared<TextPlaceholder>(at, line.toChar(end) - at, labelAt,
                line.toChar(m.groupEnd(labelGroup)) - labelAt, current->HighlightColor, current->BackgroundColor(),
                current->Bold, current->Italic, current->Underline);
            segments.push_back(p->segment());
            placeholders.push_back(std::move(p));
        }
        open = nullptr;
        // A delimited context has moved the scanner past its end, so the next default text starts
        // there.
        last = std::max(last, scanner.SearchStartPosition);
    }
    if (size > last)
        appendDefault(last, size);
    progress.last = size;
    progress.done = true;
    return true;
}

int HighlightDefinition::isBlockStart(QStringView line) const
{
    if (blockStartDef.empty())
        return 0;
    // The first marker's indent is cut to an int: an indent of 1.5 gives 1 on a match, and no
    // match gives 0.
    return blockStartRe_ && blockStartRe_->match(markerScope(line), 0) ? static_cast<int>(blockStartDef.front().second)
                                                                       : 0;
}

bool HighlightDefinition::isBlockEnd(QStringView line) const
{
    if (blockEndDef.empty())
        return false;
    return blockEndRe_ && blockEndRe_->match(markerScope(line), 0);
}

HighlightDefinition::BlockMarks HighlightDefinition::blockMarks(QStringView line) const
{
    BlockMarks marks;
    if (blockStartDef.empty() && blockEndDef.empty())
        return marks;
    const QStringView scope = markerScope(line);
    int opens = 0;
    int closes = 0;
    qsizetype firstOpen = -1;
    qsizetype firstClose = -1;
    // Every match of a marker, left to right (an empty match moves on by one).
    auto count = [&scope](const Regex* re, int& n, qsizetype& first) {
        qsizetype at = 0;
        // at may equal the scope's size, so an empty match at the end still counts; an empty match
        // advances by one, so the loop ends.
        while (re && at <= scope.size() && re->match(scope, at)) {
            const qsizetype start = re->groupStart(0);
            const qsizetype end = re->groupEnd(0);
            if (first < 0)
                first = start;
            ++n;
            at = end > start ? end : start + 1;
        }
    };
    // A start marker whose indent is 0 (or absent) never opens a block.
    if (isBlockStartMarkerActive())
        count(blockStartRe_, opens, firstOpen);
    if (!blockEndDef.empty())
        count(blockEndRe_, closes, firstClose);
    // Example with markers \{ and \}: "} else {" has one close at 0 and one open at 7. The counts
    // are equal and the close comes first, so the line both ends and starts a block.
    if (opens > closes) {
        marks.start = true;
    } else if (closes > opens) {
        marks.end = true;
    } else if (opens > 0 && firstClose < firstOpen) {
        // "</div><div>", "} else {": closes one block and opens the next.
        marks.start = true;
        marks.end = true;
    }
    // Otherwise every block the line opens it closes again ("<li>a</li>"):
    // it neither starts nor ends one.
    return marks;
}

std::vector<std::shared_ptr<HighlightContext>> HighlightDefinition::Contexts() const
{
    std::vector<std::shared_ptr<HighlightContext>> out;
    for (const auto& c : subContexts) {
        if (!TextEquals(c->Name, QString::fromLatin1(HighlightContext::kWhitespaceName)))
            out.push_back(c);
    }
    return out;
}

QStringList HighlightDefinition::Keywords() const
{
    QStringList words;
    for (const auto& c : subContexts)
        c->ListKeywords(words);
    // Keywords of all contexts, depth first, then sorted; duplicates are kept.
    words.sort();
    return words;
}

SymbolTable HighlightDefinition::ScanSymbols(QStringView text) const
{
    SymbolTable found;
    if (symbolPattern.isEmpty())
        return found;
    const LineText line(text);
    RegexScanner search;
    // symbolRe_ is set by addSymbol whenever symbolPattern is non-empty.
    const Regex& re = *symbolRe_;
    for (RegexMatch m = search.search(re, line.text(), 0, line.size(), 0); m.found; m = search.searchNext(re)) {
        // A match that no rule's wrapper group spans stops the scan.
        const int k = HighlightContext::FindWrappingEntry(m, symbolIndex);
        if (k < 0)
            break;
        // The name is the trimmed match, but the symbol's offset is that of the untrimmed match
        // start; a blank match adds nothing.
        const QString name = line.text().mid(m.start, m.end - m.start).trimmed().toString();
        if (!name.isEmpty())
            found.insert(name,
                std::make_shared<DocumentSymbol>(name, line.toChar(m.start), Symbols[static_cast<size_t>(k)]->Type));
    }
    return found;
}

QString HighlightDefinition::checkPatterns()
{
    // Checks the top-level alternation, then each context's tree, then the first block start
    // marker, the first block end marker and the symbol alternation, returning the first error.
    if (const QString error = RegexCache::check(searchPattern_); !error.isEmpty())
        return QStringLiteral("%1 in the definition's alternation").arg(error);
    for (const auto& c : subContexts) {
        if (const QString error = c->checkPatterns(); !error.isEmpty())
            return error;
    }
    QStringList others;
    if (!blockStartDef.empty())
        others.append(blockStartDef.front().first);
    if (!blockEndDef.empty())
        others.append(blockEndDef.front());
    if (!symbolPattern.isEmpty())
        others.append(symbolPattern);
    for (const QString& p : others) {
        if (const QString error = RegexCache::check(p); !error.isEmpty())
            return QStringLiteral("%1 in %2").arg(error, p);
    }
    return QString();
}

} // namespace qv
