#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# the native suites, the same core and settings suites under ASan and UBSan, a bounded
# libFuzzer run, and the Windows program's suites and end-to-end script under Wine, on a
# virtual X display of their own (TAVRIN_DISPLAY=:N shows them on display :N instead).
#
# The last line adds up what CTest reported: "Total: N passed, N failed, N skipped". The
# script fails (status 1) when any test failed, was skipped or did not run, or when a suite
# ran no test at all; a build or the fuzzing run that fails stops it at once. Run by a user
# other than root, the tests that skip because they need root (another owner, a second user)
# are listed by name as not applicable, and are no failure.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
step() { printf '\n==== %s\n' "$*"; }

passed=0 failed=0 skipped=0 problems=() not_applicable=()
work=$(mktemp -d)
xvfb_pid=
# The Windows tests' wineserver, so that none outlives the display it runs on.
end_test_wineserver() {
  (source scripts/wine-prefix.sh && tavrin_wine_environment "$PWD/build/windows/wineprefix" && tavrin_end_wineserver)
}
# At any exit: the Windows tests' wineserver, then their X server, then the work folder.
finish() {
  set +e  # every step is tried, whatever the one before gave
  if [ -n "$xvfb_pid" ]; then
    end_test_wineserver
    kill "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT

# The number in attribute $2 of the <testsuite> element of CTest's JUnit report $1.
suite_count() { sed -n "s/^[[:space:]]*$2=\"\([0-9]*\)\".*/\1/p" "$1" | head -1; }

# The names of the tests in CTest's JUnit report $1 that did not run and said they need root.
root_skips() {
  awk '/<testcase / { name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
                      notrun = /status="notrun"/; root = 0 }
       notrun && /needs root/ { root = 1 }
       /<\/testcase>/ { if (notrun && root) print name; notrun = 0 }' "$1"
}

# Runs one CTest suite, named $1 in the summary, with the arguments after it, and adds its
# counts to the totals. A suite that fails is noted, and the next suite still runs. Tests
# that were skipped, disabled or could not be started count as skipped.
run_ctest() {
  local suite=$1 report=$work/junit-$1.xml status=0 total fail skip run rootonly=() name
  shift
  ctest "$@" --no-tests=error --output-junit "$report" || status=$?
  if [ ! -s "$report" ]; then
    problems+=("$suite: CTest wrote no report (exit code $status)")
    return
  fi
  total=$(suite_count "$report" tests)
  fail=$(suite_count "$report" failures)
  skip=$(( $(suite_count "$report" skipped) + $(suite_count "$report" disabled) ))
  run=$((total - fail - skip))
  passed=$((passed + run)) failed=$((failed + fail)) skipped=$((skipped + skip))
  [ "$(id -u)" -eq 0 ] || mapfile -t rootonly < <(root_skips "$report")
  for name in "${rootonly[@]}"; do not_applicable+=("$suite: $name"); done
  echo "$suite: $run passed, $fail failed, $skip skipped or not run (${#rootonly[@]} of them need root)"
  [ "$total" -gt 0 ] || problems+=("$suite: no test ran")
  [ "$fail" -eq 0 ] || problems+=("$suite: $fail failed")
  [ "$skip" -eq "${#rootonly[@]}" ] || problems+=("$suite: $((skip - ${#rootonly[@]})) skipped or not run")
  [ "$status" -eq 0 ] || [ "$fail" -gt 0 ] || problems+=("$suite: CTest ended with exit code $status")
}

step "Installing build and test packages"
scripts/install-deps.sh all

step "Native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
run_ctest native --preset native -j "$jobs"

# The whole preset is built, so that every test that the labels select has its program.
step "Core and settings tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest sanitize --preset sanitize -j "$jobs" -L '^(core|settings)$'

# Every program of the preset is built, not only the fuzz target, so that none stops linking unseen.
step "Fuzzing the settings loader for ${TAVRIN_FUZZ_SECONDS:-60} s"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
scripts/fuzz.sh build/fuzz/fuzz/tavrin_settings_fuzz "${TAVRIN_FUZZ_SECONDS:-60}"

step "Release build of the terminal clock (the package's)"
cmake --preset cli >/dev/null
cmake --build --preset cli -j "$jobs"

step "Windows build and tests under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# One Windows test at a time: they share one Wine prefix, and their windows and pixel reads
# must not race each other. They run on one virtual X display of this script's own, whatever
# DISPLAY says (or on TAVRIN_DISPLAY, to watch them), where one Wine desktop serves them all
# instead of a new one for each; the end-to-end script keeps to a display of its own.
# Afterwards the prefix's wineserver is ended, and then the display.
if [ -z "${TAVRIN_DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do grep -q '^[0-9]' "$work/display" && break; sleep 0.1; done
  grep -q '^[0-9]' "$work/display" || { cat "$work/xvfb.log" >&2; echo "test: Xvfb did not start" >&2; exit 1; }
  export TAVRIN_DISPLAY=:$(head -1 "$work/display")
fi
echo "Wine runs on display $TAVRIN_DISPLAY"
run_ctest windows --preset windows
end_test_wineserver

echo
for name in "${not_applicable[@]}"; do echo "NOT APPLICABLE to user $(id -un), needs root: $name"; done
for problem in "${problems[@]}"; do echo "FAILED: $problem"; done
echo "Total: $passed passed, $failed failed, $skipped skipped"
[ ${#problems[@]} -eq 0 ]
