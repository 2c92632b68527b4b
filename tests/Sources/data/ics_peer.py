# Expands a calendar file with icalendar and recurring-ical-events and prints the
# occurrences that overlap a window as JSON lines: uid, start and end in seconds since
# 1970, summary, description, location. Days and floating times are read in the given
# zone. Folded lines are joined as bytes first: icalendar decodes before it unfolds, so a
# fold inside a UTF-8 character would cost it that character.
import datetime
import json
import re
import sys
import zoneinfo

import icalendar
import recurring_ical_events

path, start, end, zone = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), zoneinfo.ZoneInfo(sys.argv[4])


def instant(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None:
            value = value.replace(tzinfo=zone)
        return int(value.timestamp())
    return int(datetime.datetime(value.year, value.month, value.day, tzinfo=zone).timestamp())


with open(path, "rb") as f:
    calendar = icalendar.Calendar.from_ical(re.sub(rb"\r?\n[ \t]", b"", f.read()))
window = (datetime.datetime.fromtimestamp(start, zone), datetime.datetime.fromtimestamp(end, zone))
for event in recurring_ical_events.of(calendar).between(*window):
    begin = event["DTSTART"].dt
    finish = event["DTEND"].dt if "DTEND" in event else None
    if finish is None and "DURATION" in event:
        finish = begin + event["DURATION"].dt
    if finish is None:
        finish = begin + (datetime.timedelta(days=1) if not isinstance(begin, datetime.datetime) else datetime.timedelta(hours=1))
    print(json.dumps({
        "uid": str(event.get("UID")),
        "start": instant(begin),
        "end": instant(finish),
        "summary": str(event.get("SUMMARY", "")),
        "description": str(event.get("DESCRIPTION", "")),
        "location": str(event.get("LOCATION", "")),
    }))
