#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The processor share of Vesk's screens at rest, side by side for two
# builds, on a real X server with a real window manager.
#
#   benchmarks/idle-setup-screen.sh [--seconds N] [--samples N] [--warm-up N] \
#       [--managers "openbox xfwm4"] BASELINE_VESK NEW_VESK
#
# For each window manager (openbox, and xfwm4 with its compositor on under a
# session bus of its own; mutter and kwin, each under a bus of its own, when
# asked for) it starts Xvfb (1280×800) and the manager, then, for each of
# the two programs in turn, starts it on that display, waits
# until its main window (the setup screen) is shown, lets it settle for the
# warm-up and reads the processor time of Vesk and of the X server from
# /proc/<pid>/stat (user + system) over the measured seconds, as many times
# as the samples say: with the window shown, with it minimised, and, after a
# session, with the reflection card over the setup screen, first as it comes,
# then with its note field open (its caret blinking). It prints the
# share of one core each took. Not part of the test suite; needs Xvfb,
# openbox, xfwm4 (mutter, kwin_x11), dbus-run-session, xdotool, xprop,
# xwininfo and xlogo.
#
# Each start of Vesk gets a fresh temporary home (HOME and the XDG folders),
# with the first-run analytics notice marked as read (the screen shows
# "ENTER VESK" and nothing covers it), so the benchmark never reads or
# writes the user's data or settings, and
# every network endpoint Vesk knows points at a closed port on 127.0.0.1.
# The session that brings the reflection card allows xlogo (a desktop entry
# in that home), by typing into the search field and clicking the result's
# row and "ENTER VESK" at their places in the 360 × 440 main window, and
# lasts 5 seconds (the home's default duration).
set -euo pipefail

seconds=25
samples=1
warmUp=5
managers="openbox xfwm4"
while [[ $# -gt 0 ]]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --samples) samples="$2"; shift 2 ;;
        --warm-up) warmUp="$2"; shift 2 ;;
        --managers) managers="$2"; shift 2 ;;
        -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
        *) break ;;
    esac
done
if [[ $# -ne 2 ]]; then
    echo "usage: $0 [--seconds N] [--samples N] [--warm-up N] [--managers \"openbox xfwm4\"] BASELINE_VESK NEW_VESK" >&2
    exit 2
fi
declare -A programs=([baseline]="$(realpath "$1")" [new]="$(realpath "$2")")
for build in baseline new; do
    [[ -x "${programs[$build]}" ]] || { echo "not a program: ${programs[$build]}" >&2; exit 2; }
done

work="$(mktemp -d -t vesk-idle-setup.XXXXXX)"
serverPid=""
managerPid=""
veskPid=""
cleanup() {
    for pid in $veskPid $managerPid $serverPid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ticks="$(getconf CLK_TCK)"

# user + system time of a process, in clock ticks.
processTicks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Waits up to $2 seconds for the command in $1 to succeed.
waitFor() {
    local command="$1" limit="$2" waited=0
    until eval "$command" >/dev/null 2>&1; do
        sleep 0.1
        waited=$((waited + 1))
        if (( waited > limit * 10 )); then
            return 1
        fi
    done
}

freeDisplay() {
    local n=90
    while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do
        n=$((n + 1))
    done
    echo "$n"
}

startServer() {
    local manager="$1"
    display=":$(freeDisplay)"
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -nocursor >"$work/xvfb.log" 2>&1 &
    serverPid=$!
    waitFor "xprop -display $display -root >/dev/null" 30 || { echo "Xvfb did not start" >&2; exit 1; }
    case "$manager" in
        openbox) DISPLAY="$display" openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
        xfwm4) DISPLAY="$display" HOME="$work/wm-home" dbus-run-session -- \
                   xfwm4 --compositor=on --sm-client-disable >"$work/wm.log" 2>&1 & ;;
        mutter) DISPLAY="$display" HOME="$work/wm-home" GSETTINGS_BACKEND=memory dbus-run-session -- \
                    mutter --x11 --replace --sm-disable >"$work/wm.log" 2>&1 & ;;
        kwin) DISPLAY="$display" HOME="$work/wm-home" dbus-run-session -- kwin_x11 --replace >"$work/wm.log" 2>&1 & ;;
        *) echo "unknown window manager: $manager" >&2; exit 2 ;;
    esac
    managerPid=$!
    waitFor "xprop -display $display -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" 30 \
        || { echo "$manager did not start" >&2; exit 1; }
}

stopServer() {
    kill "$managerPid" 2>/dev/null || true
    kill "$serverPid" 2>/dev/null || true
    wait "$managerPid" "$serverPid" 2>/dev/null || true
    managerPid=""
    serverPid=""
}

