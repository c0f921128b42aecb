#!/usr/bin/env python3
"""Prints the VEVENTs of an iCalendar file as python3-icalendar reads them.

One line per VEVENT, fields separated by tabs: UID, SUMMARY, DTSTART, DTEND,
RRULE, EXDATE, RECURRENCE-ID. Times with a zone are given in UTC
(YYYYMMDDTHHMMSSZ), dates as YYYYMMDD, an absent property as "-". A
component the module found faults in gives a line "error<TAB>" and them.
Exits 2 when the module is missing, so that the caller can tell.
"""
import sys
from datetime import datetime, timezone

try:
    import icalendar
except ImportError:
    sys.exit(2)


def when(dt):
    if isinstance(dt, datetime):
        if dt.tzinfo is None:
            return dt.strftime("%Y%m%dT%H%M%S")
        return dt.astimezone(timezone.utc).strftime("%Y%m%dT%H%M%SZ")
    return dt.strftime("%Y%m%d")


def one(prop):
    return "-" if prop is None else when(prop.dt)


def many(prop):
    if prop is None:
        return "-"
    lists = prop if isinstance(prop, list) else [prop]
    return ",".join(when(d.dt) for l in lists for d in l.dts)


def main(path):
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    for component in calendar.walk():
        for error in getattr(component, "errors", []):
            print("error\t" + component.name + "\t" + str(error))
    for event in calendar.walk("VEVENT"):
        rrule = event.get("RRULE")
        print("\t".join([
            str(event.get("UID")),
            str(event.get("SUMMARY")),
            one(event.get("DTSTART")),
            one(event.get("DTEND")),
            rrule.to_ical().decode() if rrule is not None else "-",
            many(event.get("EXDATE")),
            one(event.get("RECURRENCE-ID")),
        ]))


if __name__ == "__main__":
    main(sys.argv[1])
