#!/usr/bin/env bash
# Runs the settings fuzzer for a bounded time from the seed corpus; a crash fails the run.
# Usage: scripts/fuzz.sh FUZZER SECONDS
set -euo pipefail
fuzzer=$1
seconds=${2:-60}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fuzz/corpus/* "$work/"
# Inputs of up to 64 KB: a run above 1 GB of memory, or one allocation above 64 MB, is a failure.
# The target's own folder for its settings file goes in the work folder too (TMPDIR).
TMPDIR=$work "$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work" 2>"$work/log" || {
  tail -50 "$work/log"
  echo "fuzzing found a failure; reproducer above in $work" >&2
  trap - EXIT
  exit 1
}
grep -E 'stat::number_of_executed_units|Done' "$work/log" | tail -2
