#pragma once

namespace qv
{

// Whether the running system is at least a given release, for behaviour that
// only newer systems have. Every system this program runs on has all of it,
// so each answers true; callers keep asking rather than assuming, and nothing
// is cached.
bool IsLeopardOrLater();
bool IsLionOrLater();
bool IsMavericksOrLater();

} // namespace qv
