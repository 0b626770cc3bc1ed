#!/bin/bash
# The keyboard after dialogs on a real X server, with no window manager and (when openbox is
# installed) with one: the program is started on a copy of a SubRip file and driven by xdotool with
# the pointer outside its window, so keys reach it only through the keyboard focus.
# Usage: keyboard_x11.sh PROGRAM FIXTURE   (runs itself under xvfb-run)
set -u
PROGRAM=$1
FIXTURE=$2
if [ -z "${CW_UNDER_XVFB:-}" ]; then
    exec env CW_UNDER_XVFB=1 xvfb-run -a -s '-screen 0 1024x768x24' bash "$0" "$@"
fi

WORK=$(mktemp -d)
trap 'kill $APP ${WM:-} 2>/dev/null; rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_CACHE_HOME=$WORK/cache XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
FAILED=0

focused() { xdotool getwindowfocus getwindowname 2>/dev/null; }

# Waits until the focused window's name is the one given.
expect_focus() {
    local want=$1 what=$2
    for _ in $(seq 1 50); do
        [ "$(focused)" = "$want" ] && return 0
        sleep 0.1
    done
    echo "FAIL ($MODE): $what: the keyboard is on \"$(focused)\", not \"$want\""
    FAILED=1
    return 1
}

run() {
    MODE=$1
    cp "$FIXTURE" "$WORK/four.srt"
    # Qt's painting log names every widget drawn.
    QT_LOGGING_RULES="qt.widgets.painting=true" "$PROGRAM" "$WORK/four.srt" >"$WORK/$MODE.log" 2>&1 &
    APP=$!
    local main="four.srt - Cuewright"
    expect_focus "$main" "start" || return
    # Active before its first paint: the keyboard's arrival paints the rows no second time.
    sleep 0.5
    local drawn
    drawn=$(grep -c 'Drawing .* of TSubtitleGrid' "$WORK/$MODE.log")
    [ "$drawn" = 1 ] || { echo "FAIL ($MODE): the rows were painted $drawn times at start, not once"; FAILED=1; }
    xdotool mousemove 1020 765
    # Open, cancelled with Escape: the window has the keys again, and Ctrl+O answers at once.
    xdotool key ctrl+o && expect_focus "Open subtitle" "Ctrl+O" || return
    xdotool key Escape && expect_focus "$main" "after the open dialog"
    xdotool key ctrl+o && expect_focus "Open subtitle" "Ctrl+O after the open dialog" || return
    xdotool key Escape && expect_focus "$main" "after the open dialog again"
    # Save As, cancelled; letters typed then land in the grid, never in a subtitle's text.
    xdotool key ctrl+shift+s && expect_focus "Save subtitle" "Shift+Ctrl+S" || return
    xdotool key Escape && expect_focus "$main" "after the save dialog"
    xdotool type --delay 30 "zz"
    sleep 0.3
    expect_focus "$main" "typed letters changed nothing (no modified mark)"
    # Close subtitle: the window keeps the keys.
    xdotool key ctrl+w && expect_focus "Cuewright" "Ctrl+W"
    xdotool key ctrl+o && expect_focus "Open subtitle" "Ctrl+O after closing" || return
    xdotool key Escape && expect_focus "Cuewright" "after the open dialog on the closed document"
    kill $APP 2>/dev/null
    wait $APP 2>/dev/null
    cmp -s "$FIXTURE" "$WORK/four.srt" || { echo "FAIL ($MODE): the file changed"; FAILED=1; }
}

run bare
if command -v openbox >/dev/null; then
    openbox >"$WORK/openbox.log" 2>&1 &
    WM=$!
    sleep 1
    run openbox
fi
exit $FAILED
