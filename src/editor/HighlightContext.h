#pragma once

#include "editor/AlternationPruning.h"
#include "editor/EditorTypes.h"
#include "editor/RegexScanner.h"
#include "editor/TextSegment.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace pugi
{
class xml_node;
}

namespace qv
{

class LineText;
class TextPlaceholder;

using PlaceholderList = std::vector<std::shared_ptr<TextPlaceholder>>;

// One rule of a syntax definition: a kind of text (a comment, a tag, a string
// in a tag, a marked word), the colours and style it is drawn in, the
// pattern that finds it and the rules nested in it. What a context's
// sub-contexts match inside its text is handed to them; the rest takes the
// context's own style.
//
// A context is found in its parent by (first that applies): its start
// pattern (a delimited context, running to the end of its end pattern or of
// the parent's text, and then staying open into the next line), its entry
// pattern, its keywords (whole words), its pattern list, or the alternation
// of its sub-contexts. A context scans its text with one alternation of its
// sub-contexts' patterns, each in a group of its own, and finds the
// sub-context from the group that took the match.
//
// Built once (setters, addKeyword, addRegEx, then addSubContext of complete
// sub-contexts), then only used for highlighting, which never fails: an
// invalid pattern matches nothing (HighlightDefinition checks patterns when
// a definition is loaded). Not re-entrant: one highlight at a time per tree.
class HighlightContext
{
public:
    static constexpr const char* kWhitespaceName = "fieldwhitespace";
    static constexpr const char* kWhitespacePattern = "([ ]|\\t|\\x0A|(?:\\x0D\\x0A?))";

    explicit HighlightContext(bool caseSensitive = false, bool withWhitespaceContext = true);

    void addSubContext(std::shared_ptr<HighlightContext> subContext);
    void addKeyword(const QString& word);
    void addRegEx(const QString& pattern);
    // The pattern by which the parent finds this context (cached on first use).
    QString contextRegEx();

    // Cuts this context's text into segments (and placeholders, also put in
    // segments). The context was found by the caller's match [matchStart,
    // matchEnd) inside the text [sourceStart, sourceEnd) of the line (an
    // empty match at 0 continues a context left open by the previous line).
    // Positions are UTF-16 positions of the line; segments get character
    // offsets within the line. Leaves in caller.SearchStartPosition where the
    // caller goes on. True when a delimited context is still open at the end
    // of the source text.
    bool highlight(const LineText& line, qsizetype sourceStart, qsizetype sourceEnd, qsizetype matchStart,
        qsizetype matchEnd, RegexScanner& caller, SegmentList& segments, PlaceholderList& placeholders);

    // Sub-contexts but the whitespace context.
    std::vector<std::shared_ptr<HighlightContext>> Contexts() const;
    // Own keywords, then those of each sub-context, depth first.
    void ListKeywords(QStringList& words) const;

    QString Name;
    Colour HighlightColor = 0;
    QString StartRegEx;
    QString EndRegEx;
    QString EntryRegEx;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool isPlaceholder = false;

    Colour BackgroundColor() const { return mBackgroundcolor; }
    // Also gives the whitespace sub-context the colour.
    void setBackgroundColor(Colour c);
    bool HasBackgroundColor() const { return mHasbackgroundcolor; }
    std::shared_ptr<HighlightContext> PlaceholderContextDef() const { return mPlaceholderContextDef; }
    // The first placeholder context given stays; it is added as the last
    // sub-context of this context and of every context below it.
    void setPlaceholderContextDef(const std::shared_ptr<HighlightContext>& p);
    bool caseSensitive() const { return caseSensitive_; }
    const QStringList& keywords() const { return keywords_; }
    const QStringList& regexes() const { return regexes_; }
    const std::vector<std::shared_ptr<HighlightContext>>& subContexts() const { return subContexts_; }

    // The alternation this context scans with and its group numbering.
    const QString& searchPattern() const { return searchPattern_; }
    const std::vector<int32_t>& subExpressionIndex() const { return subExpressionIndex_; }
    int32_t subExpressionCount() const { return subExpressionCount_; }
    // Empty when every pattern of this context and below compiles, else a
    // description of the first that does not.
    QString checkPatterns();

    // Capturing groups in a pattern, numbered as the engine numbers them
    // (a pattern the engine refuses is counted by its brackets).
    static int32_t CountGroups(const QString& pattern);
    // Appends "(" + term + ")" to an alternation, records the number of the
    // group that wraps it in index and counts the groups inside it.
    static void AppendAlternative(
        QString& alternation, std::vector<int32_t>& index, int32_t& groups, const QString& term);
    // Which entry of `index` wraps the match m (-1: none); the first group
    // spanning the whole match is the wrapping one, and with none of them
    // the match goes to entry 0.
    static int FindWrappingEntry(const RegexMatch& m, const std::vector<int32_t>& index);
    // The next match of a scan over scanner's target, and the entry of
    // contexts that took it (-1: none). Whitespace at the search position is
    // taken without the engine when contexts[0] is the plain whitespace
    // context: being the first alternative, it would win there anyway.
    // pruning (reset for the span) drops alternatives that can no longer
    // match.
    static std::pair<RegexMatch, int> NextMatch(RegexScanner& scanner, const Regex& re,
        const std::vector<std::shared_ptr<HighlightContext>>& contexts, const std::vector<int32_t>& index,
        QStringView text, qsizetype end, AlternationPruning& pruning);

    // XML form. Contexts may nest at most kMaxNestingDepth levels (depth 1
    // is a top-level context); a deeper one throws std::runtime_error before
    // anything below it is read, so a hostile document is refused in time
    // and stack proportional to the limit.
    static constexpr int kMaxNestingDepth = 32;
    void loadFromXmlNode(const pugi::xml_node& node, int depth = 1);
    void appendToXMLNode(pugi::xml_node& parent, int level) const;

private:
    bool isDelimited() const { return !StartRegEx.isEmpty() && !EndRegEx.isEmpty() && !StartRegEx.trimmed().isEmpty(); }
    QString subContextRegEx();
    // The compiled alternation and end pattern, kept with the context so a
    // search never looks a pattern up by its text.
    const Regex& searchRegex();
    const Regex& endRegex();
    void appendSegment(const LineText& line, qsizetype from, qsizetype to, SegmentList& segments) const;

    std::vector<std::shared_ptr<HighlightContext>> subContexts_;
    QStringList keywords_;
    QStringList regexes_;
    QString subContextRegEx_;
    QString contextRegEx_;
    int32_t subExpressionCount_ = 0;
    QString searchPattern_;
    std::vector<int32_t> subExpressionIndex_;
    Colour mBackgroundcolor = 0;
    bool mHasbackgroundcolor = false;
    std::shared_ptr<HighlightContext> mPlaceholderContextDef;
    bool caseSensitive_ = false;
    RegexScanner scanner_;
    AlternationPruning pruning_;
    const Regex* searchRe_ = nullptr;
    bool searchReStale_ = true;
    const Regex* endRe_ = nullptr;
    QString endReFor_;
};

} // namespace qv
