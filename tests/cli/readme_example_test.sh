#!/usr/bin/env bash
# Checks the README's example of the terminal clock: the program it runs is the one that
# scripts/run.sh builds and names, and it prints what the README says it prints.
#
# Usage: readme_example_test.sh TAVRIN-CLI SOURCE_DIR
# TAVRIN-CLI is a built tavrin-cli, run in place of the one that the example names.
# Exit 0 when the example holds, 1 when not.
set -u
cli=${1:?usage: readme_example_test.sh TAVRIN-CLI SOURCE_DIR}
source_dir=${2:?usage: readme_example_test.sh TAVRIN-CLI SOURCE_DIR}
fail() { echo "readme_example_test: FAIL: $*" >&2; exit 1; }

# The example: "`PROGRAM --at N` prints `TEXT`", on one line or across two.
example=$(tr '\n' ' ' <"$source_dir/README.md" | grep -o '`[^` ]*tavrin-cli --at [0-9]*` prints `[^`]*`' | head -1)
[ -n "$example" ] || fail "the README has no example of tavrin-cli --at"
program=$(sed 's/^`\([^ ]*\) .*/\1/' <<<"$example")
at=$(sed 's/.* --at \([0-9]*\)`.*/\1/' <<<"$example")
printed=$(sed 's/.* prints `\([^`]*\)`$/\1/' <<<"$example")

# run.sh's own words for where it leaves the terminal clock.
built=$(sed -n 's/^echo "run: the terminal clock is \$source_dir\/\([^"]*\)".*/\1/p' "$source_dir/scripts/run.sh")
[ -n "$built" ] || fail "scripts/run.sh does not say where the terminal clock is"
[ "$program" = "$built" ] || fail "the README's example runs $program, but scripts/run.sh builds $built"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-readme.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
shown=$(cd "$tmp" && LC_ALL=C "$cli" --at "$at") || fail "$cli --at $at failed"
[ "$shown" = "$printed" ] || fail "the example prints \"$shown\", the README says \"$printed\""
echo "readme_example_test: $program --at $at prints \"$printed\" as the README says"
