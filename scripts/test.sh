#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# the native suites, the same core and settings suites under ASan and UBSan, a bounded
# libFuzzer run, and the Windows program's suites and end-to-end script under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
step() { printf '\n==== %s\n' "$*"; }

# Runs ctest, keeping its count of tests for the summary at the end.
passed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run_ctest() {
  ctest "$@" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || exit 1
  local count
  count=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  passed=$((passed + ${count:-0}))
}

step "Installing build and test packages"
scripts/install-deps.sh all

step "Native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
run_ctest --preset native -j "$jobs"

step "Core and settings tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs" --target tavrin_core_tests tavrin_settings_tests tavrin_profile_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest --preset sanitize -j "$jobs" -L '^(core|settings)$'

step "Fuzzing the settings loader for ${TAVRIN_FUZZ_SECONDS:-60} s"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target tavrin_settings_fuzz
scripts/fuzz.sh build/fuzz/fuzz/tavrin_settings_fuzz "${TAVRIN_FUZZ_SECONDS:-60}"

if [ -f cmake/mingw-w64.cmake ]; then
  step "Windows build and tests under Wine"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
  # One Windows test at a time: they share one Wine prefix, and their windows and pixel reads
  # must not race each other.
  run_ctest --preset windows
fi
echo
echo "Total: $passed passed, 0 failed"
