#!/usr/bin/env python3
"""The reference for bench_CSVImport: the same import in python3.

Reads the CSV file with csv.reader, builds one contact per row from the
same column mapping, tests each address against a dict of the list's
addresses (case folded, rows added earlier included), parses the ISO date
and appends. Prints the seconds the import took (the list of existing
contacts is built before the clock starts).
Usage: csv_import_python_reference.py FILE.csv EXISTING_COUNT
"""
import csv
import datetime
import sys
import time


def main():
    path, existing = sys.argv[1], int(sys.argv[2])
    contacts = [{"email": "user%d@example.org" % i, "status": "OK"} for i in range(existing)]
    index = {c["email"].casefold(): i for i, c in enumerate(contacts)}
    start = time.perf_counter()
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.reader(f):
            if not row:
                continue
            contact = {"email": row[0], "first": row[1], "last": row[2], "custom": row[4:12]}
            try:
                contact["date"] = datetime.datetime.fromisoformat(row[3])
            except ValueError:
                contact["date"] = None
            key = contact["email"].casefold()
            contact["status"] = "Duplicate E-Mail" if key in index else "Imported"
            index.setdefault(key, len(contacts))
            contacts.append(contact)
    print("%.6f" % (time.perf_counter() - start))


main()
