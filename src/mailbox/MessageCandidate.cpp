#include "mailbox/MessageCandidate.h"

#include "framework/TextCompare.h"
#include "settings/modGlobals.h"

#include <QRegularExpression>

namespace qv
{

namespace
{

// An address: a run of letters, digits, "_", "-" and "." before "@", and
// after it either four dot-separated digit groups or labels ending in one of
// letters and "-". Compiled once (with the JIT) for the whole run.
const QRegularExpression& AddressPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral(
            R"(\b([a-zA-Z0-9_\-\.])+@(([0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5])|((([a-zA-Z0-9\-])+\.)+([a-zA-Z\-])+))\b)"));
        p.optimize();
        return p;
    }();
    return pattern;
}

bool Contains(const QString& text, const QString& what) { return text.contains(what, Qt::CaseInsensitive); }

int32_t Classify(const ReceivedMessage& message, const std::vector<MailboxMatch>& bounceRules,
    const std::vector<MailboxMatch>& unsubRules)
{
    for (const MailboxMatch& rule : bounceRules)
        if (MessageCandidate::RuleMatches(rule, message))
            return MessageCandidate::kBounce;
    for (const MailboxMatch& rule : unsubRules)
        if (MessageCandidate::RuleMatches(rule, message))
            return MessageCandidate::kUnsubscribe;
    return MessageCandidate::kUnknown;
}

} // namespace

bool MessageCandidate::RuleMatches(const MailboxMatch& rule, const ReceivedMessage& message)
{
    if (rule.MatchString.isEmpty())
        return false;
    if (TextEquals(rule.MatchLocation, u"Subject"))
        return Contains(message.Subject, rule.MatchString);
    if (TextEquals(rule.MatchLocation, u"Sender"))
        return Contains(message.FromAddress, rule.MatchString);
    return Contains(message.BodyEnriched, rule.MatchString) || Contains(message.BodyHTML, rule.MatchString)
        || Contains(message.BodyPlainText, rule.MatchString);
}

void MessageCandidate::CheckStatus() { CheckStatus(modGlobals::MailboxBounceMatches, modGlobals::MailboxUnsubMatches); }

void MessageCandidate::CheckStatus(
    const std::vector<MailboxMatch>& bounceRules, const std::vector<MailboxMatch>& unsubRules)
{
    Type = SourceEMail ? Classify(*SourceEMail, bounceRules, unsubRules) : kUnknown;
}

QString MessageCandidate::FirstAddressIn(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QRegularExpressionMatch match = AddressPattern().match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString MessageCandidate::FindAddress(const ReceivedMessage& message)
{
    for (const QString* text :
        { &message.BodyPlainText, &message.BodyHTML, &message.BodyEnriched, &message.FromAddress }) {
        QString address = FirstAddressIn(*text);
        if (!address.isEmpty())
            return address;
    }
    return {};
}

bool MessageCandidate::IsAutomatedSender(const QString& address)
{
    // no-reply@, noreply-forms@, do-not-reply@, mailer-daemon@, postmaster@.
    static const QRegularExpression automated(
        QStringLiteral(R"(^([^@]*(no-?reply|do-?not-?reply)[^@]*|mailer-daemon|postmaster)@)"),
        QRegularExpression::CaseInsensitiveOption);
    return automated.match(address).hasMatch();
}

QString MessageCandidate::MatchAddressFor(const ReceivedMessage& message, int32_t type)
{
    if (type == kUnsubscribe) {
        QString sender = FirstAddressIn(message.FromAddress);
        if (!sender.isEmpty() && !IsAutomatedSender(sender))
            return sender;
    }
    return FindAddress(message);
}

} // namespace qv
