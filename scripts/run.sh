#!/usr/bin/env bash
# Builds Tavrin.exe and tavrin-cli and starts Tavrin.exe in the current folder, passing the
# arguments on (so `scripts/run.sh my.ini` opens that settings file): under Wine on Linux, on
# the user's DISPLAY, directly on Windows. On Linux, Ctrl-C (or SIGTERM) closes the clock as
# its Close command does, so that it saves its place, and then ends the script. A Linux path
# among the arguments is handed to the clock as the Windows path of that file.
set -euo pipefail
here=$(pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"

case "$(uname -s)" in
  MINGW*|MSYS*|CYGWIN*)
    cmake -S . -B build/win -DTAVRIN_TESTS=OFF >/dev/null
    cmake --build build/win --config Release --target Tavrin tavrin-cli
    exe=$(ls build/win/window/Release/Tavrin.exe build/win/window/Tavrin.exe 2>/dev/null | head -1)
    cd "$here"
    exec "$source_dir/$exe" "$@"
    ;;
esac

scripts/install-deps.sh cli
scripts/install-deps.sh windows
cmake --preset cli >/dev/null
cmake --build --preset cli
echo "run: the terminal clock is $source_dir/build/cli/cli/tavrin-cli" >&2
cmake --preset windows >/dev/null
cmake --build --preset windows --target Tavrin

# The clock has a Wine prefix of its own: a wineserver shared with the tests would put the
# tests' windows on this desktop, and ending theirs would end the clock.
source scripts/wine-prefix.sh
tavrin_wine_environment "$source_dir/build/windows/wineprefix-desktop"
tavrin_ensure_prefix
cd "$here"

# A Linux path (one with a /, absolute or relative to this folder) becomes the Windows path
# of the same file; other arguments, such as a bare my.ini, mean the same to Windows. winepath
# runs in a session of its own, as the clock below does, for the wineserver that it may start.
arguments=()
for argument in "$@"; do
  if [[ $argument == */* ]]; then
    windows_path=$(setsid -w winepath -w "$argument" 2>/dev/null) && [ -n "$windows_path" ] ||
      { echo "run: cannot name $argument as a Windows path" >&2; exit 1; }
    argument=$windows_path
  fi
  arguments+=("$argument")
done
if [ $# -eq 0 ]; then
  echo "run: the clock's settings file is $here/Tavrin.ini" >&2
else
  echo "run: the clock starts as: Tavrin.exe ${arguments[*]}" >&2
fi

# Without a DISPLAY the clock runs on a virtual X display; the hint, printed from inside it,
# names that display and its authorisation file, so that it works as printed.
hint='echo "run: no DISPLAY; the clock runs on a virtual X display (take a look with: DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY import -window root shot.png)" >&2; exec "$@"'
[ -n "${DISPLAY:-}" ] && hint='exec "$@"'

# The clock runs in a session of its own, where the terminal's Ctrl-C (sent to the whole
# foreground process group) and hangup do not reach it: Wine would end at once, without
# saving. The script asks it to close instead: taskkill without /f posts WM_CLOSE to its
# window, the message that the Close command sends. The script ends when the clock has.
close_clock() {
  interrupted=1
  echo "run: closing the clock" >&2 || true  # the terminal may be gone (a hangup)
  "$tavrin_wine" taskkill /im Tavrin.exe >/dev/null 2>&1 || true
}
trap close_clock INT TERM HUP
export -f tavrin_with_display
TAVRIN_DISPLAY=${DISPLAY:-} setsid -w bash -c 'tavrin_with_display bash -c "$0" run-clock "$@"' "$hint" \
  "$tavrin_wine" "$source_dir/build/windows/window/Tavrin.exe" "${arguments[@]}" &
clock=$!
# A signal cuts the wait short; the next wait gives the clock's own exit code once it has ended.
while :; do
  interrupted=0 status=0
  wait "$clock" || status=$?
  [ "$interrupted" = 1 ] || break
done
exit "$status"
