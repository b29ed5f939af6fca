/*
 * Turns a document's recipient list reference into one of the stored contact lists and, when
 * asked, decides which of its contacts a mailing will reach. PrepareList parses the reference,
 * looks the name up with FindList in the document's local lists or in the global ones, and checks
 * that the list is not empty. With marking on, it walks the contacts once, setting or clearing
 * each one's IgnoreDuringMail flag, and counts the mailable and skipped contacts for the closing
 * message. Every failure goes through Fail, which shows the message, names the repair panel and
 * returns false. MatchesRequiredStatus relies on RequiredStatusChoices, whose list is built on the
 * first call and shared after that.
 */
#include "document/PrepareList.h"

#include "document/ListReference.h"
#include "framework/TextCompare.h"
#include "model/ContactStatus.h"
#include "settings/modGlobals.h"
#include "util/ShowMessage.h"
#include "util/ValueHelpers.h"

#include <algorithm>

namespace qv
{

namespace
{

// Every failure message starts with this sentence, followed by a blank line and then the specific
// explanation.
const QString kFailed = QStringLiteral("Validation of this e-mail campaign failed.");

// Returns false so that callers can end with "return Fail(...)". The panel is written only when
// the caller passed a pointer, and an empty panel means there is nothing to open.
bool Fail(const QString& explanation, const QString& panel, QString* repairPanel)
{
    ShowMessage(kFailed + QStringLiteral("\n\n") + explanation, false);
    if (repairPanel)
        *repairPanel = panel;
    return false;
}

// The first list of that name, letter case ignored.
ContactListRef FindList(const std::vector<ContactListRef>& lists, const QString& name)
{
    // A linear scan that returns the first match, so of two lists named "News" and "news" the
    // earlier one always wins.
    for (const ContactListRef& list : lists)
        if (TextEquals(list->Name, name))
            return list;
    return nullptr;
}

} // namespace

bool IsMalformedContactAddress(QStringView address)
{
    // Empty or "@"-less addresses are rejected before any character is read. Note that "@" alone
    // passes this test.
    if (address.isEmpty() || !address.contains(QLatin1Char('@')))
        return true;
    for (const QChar c : address)
        if (c.unicode() == 0 || c.isSpace())
            return true; // white space covers CR and LF
    return false;
}

const QStringList& RequiredStatusChoices()
{
    // This is a function-local static, so the language guarantees it is built once, on the first
    // call. Every later call returns the same list.
    static const QStringList rows = ContactStatus::RequiredChoices(MailingDocument::AnyStatus());
    return rows;
}

bool MatchesRequiredStatus(QStringView status, QStringView required)
{
    // An exact match, ignoring letter case, satisfies any required status, whether it was typed or
    // offered.
    if (TextEquals(status, required))
        return true;
    // "Protocol Error " is offered with a trailing blank.
    const QStringView offered = required.trimmed();
    // Only a required status found among the offered choices (trailing blanks ignored on both
    // sides) earns the "status:" prefix match below. A typed status stops here.
    const bool listed = std::any_of(RequiredStatusChoices().begin(), RequiredStatusChoices().end(),
        [&](const QString& row) { return TextEquals(QStringView(row).trimmed(), offered); });
    if (!listed)
        return false;
    // For example, required "Protocol Error " trims to "Protocol Error". The status "Protocol
    // Error: timeout" is longer, starts with it, and has ':' at index 14, so it matches. "Protocol
    // Errors" has 's' there and does not.
    const QStringView s = status.trimmed();
    return TextEquals(s, offered)
        || (s.size() > offered.size() && s.startsWith(offered, Qt::CaseInsensitive)
            && s.at(offered.size()) == QLatin1Char(':'));
}

bool PrepareList(MailingDocument& document, const QString& listKind, const QString& listReference,
    ContactListRef& resolvedList, bool markRecipients, QString* repairPanel)
{
    // The panel is cleared first, so after a success the caller always sees it empty.
    if (repairPanel)
        repairPanel->clear();
    const QString compose = QStringLiteral("TBCompose");
    // Both an empty reference and the "no list selected" placeholder count as no list at all.
    if (listReference.isEmpty() || listReference == MailingDocument::NoListSelected())
        return Fail(
            QStringLiteral("The recipients list was not specifed under the Compose panel."), compose, repairPanel);

    const ListReference reference = ListReference::Parse(listReference);
    ContactListRef list;
    if (reference.IsLocal()) {
        list = FindList(document.xContactLists, reference.name);
        if (!list)
            return Fail(QStringLiteral("The ") + listKind
                    + QStringLiteral(" list could not be found. Please choose a new one from under the Compose Panel."),
                compose, repairPanel);
        // An empty local list names no repair panel, while an empty global list points to
        // TBListManager.
        if (list->MyContacts().isEmpty())
            return Fail(QStringLiteral("The ") + listKind + QStringLiteral(" list is empty."), QString(), repairPanel);
    } else if (reference.IsGlobal()) {
        list = FindList(modGlobals::GlobalContactLists, reference.name);
        if (!list)
            return Fail(QStringLiteral("The ") + listKind
                    + QStringLiteral(" list could not be found. Please choose a new one."),
                compose, repairPanel);
        if (list->MyContacts().isEmpty())
            return Fail(QStringLiteral("The ") + listKind
                    + QStringLiteral(" list is empty. Please add contacts to this list first."),
                QStringLiteral("TBListManager"), repairPanel);
    } else {
        // reference.word is the unrecognised kind word, echoed back to the user.
        return Fail(
            QStringLiteral("Unknown list type: ") + reference.word + QStringLiteral(". Please choose a new one."),
            compose, repairPanel);
    }

    // Without marking, the function returns right after the lookup and leaves every
    // IgnoreDuringMail flag as it was.
    if (!markRecipients) {
        resolvedList = list;
        return true;
    }

    // The filter is prepared once against this list's field names, so each contact's test in the
    // loop reuses the same evaluator.
    const filterCompareRef filter = document.SelectedFilter();
    std::optional<filterCompare::Evaluator> evaluator;
    if (filter)
        evaluator = filter->Prepare(list->FieldNames);
    // For example, first 3 and final 5 keep positions 3 to 5 and skip 1, 2 and 6 onward. With
    // chkEndOfList, final is ignored.
    const double first = LeadingNumber(document.txtFirstRecipient);
    const double final = LeadingNumber(document.txtFinalRecip);
    const bool toEnd = document.chkEndOfList;
    const QString& required = document.cmbRequiredStatus;
    const bool anyStatus = required.isEmpty() || required == MailingDocument::AnyStatus();
    // When the required status is "Unsubscribe", the unsubscribe rule below is turned off, so
    // those contacts can be mailed.
    const bool mailUnsubscribed = TextEquals(required, u"Unsubscribe");
    static const QString malformed = QStringLiteral("Malformed Address");

    int skipped = 0;
    int mailable = 0;
    const RecordArray<QVBContact>& contacts = list->MyContacts();
    for (int i = 0; i < contacts.Count(); ++i) {
        // This is a reference into the stored list, so flags and statuses are changed on the
        // contacts themselves.
        QVBContact& c = *contacts[i];
        const double position = i + 1;
        bool skip = position < first || (!toEnd && final < position);
        if (!skip) {
            // Clearing the flag first lets a contact skipped on an earlier run be mailed again
            // once it passes every test.
            c.SetIgnoreDuringMail(false);
            if (IsMalformedContactAddress(c.EMailAddressView())) {
                // The status is overwritten, so the contact's earlier status is lost.
                c.SetStatus(malformed);
                skip = true;
            } else if (!anyStatus && !MatchesRequiredStatus(c.StatusView(), required)) {
                skip = true;
            } else if (!mailUnsubscribed && TextEquals(c.StatusView(), u"Unsubscribe")) {
                skip = true;
            } else if (evaluator && !evaluator->Matches(c)) {
                skip = true;
            }
        }
        // Each contact lands in exactly one counter, so skipped plus mailable equals the list's
        // count.
        if (skip) {
            c.SetIgnoreDuringMail(true);
            ++skipped;
        } else {
            ++mailable;
        }
    }

    // On this failure, the flags written in the loop stay on the contacts.
    if (mailable == 0)
        return Fail(QStringLiteral("The '") + listKind
                + QStringLiteral("' list contained no users with valid e-mail addresses. Check to make sure you have "
                                 "added users to this list and that your filters do not exclude all reciepts."),
            QString(), repairPanel);

    // The total is the whole list, so contacts outside the recipient range are included in the
    // skipped count shown.
    const QString total = QString::number(contacts.Count());
    // One skipped contact gets singular wording. None skipped shows no message at all.
    if (skipped == 1)
        ShowMessage(QStringLiteral("One receipt of ") + total
                + QStringLiteral(" in the recipient list will be skipped.\n\nIts e-mail address may not have been "
                                 "valid, it may have been marked as 'Unsubscribe', or it may not have matched the "
                                 "Filter requirement."),
            false);
    else if (skipped > 1)
        ShowMessage(QString::number(skipped) + QStringLiteral(" of ") + total
                + QStringLiteral(" recipients will be skipped.\n\nTheir e-mail addresses may not have been valid, "
                                 "they may have been marked as 'Unsubscribe', or they may not have matched the "
                                 "Filter requirement."),
            false);
    // resolvedList is assigned only on success paths, so every failure leaves the caller's value
    // untouched.
    resolvedList = list;
    return true;
}

} // namespace qv
