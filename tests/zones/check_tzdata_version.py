#!/usr/bin/env python3
"""Says whether the system's tz database is newer than the one the zone table was generated
from, and, when they are the same release, that the committed table is what the generator
writes from it.

Usage: check_tzdata_version.py SOURCE_DIR [TZDATA.ZI]
Exit 1 when the system's release is newer or the table differs; 0 otherwise, also on a
machine without tzdata (there is nothing to compare with then, and the message says so).
"""
import os
import re
import subprocess
import sys
import tempfile


def main():
    source = sys.argv[1]
    zi = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/zoneinfo/tzdata.zi"
    table = os.path.join(source, "core", "zone_data.cpp")
    with open(table, encoding="utf-8") as f:
        carried = re.search(r'ZoneDataVersion\[\] = "([^"]+)"', f.read()).group(1)
    if not os.path.exists(zi):
        print("the zone table carries tzdata %s; this machine has no %s to compare it with" % (carried, zi))
        return 0
    with open(zi, encoding="utf-8") as f:
        system = next((line.split()[2] for line in f if line.startswith("# version ")), None)
    if system is None:
        print("%s names no version; the zone table carries tzdata %s" % (zi, carried))
        return 1
    key = lambda v: (int(v[:4]), len(v), v[4:])
    if key(system) > key(carried):
        print("the system's tzdata %s is newer than the zone table's %s: run scripts/update-zones.sh" % (system, carried))
        return 1
    if system != carried:
        print("the zone table carries tzdata %s, newer than the system's %s" % (carried, system))
        return 0
    with tempfile.TemporaryDirectory() as folder:
        fresh = os.path.join(folder, "zone_data.cpp")
        subprocess.run([sys.executable, os.path.join(source, "scripts", "gen_zones.py"), zi, fresh],
                       check=True, stdout=subprocess.DEVNULL)
        with open(fresh, encoding="utf-8") as a, open(table, encoding="utf-8") as b:
            if a.read() != b.read():
                print("core/zone_data.cpp is not what scripts/update-zones.sh writes from tzdata %s" % system)
                return 1
    print("the zone table carries tzdata %s, the system's release, as the generator writes it" % carried)
    return 0


if __name__ == "__main__":
    sys.exit(main())
