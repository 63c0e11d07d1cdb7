#!/usr/bin/python3
"""Occurrences of generated calendar events, worked out apart from the calendar store.

The wall-clock candidates of a rule come from dateutil's rrule; the rest is written out here
as iCalendar states it: DTSTART is the first instance and the first of COUNT whether or not
the rule yields it, UNTIL bounds the instances inclusively (a date UNTIL takes in its whole
day), EXDATE and the recurrence ids of changed instances take starts away, RDATE adds them,
each start counts once. A local time is read with the zone's offset from before a change when
the change skips it and as its first occurrence when the change repeats it: Python's fold=0
reading. A duration's days are calendar days, its hours, minutes and seconds exact; DTEND
gives an exact length (calendar days between dates).

Where dateutil reads a rule otherwise than iCalendar, the rule is adjusted before dateutil
sees it: a yearly rule with BYWEEKNO and no day within the week takes DTSTART's weekday (dateutil
takes every day of the week), and a BYDAY list of a monthly or yearly rule that mixes weekdays
with and without an ordinal names each plain weekday by all its ordinals (dateutil would keep
only the days that both kinds name, where the list means either); a weekly rule starts at the
beginning of DTSTART's week (WKST) with its weekdays written out, since dateutil's first week
begins at DTSTART and BYSETPOS would count in that shorter week.

Reads the events (JSON, as the test writes them) from standard input and writes, per event
and per local time zone, every occurrence that overlaps the event's range:
{"uid": {"zone": [[start, end, title, cancelled, all_day], ...]}} with seconds since the epoch.
"""

import json
import sys
from datetime import datetime, timedelta
from zoneinfo import ZoneInfo

from dateutil import rrule as R

EPOCH = datetime(1970, 1, 1)
DAY = 86400
FREQUENCIES = {"SECONDLY": R.SECONDLY, "MINUTELY": R.MINUTELY, "HOURLY": R.HOURLY, "DAILY": R.DAILY,
               "WEEKLY": R.WEEKLY, "MONTHLY": R.MONTHLY, "YEARLY": R.YEARLY}
# More candidates than this means the test generated a rule it should not have.
MAX_CANDIDATES = 200000


def wall_time(seconds):
    return EPOCH + timedelta(seconds=seconds)


def wall_seconds(t):
    return int((t - EPOCH).total_seconds())


def moment(when, wall, local):
    """The moment of wall-clock seconds read as `when` is: in UTC, a zone, or local time."""
    if when["kind"] == "utc":
        return wall
    zone = ZoneInfo(when["zone"]) if when["kind"] == "zoned" else local
    return int(wall_time(wall).replace(tzinfo=zone, fold=0).timestamp())


def end_of(when, wall, start, length, local):
    end = moment(when, wall + length["days"] * DAY, local) if length["days"] else start
    return max(start, end + length["seconds"])