# Starts Vesk in a fresh home on the display and waits for its main window.
startVesk() {
    local program="$1" home
    home="$(mktemp -d -p "$work" home.XXXXXX)"
    mkdir -p "$home/config" "$home/data" "$home/cache" "$home/state" "$home/runtime"
    chmod 700 "$home/runtime"
    # The first-run analytics notice already read: the screen shows "ENTER VESK".
    mkdir -p "$home/config/Vesk" "$home/data/applications"
    printf '{\n    "vesk.analyticsNoticeShown": true,\n    "vesk.defaultDurationSeconds": 5\n}\n' \
        >"$home/config/Vesk/de.pelko.vesk.json"
    printf '[Desktop Entry]\nType=Application\nName=Xlogo\nExec=xlogo\n' >"$home/data/applications/xlogo.desktop"
    env DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$home" \
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" VESK_LOGS_DIR="$home/logs" \
        VESK_ANALYTICS_BASE_URL="http://127.0.0.1:9/" VESK_BUG_REPORT_ENDPOINT="http://127.0.0.1:9/" \
        VESK_UPDATE_FEED_URL="http://127.0.0.1:9/feed.xml" no_proxy="*" \
        "$program" >"$home/stdout.log" 2>"$home/stderr.log" &
    veskPid=$!
    waitFor "DISPLAY=$display xdotool search --onlyvisible --pid $veskPid" 60 \
        || { echo "Vesk showed no window: $(cat "$home/stderr.log")" >&2; exit 1; }
    window="$(DISPLAY=$display xdotool search --onlyvisible --pid "$veskPid" | head -1)"
}

stopVesk() {
    kill "$veskPid" 2>/dev/null || true
    waitFor "! kill -0 $veskPid" 10 || kill -9 "$veskPid" 2>/dev/null || true
    wait "$veskPid" 2>/dev/null || true
    veskPid=""
}

# Prints "vesk% x%" over the measured seconds.
measure() {
    local vesk0 server0 vesk1 server1
    vesk0="$(processTicks "$veskPid")"
    server0="$(processTicks "$serverPid")"
    sleep "$seconds"
    vesk1="$(processTicks "$veskPid")"
    server1="$(processTicks "$serverPid")"
    awk -v v="$((vesk1 - vesk0))" -v x="$((server1 - server0))" -v t="$ticks" -v s="$seconds" \
        'BEGIN { printf "%.1f %.1f", 100 * v / t / s, 100 * x / t / s }'
}

mapState() {
    DISPLAY="$display" xwininfo -id "$window" | awk '/Map State:/ { print $3 }'
}

# Runs a 5-second session with xlogo allowed from the setup screen and waits
# until the main window is back with the reflection card over it.
showReflectionCard() {
    DISPLAY="$display" xdotool type --window "$window" --delay 50 Xlogo
    sleep 1
    DISPLAY="$display" xdotool mousemove --window "$window" 180 127 click 1 # the search result's row
    sleep 1
    DISPLAY="$display" xdotool mousemove --window "$window" 180 298 click 1 # "ENTER VESK"
    waitFor '[[ "$(mapState)" != IsViewable ]]' 30 || { echo "no session started" >&2; exit 1; }
    waitFor '[[ "$(mapState)" == IsViewable ]]' 60 || { echo "the main window did not come back" >&2; exit 1; }
}

# Measures the samples of a state into the rows.
measureState() {
    local manager="$1" build="$2" state="$3" sample veskShare serverShare
    for ((sample = 1; sample <= samples; sample++)); do
        read -r veskShare serverShare <<<"$(measure)"
        rows+=("$manager $build $state $veskShare $serverShare")
    done
}

rows=()
for manager in $managers; do
    startServer "$manager"
    for build in baseline new; do
        startVesk "${programs[$build]}"
        sleep "$warmUp"
        measureState "$manager" "$build" shown
        DISPLAY="$display" xdotool windowminimize --sync "$window" || true
        sleep 1
        measureState "$manager" "$build" minimised
        stopVesk
        startVesk "${programs[$build]}"
        sleep 1
        showReflectionCard
        sleep "$warmUp"
        measureState "$manager" "$build" reflection
        DISPLAY="$display" xdotool mousemove --window "$window" 80 276 click 1 # "Add a note"
        sleep 1
        measureState "$manager" "$build" note
        stopVesk
    done
    stopServer
done

printf '\nScreens at rest, %s s a sample after %s s, share of one core\n\n' "$seconds" "$warmUp"
printf '%-8s %-9s %-10s %7s %7s\n' "manager" "build" "window" "Vesk %" "X %"
for row in "${rows[@]}"; do
    read -r manager build state veskShare serverShare <<<"$row"
    printf '%-8s %-9s %-10s %7s %7s\n' "$manager" "$build" "$state" "$veskShare" "$serverShare"
done
