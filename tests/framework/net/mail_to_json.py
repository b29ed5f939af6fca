#!/usr/bin/env python3
"""Prints what python's email package reads from a message file, as JSON:
headers (decoded) and the leaf parts with their decoded contents."""

import base64
import email
import email.policy
import json
import sys


def main(path):
    with open(path, "rb") as f:
        raw = f.read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    out = {
        "headers": [[k, str(v)] for k, v in msg.items()],
        "defects": [type(d).__name__ for d in msg.defects],
        "parts": [],
    }
    for part in msg.walk():
        if part.is_multipart():
            out["defects"] += [type(d).__name__ for d in part.defects]
            continue
        payload = part.get_payload(decode=True) or b""
        entry = {
            "type": part.get_content_type(),
            "filename": part.get_filename(),
            "cid": part.get("Content-ID"),
            "disposition": part.get_content_disposition(),
            "parents": [],
        }
        if part.get_content_maintype() == "text":
            entry["text"] = part.get_content()
        else:
            entry["base64"] = base64.b64encode(payload).decode()
        out["defects"] += [type(d).__name__ for d in part.defects]
        out["parts"].append(entry)
    out["structure"] = [p.get_content_type() for p in msg.walk()]
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
