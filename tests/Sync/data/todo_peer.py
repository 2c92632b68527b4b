# The to-do list as python3-icalendar reads and writes it, beside the reminders sync.
#
#   todo_peer.py read FOLDER     one JSON line per to-do of the folder's .ics files
#   todo_peer.py write FOLDER    writes the to-dos another program would (foreign-*.ics)
#   todo_peer.py put-repeating URL    puts repeating to-dos into the CalDAV collection URL (as
#                                     the user "me")
#   todo_peer.py read-series FOLDER   one JSON line per to-do with its rule, start and its
#                                     next occurrences (recurring_ical_events)
#
# A to-do's line: uid, summary, description, status, priority, categories, the X- and
# unknown properties, the due as its kind ("date", "utc", "zoned" with its TZID, or
# "floating"), its wall clock and its instant (seconds since 1970; a date or a floating
# time in the zone of TZ), and the instants of its absolute alarms.
import base64
import datetime
import glob
import json
import os
import sys
import urllib.request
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


def put_repeating(url):
    """Repeating to-dos as a CalDAV to-do client puts them on the server: a weekly one with a start and
    a due in its zone (TZ) and an alarm before the due, a monthly one on days, twice,
    with an alarm at a moment, and a weekly one with a start in its zone, no due and an alarm
    before the start."""
    zone = {"TZID": os.environ["TZ"]}
    for name, summary, fields in (
            ("weekly", "Weekly review", [
                ("dtstart", datetime.datetime(2024, 5, 6, 9, 0), zone),
                ("due", datetime.datetime(2024, 5, 6, 10, 0), zone),
                ("rrule", {"FREQ": "WEEKLY", "BYDAY": "MO"}, None),
                ("x-peer-note", "keep me", None)]),
            ("monthly", "Water filter", [
                ("due", datetime.date(2024, 5, 10), None),
                ("rrule", {"FREQ": "MONTHLY", "COUNT": 2}, None)]),
            ("undated", "Stretch", [
                ("dtstart", datetime.datetime(2024, 5, 7, 8, 0), zone),
                ("rrule", {"FREQ": "WEEKLY", "BYDAY": "TU"}, None)])):
        calendar = icalendar.Calendar()
        calendar.add("prodid", "-//icalendar peer//EN")
        calendar.add("version", "2.0")
        item = icalendar.Todo()
        item.add("uid", "repeating-" + name)
        item.add("summary", summary)
        item.add("dtstamp", datetime.datetime(2024, 5, 1, 8, 0, tzinfo=datetime.timezone.utc))
        item.add("status", "NEEDS-ACTION")
        for key, value, parameters in fields:
            item.add(key, value, parameters=parameters)
        alarm = icalendar.Alarm()
        alarm.add("action", "DISPLAY")
        alarm.add("description", summary)
        if name == "weekly":
            alarm.add("trigger", datetime.timedelta(minutes=-15), parameters={"RELATED": "END"})
        elif name == "undated":
            alarm.add("trigger", datetime.timedelta(minutes=-5))
        else:
            alarm.add("trigger", datetime.datetime(2024, 5, 10, 7, 0, tzinfo=datetime.timezone.utc))
        item.add_component(alarm)
        calendar.add_component(item)
        request = urllib.request.Request(url.rstrip("/") + "/repeating-%s.ics" % name, data=calendar.to_ical(),
                                         method="PUT", headers={"Content-Type": "text/calendar; charset=utf-8",
                                                                 "Authorization": "Basic " + base64.b64encode(
                                                                     b"me:unused").decode()})
        with urllib.request.urlopen(request, timeout=30) as answer:
            assert answer.status in (200, 201, 204), answer.status


def wall(prop):
    if prop is None:
        return None
    value = prop.dt
    kind = "date" if not isinstance(value, datetime.datetime) else "zoned" if prop.params.get("TZID") else \
        "utc" if value.tzinfo is not None and value.utcoffset() == datetime.timedelta(0) else "floating"
    return {"kind": kind, "tzid": prop.params.get("TZID"), "wall": value.isoformat()[:16]}


def read_series(folder):
    import recurring_ical_events
    for path in sorted(glob.glob(os.path.join(folder, "*.ics"))):
        calendar = icalendar.Calendar.from_ical(open(path, "rb").read())
        occurrences = recurring_ical_events.of(calendar, components=["VTODO"]).between(
            datetime.date(2024, 1, 1), datetime.date(2025, 1, 1))
        starts = sorted((o.get("DTSTART") or o.get("DUE")).dt.isoformat()[:16] for o in occurrences)
        for todo in calendar.walk("VTODO"):
            print(json.dumps({
                "summary": str(todo.get("SUMMARY", "")),
                "status": str(todo.get("STATUS", "")),
                "completed": "COMPLETED" in todo,
                "rrule": todo["RRULE"].to_ical().decode() if "RRULE" in todo else None,
                "start": wall(todo.get("DTSTART")),
                "due": wall(todo.get("DUE")),
                "alarms": [alarm["TRIGGER"].to_ical().decode() for alarm in todo.walk("VALARM")],
                "other": {k: str(v) for k, v in todo.items() if k not in KNOWN and k != "RRULE"},
                "occurrences": starts[:3],
            }))


{"read": read, "write": write, "put-repeating": put_repeating, "read-series": read_series}[sys.argv[1]](
    sys.argv[2])
