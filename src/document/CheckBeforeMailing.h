#pragma once

#include "document/MailingDocument.h"
#include "model/ContactList.h"

#include <QString>
#include <functional>

namespace qv
{

// What the checks before a mailing found: on success the stored recipient
// list (its contacts marked by PrepareList) and the sender's address and
// name to hand to the sender window.
struct MailingCheck {
    bool passed = false;
    ContactListRef list;
    QString fromEmail;
    QString fromName;
    // After a failure: move the focus to the From address field (the From
    // failures), and show the panel of this toolbar item (may be empty).
    bool focusFromEmail = false;
    QString repairPanel;
};

// What the checks need of the windows.
struct MailingCheckHooks {
    // True while a contact list editor of one of this document's lists is
    // open (checked before anything else).
    std::function<bool()> LocalListEditorOpen;
    // True while an editor of this list (global or local) is open (checked
    // once the recipient list is known).
    std::function<bool(const ContactListRef& list)> ListEditorOpen;
    // The wait window: called with the text of each stage ("Verifying
    // integrity of the lists..." and on); with an empty text once the checks
    // end, on every path after the first stage.
    std::function<void(const QString& stage)> Stage;
};

// The checks between the send button and the sender window, in order: the
// custom headers (names of printable ASCII without blanks or ":", values
// not empty and without line breaks or NUL); no list editor of the document
// open; the recipient range; the recipient list (PrepareList, marking);
// no editor of that list open; the list long enough for the range; the From
// address (one plain address), the Reply-To address (one plain address when
// given); every attachment present and readable; the SMTP server; the SMTP
// port (1 to 65535). The first failure is told to the user and ends the
// checks.
MailingCheck CheckBeforeMailing(MailingDocument& document, const MailingCheckHooks& hooks = {});

} // namespace qv