def length_of(event, local):
    length = event["length"]
    if "end" not in length:
        return length
    start, end = event["start"], length["end"]
    if start["kind"] == "date":
        return {"days": (end["wall"] - start["wall"]) // DAY, "seconds": 0}
    exact = moment(end, end["wall"], local) - moment(start, start["wall"], local)
    return {"days": 0, "seconds": max(0, exact)}


def candidates(rule, start, horizon):
    """Wall-clock starts the rule generates after DTSTART, up to `horizon`, at most COUNT - 1."""
    dtstart = wall_time(start["wall"])
    first = dtstart
    if rule["freq"] == "WEEKLY":
        first = dtstart - timedelta(days=(dtstart.weekday() - rule["wkst"]) % 7)
    arguments = {"dtstart": first, "interval": rule["interval"], "wkst": rule["wkst"], "cache": False}
    for name in ("bymonth", "bymonthday", "byyearday", "byweekno", "byhour", "byminute", "bysecond", "bysetpos"):
        if rule.get(name):
            arguments[name] = rule[name]
    byday = rule.get("byday", [])
    if rule["freq"] in ("MONTHLY", "YEARLY") and any(n for _, n in byday) and not all(n for _, n in byday):
        most = 5 if rule["freq"] == "MONTHLY" or rule.get("bymonth") else 53
        byday = [(day, k) for day, n in byday for k in ([n] if n else range(1, most + 1))]
    days = [R.weekday(day, n if n else None) for day, n in byday]
    if (rule["freq"] == "YEARLY" and rule.get("byweekno") and not days and not rule.get("bymonthday")
            and not rule.get("byyearday")):
        days = [R.weekday(dtstart.weekday())]
    if rule["freq"] == "WEEKLY" and not days and not rule.get("bymonthday") and not rule.get("byyearday") \
            and not rule.get("byweekno"):
        days = [R.weekday(dtstart.weekday())]
    if days:
        arguments["byweekday"] = days
    out = []
    limit = rule["count"] - 1 if rule["count"] else None
    # dateutil refuses a sub-daily rule whose BYxxx parts its interval never meets, when it is
    # made or once it finds out: the rule has no (further) candidates.
    try:
        for t in R.rrule(FREQUENCIES[rule["freq"]], **arguments):
            wall = wall_seconds(t)
            if wall > horizon or (limit is not None and len(out) >= limit):
                break
            if wall > start["wall"]:
                out.append(wall)
            if len(out) > MAX_CANDIDATES:
                raise SystemExit("too many candidates: " + json.dumps(rule))
    except ValueError:
        pass
    return out


def offset_near(when, moment_, local):
    """The largest offset from UTC of `when`'s clock within a day of a moment."""
    if when["kind"] == "utc":
        return 0
    zone = ZoneInfo(when["zone"]) if when["kind"] == "zoned" else local
    return max(int(datetime.fromtimestamp(moment_ + d, zone).utcoffset().total_seconds()) for d in (-DAY, DAY))


def rule_candidates(event, locals_):
    """The rule's wall-clock starts after DTSTART up to where none can count, in any local zone."""
    rule = event.get("rule")
    if not rule:
        return []
    horizon = event["range"][1] + 2 * DAY
    until = rule.get("until")
    if until and until["kind"] == "date":
        horizon = min(horizon, until["wall"] + DAY)
    elif until:
        horizon = min(horizon, max(moment(until, until["wall"], local) + offset_near(event["start"], moment(until, until["wall"], local), local)
                                   for local in locals_))
    return candidates(rule, event["start"], horizon)


def occurrences(event, local, walls):
    start = event["start"]
    length = length_of(event, local)
    instances = {}  # start -> end; the first one given for a start stays

    def add(when, wall, own_seconds=None):
        s = moment(when, wall, local)
        e = s + own_seconds if own_seconds is not None else end_of(when, wall, s, length, local)
        instances.setdefault(s, e)

    add(start, start["wall"])
    for rdate in event.get("rdates", []):
        add(rdate, rdate["wall"], rdate.get("seconds"))
    until = event.get("rule", {}).get("until")
    for wall in walls:
        if until and until["kind"] == "date":
            if wall // DAY > until["wall"] // DAY:
                continue
        elif until and moment(start, wall, local) > moment(until, until["wall"], local):
            continue
        add(start, wall)
    for gone in event.get("exdates", []) + [o["rid"] for o in event.get("overrides", [])]:
        instances.pop(moment(gone, gone["wall"], local), None)
    cancelled, all_day = event.get("cancelled", False), start["kind"] == "date"
    out = [[s, e, event["title"], cancelled, all_day] for s, e in instances.items()]
    replaced = {}
    for o in event.get("overrides", []):
        replaced[moment(o["rid"], o["rid"]["wall"], local)] = o  # the last one read for an instance stays
    for o in replaced.values():
        s = moment(o["start"], o["start"]["wall"], local)
        e = end_of(o["start"], o["start"]["wall"], s, o["length"], local)
        out.append([s, e, o["title"], o.get("cancelled", False), o["start"]["kind"] == "date"])
    return out


def main():
    request = json.load(sys.stdin)
    result = {}
    locals_ = {zone: ZoneInfo(zone) for zone in request["zones"]}
    for event in request["events"]:
        first, last = event["range"]
        walls = rule_candidates(event, locals_.values())
        # Without floating times or dates, every local zone gives the same answer.
        local_times = '"floating"' in json.dumps(event) or '"date"' in json.dumps(event)
        per_zone = {}
        for zone, local in locals_.items():
            if not local_times and per_zone:
                per_zone[zone] = next(iter(per_zone.values()))
                continue
            found = occurrences(event, local, walls)
            per_zone[zone] = sorted(o for o in found if o[0] < last and (o[1] > first or (o[1] == o[0] and o[0] >= first)))
        result[event["uid"]] = per_zone
    sys.stdout.write(json.dumps(result, separators=(",", ":")))


if __name__ == "__main__":
    main()
