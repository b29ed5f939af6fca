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
     "documents."),
    ("Setting up",
     "Open Edit > Preferences... and enter your SMTP server, its port, the kind of encryption "
     "and your user name. Passwords are kept in the desktop keyring, never in the settings file. "
     "The Field Names pane names the twelve custom fields of your contacts."),
    ("Making a contact list",
     "Choose Global Lists > New Global List... to make a list that every document can use, or make "
     "a local list inside a document. Add contacts by hand, import them from a CSV or text file, "
     "from vCard files, or from your subscription form. Each contact has an e-mail address, a "
     "first and last name, a status and twelve custom fields."),
    ("Writing the message",
     "File > New opens a new mailing document. Write the subject and the message as plain text, "
     "styled text or HTML. Message > Insert Recipient Data puts a merge tag such as [--To:First Name--] "
     "into the message; each recipient's copy shows that recipient's value. Variables insert a "
     "value from a variable list, at random or in sequence. Dates, times, links and images can be "
     "inserted from the Message menu."),
    ("Sending a mailing",
     "On the send settings choose the recipient list, the range of recipients, the required "
     "contact status and any filters, the batch size and the hourly limit. Click Preview & Send "
     "Mail or choose Message > Send Now. Quillvane checks the lists, the From address, the "
     "attachments and the server, then shows a preview of each recipient's copy. Send All sends "
     "the mailing in batches; the status of every contact records the result (Sent Successfully, "
     "or the reason a copy was not sent). A contact whose status is Unsubscribe or whose address "
     "is malformed is never mailed."),
    ("Bounces and unsubscribes",
     "The mailbox viewer reads a POP3 mailbox and marks contacts whose mail bounced or who asked "
     "to be removed, so later mailings skip them."),
    ("Files",
     "Mailing documents are saved with the extension .qvb. The program settings, with the global "
     "lists and the recent documents, and the Preferences file are kept in your own configuration "
     "folder and are written when you quit. The history database is kept in your data folder."),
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
        for ln in textwrap.wrap(body, 88):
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
