#!/usr/bin/python3
"""Statements saved as "Unicode text" (UTF-16 with a byte order mark, tab-separated), as
spreadsheet programs export them, and what Python's csv module reads from each.

make_unicode_statements.py OUT    writes into OUT:
  py-utf16.txt, py-utf16le.txt, py-utf16be.txt   Python's csv writer: its "utf-16" codec
                                                  (byte order mark of the machine), and LE
                                                  and BE with a mark written first
  lo-unicode.txt   LibreOffice's "Unicode text" export of the same rows (from statement.csv)
and prints, as JSON, per file: the transactions as csv reads them back
(date, description, amount with money out positive, pending).
"""
import csv
import json
import os
import subprocess
import sys
from decimal import Decimal

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

HEADER = ["Date", "Description", "Amount", "Status"]
ROWS = [
    ["2026-01-02", "Lastschrift Hausverwaltung Kröger", "-850.00", "Booked"],
    ["2026-01-05", "Prlv Sepa Agence Lefèvre", "-45.50", "Booked"],
    ["2026-01-09", "Streamly", "-11.99", "Booked"],
    ["2026-01-28", "Salary «Nord» GmbH", "2400.00", "Booked"],
    ["2026-02-02", "Lastschrift Hausverwaltung Kröger", "-850.00", "Booked"],
    ["2026-02-05", "Prlv Sepa Agence Lefèvre", "-45.50", "Booked"],
    ["2026-02-09", "Streamly", "-11.99", "Pending"],
    ["2026-02-11", "Café \u6587\u5b57 \U0001F600", "-4.20", "Booked"],
    ["2026-03-02", "Lastschrift Hausverwaltung Kröger", "-850.00", "Booked"],
    ["2026-03-05", "Prlv Sepa Agence Lefèvre", "-45.50", "Pending"],
    ["2026-03-06", "Prlv Sepa Agence Lefèvre", "-45.50", "Booked"],
]


def write(name, encoding, mark=""):
    with open(os.path.join(out, name), "w", newline="", encoding=encoding) as f:
        f.write(mark)
        writer = csv.writer(f, delimiter="\t")
        writer.writerow(HEADER)
        writer.writerows(ROWS)


write("statement.csv", "utf-8")
write("py-utf16.txt", "utf-16")
write("py-utf16le.txt", "utf-16-le", "\ufeff")
write("py-utf16be.txt", "utf-16-be", "\ufeff")

# LibreOffice reads every column as text (so dates and amounts stay as written) and
# exports tab-separated UTF-16 (character set 65535), as its "Unicode text".
profile = "file://" + os.path.abspath(os.path.join(out, "lo-profile"))
lo = os.path.join(out, "lo")
subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore",
                "--infilter=CSV:9,34,76,1,1/2/2/2/3/2/4/2",
                "--convert-to", "txt:Text - txt - csv (StarCalc):9,34,65535", "--outdir", lo,
                os.path.join(out, "statement.csv")],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
os.replace(os.path.join(lo, "statement.txt"), os.path.join(out, "lo-unicode.txt"))


def transactions(path):
    with open(path, newline="", encoding="utf-16") as f:
        rows = list(csv.reader(f, delimiter="\t"))
    header = rows[0]
    found = []
    for row in rows[1:]:
        if not row:
            continue
        record = dict(zip(header, row))
        amount = -Decimal(record["Amount"])  # the file writes money out below zero
        found.append([record["Date"] + "T00:00:00", record["Description"].strip(), "%.2f" % amount,
                      record["Status"].strip().lower() == "pending"])
    return found


names = ["py-utf16.txt", "py-utf16le.txt", "py-utf16be.txt", "lo-unicode.txt"]
json.dump({name: transactions(os.path.join(out, name)) for name in names}, sys.stdout, ensure_ascii=False)
