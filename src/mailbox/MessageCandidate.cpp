#include "mailbox/MessageCandidate.h"

#include "framework/TextCompare.h"
#include "settings/modGlobals.h"

#include <QStringView>
#include <algorithm>

namespace qv
{

namespace
{

// The address search. An address is a run of letters, digits, "_", "-" and
// "." before "@", and after it either four dot-separated groups of up to
// three digits drawn from 0-2, 0-5 and 0-5, or labels of letters, digits and
// "-" each ending in ".", then a last label of letters and "-"; with a word
// boundary (ASCII letters, digits and "_") on both ends. The first address is
// the one that starts first; of two ends of one start, the four groups are
// taken before labels, the longer before the shorter (as a backtracking
// matcher of the pattern
//   \b([a-zA-Z0-9_\-\.])+@(([0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5])|((([a-zA-Z0-9\-])+\.)+([a-zA-Z\-])+))\b
// finds it). Searched in one pass, without a regular expression: a regular
// expression engine tries the run before an "@" again from each of its
// characters (time growing with the square of the run) and gives up with an
// error on a run of some ten thousand characters, which a caller would take
// for "no address".

bool IsLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsWordChar(QChar c) { return IsLetter(c) || IsDigit(c) || c == u'_'; }
bool IsLocalChar(QChar c) { return IsWordChar(c) || c == u'.' || c == u'-'; }
bool IsLabelChar(QChar c) { return IsLetter(c) || IsDigit(c) || c == u'-'; }
bool IsLastLabelChar(QChar c) { return IsLetter(c) || c == u'-'; }
bool InRange(QStringView s, qsizetype i, char16_t low, char16_t high)
{
    return i < s.size() && s[i] >= QChar(low) && s[i] <= QChar(high);
}

// Whether a word boundary lies before position i.
bool WordBoundary(QStringView s, qsizetype i)
{
    const bool before = i > 0 && IsWordChar(s[i - 1]);
    const bool after = i < s.size() && IsWordChar(s[i]);
    return before != after;
}

// The end of the digit groups from group on (0 to 3) starting at i, or -1.
// At most three ways a group, so at most 81 tries in all.
qsizetype DigitGroupsEnd(QStringView s, qsizetype i, int group)
{
    for (qsizetype length = 3; length >= 1; --length) {
        const bool fits = length == 3
            ? InRange(s, i, u'0', u'2') && InRange(s, i + 1, u'0', u'5') && InRange(s, i + 2, u'0', u'5')
            : InRange(s, i, u'0', u'5') && (length == 1 || InRange(s, i + 1, u'0', u'5'));
        if (!fits)
            continue;
        const qsizetype next = i + length;
        if (group == 3) {
            if (WordBoundary(s, next))
                return next;
        } else if (next < s.size() && s[next] == u'.') {
            const qsizetype end = DigitGroupsEnd(s, next + 1, group + 1);
            if (end >= 0)
                return end;
        }
    }
    return -1;
}

// The end of the labels starting at i, or -1: the most labels ending in "."
// that leave a last label with a word boundary after it, the longest such
// last label. Each try looks at a label of its own (walking back from the
// last "." over the labels, which hold none), so the whole search reads each
// character a bounded number of times.
qsizetype LabelsEnd(QStringView s, qsizetype i)
{
    // Where the last label would start after the most labels ending in ".".
    qsizetype last = -1;
    for (qsizetype at = i;;) {
        qsizetype end = at;
        while (end < s.size() && IsLabelChar(s[end]))
            ++end;
        if (end == at || end >= s.size() || s[end] != u'.')
            break;
        at = end + 1;
        last = at;
    }
    while (last > i) {
        qsizetype end = last;
        while (end < s.size() && IsLastLabelChar(s[end]))
            ++end;
        for (; end > last; --end)
            if (WordBoundary(s, end))
                return end;
        // One label fewer: the last one starts after the "." before this one.
        qsizetype before = last - 2;
        while (before >= i && s[before] != u'.')
            --before;
        last = before + 1;
    }
    return -1;
}

qsizetype DomainEnd(QStringView s, qsizetype i)
{
    const qsizetype end = DigitGroupsEnd(s, i, 0);
    return end >= 0 ? end : LabelsEnd(s, i);
}

bool Contains(const QString& text, const QString& what) { return text.contains(what, Qt::CaseInsensitive); }

bool AnyRuleMatches(const std::vector<MailboxMatch>& rules, const ReceivedMessage& message)
{
    return std::any_of(rules.cbegin(), rules.cend(),
        [&](const MailboxMatch& rule) { return MessageCandidate::RuleMatches(rule, message); });
}

// The header text without its comments (RFC 5322 §3.2.2: parenthesised,
// nested, with quoted-pairs).
QString WithoutComments(QStringView text)
{
    QString kept;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (depth > 0 && c == u'\\')
            ++i;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        else if (depth == 0)
            kept += c;
    }
    return kept;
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
    Type = kUnknown;
    AutomaticNotUnsubscribe = false;
    if (!SourceEMail)
        return;
    const ReceivedMessage& message = *SourceEMail;
    if (AnyRuleMatches(bounceRules, message)) {
        Type = kBounce;
    } else if (AnyRuleMatches(unsubRules, message)) {
        // An out-of-office reply quoting the mailing ("... will be deleted")
        // asks for nothing.
        if (SentAutomatically(message))
            AutomaticNotUnsubscribe = true;
        else
            Type = kUnsubscribe;
    }
}

bool MessageCandidate::SentAutomatically(const ReceivedMessage& message)
{
    // RFC 3834 §5: "no", or a keyword such as "auto-generated" or
    // "auto-replied", then maybe parameters after ";".
    const QString value = WithoutComments(message.Header(QStringLiteral("Auto-Submitted")));
    const QString keyword = value.section(u';', 0, 0).simplified().section(u' ', 0, 0);
    return !keyword.isEmpty() && !TextEquals(keyword, u"no");
}

QString MessageCandidate::FirstAddressIn(const QString& text)
{
    const QStringView s(text);
    qsizetype i = 0;
    while (i < s.size()) {
        if (!IsLocalChar(s[i])) {
            ++i;
            continue;
        }
        // A run before an "@": the address starts at the run's first word
        // character (a "." or "-" before it has no word boundary), and the
        // run's domain decides for every start in it.
        qsizetype start = -1;
        for (; i < s.size() && IsLocalChar(s[i]); ++i)
            if (start < 0 && IsWordChar(s[i]))
                start = i;
        if (start >= 0 && i < s.size() && s[i] == u'@') {
            const qsizetype end = DomainEnd(s, i + 1);
            if (end >= 0)
                return text.mid(start, end - start);
        }
    }
    return {};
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
