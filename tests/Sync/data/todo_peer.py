# The to-do list as python3-icalendar reads and writes it, beside the reminders sync.
#
#   todo_peer.py read FOLDER     one JSON line per to-do of the folder's .ics files
#   todo_peer.py write FOLDER    writes the to-dos another program would (foreign-*.ics)
#
# A to-do's line: uid, summary, description, status, priority, categories, the X- and
# unknown properties, the due as its kind ("date", "utc", "zoned" with its TZID, or
# "floating"), its wall clock and its instant (seconds since 1970; a date or a floating
# time in the zone of TZ), and the instants of its absolute alarms.
import datetime
import glob
import json
import os
import sys
import zoneinfo

import icalendar

KNOWN = {"UID", "SUMMARY", "DESCRIPTION", "STATUS", "PRIORITY", "CATEGORIES", "DUE", "DTSTAMP", "LAST-MODIFIED",
         "CREATED", "COMPLETED", "PERCENT-COMPLETE", "SEQUENCE", "DTSTART"}


def local_zone():
    return zoneinfo.ZoneInfo(os.environ.get("TZ", "UTC"))


def instant(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None:
            value = value.replace(tzinfo=local_zone())
        return int(value.timestamp())
    return int(datetime.datetime.combine(value, datetime.time(), local_zone()).timestamp())


def due_of(todo):
    if "DUE" not in todo:
        return None
    prop = todo["DUE"]
    value = prop.dt
    tzid = prop.params.get("TZID")
    if not isinstance(value, datetime.datetime):
        kind = "date"
    elif tzid:
        kind = "zoned"
    elif value.tzinfo is not None and value.utcoffset() == datetime.timedelta(0):
        kind = "utc"
    else:
        kind = "floating"
    return {"kind": kind, "tzid": tzid, "wall": value.isoformat()[:16], "instant": instant(value)}


def categories(todo):
    if "CATEGORIES" not in todo:
        return []
    values = todo["CATEGORIES"]
    values = values if isinstance(values, list) else [values]
    return [str(c) for v in values for c in v.cats]


def read(folder):
    for path in sorted(glob.glob(os.path.join(folder, "*.ics"))):
        calendar = icalendar.Calendar.from_ical(open(path, "rb").read())
        for todo in calendar.walk("VTODO"):
            alarms = []
            for alarm in todo.walk("VALARM"):
                trigger = alarm.get("TRIGGER")
                if trigger is not None and isinstance(trigger.dt, datetime.datetime):
                    alarms.append(instant(trigger.dt))
            print(json.dumps({
                "file": os.path.basename(path),
                "uid": str(todo.get("UID", "")),
                "summary": str(todo.get("SUMMARY", "")),
                "description": str(todo["DESCRIPTION"]) if "DESCRIPTION" in todo else None,
                "status": str(todo.get("STATUS", "")),
                "priority": int(todo["PRIORITY"]) if "PRIORITY" in todo else None,
                "categories": categories(todo),
                "other": {k: str(v) for k, v in todo.items() if k not in KNOWN},
                "due": due_of(todo),
                "alarms": alarms,
                "zones": [str(z["TZID"]) for z in calendar.walk("VTIMEZONE")],
            }))


def write(folder):
    """To-dos as another program writes them: a due in its own zone (TZ, named without a
    VTIMEZONE, as icalendar leaves it), a due on a day, and none at all; a priority,
    categories and a property of its own."""
    def todo(uid, summary):
        calendar = icalendar.Calendar()
        calendar.add("prodid", "-//icalendar peer//EN")
        calendar.add("version", "2.0")
        item = icalendar.Todo()
        item.add("uid", uid)
        item.add("summary", summary)
        item.add("dtstamp", datetime.datetime(2024, 5, 1, 8, 0, tzinfo=datetime.timezone.utc))
        item.add("status", "NEEDS-ACTION")
        calendar.add_component(item)
        return calendar, item

    zoned, item = todo("foreign-zoned", "Standup notes")
    item.add("due", datetime.datetime(2024, 5, 10, 9, 0), parameters={"TZID": os.environ["TZ"]})
    item.add("priority", 1)
    item.add("categories", ["Work", "Home"])
    item.add("x-peer-note", "keep me")
    day, item = todo("foreign-day", "Passport")
    item.add("due", datetime.date(2024, 5, 11))
    undated, item = todo("foreign-undated", "Someday")
    item.add("priority", 9)
    for name, calendar in (("zoned", zoned), ("day", day), ("undated", undated)):
        with open(os.path.join(folder, "foreign-%s.ics" % name), "wb") as f:
            f.write(calendar.to_ical())


{"read": read, "write": write}[sys.argv[1]](sys.argv[2])
