#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What an idle session costs on the Wayland desktops, and how fast its holes
# follow a moved window, side by side with the X11 desktop in one run: a
# real session (session_load, the whole application as the program composes
# it) with one allowed program.
#
#   benchmarks/wayland-session-benchmark.sh [BUILD] [--desktops "x11 sway_1_7 sway_1_10 kwin_5_27 kwin_6_3 gnome_shell_48"]
#       [--samples 3] [--idle-seconds 30] [--moves 30]
#
# BUILD is a build folder of this project (default: build); it holds
# benchmarks/session_cost_probe, which starts each compositor headless as the
# Wayland test bed does (sway 1.7 and KWin 5.27 of Debian 12; sway 1.10 and
# KWin 6.3 and GNOME Shell 48 (with Vesk's extension) of the Debian 13 root,
# scripts/debian13-root.sh --mount) and does
# the measuring; the X11 desktop is openbox on an Xvfb of the same size
# (1280×720) that this script starts. A desktop that cannot run here prints
# its reason and is left out. Run as root (the compositors run as nobody).
# Per desktop and sample, one row:
#   - compositor_idle%: the compositor alone with the program shown (its
#     processes; under KWin also the Xvfb it draws into; on X11 the server
#     and openbox), share of one core over --idle-seconds, from the
#     scheduler's account of each thread (to the nanosecond);
#   - vesk%, compositor%: Vesk and the compositor over as long in an idle
#     session; above%: the compositor above its own idle; reports: the
#     desktop's reports of its windows that Vesk heard meanwhile;
#   - report_ms: median time from asking the desktop to move the program's
#     window (sway's `move position`, a KWin script, GNOME Shell's Eval,
#     xdotool through openbox)
#     to Vesk's hearing of the desktop's report of it (sway tells no such
#     move: Vesk reads its tree again while a floating window is shown);
#   - holes_ms, holes_p90_ms: from Vesk's hearing of the report to the new
#     holes sent (the overlay's surfaces committed; on X11 the panels'
#     shapes set), median and p90 over --moves moves; missed: moves no report
#     came for within 3 s.
# Not part of the test suite: about 2 × idle-seconds + 20 s per row.
set -u

build=build
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    build=$1
    shift
fi
desktops="x11 sway_1_7 sway_1_10 kwin_5_27 kwin_6_3 gnome_shell_48"
samples=3
idle=30
moves=30
while [ $# -gt 0 ]; do
    case "$1" in
    --desktops) desktops=$2; shift 2 ;;
    --samples) samples=$2; shift 2 ;;
    --idle-seconds) idle=$2; shift 2 ;;
    --moves) moves=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
probe=$build/benchmarks/session_cost_probe
for tool in Xvfb openbox xdotool "$probe"; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    wait 2>/dev/null
    wm_pid=''
    server_pid=''
}
trap 'cleanup; rm -rf "$work"' EXIT

start_x11() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    server_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    export HOME=$work/home XDG_CONFIG_HOME=$work/config
    mkdir -p "$HOME" "$XDG_CONFIG_HOME"
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
}

measure() { # desktop
    if [ "$1" = x11 ]; then
        start_x11
        "$probe" --desktop x11 --pids "$server_pid,$wm_pid" --idle-seconds "$idle" --moves "$moves"
        cleanup
    else
        "$probe" --desktop "$1" --idle-seconds "$idle" --moves "$moves"
    fi
}

format='%-10s %6s %16s %7s %11s %7s %8s %10s %9s %13s %7s\n'
# shellcheck disable=SC2059
printf "$format" desktop sample compositor_idle% vesk% compositor% above% reports report_ms holes_ms holes_p90_ms \
    missed
for sample in $(seq "$samples"); do
    for desktop in $desktops; do
        out=$(measure "$desktop")
        row=$(echo "$out" | awk '$1 == "cost" { $1 = ""; $2 = ""; print; exit }')
        if [ -n "$row" ]; then
            # shellcheck disable=SC2086,SC2059
            printf "$format" "$desktop" "$sample" $row
        else
            printf '%-10s %6s %s\n' "$desktop" "$sample" "$(echo "$out" | tail -1)"
        fi
    done
done
