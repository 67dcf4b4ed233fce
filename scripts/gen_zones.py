#!/usr/bin/env python3
"""Writes core/zone_data.cpp, the eras of every zone that scripts/zone-map.tsv names, from the
tz source (tzdata.zi, as zic reads it).

Usage: python3 scripts/gen_zones.py [TZDATA.ZI [OUTPUT.cpp]]  (/usr/share/zoneinfo, core/)

Each zone becomes a list of eras from the one in force on 1970-01-01 on: an era ends at a UTC
instant and holds a standard offset, the daylight saving in force at its start and up to two
yearly rules, written as the tz source writes them (month, day, time of day and its kind,
saving). A zone line whose rules change from year to year is split where its set of rules
changes; a stretch that two yearly rules cannot describe becomes one fixed era per change.
Every era is checked against the transitions worked out here zic's way before anything is
written.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIRST_INSTANT = 0            # 1970-01-01 00:00:00 UTC: earlier eras are left out
LAST_YEAR = 2100             # the transitions are worked out (and checked) up to here

MONTHS = ["january", "february", "march", "april", "may", "june", "july", "august",
          "september", "october", "november", "december"]
WEEKDAYS = ["sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"]
# The day kinds and time kinds, numbered as core/zone_data.h numbers them.
DAY_FIXED, DAY_LAST, DAY_ON_OR_AFTER, DAY_ON_OR_BEFORE = range(4)
TIME_WALL, TIME_STANDARD, TIME_UTC = range(3)


def by_prefix(word, names):
    """The index of the name that word abbreviates (zic's own rule: a unique prefix)."""
    hits = [i for i, n in enumerate(names) if n.startswith(word.lower())]
    if len(hits) != 1:
        raise ValueError("cannot read %r" % word)
    return hits[0]


def seconds_of(text):
    """[-]h[:mm[:ss]] as seconds; "-" is 0."""
    if text == "-":
        return 0
    sign = -1 if text.startswith("-") else 1
    parts = [int(p) for p in text.lstrip("-").split(":")] + [0, 0]
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2])


def time_of(text):
    """A time of day with its kind letter: w (wall, the default), s (standard), u/g/z (UTC)."""
    kind = TIME_WALL
    if text and text[-1].isalpha():
        kind = {"w": TIME_WALL, "s": TIME_STANDARD, "u": TIME_UTC, "g": TIME_UTC, "z": TIME_UTC}[text[-1]]
        text = text[:-1]
    return seconds_of(text), kind


def day_of(text):
    """lastSu, Su>=8, Su<=25 or a plain day: (kind, day, weekday)."""
    if text.startswith("last"):
        return DAY_LAST, 0, by_prefix(text[4:], WEEKDAYS)
    for sign, kind in ((">=", DAY_ON_OR_AFTER), ("<=", DAY_ON_OR_BEFORE)):
        if sign in text:
            weekday, day = text.split(sign)
            return kind, int(day), by_prefix(weekday, WEEKDAYS)
    return DAY_FIXED, int(text), 0


def days_from_civil(y, m):
    """Days from 1970-01-01 to the first day of a month (1-12) of a Gregorian year."""
    y -= m <= 2
    era = (y if y >= 0 else y - 399) // 400
    yoe = y - era * 400
    doy = (153 * (m + (-3 if m > 2 else 9)) + 2) // 5
    return era * 146097 + yoe * 365 + yoe // 4 - yoe // 100 + doy - 719468


def date_days(y, m, d):
    return days_from_civil(y, m) + d - 1


def year_of_days(days):
    lo, hi = 1, 10000
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if days_from_civil(mid, 1) <= days:
            lo = mid
        else:
            hi = mid
    return lo


def month_length(y, m):
    return date_days(y + (m == 12), m % 12 + 1, 1) - date_days(y, m, 1)


