#!/usr/bin/env python3
"""Reference for bench_SmtpSend: builds the same personalised
multipart/alternative messages with the email package and sends them over
one connection with smtplib. Prints the number of messages sent."""

import smtplib
import sys
from email.message import EmailMessage

PARAGRAPH = ("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
             "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
             "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.\n")


def main(host, port, count):
    with smtplib.SMTP(host, port) as smtp:
        for i in range(count):
            name = f"Contact {i}"
            msg = EmailMessage()
            msg["From"] = "Quillvane Bench <bench@example.test>"
            msg["To"] = f"\"{name}\" <rcpt{i}@example.test>"
            msg["Subject"] = f"Monthly news for {name}"
            msg["recipientArrayPos"] = str(i)
            plain = f"Dear {name},\n\n" + PARAGRAPH * 10 + "\nRegards\n"
            html = f"<html><body><p>Dear {name},</p>\n" + ("<p>" + PARAGRAPH + "</p>") * 10 + "</body></html>\n"
            msg.set_content(plain)
            msg.add_alternative(html, subtype="html")
            smtp.send_message(msg)
    print(count)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
