#pragma once

#include "document/MailingDocument.h"
#include "model/ContactList.h"

#include <QString>

namespace qv
{

// Resolves a document's recipient list reference ("Local:" or "Global:" and
// a list name, ListReference) to the stored list itself (never a copy):
// the first of the document's local lists, or of the program's global lists,
// of that name, letter case ignored.
//
// With markRecipients, decides contact by contact who receives the mailing
// and marks every other contact IgnoreDuringMail, by these rules in order:
// outside the recipient range (txtFirstRecipient to txtFinalRecip, or to the
// end of the list with chkEndOfList; positions count from 1, bounds
// inclusive); a malformed address (empty, no "@", or holding NUL, CR, LF or
// white space: the status becomes "Malformed Address"); a status other than
// the required one (cmbRequiredStatus; "(Any Status)" or empty require none;
// "Protocol Error " accepts "Protocol Error" and "Protocol Error: ..."); the
// status "Unsubscribe" (unless that is the required status); rejected by the
// selected filter. Contacts in range that pass lose an earlier mark. When
// some are skipped the user is told how many.
//
// Every failure (no list named, unknown kind, list missing or empty, nobody
// left to mail) is shown to the user as "Validation of this e-mail campaign
// failed." with its explanation; repairPanel then receives the toolbar item
// of the panel where the user can repair it ("TBCompose", "TBListManager",
// or empty for none), the result is false and resolvedList is left as it
// was. The document is not marked modified.
bool PrepareList(MailingDocument& document, const QString& listKind, const QString& listReference,
    ContactListRef& resolvedList, bool markRecipients, QString* repairPanel = nullptr);

// True when address cannot be mailed: empty, without "@", or holding a NUL,
// a line break or white space.
bool IsMalformedContactAddress(QStringView address);

// The statuses the send settings offer as the required status, "(Any
// Status)" first.
const QStringList& RequiredStatusChoices();

// True when a contact's status satisfies the required status. The sender
// writes details after most statuses ("Send Error: Mailbox Unavailable"):
// an offered status also matches itself followed by ":" and anything; a
// typed status only matches itself.
bool MatchesRequiredStatus(QStringView status, QStringView required);

} // namespace qv