def day_in_month(y, m, kind, day, weekday):
    """The day of the month that a day spec names (it may fall outside the month)."""
    if kind == DAY_FIXED:
        return day
    if kind == DAY_LAST:
        last = month_length(y, m)
        return last - (date_days(y, m, last) + 4 - weekday) % 7
    wd = (date_days(y, m, day) + 4) % 7  # 1970-01-01 was a Thursday
    if kind == DAY_ON_OR_AFTER:
        return day + (weekday - wd) % 7
    return day - (wd - weekday) % 7


class Rule:
    def __init__(self, fields):
        _, frm, to, _, month, day, at, save = fields[:8]
        self.frm = int(frm)
        self.to = self.frm if to.startswith("o") else 9999 if to.startswith("ma") else int(to)
        self.month = by_prefix(month, MONTHS) + 1
        self.day_kind, self.day, self.weekday = day_of(day)
        self.time, self.time_kind = time_of(at)
        self.save = seconds_of(save[:-1] if save[-1] in "sd" else save)

    def key(self):
        return (self.month, self.day_kind, self.day, self.weekday, self.time, self.time_kind, self.save)

    def local(self, year):
        """The seconds of the rule's moment in a year, in its own time kind."""
        return date_days(year, self.month, day_in_month(year, self.month, self.day_kind, self.day,
                                                       self.weekday)) * 86400 + self.time

    def utc(self, year, stdoff, save_before):
        shift = {TIME_UTC: 0, TIME_STANDARD: stdoff, TIME_WALL: stdoff + save_before}[self.time_kind]
        return self.local(year) - shift


class ZoneLine:
    def __init__(self, fields):
        self.stdoff = seconds_of(fields[0])
        rules = fields[1]
        self.rules = None if rules == "-" or rules[0].isdigit() or rules[0] == "-" else rules
        self.fixed_save = seconds_of(rules) if self.rules is None else 0
        self.until = None
        if len(fields) > 3:
            u = fields[3:] + ["Ja", "1", "0"][len(fields) - 4:]
            kind, day, weekday = day_of(u[2])
            y, m = int(u[0]), by_prefix(u[1], MONTHS) + 1
            t, tkind = time_of(u[3])
            self.until = (date_days(y, m, day_in_month(y, m, kind, day, weekday)) * 86400 + t, tkind)


def read_source(path):
    rules, zones, links, version = {}, {}, {}, None
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# version "):
                version = line.split()[2]
            fields = line.split("#")[0].split()
            if not fields:
                continue
            if fields[0] == "R":
                rules.setdefault(fields[1], []).append(Rule(fields[1:]))
            elif fields[0] == "Z":
                current = zones.setdefault(fields[1], [])
                current.append(ZoneLine(fields[2:]))
            elif fields[0] == "L":
                links[fields[2]] = fields[1]
                current = None
            else:
                current.append(ZoneLine(fields))
    return rules, zones, links, version


def rule_events(rules, stdoff, first_year, last_year, save):
    """Every transition of a rule set over the years, zic's way: in time order, each wall-clock
    time read with the saving in force before it. Gives [(utc, save, rule, year)]."""
    pending = [(r.local(y) - (0 if r.time_kind == TIME_UTC else stdoff), r, y)
               for y in range(first_year, last_year + 1) for r in rules if r.frm <= y <= r.to]
    pending.sort(key=lambda p: p[0])
    events = []
    for _, r, y in pending:
        events.append((r.utc(y, stdoff, save), r.save, r, y))
        save = r.save
    events.sort(key=lambda e: e[0])
    return events


