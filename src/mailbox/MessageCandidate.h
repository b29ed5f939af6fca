#pragma once

#include "framework/net/ReceivedMessage.h"
#include "settings/MailboxMatch.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv
{

// One received message under classification by the mailbox checker: the
// message, the address found in it and what it is (Type): 0 neither, 1 a
// bounce, 2 an unsubscribe request. Each row of the checker's results keeps
// its candidate, which shows the message's source when the row is selected.
class MessageCandidate
{
public:
    static constexpr int32_t kUnknown = 0;
    static constexpr int32_t kBounce = 1;
    static constexpr int32_t kUnsubscribe = 2;

    std::shared_ptr<const ReceivedMessage> SourceEMail;
    QString MatchEMail;
    int32_t Type = kUnknown;
    // An unsubscribe rule matched, but the message was sent automatically
    // (SentAutomatically), so Type stays kUnknown.
    bool AutomaticNotUnsubscribe = false;

    // Sets Type from the program's rules (MailboxBounceMatches, then
    // MailboxUnsubMatches): the first rule that matches decides, except that
    // a message sent automatically is never an unsubscribe request (a
    // delivery report that a bounce rule matches is still a bounce).
    // SourceEMail must be set.
    void CheckStatus();
    // The same with the rules given.
    void CheckStatus(const std::vector<MailboxMatch>& bounceRules, const std::vector<MailboxMatch>& unsubRules);

    // Whether the rule's text occurs (letter case ignored) where the rule
    // looks: "Subject", "Sender" (the From address), or any other location
    // the bodies (enriched, HTML, plain). An empty text matches nothing: a
    // blank rule must not make every message a bounce.
    static bool RuleMatches(const MailboxMatch& rule, const ReceivedMessage& message);

    // The first e-mail address in the plain body, else the HTML body, else
    // the enriched body, else the From address; empty when none has one.
    static QString FindAddress(const ReceivedMessage& message);
    // Whether the message says it was sent automatically: an
    // Auto-Submitted header (RFC 3834) other than "no", as out-of-office
    // replies, vacation notices and delivery reports carry.
    static bool SentAutomatically(const ReceivedMessage& message);

    // The first address in text, or empty: a run of letters, digits, "_",
    // "-" and "." before "@", then four dot-separated groups of digits from
    // 0-2, 0-5, 0-5, or labels ending in "." and a last label of letters
    // and "-", between word boundaries. Takes time in proportion to the
    // text's length, whatever the text.
    static QString FirstAddressIn(const QString& text);

    // The address whose contacts a classified message concerns: for an
    // unsubscribe request the sender's own address when it is one and not
    // an automated sender's (a person's reply quotes the mailing, whose
    // addresses are not the requester's; a service's notification from
    // no-reply@ names the person in its body), otherwise FindAddress.
    static QString MatchAddressFor(const ReceivedMessage& message, int32_t type);
    // Whether an address is a machine's that nobody answers from:
    // no-reply, do-not-reply (anywhere in the local part), mailer-daemon,
    // postmaster.
    static bool IsAutomatedSender(const QString& address);
};

} // namespace qv
