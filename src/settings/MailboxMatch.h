#pragma once

#include <QString>

namespace qv
{

// One rule of the mailbox processing: a text searched for (letter case
// ignored) and where it is searched: "Subject", "Sender" or "Message".
struct MailboxMatch {
    QString MatchString;
    QString MatchLocation;

    friend bool operator==(const MailboxMatch&, const MailboxMatch&) = default;
};

} // namespace qv
