#!/usr/bin/env bash
# Builds Tavrin.exe and starts it in the current folder, passing the arguments on
# (so `scripts/run.sh my.ini` opens that settings file): under Wine on Linux, directly on Windows.
set -euo pipefail
here=$(pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"

case "$(uname -s)" in
  MINGW*|MSYS*|CYGWIN*)
    cmake -S . -B build/win -DTAVRIN_TESTS=OFF >/dev/null
    cmake --build build/win --config Release --target Tavrin
    exe=$(ls build/win/window/Release/Tavrin.exe build/win/window/Tavrin.exe 2>/dev/null | head -1)
    cd "$here"
    exec "$source_dir/$exe" "$@"
    ;;
esac

scripts/install-deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target Tavrin
cd "$here"
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no DISPLAY; the clock runs on a virtual X display (take a look with: import -window root shot.png)" >&2
fi
exec "$source_dir/scripts/wine-emulator.sh" --prefix "$source_dir/build/windows/wineprefix" \
  "$source_dir/build/windows/window/Tavrin.exe" "$@"
