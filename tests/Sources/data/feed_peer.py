# Reads a feed file with feedparser and prints its entries as JSON lines:
# title, link, id, summary (markup kept) and the publication (else update) time in
# seconds since 1970 UTC.
import calendar
import json
import sys

import feedparser

parsed = feedparser.parse(sys.argv[1])
for entry in parsed.entries:
    when = entry.get("published_parsed") or entry.get("updated_parsed")
    print(json.dumps({
        "title": entry.get("title"),
        "link": entry.get("link"),
        "id": entry.get("id"),
        "summary": entry.get("summary"),
        "date": calendar.timegm(when) if when else None,
    }))
