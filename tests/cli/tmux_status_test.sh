#!/usr/bin/env bash
# Runs tavrin-cli in a real tmux status line, with names that are themselves tmux markup, and
# reads back the status line that a tmux client shows: each name must appear exactly as written.
#
# Usage: tmux_status_test.sh TAVRIN-CLI README.md
# The README's lines for ~/.tmux.conf come first, as written (its width included); then
# templates whose own text starts with a # run right after the name. The client runs inside
# the pane of a second tmux server, whose capture-pane gives the client's screen, status line
# included. Exit 0 when every name shows as written, 1 when one does not, 77 when tmux is missing.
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

grep -E "^    set -g status-(interval|right|right-length) " "$readme" | sed 's/^    //' >"$home/.tmux.conf"
grep -q 'status-right ' "$home/.tmux.conf" || fail "no tmux status-right line in $readme"
mkdir "$home/bin" && ln -s "$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")" "$home/bin/tavrin-cli"

# Makes ~/Tavrin.ini hold one event named $1.
name_event() {
    printf '[Event0]\r\nName=%s\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT) Monrovia\r\n' \
        "$1" >"$home/Tavrin.ini"
}

unset TMUX
export HOME=$home PATH=$home/bin:$PATH TERM=xterm LC_ALL=C.UTF-8
name_event 'first'
tmux -S "$inner" -f "$home/.tmux.conf" new-session -d -x 100 -y 5 || fail "cannot start tmux"
tmux -S "$outer" -f /dev/null new-session -d -x 100 -y 6 "tmux -S '$inner' attach" || fail "cannot start the outer tmux"

# Waits for the client's last row, its status line, to end in the text $1 and then what the
# pattern $2 matches; the command's output comes a moment after each change. Gives the line
# in $line.
line=
shows() {
    for _ in $(seq 200); do
        line=$(tmux -S "$outer" capture-pane -p | sed -n 6p)
        # shellcheck disable=SC2053  # $2 is a pattern
        [[ $line == *"$1"$2 ]] && return 0
        sleep 0.05
    done
    return 1
}

face='[0-9]*d [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
# The README's line, whole: the name, and the face after it, which a narrow status line cuts.
name='#[fg=red]Launch #{host} ## #'
name_event "$name"
shows "$name " "$face*" || fail "the README's line does not show the name as written, then the face: \"$line\""
echo "README's line: $line"

# Name, template, and what the status line shows: a template's own # runs keep their meaning
# to tmux, whatever #s the name ends in.
cases=(
    'C#'  '{name}#[fg=red]X'  'C#X'
    'D#'  '{name}##Z'         'D##Z'
    'G##' '{name}#[fg=red]H'  'G##H'
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    name=${cases[i]} template=${cases[i + 1]} shown=${cases[i + 2]}
    name_event "$name"
    tmux -S "$inner" set -g status-right "#(tavrin-cli --settings ~/Tavrin.ini --escape tmux --format '$template')" ||
        fail "cannot set the status line"
    shows "$shown" "" || fail "name $name with template $template shows \"$line\", not \"$shown\" at its end"
    echo "$name with $template: $line"
done
