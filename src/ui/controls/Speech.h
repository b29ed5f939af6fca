#pragma once

#include <QString>
#include <functional>

namespace qv::Speech
{

// Speaks text aloud through the desktop's speech engine, interrupting any
// speech in progress. Without an engine nothing is heard and nothing fails.
void Speak(const QString& text);
// Ends the speech in progress.
void Stop();

// Replaces the engine (tests record what would be spoken; an empty text
// stands for Stop). Returns the hook replaced; an empty hook restores the
// engine.
using Hook = std::function<void(const QString& text)>;
Hook SetHook(Hook hook);

} // namespace qv::Speech
