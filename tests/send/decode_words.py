#!/usr/bin/env python3
"""Reads a JSON list of header texts on stdin and prints, as JSON, each one
decoded by python's email.header.decode_header."""

import json
import sys
from email.header import decode_header, make_header

texts = json.load(sys.stdin)
print(json.dumps([str(make_header(decode_header(t))) for t in texts]))
