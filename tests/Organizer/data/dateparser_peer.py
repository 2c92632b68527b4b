# Reads to-do phrases with dateparser, as a second reader of the quick-add table.
#
#   dateparser_peer.py BASE < phrases
#
# BASE is the wall-clock "now" (2024-05-08T10:00); phrases come one a line on standard
# input. Prints one JSON line per phrase: {"matched": text or null, "due":
# "YYYY-MM-DD HH:MM" or null}, from the first date dateparser's search finds, preferring
# dates from the future as a to-do list would.
import datetime
import json
import sys
import warnings

warnings.simplefilter("ignore")

import dateparser.search  # noqa: E402


def main():
    base = datetime.datetime.fromisoformat(sys.argv[1])
    settings = {"RELATIVE_BASE": base, "PREFER_DATES_FROM": "future", "RETURN_AS_TIMEZONE_AWARE": False}
    for phrase in sys.stdin.read().splitlines():
        found = dateparser.search.search_dates(phrase, languages=["en"], settings=settings)
        if found:
            matched, due = found[0]
            print(json.dumps({"matched": matched, "due": due.strftime("%Y-%m-%d %H:%M")}))
        else:
            print(json.dumps({"matched": None, "due": None}))


main()
