#!/usr/bin/env bash
# Runs step_probe.exe of this tree beside the same source built on an older commit, under Wine, in turn.
#
# Usage: benchmarks/compare_steps_under_wine.sh [COMMIT [PAIRS [MEGABYTES [STEPS]]]]
# (defaults c026acf, 3, 60, 20). The older tree is the git worktree that compare_saves.sh
# makes under build/baseline-COMMIT, cross-built once more in its build-windows folder with
# the probe added; both run in this tree's Wine prefix. Each line is one run's median and
# longest block of the message loop by a step, UTF-8 first, then Windows-1252.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:-c026acf}
pairs=${2:-3}
megabytes=${3:-60}
steps=${4:-20}
base="$root/build/baseline-$commit"

cmake --preset windows >/dev/null
cmake --build --preset windows -j4 --target step_probe >/dev/null
[ -d "$base" ] || git -C "$root" worktree add --detach "$base" "$commit" >/dev/null
cp "$root/benchmarks/step_probe.cpp" "$base/benchmarks/"
if ! grep -q step_probe "$base/benchmarks/CMakeLists.txt"; then
  # Into the Windows part of the file, before it returns.
  sed -i '0,/^  return()/s//  add_executable(step_probe step_probe.cpp)\n  target_link_libraries(step_probe PRIVATE tavrin_window tavrin_resources)\n  return()/' \
    "$base/benchmarks/CMakeLists.txt"
fi
cmake -S "$base" -B "$base/build-windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$base/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BENCHMARKS=ON >/dev/null
cmake --build "$base/build-windows" -j4 --target step_probe >/dev/null

run() { "$root/scripts/wine-emulator.sh" --prefix "$root/build/windows/wineprefix" "$@" 2>/dev/null | tail -1; }
for encoding in utf8 ansi; do
  for _ in $(seq "$pairs"); do
    echo "now:     $(run "$root/build/windows/benchmarks/step_probe.exe" "$megabytes" "$encoding" "$steps")"
    echo "$commit: $(run "$base/build-windows/benchmarks/step_probe.exe" "$megabytes" "$encoding" "$steps")"
  done
done
