#pragma once

#include "framework/Regex.h"

#include <QString>

namespace qv
{

// Compiled regular expressions, one per pattern and option set, made on first
// use and kept for the run (references stay valid). Patterns run with "."
// matching line ends too (the highlighter's searches) unless plain is asked
// for. An invalid pattern gives an invalid expression that matches nothing.
class RegexCache
{
public:
    RegexCache() = delete;
    static const Regex& get(const QString& pattern, bool caseSensitive, bool dotMatchesAll = true);
    // An empty text when the pattern compiles, else the engine's message.
    static QString check(const QString& pattern);
};

} // namespace qv
