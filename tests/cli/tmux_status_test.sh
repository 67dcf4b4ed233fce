#!/usr/bin/env bash
# Runs the README's tmux status line with a name that is itself tmux markup, and reads back
# the status line that a tmux client shows: the name must appear exactly as written.
#
# Usage: tmux_status_test.sh TAVRIN-CLI README.md
# The client runs inside the pane of a second tmux server, whose capture-pane gives the
# client's screen, status line included. Exit 0 when the name shows as written, 1 when it
# does not, 77 when tmux is missing.
set -u
cli=${1:?usage: tmux_status_test.sh TAVRIN-CLI README.md}
readme=${2:?usage: tmux_status_test.sh TAVRIN-CLI README.md}
command -v tmux >/dev/null || { echo "tmux_status_test: SKIP: tmux is not installed" >&2; exit 77; }

home=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-tmux.XXXXXX") || exit 1
inner=$home/inner.sock outer=$home/outer.sock
cleanup() {
    tmux -S "$outer" kill-server 2>/dev/null
    tmux -S "$inner" kill-server 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "tmux_status_test: FAIL: $*" >&2; exit 1; }

# The README's lines for ~/.tmux.conf, run as written, with this build's tavrin-cli on the PATH.
grep -E "^    set -g status-(interval|right) " "$readme" | sed 's/^    //' >"$home/.tmux.conf"
grep -q 'status-right' "$home/.tmux.conf" || fail "no tmux status-right line in $readme"
echo 'set -g status-right-length 200' >>"$home/.tmux.conf"
mkdir "$home/bin" && ln -s "$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")" "$home/bin/tavrin-cli"

name='#[fg=red]R #{host} ## #'
printf '[Event0]\r\nName=%s\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Monrovia\r\n' \
    "$name" >"$home/Tavrin.ini"

unset TMUX
export HOME=$home PATH=$home/bin:$PATH TERM=xterm LC_ALL=C.UTF-8
tmux -S "$inner" -f "$home/.tmux.conf" new-session -d -x 100 -y 5 || fail "cannot start tmux"
tmux -S "$outer" -f /dev/null new-session -d -x 100 -y 6 "tmux -S '$inner' attach" || fail "cannot start the outer tmux"

# The client's last row is its status line; the command's output comes a moment after start.
face='[0-9]*d [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
line=
for _ in $(seq 100); do
    line=$(tmux -S "$outer" capture-pane -p | sed -n 6p)
    # shellcheck disable=SC2053  # $face is a pattern
    [[ $line == *$face* ]] && break
    sleep 0.05
done
echo "status line: $line"
[[ $line == *"$name "$face* ]] || fail "the name does not show as written: \"$line\""
