#!/usr/bin/env python3
"""The mailbox check done with python's poplib and email packages: log in
over TLS, LIST, RETR every message, parse it, classify it by the default
bounce and unsubscribe rules, find its address, flag every contact of the
list with that address, DELE the classified messages whose contact is in the
list (highest number first) and QUIT. Prints the counts as JSON.

usage: mailbox_python_reference.py HOST PORT USER PASSWORD CA_FILE CONTACTS_FILE
(CONTACTS_FILE: one address per line, in list order)
"""
import email
import email.policy
import json
import poplib
import re
import ssl
import sys

AUTOMATED = re.compile(r"^([^@]*(no-?reply|do-?not-?reply)[^@]*|mailer-daemon|postmaster)@", re.IGNORECASE)
BOUNCE = [("MAILER-DAEMON", "Sender"), ("postmaster", "Sender"), ("error", "Subject"), ("returned", "Subject"),
          ("failure", "Subject"), ("Could Not Be Delivered", "Subject")]
UNSUB = [("remove", "Subject"), ("delete", "Subject"), ("unsubscribe", "Subject"), ("remove", "Message"),
         ("delete", "Message"), ("unsubscribe", "Message")]
ADDRESS = re.compile(r"\b([a-zA-Z0-9_\-\.])+@(([0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\."
                     r"[0-2]?[0-5]?[0-5])|((([a-zA-Z0-9\-])+\.)+([a-zA-Z\-])+))\b")


def bodies(msg):
    plain, html, enriched, status = [], [], [], []

    def walk(part, in_report):
        ctype = part.get_content_type()
        if part.is_multipart():
            report = ctype == "multipart/report" or any(
                p.get_content_type() == "message/delivery-status" for p in part.get_payload())
            for p in part.get_payload():
                walk(p, in_report or report)
            return
        if ctype == "message/delivery-status":
            status.append(str(part.get_payload()))
            return
        if ctype.startswith("message/") or part.get_content_disposition() == "attachment":
            return
        target = {"text/plain": plain, "text/html": html, "text/enriched": enriched}.get(ctype)
        if target is not None:
            try:
                target.append(part.get_content())
            except (LookupError, ValueError):
                target.append(part.get_payload(decode=True).decode("latin-1"))

    walk(msg, False)
    return "\n\n".join(plain + status), "\n\n".join(html), "\n\n".join(enriched)


def matches(rule, subject, sender, texts):
    text, location = rule
    text = text.lower()
    if location.lower() == "subject":
        return text in subject.lower()
    if location.lower() == "sender":
        return text in sender.lower()
    return any(text in t.lower() for t in texts)


def main():
    host, port, user, password, ca, contacts_file = sys.argv[1:7]
    contacts = {}
    statuses = []
    with open(contacts_file, encoding="utf-8") as f:
        for i, line in enumerate(f):
            contacts.setdefault(line.strip().casefold(), []).append(i)
            statuses.append("OK")
    context = ssl.create_default_context(cafile=ca)
    pop = poplib.POP3_SSL(host, int(port), context=context, timeout=60)
    pop.user(user)
    pop.pass_(password)
    _, listing, _ = pop.list()
    numbers = [int(line.split()[0]) for line in listing]
    to_delete = []
    counts = {"messages": 0, "bounces": 0, "unsubscribes": 0, "flagged": 0}
    for n in numbers:
        _, lines, _ = pop.retr(n)
        msg = email.message_from_bytes(b"\r\n".join(lines), policy=email.policy.default)
        subject = str(msg.get("Subject", ""))
        sender = ""
        try:
            addresses = msg.get("From").addresses if msg.get("From") else ()
            sender = addresses[0].addr_spec if addresses else str(msg.get("From", ""))
        except (AttributeError, IndexError, TypeError):
            sender = str(msg.get("From", ""))
        plain, html, enriched = bodies(msg)
        kind = 0
        if any(matches(r, subject, sender, (enriched, html, plain)) for r in BOUNCE):
            kind = 1
        elif any(matches(r, subject, sender, (enriched, html, plain)) for r in UNSUB):
            kind = 2
        address = ""
        # An unsubscribe request: the sender first, unless it is a machine's
        # address (no-reply, do-not-reply, mailer-daemon, postmaster).
        person = kind == 2 and not AUTOMATED.match(sender)
        order = (sender, plain, html, enriched) if person else (plain, html, enriched, sender)
        for text in order:
            m = ADDRESS.search(text)
            if m:
                address = m.group(0)
                break
        counts["messages"] += 1
        if kind:
            counts["bounces" if kind == 1 else "unsubscribes"] += 1
            positions = contacts.get(address.casefold(), []) if address else []
            for p in positions:
                statuses[p] = "Bounced" if kind == 1 else "Unsubscribe"
                counts["flagged"] += 1
            if positions:
                to_delete.append(n)
    for n in reversed(to_delete):
        pop.dele(n)
    pop.quit()
    counts["deleted"] = len(to_delete)
    print(json.dumps(counts))


if __name__ == "__main__":
    main()
