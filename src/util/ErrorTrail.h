#pragma once

#include "framework/Exceptions.h"

#include <QString>
#include <QStringList>

// Two diagnostic services.
//
// The error trail: a routine that catches an exception it cannot handle
// passes it on through Reraise with its own name ("Preferences.Load"); each
// level adds one line end and its label to the exception's trail, which the
// crash report shows. The trail is kept in the exception object itself, so it
// is released with it.
//
// The message log: LogMessage writes a diagnostic line to the system log
// (syslog, ident "Quillvane") and keeps the most recent lines in memory.
// Nothing here is shown to the user.
namespace qv::ErrorTrail
{

// Appends a line end and location to error's trail and raises error again.
// Call it from the handler that caught error by reference: the very object
// that was caught is then raised. (Called with an exception that is not being
// handled, it raises a copy of the same kind.) A null error raises
// NilObjectException instead. Never returns.
[[noreturn]] void Reraise(RuntimeException* error, const QString& location);
[[noreturn]] inline void Reraise(RuntimeException& error, const QString& location) { Reraise(&error, location); }

// The trail of error; empty when it has none or error is null.
QString TrailOf(const RuntimeException* error);
// Replaces the trail of error (a null error is ignored).
void SetTrail(RuntimeException* error, const QString& text);

// The highest index of the recent-message list: it keeps 201 entries.
constexpr int kMaxRecentIndex = 200;

// Writes message to the system log as one entry and inserts it at the front of
// the recent-message list, dropping the oldest beyond kMaxRecentIndex.
// Anything that looks like a password or a login secret (password=..., a
// PASS or AUTH command's argument, the password of a URL) is masked first.
// Safe to call from any thread.
void LogMessage(const QString& message);

// The recent-message list, newest first.
QStringList RecentMessages();
// Empties the recent-message list.
void ClearRecentMessages();

// message with its secrets replaced by "****" (what LogMessage writes).
QString MaskSecrets(const QString& message);

} // namespace qv::ErrorTrail
