#pragma once

#include <QString>
#include <functional>

namespace qv
{

// The question ReadXMLFile asks before it loads an XML file larger than
// kLargeXMLFileLimit bytes. The headless file layer asks through this hook;
// the window module installs the one that shows the warning window.
struct LargeXMLAnswer {
    bool StillLoad = false; // load the file
    bool RememberDecision = false; // do not ask again
};

// displayName: the file's name as shown; sizeText: its size as a byte-size
// text. Returns the user's answers.
using LargeXMLPromptHook = std::function<LargeXMLAnswer(const QString& displayName, const QString& sizeText)>;

// Installs hook (an empty function removes it) and returns the previous one.
// Without a hook the question cannot be asked: a remembered answer still
// applies, otherwise the file is not loaded and the user is told so.
LargeXMLPromptHook SetLargeXMLPrompt(LargeXMLPromptHook hook);
const LargeXMLPromptHook& LargeXMLPrompt();

// Files above this many bytes (50 MB) are not loaded without asking.
inline constexpr double kLargeXMLFileLimit = 52428800.0;

} // namespace qv
