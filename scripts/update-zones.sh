#!/usr/bin/env bash
# Writes core/zone_data.cpp anew from the system's tz database (Debian's tzdata), or from the
# tzdata.zi file named: scripts/update-zones.sh [TZDATA.ZI]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec python3 "$here/gen_zones.py" "${1:-/usr/share/zoneinfo/tzdata.zi}" "$here/../core/zone_data.cpp"
