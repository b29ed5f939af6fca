#pragma once

#include "editor/EditorTypes.h"
#include "editor/HighlightContext.h"
#include "editor/SymbolsDefinition.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace qv
{

class DocumentSymbol;
class LineText;

using SymbolTable = QMap<QString, std::shared_ptr<DocumentSymbol>>;

// A syntax definition: an ordered list of highlight contexts joined into one
// alternation (the whitespace context first), block markers that open and
// close foldable blocks, symbol rules and an optional placeholder context.
// highlight() cuts one line into styled segments and says which context is
// still open at its end; isBlockStart, isBlockEnd and ScanSymbols answer the
// other per-line questions.
//
// Filled once (normally by loadFromXml, which checks that every pattern
// compiles), then used from the highlighter; calls must not overlap (the
// contexts keep search state). Offsets in results count characters.
class HighlightDefinition
{
public:
    HighlightDefinition();

    void addContext(std::shared_ptr<HighlightContext> context);
    void addSymbol(std::shared_ptr<SymbolsDefinition> rule);

    // Appends the segments (and placeholders, which also go into segments)
    // covering text; `open` is the context the previous line left open. The
    // result is the context still open at the end of text, or nullptr.
    std::shared_ptr<HighlightContext> highlight(QStringView text, SegmentList& segments, PlaceholderList& placeholders,
        std::shared_ptr<HighlightContext> open = nullptr);
    // Highlighting of one line in parts, for a line so long that doing it
    // at once would hold up the user interface: highlightPart goes on from
    // where the last part stopped until about `budget` more UTF-16 units
    // are covered (or the line ends), appending to the same lists. Other
    // lines may be highlighted between the parts. The line's text must
    // stay as it was from the first part to the last.
    struct Progress {
        explicit Progress(std::shared_ptr<HighlightContext> open_ = nullptr)
            : open(std::move(open_))
        {
        }
        // The context the previous line left open, until the first part.
        std::shared_ptr<HighlightContext> open;
        // The context open at the end of the text covered so far.
        std::shared_ptr<HighlightContext> result;
        qsizetype last = 0;
        qsizetype searchFrom = 0;
        qsizetype lastEmptyAt = -1;
        bool done = false;
    };
    // True when the line is done (progress.result is then its end context).
    bool highlightPart(const LineText& line, SegmentList& segments, PlaceholderList& placeholders, Progress& progress,
        qsizetype budget);
    // Indent value of the first block-opening marker when the line matches
    // it, else 0. Only the first marker counts; only the first
    // kMarkerScanLimit characters of a line are looked at.
    int isBlockStart(QStringView line) const;
    bool isBlockEnd(QStringView line) const;
    // What a line does to the blocks around it, from all the markers it
    // holds: more openings than closings start a block, more closings end
    // one; as many of each end one and start the next when a closing comes
    // first ("</div><div>"), and do neither otherwise ("<li>a</li>").
    struct BlockMarks {
        bool start = false;
        bool end = false;
    };
    BlockMarks blockMarks(QStringView line) const;
    // The first start marker opens blocks: it is there and its indent is
    // not 0.
    bool isBlockStartMarkerActive() const
    {
        return !blockStartDef.empty() && static_cast<int>(blockStartDef.front().second) != 0;
    }
    bool SupportsCodeBlocks() const { return !blockStartDef.empty() && !blockEndDef.empty(); }
    std::vector<std::shared_ptr<HighlightContext>> Contexts() const;
    // Every context's keywords, sorted.
    QStringList Keywords() const;
    // Symbol name -> symbol for every symbol found; empty when none.
    SymbolTable ScanSymbols(QStringView line) const;

    QString Name;
    Colour DefaultColor = 0;
    bool CaseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool value)
    {
        caseSensitive_ = value;
        pruning_.setCaseSensitive(value);
        searchReStale_ = true;
    }
    std::shared_ptr<HighlightContext> PlaceholderContextDef;

    // Block markers: pattern -> indent value, first added first (a pattern
    // entered again keeps its place and takes the new value).
    void setBlockStartMarker(const QString& pattern, double indent);
    void setBlockEndMarker(const QString& pattern);
    const std::vector<std::pair<QString, double>>& blockStartMarkers() const { return blockStartDef; }
    const std::vector<QString>& blockEndMarkers() const { return blockEndDef; }
    const std::vector<std::shared_ptr<SymbolsDefinition>>& symbols() const { return Symbols; }

    const QString& searchPattern() const { return searchPattern_; }
    const std::vector<int32_t>& subExpressionIndex() const { return subExpressionIndex_; }
    int32_t subExpressionCount() const { return subExpressionCount_; }
    // Empty when every pattern compiles, else which one does not and why.
    QString checkPatterns();

    // ---- XML form ----
    // Adds what the document describes; false when it is not a definition
    // document of version 1.2 or lower, or any pattern in it does not
    // compile. What was read before a failure stays.
    bool loadFromXml(const QString& text);
    bool loadFromXmlFile(const QString& path);
    // Why the last loadFromXml refused its document; empty after a success.
    const QString& LoadError() const { return loadError_; }
    QString toXml() const;
    // Writes toXml() to the file, replacing it atomically; false on failure.
    bool saveAsXml(const QString& path) const;

    static constexpr int kMarkerScanLimit = 4096;
    static constexpr double kVersion = 1.2;

private:
    bool loadRoot(const pugi::xml_node& root);
    bool refuse(const QString& why);
    QString loadError_;

    std::vector<std::shared_ptr<HighlightContext>> subContexts;
    RegexScanner scanner;
    AlternationPruning pruning_;
    bool caseSensitive_ = false;
    int32_t subExpressionCount_ = 0;
    QString searchPattern_;
    std::vector<int32_t> subExpressionIndex_;
    const Regex& searchRegex();
    const Regex* searchRe_ = nullptr;
    bool searchReStale_ = true;
    const Regex* blockStartRe_ = nullptr;
    const Regex* blockEndRe_ = nullptr;
    const Regex* symbolRe_ = nullptr;
    std::vector<std::pair<QString, double>> blockStartDef;
    std::vector<QString> blockEndDef;
    std::vector<std::shared_ptr<SymbolsDefinition>> Symbols;
    int32_t symbolCount = 0;
    std::vector<int32_t> symbolIndex;
    QString symbolPattern;
};

} // namespace qv
