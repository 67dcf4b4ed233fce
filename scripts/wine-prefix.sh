#!/usr/bin/env bash
# Creates the Wine prefix that the Windows tests run in; sourced, it gives wine-emulator.sh its helpers.
#
# Run:    scripts/wine-prefix.sh [--prefix DIR]   (default build/windows/wineprefix)
# The prefix is TAVRIN_WINEPREFIX when that is set, else DIR. Creating one takes about 12
# seconds; after that it is only checked. Wine runs on a virtual X server of its own,
# whatever DISPLAY says, unless TAVRIN_DISPLAY names the display to use (":0" to watch the
# tests on the real screen; scripts/run.sh sets it to show the clock).

tavrin_scripts_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Sets WINEPREFIX and the quiet, self-contained Wine settings, from TAVRIN_WINEPREFIX or $1.
tavrin_wine_environment() {
    export WINEPREFIX=${TAVRIN_WINEPREFIX:-${1:-$tavrin_scripts_dir/../build/windows/wineprefix}}
    export WINEARCH=win64
    export WINEDEBUG=-all
    # No Mono or Gecko installers at start-up, and no menu entries written into $HOME.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    tavrin_wine=${WINE:-wine}
    tavrin_wineserver=${WINESERVER:-wineserver}
}

# Ends the prefix's wineserver and every Wine process of it, and waits until they are gone.
# A wineserver outlives its programs by seconds, and its desktop stays on the X display that
# it started on: a program started meanwhile would open its windows there, on another screen.
# With no wineserver running there is nothing to end, which is no failure.
tavrin_end_wineserver() {
    "$tavrin_wineserver" -k 2>/dev/null || true
    "$tavrin_wineserver" -w 2>/dev/null || true
}

# Runs a command on the display that TAVRIN_DISPLAY names, or else on a fresh Xvfb server of
# its own: never on the user's DISPLAY by chance, where a test's windows would meet the
# user's and the screen's size is not the one the tests expect.
tavrin_with_display() {
    if [ -n "${TAVRIN_DISPLAY:-}" ]; then
        DISPLAY=$TAVRIN_DISPLAY "$@"
        return
    fi
    # xvfb-run -a picks the first display number without a lock file, so two starts at the
    # same moment can pick the same one. Starts are serialised: the lock is released by the
    # command inside, when its server is up and its lock file exists.
    local lock=/tmp/tavrin-xvfb-$(id -u).lock  # beside the X lock files, whatever TMPDIR says
    (
        exec 9>>"$lock"
        flock 9
        exec xvfb-run -a -s "-screen 0 ${TAVRIN_XVFB_SCREEN:-1024x768x24}" \
            bash -c 'flock -u 9; exec 9>&-; exec "$@"' tavrin-display "$@"
    )
}

# What a finished prefix was made with; a prefix made otherwise is prepared again. Raise the
# revision when the preparation below changes.
tavrin_prefix_stamp() {
    echo "$("$tavrin_wine" --version 2>/dev/null), preparation 3"
}

# Wine's own fonts (Debian's fonts-wine): Marlett draws the caption buttons' glyphs, and
# MS Sans Serif, Tahoma and System are the faces that dialogs, menus and the stock fonts ask for.
tavrin_wine_fonts=${TAVRIN_WINE_FONTS:-/usr/share/wine/fonts}

# Windows links its dialog fonts to the East Asian fonts that it ships, "MS UI Gothic" first,
# for the characters that they lack; Wine links them to the same names but ships none of
# them. WenQuanYi Micro Hei (Debian's fonts-wqy-microhei, which Wine finds through
# fontconfig) stands in for the first, so that Chinese and Japanese text draws in any locale.
# Edit controls shape their text through Uniscribe, which takes its own fallback font for a
# script from Wine's Uniscribe\Fallback key, under the script's tag in hex: the same font for
# Han ('hani', 696e6168) and kana ('kana', 616e616b).
tavrin_cjk_font=${TAVRIN_CJK_FONT:-WenQuanYi Micro Hei}

