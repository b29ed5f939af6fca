/*
 * Copies a mailing document's message fields into a MessageContent. Texts, popups and header
 * strings go across one to one. Style runs become styled runs with the size as float, custom
 * headers become name and value pairs, and attachments become paths.
 */
#include "send/MessageContent.h"

#include "document/MailingDocument.h"

namespace qv
{

MessageContent MessageContent::FromMailingDocument(const MailingDocument& d)
{
    MessageContent c;
    c.popFormat = d.popFormat;
    c.txtSubject = d.txtSubject;
    c.txtPlainText = d.bodyPlainText;
    c.txtRawHTML = d.bodyHTMLText;
    c.txtWYSIWYG.Runs.reserve(d.styleruns.size());
    for (const StyleRun& r : d.styleruns) {
        StyledRun s;
        s.Text = r.Text;
        s.Font = r.Font;
        s.Size = static_cast<float>(r.Size);
        s.TextColor = r.TextColor;
        s.Bold = r.Bold;
        s.Italic = r.Italic;
        s.Underline = r.Underline;
        c.txtWYSIWYG.Runs.push_back(std::move(s));
    }
    c.WYSIWYGBackColor = d.WYSIWYGBackColor;
    // Custom headers keep the document's order.
    for (const CustomHeader& h : d.headers)
        c.lstHeaders.push_back({ h.name, h.value });
    c.popPriority = d.popPriority;
    c.popPrecedence = d.popPrecedence;
    c.txtHeaderCC = d.txtHeaderCC;
    c.txtHeaderBCC = d.txtHeaderBCC;
    c.txtHeaderReplyTo = d.txtHeaderReplyTo;
    c.txtHeaderReturnPath = d.txtHeaderReturnPath;
    c.txtHeaderReturnReceipt = d.txtHeaderReturnReceipt;
    c.txtOrganization = d.txtOrganization;
    c.radAttach = d.radAttach;
    for (const Attachment& a : d.attachments)
        c.lstAttachments << (a.File ? a.File.NativePath() : a.SavedPath);
    c.chkSupportUTF8 = d.chkSupportUTF8;
    return c;
}

} // namespace qv
