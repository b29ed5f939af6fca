#!/usr/bin/env python3
"""The reference for bench_MailMerge: the same merge of the same message for
the same contacts, done with str.replace. Prints messages per second."""

import random
import sys
import time


def main(template_path, contacts):
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    greetings = ["Hello", "Hi", "Good day", "Greetings", "Dear friend"]
    codes = ["CODE%03d" % i for i in range(50)]
    recipient_tags = ["FullName", "FirstName", "LastName", "EMailAddress", "Company", "City",
                      "untitled 3", "untitled 4", "untitled 5", "untitled 6"]
    rng = random.Random(1)
    seq = 0
    start = time.perf_counter()
    total = 0
    for i in range(contacts):
        first, last = "First%d" % i, "Last%d" % (i % 977)
        values = [first + " " + last, first, last, "user%d@example.org" % i, "Company %d" % (i % 311),
                  "City %d" % (i % 89), "three%d" % i, "four", "five%d" % (i % 7), "six"]
        t = template
        for tag, value in zip(recipient_tags, values):
            t = t.replace("[--To:" + tag + "--]", value)
        while "[--Variable:Random:Global:Greetings--]" in t:
            t = t.replace("[--Variable:Random:Global:Greetings--]", rng.choice(greetings), 1)
        while "[--Variable:Sequential:Local:Codes--]" in t:
            t = t.replace("[--Variable:Sequential:Local:Codes--]", codes[seq], 1)
            seq = (seq + 1) % len(codes)
        now = time.localtime()
        t = t.replace("[--LongDate--]", time.strftime("%A, %B %d, %Y", now))
        t = t.replace("[--LongTime--]", time.strftime("%H:%M:%S %Z", now))
        t = t.replace("[--ShortDate--]", time.strftime("%m/%d/%y", now))
        t = t.replace("[--ShortTime--]", time.strftime("%H:%M", now))
        total += len(t)
    elapsed = time.perf_counter() - start
    print("%.1f %d" % (contacts / elapsed, total))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
