/*
 * Runs the checks between the send button and the sender window on a MailingDocument, and returns
 * a MailingCheck whose passed flag is set only when every check succeeds. Each failure shows one
 * message and returns at once, with the result holding only what was filled in so far. The hooks
 * tell of open list editors and show the wait window's stages. Once the first stage is shown, a
 * guard object reports an empty stage on every exit. PrepareList may set repairPanel, and the From
 * failures set it along with focusFromEmail.
 */
#include "document/CheckBeforeMailing.h"

#include "document/AttachmentCheck.h"
#include "document/CustomHeaderRules.h"
#include "document/PrepareList.h"
#include "framework/PortNumber.h"
#include "framework/net/MailAddress.h"
#include "util/ShowMessage.h"
#include "util/ValueHelpers.h"

#include <algorithm>
#include <cmath>

namespace qv
{

namespace
{

void Tell(const QString& message, const QString& explanation = QString())
{
    // The message and its explanation are joined by a blank line, or the message stands alone when
    // there is no explanation.
    ShowMessage(explanation.isEmpty() ? message : message + QStringLiteral("\n\n") + explanation, false);
}

// Any text that PortNumber::FromText does not turn into 0 passes.
bool ValidPort(const QString& text) { return PortNumber::FromText(text) != 0; }

QString WholeNumber(double value)
{
    // Whole values below 1e15 in size print without a fraction, e.g. 250.0 gives "250"; others
    // print through QString::number, e.g. 2.5 gives "2.5". The size limit keeps the cast to qint64
    // in range.
    return std::floor(value) == value && std::fabs(value) < 1e15 ? QString::number(static_cast<qint64>(value))
                                                                 : QString::number(value);
}

} // namespace

MailingCheck CheckBeforeMailing(MailingDocument& document, const MailingCheckHooks& hooks)
{
    MailingCheck result;

    // The first bad header ends the checks, and for each header its name is judged before its
    // value.
    for (const CustomHeader& h : document.headers) {
        if (const QString problem = HeaderNameProblem(h.name); !problem.isEmpty()) {
            Tell(QStringLiteral("Cannot send this message as the headers are invalid!"), problem);
            return result;
        }
        if (!IsValidHeaderValue(h.value)) {
            Tell(QStringLiteral("Cannot send this message as the headers are invalid!"),
                QStringLiteral("Header values must not be empty or contain line breaks."));
            return result;
        }
    }
    // Hooks are optional: an empty function skips its check, and an empty Stage shows nothing.
    if (hooks.LocalListEditorOpen && hooks.LocalListEditorOpen()) {
        Tell(QStringLiteral("Cannot send while a list editor is open!"),
            QStringLiteral("Please close this document's list editors before continuing."));
        return result;
    }

    // From here on the wait window shows, and closes on every path.
    auto stage = [&](const QString& text) {
        if (hooks.Stage)
            hooks.Stage(text);
    };
    // The destructor runs on every return after this point, the successful one included, and
    // reports the empty stage. The returns above come before it and so never report one.
    struct CloseWait {
        std::function<void()> close;
        ~CloseWait() { close(); }
    } closeWait { [&] { stage(QString()); } };
    stage(QStringLiteral("Verifying integrity of the lists..."));

    const double first = LeadingNumber(document.txtFirstRecipient);
    if (first == 0) {
        Tell(QStringLiteral("Cannot send this e-mail as the list was told to start mailing at recipient 0!"),
            QStringLiteral("The starting position must be greater than zero."));
        return result;
    }
    // final is read only when the range has an explicit end. With chkEndOfList it stays 0, and the
    // length check below is skipped.
    double final = 0;
    if (!document.chkEndOfList) {
        final = LeadingNumber(document.txtFinalRecip);
        if (final == 0) {
            Tell(QStringLiteral("Cannot send this e-mail as the list not told at which receipient to stop mailing!"));
            return result;
        }
        // An equal start and end passes, e.g. 5 to 5 mails one recipient.
        if (final < first) {
            Tell(QStringLiteral("Cannot send this e-mail as the list was told to end mailing at a recipient number "
                                "before it began!"),
                QStringLiteral("The ending position must be greater than the starting position."));
            return result;
        }
    }

    ContactListRef list;
    // On failure PrepareList may name a panel through the pointer; on success it fills list.
    if (!PrepareList(document, QStringLiteral("Contacts"), document.txtHeaderTo, list, true, &result.repairPanel))
        return result;
    if (hooks.ListEditorOpen && hooks.ListEditorOpen(list)) {
        // A global list's editor belongs to no document: it is named.
        const bool local = std::find(document.xContactLists.begin(), document.xContactLists.end(), list)
            != document.xContactLists.end();
        Tell(QStringLiteral("Cannot send while a list editor is open!"),
            local ? QStringLiteral("Please close this document's list editors before continuing.")
                  : QStringLiteral("Please close the editor of the global list \"") + list->Name
                    + QStringLiteral("\" before continuing."));
        return result;
    }
    // The count is compared with the end position, e.g. an end of 120 with 100 contacts fails with
    // "stop mailing at recipient 120, but there are only 100 in this list!".
    if (!document.chkEndOfList && list->MyContacts().Count() < final) {
        Tell(QStringLiteral("Cannot send this e-mail as the list was told to stop mailing at recipient ")
            + WholeNumber(final) + QStringLiteral(", but there are only ") + QString::number(list->MyContacts().Count())
            + QStringLiteral(" in this list!"));
        return result;
    }

    const QString from = document.txtFromEmail;
    if (from.isEmpty() || !MailAddress::IsAddrSpec(from)) {
        // The empty and the malformed address get different messages, but both send the user to
        // the From field on the TBCompose panel.
        if (from.isEmpty())
            Tell(QStringLiteral("No From Email address specified."),
                QStringLiteral("Please specify a 'From Email' under the Compose panel."));
        else
            Tell(QStringLiteral("Invalid From Email address specified."),
                QStringLiteral("Please specify a valid 'From Email' under the Compose panel."));
        result.focusFromEmail = true;
        result.repairPanel = QStringLiteral("TBCompose");
        return result;
    }
    // One mailbox, with or without a display name, as the example under the
    // field shows ("Mr. Big Shot" <bigshot@example.com>).
    if (!document.txtHeaderReplyTo.isEmpty() && !MailAddress::Parse(document.txtHeaderReplyTo)) {
        Tell(QStringLiteral("Invalid Reply-To address specified."),
            QStringLiteral("Please specify a single valid 'Reply-To' address, or none, in the addressing settings."));
        return result;
    }

    stage(QStringLiteral("Verifying integrity of the attachments..."));
    // The first attachment that is not attachable ends the checks. Its saved path is shown when it
    // has no file, and its native path otherwise.
    for (const Attachment& a : document.attachments) {
        // Only a regular file: a pipe or a device would pass every other
        // test and then fail every message.
        const AttachmentState state = CheckAttachment(a.File);
        if (state == AttachmentState::Attachable)
            continue;
        const QString path = a.File.IsNil() ? a.SavedPath : a.File.NativePath();
        if (state == AttachmentState::NotRegularFile)
            Tell(QStringLiteral("Attachment is not a regular file!"),
                QStringLiteral("The attachment \"") + path
                    + QStringLiteral("\" is not a regular file: it is a folder, a device or a pipe, which cannot be "
                                     "sent. Please remove it from the attachments before sending."));
        else if (state == AttachmentState::Unreadable)
            Tell(QStringLiteral("Attachment File cannot be read!"),
                QStringLiteral("You do not have permission to read the attachment \"") + path
                    + QStringLiteral("\". Please correct this before sending."));
        else
            Tell(QStringLiteral("Attachment File not found!"),
                QStringLiteral("One of the files asked to be attached to this e-mail could not be found on your hard "
                               "disk. Please correct this before sending.\n\n")
                    + path);
        return result;
    }

    stage(QStringLiteral("Verifying integrity of your SMTP settings..."));
    // The server only has to be non-empty; its form is not checked.
    if (document.cmbSMTPServer.isEmpty()) {
        Tell(QStringLiteral("SMTP Server not specified!"),
            QStringLiteral("In order to send mail using Quillvane, you must specify a SMTP server."));
        return result;
    }
    if (!ValidPort(document.txtSMTPPort)) {
        Tell(QStringLiteral("SMTP Server Port not specified!"),
            QStringLiteral("In order to send mail using Quillvane, you must specify a SMTP Server Port. The standard "
                           "port for SMTP activity is 25."));
        return result;
    }

    // Only here is passed set, and the list and the sender's address and name are copied into the
    // result.
    result.passed = true;
    result.list = list;
    result.fromEmail = from;
    result.fromName = document.txtFromName;
    return result;
}

} // namespace qv
