#!/usr/bin/env python3
"""Writes resources/Quillvane Manual.pdf, the user manual that Help > Quillvane
Help opens. Run it again after changing the text below; the PDF is committed.

The PDF is written by hand (PDF 1.4, the standard Helvetica fonts, one text
stream per page) so that no tool beyond python3 is needed."""

import os
import sys
import textwrap

TITLE = "Quillvane Manual"

SECTIONS = [
    ("What Quillvane does",
     "Quillvane writes one e-mail message and sends it, one personalised copy per recipient, "
     "to a list of contacts through your SMTP server. A mailing document holds the message, "
     "its addressing, its send settings and its own local contact and variable lists. Global "
     "contact lists and global variable lists belong to the program and are shared by all "
     "documents. A document window has five toolbar buttons: Compose (the message), Mailing "
     "Lists (the document's local lists), Send Mail (how the mailing is sent), Advanced "
     "(Reply-To, copies, further headers and attachments) and Help, which offers to open the "
     "instructions on the maker's web site. Help > Quillvane Help opens this manual."),
    ("Setting up",
     "Each document keeps its own SMTP account, on its Send Mail page under Authentication: the "
     "server, the port, your user name and password, and the security. \"No encryption\" sends "
     "everything in clear (Quillvane asks before it sends your password over such a "
     "connection); \"Transport Layer Security (v1)\" starts TLS on a plain connection "
     "(STARTTLS, usually port 587); the other rows use TLS from the start (usually port 465). "
     "Every encrypted row uses TLS 1.2 or later and checks the server's certificate. "
     "Edit > Preferences... holds the account that new documents start with: the SMTP server, "
     "port, user name and password (General pane). Its Field Names pane holds the names that new "
     "contact lists give their twelve custom fields, and its Software Update pane the check for a "
     "newer version. Passwords are kept in the desktop keyring, never in the settings files or "
     "documents; where no keyring can be reached, a password is kept only until you quit, and "
     "Quillvane tells you so. A password belongs to its server, port and user name: change any "
     "of them, or choose another account, and the password field is cleared or shows the "
     "password kept for that account, so that no server is ever sent another's password."),
    ("Making a contact list",
     "Choose Global Lists > New Global List... to make a list that every document can use, or "
     "press + on a document's Mailing Lists page to make a local list of that document. A list "
     "is edited in its own editor: a global one from the Global Lists menu (a new one opens at "
     "once), a local one from the Mailing Lists page. Add contacts with New, or with Import from a CSV file, "
     "a delimited text file, an address book (Thunderbird, Evolution or vCard files) or the "
     "Web (those who signed up or left through the list's subscription page). Export writes "
     "the list as a CSV or "
     "delimited text file. Field Names names the list's twelve custom fields. Each contact has "
     "an e-mail address, a first and last name, a status, a subscription date and twelve custom "
     "fields. A variable list holds text values that a message can take one at a time."),
    ("Writing the message",
     "File > New opens a new mailing document. On its Compose page enter the From address, the "
     "subject and the recipient list, choose the format (plain text, raw HTML, styled text, or "
     "plain text with raw HTML or with styled text) and write the message. Once the document has "
     "a recipient list, Message > Insert Recipient Data puts a merge tag into the message or the "
     "subject; each recipient's copy shows that recipient's value in its place. The tags are "
     "[--To:FullName--], [--To:FirstName--], [--To:LastName--], [--To:EMailAddress--] and "
     "[--To:SubscribedDate--]; a custom field is named in its tag, so a field named Company is "
     "[--To:Company--]. Message > Randomly Insert Variable... and Sequentially Insert Variable... "
     "take a value from a variable list, at random or in turn: for a global list named Greetings "
     "the tags are [--Variable:Random:Global:Greetings--] and "
     "[--Variable:Sequential:Global:Greetings--]. Insert Short Date, Insert Long Date, Insert "
     "Short Time and Insert Long Time put [--ShortDate--], [--LongDate--], [--ShortTime--] and "
     "[--LongTime--], the date or time the copy is made. Insert Hyperlink... and Insert Image... "
     "add links and pictures to styled text and raw HTML."),
    ("Sending a mailing",
     "The Send Mail page holds how the mailing is sent. Under Filters & Limits choose the Status "
     "Filter (only contacts with that status are mailed), the Range of positions in the list, a "
     "filter of your own, the Queue Size (messages per connection; empty or 0 sends all in one) "
     "and the Send Limit (messages per hour). Click Preview & Send Mail or choose Message > Send "
     "Now. Quillvane checks the lists, the From address, the attachments and the server, tells "
     "you how many contacts will be skipped, if any, then opens the sender window with a preview of each "
     "recipient's copy; Preview in Web Browser shows the HTML copy in your web browser. Send All "
     "sends the mailing in batches. While it runs, the Transcript page shows one line per step "
     "(preparing a batch, the server's greeting, each message sent, each refusal with "
     "the server's reply, the batch sent, disconnecting) and keeps its newest line in "
     "view, unless you scroll up to read (scroll back to the end and it follows again); the "
     "Recipients page shows each contact's status; Stop ends it. When every "
     "copy has been handled, Quillvane says how many were sent, refused and not sent, and closes "
     "the sender window. Each contact's status keeps the result (Sent Successfully, or the reason "
     "a copy was not sent): a global list's statuses are saved at once, a local list's with its "
     "document when you save it. Open the list in its editor to read them."),
    ("Who is mailed",
     "A mailing leaves out a contact outside the Range, one without the chosen Status Filter, "
     "one that does not match the chosen filter, one whose status is Unsubscribe, and one whose "
     "address is malformed (its status becomes Malformed Address). Every other contact is "
     "mailed, whatever an earlier mailing or the mailbox checker wrote: a contact marked Bounced, "
     "or with an error from an earlier mailing, is mailed again unless the Status Filter or a "
     "filter leaves it out."),
    ("Bounces and unsubscribes",
     "In a contact list's editor, Advanced > Bounce & Unsubscribe Checker... reads a POP3 "
     "mailbox, the one your mailing's bounces and replies go to. Check reads its messages and "
     "marks the contacts whose mail bounced as Bounced and those who asked to be removed as "
     "Unsubscribe, by the Match Bounce and Match Unsubscribe rules and the options you choose; "
     "it can also remove those messages from the server. Later mailings leave out Unsubscribe "
     "contacts; Bounced ones are mailed again unless a Status Filter or filter leaves them out."),
    ("Files",
     "Mailing documents are saved with the extension .qvb. The program settings (the global "
     "lists, the SMTP and mailbox settings and the recent documents) and the Preferences file "
     "are kept in the folder Quillvane of your own configuration folder (normally "
     "~/.config/Quillvane). "
     "Both are written when you quit; the program settings also when the Preferences window "
     "closes and when a global contact list changes through its editor, a mailing or the "
     "mailbox checker. The history database is kept in the folder Quillvane of your data folder "
     "(normally ~/.local/share/Quillvane)."),
    ("Keyboard",
     "Ctrl+N new document, Ctrl+O open, Ctrl+S save, Ctrl+W close window, Ctrl+K send now, "
     "Ctrl+, preferences, Ctrl+Q quit."),
]


