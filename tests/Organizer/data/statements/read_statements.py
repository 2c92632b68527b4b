# Reads each statement export of layouts.json with Python's csv module, by what is known
# of its layout (encoding, separator, header, columns, date format, sign convention), and
# prints, as JSON, for each file: the rows as csv reads them, and the transactions
# (date, description, amount with money out positive).
import csv
import json
import os
import sys
from datetime import datetime
from decimal import Decimal

folder = os.path.dirname(os.path.abspath(__file__))
layouts = json.load(open(os.path.join(folder, "layouts.json"), encoding="utf-8"))


def number(cell, layout):
    text = cell.strip()
    for strip in [layout.get("strip", "")] if layout.get("strip") else []:
        text = text.replace(strip, "")
    negative = False
    if text.startswith("(") and text.endswith(")"):
        negative, text = True, text[1:-1]
    text = text.replace("$", "").strip()
    if layout["decimal"] == ",":
        text = text.replace(".", "").replace(" ", "").replace("\xa0", "").replace(",", ".")
    else:
        text = text.replace(",", "")
    value = Decimal(text)
    return -value if negative else value


def transactions(path, layout, rows):
    header_at = next(i for i, row in enumerate(rows) if row and row[0] == layout["header"])
    header = rows[header_at]
    date_column = header.index(layout["date"][0])
    descriptions = [header.index(name) for name in layout["description"]]
    amount = layout["amount"]
    out = []
    for row in rows[header_at + 1:]:
        if len(row) <= date_column:
            continue
        try:
            day = datetime.strptime(row[date_column].strip(), layout["date"][1])
        except ValueError:
            continue  # a summary or a section line
        if "signed" in amount or "suffix" in amount:
            cell = row[header.index(amount.get("signed") or amount.get("suffix"))].strip()
            if not cell:
                continue  # a balance line
            if "suffix" in amount:
                value = number(cell[:-2], amount)
                value = value if cell.endswith("DR") else -value
            else:
                value = number(cell, amount)
                value = -value if amount["out"] == "negative" else value
        else:
            debit = row[header.index(amount["debit"])].strip()
            credit = row[header.index(amount["credit"])].strip()
            value = abs(number(debit, amount)) if debit else -abs(number(credit, amount))
        description = next((row[i].strip() for i in descriptions if row[i].strip()), "")
        out.append([day.strftime("%Y-%m-%dT%H:%M:%S"), description, "%.2f" % value])
    return out


result = {}
for name, layout in layouts.items():
    path = os.path.join(folder, name)
    with open(path, newline="", encoding=layout["encoding"]) as f:
        rows = list(csv.reader(f, delimiter=layout["delimiter"]))
    result[name] = {"rows": rows, "transactions": transactions(path, layout, rows)}
json.dump(result, sys.stdout, ensure_ascii=False)
