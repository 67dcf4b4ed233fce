#!/usr/bin/env python3
"""Checks the instants that zone_instants gives against Python's zoneinfo over the system's
tz database: every mapped label of the zone table at noon on the 15th of every month, at
noon on the days around each transition and at every half hour (and the seconds at the
edges) of each transition's doubled or skipped stretch; the labels without a place against
their old rule; and "Local (GMT" under each TZ given.

With --agree-with NATIVE (the same program built for this machine), the grid's instants, the
old rules' too, must also be those that program gives, line for line; when NATIVE is missing
that is said and not checked.

Usage: check_zone_instants.py ZONE_MAP [--local TZ,...] [--local-years Y,...]
       [--agree-with NATIVE] -- [EMULATOR...] PROGRAM
Exit 0 when every instant agrees; 1 (with the first disagreements) otherwise.
"""
import argparse
import datetime
import os
import subprocess
import sys
import tempfile
import zoneinfo

YEARS = [1975, 1990, 2005, 2012, 2016, 2027, 2035]
UTC = datetime.timezone.utc


def transitions(zone, year):
    """[(utc seconds, offset before, offset after)] of the year, found a day at a time."""
    def offset(t):
        return int(datetime.datetime.fromtimestamp(t, zone).utcoffset().total_seconds())
    start = int(datetime.datetime(year, 1, 1, tzinfo=UTC).timestamp()) - 86400
    end = int(datetime.datetime(year + 1, 1, 1, tzinfo=UTC).timestamp()) + 86400
    out, t, before = [], start, offset(start)
    while t < end:
        nxt = min(t + 86400, end)
        if offset(nxt) != before:
            lo, hi = t, nxt
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if offset(mid) == before:
                    lo = mid
                else:
                    hi = mid
            out.append((hi, before, offset(hi)))
            before = offset(hi)
        t = nxt
    return out


def wall_times(zone, year):
    """The wall-clock times to check in a zone and year."""
    times = set(datetime.datetime(year, m, 15, 12) for m in range(1, 13))
    for t, before, after in transitions(zone, year):
        for offset in (before, after):
            day = datetime.datetime.fromtimestamp(t + offset, UTC).replace(tzinfo=None)
            for k in (-1, 0, 1):
                times.add((day + datetime.timedelta(days=k)).replace(hour=12, minute=0, second=0))
        lo, hi = t + min(before, after), t + max(before, after)
        for w in list(range(lo - 7200, hi + 7200, 1800)) + [lo - 1, lo, hi - 1, hi]:
            times.add(datetime.datetime.fromtimestamp(w, UTC).replace(tzinfo=None))
    return sorted(t for t in times if t.year == year)


def expected(zone, wall):
    """The oracle's instant: the first reading of a doubled time, the offset before a gap."""
    return int(wall.replace(tzinfo=zone, fold=0).timestamp())


def run(command, lines, tz):
    """The program's (instant, old instant) of each line, under TZ=tz; the lines go in a file
    named relative to its working folder, which a program under Wine reads as well."""
    env = dict(os.environ, TZ=tz)
    text = "".join("%s\t%d %d %d %d %d %d\n" % ((label,) + tuple(w.timetuple())[:6]) for label, w in lines)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "times.txt"), "w", encoding="utf-8") as f:
            f.write(text)
        result = subprocess.run(command + ["times.txt"], cwd=folder, stdout=subprocess.PIPE, env=env, timeout=600)
    if result.returncode != 0:
        sys.exit("zone_instants failed with exit code %d" % result.returncode)
    rows = [tuple(int(v) for v in row.split("\t")) for row in result.stdout.decode().split("\n") if row.strip()]
    if len(rows) != len(lines):
        sys.exit("zone_instants gave %d lines for %d" % (len(rows), len(lines)))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zone_map")
    parser.add_argument("--local", default="")
    parser.add_argument("--local-years", default=",".join(map(str, YEARS)))
    parser.add_argument("--agree-with")
    if "--" not in sys.argv or sys.argv[-1] == "--":
        parser.error("give the program to run after --")
    split = sys.argv.index("--")
    args = parser.parse_args(sys.argv[1:split])
    command = [os.path.abspath(c) if os.path.exists(c) else c for c in sys.argv[split + 1:]]
    mapped, unmapped = [], []
    with open(args.zone_map, encoding="utf-8") as f:
        for row in f:
            if row.startswith("#") or not row.strip():
                continue
            label, name = row.rstrip("\n").split("\t")
            (unmapped if name == "-" else mapped).append((label, name))
    lines, wants = [], []
    for label, name in mapped:
        zone = zoneinfo.ZoneInfo(name)
        for year in YEARS:
            for w in wall_times(zone, year):
                lines.append((label, w))
                wants.append(expected(zone, w))
    for label, _ in unmapped:
        for year in YEARS:
            for m in range(1, 13):
                lines.append((label, datetime.datetime(year, m, 15, 12)))
                wants.append(None)  # its old rule's instant
    failures, changed, noons, noons_changed = [], 0, 0, 0
    rows = run(command, lines, "UTC")
    if args.agree_with and not os.path.exists(args.agree_with):
        print("no %s to compare with" % args.agree_with)
    elif args.agree_with:
        natives = run([os.path.abspath(args.agree_with)], lines, "UTC")
        for (label, w), row, native in zip(lines, rows, natives):
            if row != native:
                failures.append("%s %s: %s, the native program gives %s" % (label, w, row, native))
        print("compared with the native program's %d instants" % (2 * len(lines)))
    for (label, w), want, (got, old) in zip(lines, wants, rows):
        if want is None:
            want = old
        else:
            noon = (w.hour, w.minute, w.second) == (12, 0, 0)
            changed += got != old
            noons += noon
            noons_changed += noon and got != old
        if got != want:
            failures.append("%s %s: %d, the database gives %d (%+d s)" % (label, w, got, want, got - want))
    checked = len(lines)
    local_years = [int(y) for y in args.local_years.split(",")]
    for tz in [t for t in args.local.split(",") if t]:
        zone = zoneinfo.ZoneInfo(tz)
        local_lines = [("Local (GMT", w) for y in local_years for w in wall_times(zone, y)]
        for (label, w), (got, _) in zip(local_lines, run(command, local_lines, tz)):
            want = expected(zone, w)
            if got != want:
                failures.append("Local under TZ=%s %s: %d, the database gives %d (%+d s)" % (tz, w, got, want, got - want))
        checked += len(local_lines)
    mapped_count = sum(1 for w in wants if w is not None)
    print("%d instants checked; of the %d of labels with a place %d differ from the table's old rules,"
          " %d of their %d noons" % (checked, mapped_count, changed, noons_changed, noons))
    for f in failures[:30]:
        print("MISMATCH " + f)
    if failures:
        print("%d instants disagree" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
