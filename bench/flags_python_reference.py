#!/usr/bin/env python3
"""The reference for bench_ContactListEditor: flag repeated addresses
(letter case ignored) with a dict, and malformed addresses (white space or
NUL, or not matching the same expression, compiled once) with re. Each run
starts from fresh statuses; prints one line per run: the two times in
seconds and the two counts flagged."""

import re
import sys
import time

PATTERN = (r"^([a-zA-Z0-9_\-\.])+@(([0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5])"
           r"|((([a-zA-Z0-9\-])+\.)+([a-zA-Z\-])+))$")
# The characters str.isspace() calls white space, and NUL.
SPACE = r"[\s\x00]"


def run(emails):
    statuses = ["OK"] * len(emails)
    start = time.perf_counter()
    seen = {}
    same = 0
    for i, e in enumerate(emails):
        key = e.casefold()
        if key in seen:
            statuses[i] = "Duplicate E-Mail"
            same += 1
        else:
            seen[key] = i
    same_time = time.perf_counter() - start
    start = time.perf_counter()
    expr = re.compile(PATTERN)
    space = re.compile(SPACE)
    malformed = 0
    for i, e in enumerate(emails):
        if space.search(e) or not expr.search(e):
            statuses[i] = "Malformed Address"
            malformed += 1
    malformed_time = time.perf_counter() - start
    print("%.6f %.6f %d %d" % (same_time, malformed_time, same, malformed))


def main(path, runs):
    with open(path, encoding="utf-8") as f:
        emails = f.read().split("\n")[:-1]
    for _ in range(runs):
        run(emails)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1)
