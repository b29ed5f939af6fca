#pragma once

#include <QString>

namespace qv
{

// A web server the program talks to (scheme, host and optionally a path
// prefix, no trailing "/"): the override set for this run, else the
// Preferences value under preferenceKey when it is an https URL, else the
// built-in default. A server that is not https is never used.
class HttpsServerSetting
{
public:
    HttpsServerSetting(const char* preferenceKey, const char* defaultServer)
        : preferenceKey_(preferenceKey)
        , defaultServer_(defaultServer)
    {
    }
    QString Server() const;
    // An empty text removes the override.
    void SetOverride(const QString& server) { override_ = Usable(server); }

    // The server as the program uses it: an https URL without query,
    // fragment or trailing "/"; an empty text for anything else.
    static QString Usable(const QString& server);

private:
    const char* preferenceKey_;
    const char* defaultServer_;
    QString override_;
};

} // namespace qv
