#!/usr/bin/env python3
"""The reference for bench_ContactListEditor: flag repeated addresses
(letter case ignored) with a dict, and malformed addresses with the same
expression compiled once with re. Prints the two times in seconds."""

import re
import sys
import time

PATTERN = (r"^([a-zA-Z0-9_\-\.])+@(([0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5])"
           r"|((([a-zA-Z0-9\-])+\.)+([a-zA-Z\-])+))$")


def main(path):
    with open(path, encoding="utf-8") as f:
        emails = f.read().split("\n")[:-1]
    statuses = ["OK"] * len(emails)
    start = time.perf_counter()
    seen = {}
    for i, e in enumerate(emails):
        key = e.casefold()
        if key in seen:
            statuses[i] = "Duplicate E-Mail"
        else:
            seen[key] = i
    same = time.perf_counter() - start
    start = time.perf_counter()
    expr = re.compile(PATTERN)
    for i, e in enumerate(emails):
        if any(c.isspace() or c == "\0" for c in e) or not expr.search(e):
            statuses[i] = "Malformed Address"
    malformed = time.perf_counter() - start
    print("%.6f %.6f" % (same, malformed))


if __name__ == "__main__":
    main(sys.argv[1])
