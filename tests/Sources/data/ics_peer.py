# Expands a calendar file with icalendar and recurring-ical-events and prints the
# occurrences that overlap a window as JSON lines: uid, start and end in seconds since
# 1970, summary, description, location. Days and floating times are read in the given
# zone. Folded lines are joined as bytes first: icalendar decodes before it unfolds, so a
# fold inside a UTF-8 character would cost it that character.
#
#   ics_peer.py write PATH   writes a calendar made by icalendar to PATH instead
import datetime
import json
import re
import sys
import zoneinfo

import icalendar
import recurring_ical_events


def write(path):
    """Writes a calendar as icalendar makes one: a weekly series in a named zone across a
    clock change with one occurrence taken out, a day, and texts it escapes and folds."""
    calendar = icalendar.Calendar()
    calendar.add("prodid", "-//icalendar peer//EN")
    calendar.add("version", "2.0")
    berlin = {"TZID": "Europe/Berlin"}
    series = icalendar.Event()
    series.add("uid", "peer-weekly")
    series.add("summary", "Stand-up")
    series.add("dtstart", datetime.datetime(2026, 3, 16, 9, 0), parameters=berlin)
    series.add("dtend", datetime.datetime(2026, 3, 16, 9, 30), parameters=berlin)
    series.add("rrule", {"freq": "weekly", "count": 6})
    series.add("exdate", datetime.datetime(2026, 3, 30, 9, 0), parameters=berlin)
    calendar.add_component(series)
    day = icalendar.Event()
    day.add("uid", "peer-day")
    day.add("summary", "Holiday")
    day.add("dtstart", datetime.date(2026, 5, 1))
    day.add("dtend", datetime.date(2026, 5, 2))
    calendar.add_component(day)
    text = icalendar.Event()
    text.add("uid", "peer-texts")
    text.add("summary", "Review; plans, budget")
    text.add("location", "Room 4, Floor 2")
    text.add("description", "Agenda:\n" + "Gr\u00fc\u00dfe aus K\u00f6ln \u2013 \u65e5\u672c\u8a9e " * 6)
    text.add("dtstart", datetime.datetime(2026, 4, 14, 12, 0, tzinfo=datetime.timezone.utc))
    text.add("dtend", datetime.datetime(2026, 4, 14, 13, 15, tzinfo=datetime.timezone.utc))
    calendar.add_component(text)
    with open(path, "wb") as f:
        f.write(calendar.to_ical())


if sys.argv[1] == "write":
    write(sys.argv[2])
    sys.exit(0)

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
