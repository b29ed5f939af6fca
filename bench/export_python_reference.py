#!/usr/bin/env python3
"""The reference for bench_ListExport: the same rows written as CSV with
csv.writer into memory, then encoded as UTF-8. The rows are loaded before the
clock starts. Prints the best of three runs in seconds and the byte count."""

import csv
import io
import json
import sys
import time


def main(path):
    with open(path, encoding="utf-8") as f:
        rows = json.load(f)
    best = None
    size = 0
    for _ in range(3):
        start = time.perf_counter()
        out = io.StringIO()
        # RFC 4180 as the export writes it: CRLF between records, quotes
        # only where needed; no line end after the last record.
        writer = csv.writer(out, lineterminator="\r\n")
        writer.writerows(rows)
        data = out.getvalue()[:-2].encode("utf-8")
        elapsed = time.perf_counter() - start
        size = len(data)
        best = elapsed if best is None else min(best, elapsed)
    print("%.6f %d" % (best, size))


if __name__ == "__main__":
    main(sys.argv[1])
