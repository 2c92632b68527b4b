"""An independent reader and writer of a vdir (one .ics file per item in a folder per
calendar), built on python3-icalendar. Used by the calendar store's interop tests.

  vdir_peer.py read FOLDER            prints the events as JSON
  vdir_peer.py write FOLDER CALENDAR  writes a repeating event into FOLDER/CALENDAR
  vdir_peer.py write-text FOLDER CALENDAR UID LOCATION NOTES
                                      writes one event with that location and notes
"""
import datetime
import json
import os
import sys

import icalendar


def read(folder):
    events = []
    for calendar in sorted(os.listdir(folder)):
        path = os.path.join(folder, calendar)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith(".ics"):
                continue
            with open(os.path.join(path, name), "rb") as f:
                cal = icalendar.Calendar.from_ical(f.read())
            for ev in cal.walk("VEVENT"):
                start = ev.decoded("DTSTART")
                end = ev.decoded("DTEND") if "DTEND" in ev else None
                events.append({
                    "calendar": calendar,
                    "file": name,
                    "uid": str(ev.get("UID")),
                    "summary": str(ev.get("SUMMARY", "")),
                    "location": str(ev.get("LOCATION", "")),
                    "description": str(ev.get("DESCRIPTION", "")),
                    "transp": str(ev.get("TRANSP", "")),
                    "start": start.isoformat(),
                    "end": end.isoformat() if end is not None else None,
                })
    json.dump(events, sys.stdout)


def write(folder, calendar):
    path = os.path.join(folder, calendar)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "displayname"), "w") as f:
        f.write("Peer calendar\n")
    cal = icalendar.Calendar()
    cal.add("prodid", "-//vdir peer//EN")
    cal.add("version", "2.0")
    ev = icalendar.Event()
    ev.add("uid", "peer-daily-1@example.org")
    ev.add("dtstamp", datetime.datetime(2024, 5, 1, tzinfo=datetime.timezone.utc))
    ev.add("summary", "Peer daily check")
    ev.add("dtstart", datetime.datetime(2024, 5, 6, 14, 0, tzinfo=datetime.timezone.utc))
    ev.add("dtend", datetime.datetime(2024, 5, 6, 14, 30, tzinfo=datetime.timezone.utc))
    ev.add("rrule", {"freq": "daily", "count": 3})
    cal.add_component(ev)
    with open(os.path.join(path, "peer-daily-1.ics"), "wb") as f:
        f.write(cal.to_ical())


def write_text(folder, calendar, uid, location, notes):
    path = os.path.join(folder, calendar)
    os.makedirs(path, exist_ok=True)
    cal = icalendar.Calendar()
    cal.add("prodid", "-//vdir peer//EN")
    cal.add("version", "2.0")
    ev = icalendar.Event()
    ev.add("uid", uid)
    ev.add("dtstamp", datetime.datetime(2024, 5, 1, tzinfo=datetime.timezone.utc))
    ev.add("summary", "Peer text")
    ev.add("dtstart", datetime.datetime(2024, 5, 6, 14, 0, tzinfo=datetime.timezone.utc))
    ev.add("dtend", datetime.datetime(2024, 5, 6, 15, 0, tzinfo=datetime.timezone.utc))
    ev.add("location", location)
    ev.add("description", notes)
    cal.add_component(ev)
    with open(os.path.join(path, uid + ".ics"), "wb") as f:
        f.write(cal.to_ical())


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    elif sys.argv[1] == "write-text":
        write_text(*sys.argv[2:7])
    else:
        write(sys.argv[2], sys.argv[3])