def esc(s):
    return s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def page_streams():
    """Lays the text out on A4 pages; returns one content stream per page."""
    lines = [("title", TITLE), ("gap", "")]
    for head, body in SECTIONS:
        lines.append(("head", head))
        for ln in textwrap.wrap(body, 88, break_long_words=False, break_on_hyphens=False):
            lines.append(("body", ln))
        lines.append(("gap", ""))
    pages, cur, y = [], [], 790
    for kind, text in lines:
        size, lead, font = {"title": (20, 30, "F2"), "head": (13, 20, "F2"),
                            "body": (10.5, 14, "F1"), "gap": (10, 8, "F1")}[kind]
        if y - lead < 60:
            pages.append(cur)
            cur, y = [], 790
        y -= lead
        if text:
            cur.append("BT /%s %g Tf 60 %d Td (%s) Tj ET" % (font, size, y, esc(text)))
    pages.append(cur)
    return ["\n".join(p).encode("latin-1") for p in pages]


def build():
    streams = page_streams()
    objs = []  # object bodies, numbered from 1
    objs.append(b"<< /Type /Catalog /Pages 2 0 R >>")
    objs.append(None)  # pages, filled below
    objs.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    objs.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    kids = []
    for s in streams:
        objs.append(b"<< /Length %d >>\nstream\n" % len(s) + s + b"\nendstream")
        content = len(objs)
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                    b"/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents %d 0 R >>" % content)
        kids.append(len(objs))
    objs[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % k for k in kids), len(kids))
    objs.append(b"<< /Title (%s) /Producer (Quillvane tools/make_manual.py) >>" % esc(TITLE).encode())
    info = len(objs)
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objs) + 1, info, xref)
    return bytes(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(root, "resources", "Quillvane Manual.pdf")
    if len(sys.argv) > 1:
        target = sys.argv[1]
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(build())
    print(target)


if __name__ == "__main__":
    main()