# Copies Wine's own fonts into the prefix's Fonts folder, which Wine reads at every start;
# this Wine does not look for them where the package puts them.
tavrin_install_wine_fonts() {
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    [ -f "$tavrin_wine_fonts/marlett.ttf" ] || {
        echo "wine-prefix: no Wine fonts in $tavrin_wine_fonts (install fonts-wine)" >&2
        return 1
    }
    mkdir -p "$fonts" && cp "$tavrin_wine_fonts"/*.ttf "$tavrin_wine_fonts"/*.fon "$fonts/"
}

# Makes sure that WINEPREFIX is a finished prefix. Under a lock, so that tests started in
# parallel wait for the one that prepares it instead of racing it.
tavrin_ensure_prefix() {
    local ready=$WINEPREFIX/.tavrin-ready stamp
    stamp=$(tavrin_prefix_stamp)
    [ -f "$ready" ] && [ "$(cat "$ready")" = "$stamp" ] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")" || return
    (
        exec 8>>"$WINEPREFIX.lock"
        flock 8
        [ -f "$ready" ] && [ "$(cat "$ready")" = "$stamp" ] && exit 0
        echo "wine-prefix: preparing $WINEPREFIX ($stamp)" >&2
        local start=$SECONDS
        # Managed=N: without a window manager (bare Xvfb) Wine otherwise waits 2 s for one
        # whenever an activated window is hidden or destroyed. The CJK font gets its names
        # (above). wineboot returns before its helpers end; wineserver -w waits until they have.
        tavrin_with_display bash -c '
            wineboot -i &&
            "$0" reg add "HKCU\Software\Wine\X11 Driver" /v Managed /d N /f >/dev/null &&
            "$0" reg add "HKCU\Software\Wine\Fonts\Replacements" /v "MS UI Gothic" /d "$1" /f >/dev/null &&
            for tag in 696e6168 616e616b; do
                "$0" reg add "HKCU\Software\Wine\Uniscribe\Fallback" /v $tag /d "$1" /f >/dev/null || exit
            done &&
            wineserver -w' "$tavrin_wine" "$tavrin_cjk_font" 8>&- || exit
        tavrin_install_wine_fonts || exit
        printf '%s\n' "$stamp" >"$ready"
        echo "wine-prefix: ready after $((SECONDS - start)) s" >&2
    )
}

# Makes WINEPREFIX-dpiN, a copy of the finished WINEPREFIX whose screen has N pixels per
# inch (the LogPixels that the display settings write), and makes it WINEPREFIX. The copy is
# made before any Wine process runs in it, so its registry files are edited as text.
tavrin_use_dpi_prefix() {
    local dpi=$1 base=$WINEPREFIX copy=$WINEPREFIX-dpi$1 stamp
    case $dpi in '' | *[!0-9]*) echo "wine-prefix: LogPixels must be a number, not '$dpi'" >&2; return 1 ;; esac
    stamp="$(cat "$base/.tavrin-ready"), LogPixels $dpi"
    export WINEPREFIX=$copy
    [ -f "$copy/.tavrin-ready" ] && [ "$(cat "$copy/.tavrin-ready")" = "$stamp" ] && return 0
    (
        exec 8>>"$copy.lock"
        flock 8
        [ -f "$copy/.tavrin-ready" ] && [ "$(cat "$copy/.tavrin-ready")" = "$stamp" ] && exit 0
        WINEPREFIX=$copy tavrin_end_wineserver
        rm -rf "$copy" && cp -a "$base" "$copy" && rm -f "$copy/.tavrin-ready" || exit
        local hex
        hex=$(printf '%08x' "$dpi")
        # The fonts' and the system's LogPixels, and the user's own under Control Panel\Desktop
        # (after the key's #time line).
        sed -i 's/^"LogPixels"=dword:.*/"LogPixels"=dword:'"$hex"'/' "$copy/system.reg" "$copy/user.reg" &&
            sed -i '/^\[Control Panel\\\\Desktop\]/{n;a "LogPixels"=dword:'"$hex"'
}' "$copy/user.reg" || exit
        [ "$(cat "$copy/system.reg" "$copy/user.reg" | grep -c '^"LogPixels"=dword:'"$hex")" = 3 ] || { echo "wine-prefix: cannot set LogPixels in $copy" >&2; exit 1; }
        printf '%s\n' "$stamp" >"$copy/.tavrin-ready"
    )
}

# Makes WINEPREFIX-LOCALE, a copy of the finished WINEPREFIX for runs in another locale
# (ja_JP.UTF-8: code page 932, a Japanese dialog font), and makes it WINEPREFIX; Wine reads the
# locale from LC_ALL and LANG, which are set to it. Wine rewrites a prefix's font settings
# whenever its locale changes, so each locale keeps a copy of its own.
tavrin_use_locale_prefix() {
    local locale=$1 base=$WINEPREFIX copy=$WINEPREFIX-$1 stamp
    case $locale in '' | *[!A-Za-z0-9_.@-]*) echo "wine-prefix: not a locale name: '$locale'" >&2; return 1 ;; esac
    stamp="$(cat "$base/.tavrin-ready"), locale $locale"
    export WINEPREFIX=$copy LC_ALL=$locale LANG=$locale
    [ -f "$copy/.tavrin-ready" ] && [ "$(cat "$copy/.tavrin-ready")" = "$stamp" ] && return 0
    (
        exec 8>>"$copy.lock"
        flock 8
        [ -f "$copy/.tavrin-ready" ] && [ "$(cat "$copy/.tavrin-ready")" = "$stamp" ] && exit 0
        WINEPREFIX=$copy tavrin_end_wineserver
        rm -rf "$copy" && cp -a "$base" "$copy" && printf '%s\n' "$stamp" >"$copy/.tavrin-ready"
    )
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -eu
    prefix=
    if [ "${1:-}" = --prefix ]; then
        prefix=${2:?--prefix needs a folder}
    fi
    tavrin_wine_environment "$prefix"
    tavrin_ensure_prefix
    echo "$WINEPREFIX"
fi
