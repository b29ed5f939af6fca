#pragma once

#include <QString>
#include <QStringView>
#include <memory>

namespace qv
{

// A compiled regular expression, run by PCRE2 directly on UTF-16 text:
// JIT-compiled once, with one match block of its own that every search
// reuses, so a search allocates nothing (the highlighter finds its tokens
// with it, the contact lists check their addresses).
//
// The groups of a match stay readable until the next search with the same
// expression. Not for use from more than one thread at a time. A pattern
// that does not compile gives an expression that matches nothing (isValid()
// false, errorString() the engine's message). A search that runs out of the
// engine's resources counts as no match.
class Regex
{
public:
    // Whether the pattern's unnamed groups capture. An expression asked only
    // whether it matches needs none (named groups capture either way; a
    // pattern that refers back to a numbered group does not compile without).
    enum class Groups { Capture, DontCapture };

    Regex(const QString& pattern, bool caseSensitive, bool dotMatchesAll, Groups groups = Groups::Capture);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    bool isValid() const { return code_ != nullptr; }
    QString errorString() const { return error_; }
    QString pattern() const { return pattern_; }
    // A code unit that every match holds after its first one (the engine's
    // "last literal"), or -1 when the pattern has none.
    int requiredLastUnit() const;

    // Searches subject from offset. True on a match; its groups are then
    // groupStart/groupEnd (positions in subject, -1 for a group that took no
    // part) up to lastGroup(). The subject must be valid UTF-16 (no lone
    // surrogate): the caller checks it, the engine does not.
    bool match(QStringView subject, qsizetype offset) const;
    int lastGroup() const { return last_; }
    qsizetype groupStart(int group) const { return group < 0 || group > last_ ? -1 : at(2 * group); }
    qsizetype groupEnd(int group) const { return group < 0 || group > last_ ? -1 : at(2 * group + 1); }

private:
    // An entry of the match block's offsets; -1 for a group that took no part.
    qsizetype at(int i) const
    {
        const size_t v = ovector_[i];
        return v == ~size_t(0) ? -1 : static_cast<qsizetype>(v);
    }

    QString pattern_;
    QString error_;
    void* code_ = nullptr; // pcre2_code_16
    void* data_ = nullptr; // pcre2_match_data_16
    // The match block's offsets (fixed for the block's life).
    const size_t* ovector_ = nullptr;
    bool jit_ = false;
    mutable int last_ = -1;
};

} // namespace qv
