#!/usr/bin/env bash
# Runs save_step_benchmark of this tree beside the same source built on an older commit, interleaved, and prints the ratios.
#
# Usage: benchmarks/compare_saves.sh [COMMIT [PAIRS [ROUNDS [dense]]]]  (defaults c026acf, 3, 5)
# The older tree is a git worktree under build/baseline-COMMIT, built once with the same
# benchmark source added; this tree's benchmark comes from build/native. Each case (10 and
# 60 MB, in UTF-8, Windows-1252 and UTF-16) runs PAIRS times, this tree and the older one
# in turn, each run ROUNDS saves and steps; the table gives the medians of the runs' medians
# and the ratio now / before (below 1: faster now); with "dense", all the other programs' sections are accented.
# It is a benchmark, never a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:-c026acf}
pairs=${2:-3}
rounds=${3:-5}
shape=${4:-}
base="$root/build/baseline-$commit"

cmake --preset native >/dev/null
cmake --build --preset native -j4 --target save_step_benchmark >/dev/null
now="$root/build/native/benchmarks/save_step_benchmark"

if [ ! -d "$base" ]; then
  git -C "$root" worktree add --detach "$base" "$commit" >/dev/null
fi
cp "$root/benchmarks/save_step_benchmark.cpp" "$root/benchmarks/utf16_text.h" "$base/benchmarks/"
if ! grep -q save_step_benchmark "$base/benchmarks/CMakeLists.txt"; then
  printf '%s\n' 'add_executable(save_step_benchmark save_step_benchmark.cpp)' \
    'target_link_libraries(save_step_benchmark PRIVATE tavrin_settings)' >>"$base/benchmarks/CMakeLists.txt"
fi
cmake -S "$base" -B "$base/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_BENCHMARKS=ON >/dev/null
cmake --build "$base/build" -j4 --target save_step_benchmark >/dev/null
before="$base/build/benchmarks/save_step_benchmark"

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-14s %12s %12s %7s   %12s %12s %7s\n' case "save now" "save $commit" ratio "step now" "step $commit" ratio
for mb in 10 60; do
  for enc in utf8 ansi utf16; do
    : >"$base/now.txt"
    : >"$base/before.txt"
    for _ in $(seq "$pairs"); do
      "$now" "$mb" "$enc" "$rounds" $shape >>"$base/now.txt"
      "$before" "$mb" "$enc" "$rounds" $shape >>"$base/before.txt"
    done
    # Each line: "SIZE MB ENC: save MS ms (least L), step MS ms (least L)".
    sn=$(awk '{ print $5 }' "$base/now.txt" | median)
    sb=$(awk '{ print $5 }' "$base/before.txt" | median)
    tn=$(awk '{ print $10 }' "$base/now.txt" | median)
    tb=$(awk '{ print $10 }' "$base/before.txt" | median)
    printf '%-14s %9.1f ms %9.1f ms %7.2f   %9.1f ms %9.1f ms %7.2f\n' "$mb MB $enc" "$sn" "$sb" \
      "$(awk -v a="$sn" -v b="$sb" 'BEGIN { print a / b }')" "$tn" "$tb" "$(awk -v a="$tn" -v b="$tb" 'BEGIN { print a / b }')"
  done
done