def simulate(lines, rules):
    """The zone's history as zic compiles it: [start utc, end utc, line, save at start, events,
    where the line's own rules stop], one row per zone line, with the line's rule transitions
    inside it. A line ends where its own offset reads its end; the next line's rules are read
    up to that same time as the next line's standard offset reads it, or the end if later."""
    out, start, save, previous = [], None, 0, None
    for line in lines:
        reach = None
        if previous is not None:
            start = out[-1][5]
            out[-1][1] = start
            local, kind = previous.until
            reach = max(start, local - (0 if kind == TIME_UTC else line.stdoff))
        events = []
        if line.rules:
            first = year_of_days(start // 86400) if start is not None else 1800
            events = rule_events(rules[line.rules], line.stdoff, max(first - 1, 1800), LAST_YEAR, 0)
            before = [e for e in events if reach is not None and e[0] <= reach]
            save = before[-1][1] if before else 0
            events = [e for e in events if reach is None or e[0] > reach]
        else:
            save = line.fixed_save
        cut = None
        if line.until is not None:
            local, kind = line.until
            # The saving in force just before the line ends decides a wall-clock end.
            end_save = save
            for e in events:
                if e[0] < local - line.stdoff - end_save:
                    end_save = e[1]
            cut = local - {TIME_UTC: 0, TIME_STANDARD: line.stdoff, TIME_WALL: line.stdoff + end_save}[kind]
            events = [e for e in events if e[0] < cut]
        out.append([start, None, line, save, events, cut])
        previous = line
    return out


def offset_at(history, t):
    """The (stdoff, save) in force at a UTC instant, from the simulated history."""
    for start, until, line, save, events, cut in history:
        if until is None or t < until:
            for e in events:
                if e[0] <= t:
                    save = e[1]
            return line.stdoff, save
    raise AssertionError


def build_eras(history):
    """Eras [until (None: for ever), stdoff, initial save, [rules]] from 1970 on."""
    eras = []
    for start, until, line, save, events, cut in history:
        if until is not None and until <= FIRST_INSTANT:
            continue
        if not line.rules:
            eras.append([until, line.stdoff, line.fixed_save, []])
            continue
        rule_set = RULES[line.rules]
        lo = year_of_days(max(start or 0, FIRST_INSTANT) // 86400)
        hi = year_of_days((until - 1) // 86400) if until is not None else LAST_YEAR
        groups = []  # [first year, active rules]
        for y in range(lo, hi + 1):
            active = [r for r in rule_set if r.frm <= y <= r.to]
            active.sort(key=lambda r: r.local(2000))
            if groups and [r.key() for r in groups[-1][1]] == [r.key() for r in active]:
                continue
            groups.append([y, active])
        for i, (y, active) in enumerate(groups):
            end = until
            if i + 1 < len(groups):
                end = date_days(groups[i + 1][0], 1, 1) * 86400 - line.stdoff
            begin = date_days(y, 1, 1) * 86400 - line.stdoff if i > 0 else start
            initial = offset_at(history, begin)[1] if begin is not None else save
            if len(active) <= 2 and agrees(history, begin, [end, line.stdoff, initial, active]):
                eras.append([end, line.stdoff, initial, active])
                continue
            # An irregular stretch: one fixed era from each change to the next.
            edges = [e for e in events if (begin is None or e[0] >= begin) and (end is None or e[0] < end)]
            s = initial
            for e in edges:
                eras.append([e[0], line.stdoff, s, []])
                s = e[1]
            eras.append([end, line.stdoff, s, []])
    # Fixed eras that go on as the one before them are one era.
    merged = []
    for era in eras:
        if merged and not era[3] and not merged[-1][3] and merged[-1][1:3] == era[1:3]:
            merged[-1][0] = era[0]
        else:
            merged.append(era)
    merged = [e for e in merged if e[0] is None or e[0] > FIRST_INSTANT]
    return merged


def era_save_at(era_start, era, t):
    """The saving at t inside an era, as core/zone_data.cpp works it out."""
    until, stdoff, initial, rules = era
    save, best = initial, None
    y = year_of_days((t + stdoff) // 86400)
    for year in (y - 1, y, y + 1):
        for i, r in enumerate(rules):
            before = rules[1 - i].save if len(rules) == 2 else initial
            at = r.utc(year, stdoff, before)
            if (era_start is None or at >= era_start) and at <= t and (best is None or at > best):
                best, save = at, r.save
    return save


def probe_instants(history, begin, end):
    """Instants around every change in [begin, end), and one a week."""
    lo = max(begin if begin is not None else FIRST_INSTANT, FIRST_INSTANT)
    hi = end if end is not None else date_days(LAST_YEAR, 1, 1) * 86400
    points = set(range(lo, hi, 7 * 86400))
    points.update((hi - 1, hi - 3600, hi - 7200))
    for start, until, line, save, events, cut in history:
        for e in events:
            points.update((e[0] - 1, e[0], e[0] + 3599, e[0] + 3600))
    return sorted(p for p in points if p >= lo and p < hi)


def agrees(history, begin, era):
    """Whether an era beginning at `begin` gives the history's offset at every probe from 1970."""
    return all(era[1] + era_save_at(begin, era, t) == sum(offset_at(history, t))
               for t in probe_instants(history, begin, era[0]) if t >= FIRST_INSTANT)


def check(history, eras):
    begins = [None] + [era[0] for era in eras[:-1]]
    for begin, era in zip(begins, eras):
        if not agrees(history, begin, era):
            raise AssertionError("the era ending at %s disagrees with the zone's history" % era[0])


def read_map(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            label, zone = line.rstrip("\n").split("\t")
            rows.append((label, None if zone == "-" else zone))
    return rows


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    global RULES
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/zoneinfo/tzdata.zi"
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "core", "zone_data.cpp")
    RULES, zones, links, version = read_source(source)
    rows = read_map(os.path.join(HERE, "zone-map.tsv"))
    rule_pool, era_lines, places, era_count = [], [], [], 0
    for label, name in rows:
        if name is None:
            places.append((label, None, 0, 0))
            continue
        history = simulate(zones[links.get(name, name)], RULES)
        eras = build_eras(history)
        check(history, eras)
        cells = []
        for until, stdoff, initial, rules in eras:
            indexes = []
            for r in rules:
                if r.key() not in rule_pool:
                    rule_pool.append(r.key())
                indexes.append(rule_pool.index(r.key()))
            indexes += [-1] * (2 - len(indexes))
            cells.append("{%s, %d, %d, {%d, %d}}," % ("ZoneEraForever" if until is None else "%dLL" % until,
                                                    stdoff, initial, indexes[0], indexes[1]))
        era_lines.append("    // %s" % name)
        era_lines.extend(wrap(cells))
        places.append((label, name, era_count, len(eras)))
        era_count += len(eras)
    out = [
        "// The zone table's places and their eras, generated by scripts/gen_zones.py from the tz",
        "// database's source; refresh it with scripts/update-zones.sh, never by hand.",
        '#include "zone_data.h"',
        "",
        'const char ZoneDataVersion[] = "%s";' % version,
        "",
        "// Month, day kind, day, weekday, time of day and its kind, saving (seconds).",
        "const ZoneYearlyRule ZoneRules[] = {",
    ]
    out.extend(wrap(["{%d, %d, %d, %d, %d, %d, %d}," % k for k in rule_pool]))
    out += ["};", "",
            "// Each era's end (UTC), standard offset east of UTC and saving at its start (seconds), and",
            "// its rules (indexes into ZoneRules, -1 for none).",
            "const ZoneEra ZoneEras[] = {"]
    out.extend(era_lines)
    out += ["};", "", "// Each label of the zone table, in table order, with its place and its eras.",
            "const ZonePlace ZonePlaces[ZonePlaceCount] = {"]
    for label, name, first, count in places:
        out.append("    {%s, %s, %d, %d}," % (c_string(label), c_string(name) if name else "nullptr", first, count))
    out.append("};")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print("%s: tzdata %s, %d places, %d eras, %d rules" % (output, version, len(places), era_count, len(rule_pool)))


def wrap(cells, width=110):
    """Table cells joined into lines of at most width characters."""
    lines, line = [], "   "
    for cell in cells:
        if len(line) + 1 + len(cell) > width:
            lines.append(line)
            line = "   "
        line += " " + cell
    if line.strip():
        lines.append(line)
    return lines


if __name__ == "__main__":
    main()
