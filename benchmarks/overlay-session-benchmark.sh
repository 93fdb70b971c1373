#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What an idle session's overlay costs, and how fast its holes follow a
# window, for two builds side by side in one run: a real session on the X11
# desktop of an Xvfb with a real window manager, xlogo as the one allowed
# program.
#
#   benchmarks/overlay-session-benchmark.sh BASELINE_BUILD NEW_BUILD \
#       [--wms "openbox xfwm4"] [--layouts "1080p dual 4k"] [--idle-seconds 30] [--moves 50] [--drag-seconds 8]
#
# Each BUILD is a build folder of this project (it holds
# benchmarks/session_load); the probe comes from NEW_BUILD. Needs Xvfb,
# openbox, xfwm4, dbus-run-session and xlogo. For each window manager
# (openbox; xfwm4 with its compositor on) and layout (one 1920×1080 display;
# two 1920×1080 monitors side by side, RandR monitors of one screen; one
# 3840×2160 display) it starts a server and the manager, then runs each
# build's application with a session of xlogo (`session_load --desktop x11`,
# the application as the program composes it, in real time) and measures:
#   - idle: the share of one core of Vesk and of the X server over
#     --idle-seconds while nothing on the screen changes;
#   - latency: the window moved back and forth --moves times (as a pager
#     moves it), each time until the overlay's shape changed (ShapeNotify):
#     median and p90 in milliseconds, and the window manager's share (the
#     median time until the moved frame's ConfigureNotify);
#   - drag: the window dragged by its title bar (XTEST: the button held
#     down and the pointer moved at 60 moves a second for --drag-seconds;
#     the window manager moves the window): the overlay's shape changes per
#     move and the share of one core of Vesk and the X server.
# The application's own test clients (session_load starts the default
# scenario's programs beside the allowed one) are ended once the session
# runs, so that only xlogo is on the desktop while it is measured.
# Prints one table row per build, window manager and layout. Not part of the
# test suite: it takes about a minute per row.
set -u

baseline=${1:?baseline build folder}
new=${2:?new build folder}
shift 2
wms="openbox xfwm4"
layouts="1080p dual 4k"
idle=30
moves=50
drag=8
while [ $# -gt 0 ]; do
    case "$1" in
    --wms) wms=$2; shift 2 ;;
    --layouts) layouts=$2; shift 2 ;;
    --idle-seconds) idle=$2; shift 2 ;;
    --moves) moves=$2; shift 2 ;;
    --drag-seconds) drag=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
probe=$new/benchmarks/overlay_hole_probe
for tool in Xvfb openbox xfwm4 dbus-run-session xlogo "$probe" "$baseline/benchmarks/session_load" \
    "$new/benchmarks/session_load"; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
wm_pid=
logo_pid=
cleanup() {
    [ -n "$logo_pid" ] && kill "$logo_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill -- -"$wm_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    wait 2>/dev/null
    logo_pid= wm_pid= server_pid=
}
trap 'cleanup; rm -rf "$work"' EXIT

start_desktop() { # wm layout
    local size=1920x1080
    [ "$2" = dual ] && size=3840x1080
    [ "$2" = 4k ] && size=3840x2160
    mkdir -p "$work/fb"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -fbdir "$work/fb" -nolisten tcp 3>"$work/display" 2>/dev/null &
    server_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
    if [ "$2" = dual ]; then
        "$probe" monitors 1920x1080+0+0 1920x1080+1920+0 || { echo "monitors failed" >&2; return 1; }
    fi
    export HOME=$work/home XDG_CONFIG_HOME=$work/config
    mkdir -p "$HOME" "$XDG_CONFIG_HOME"
    if [ "$1" = openbox ]; then
        setsid openbox --sm-disable >/dev/null 2>&1 &
    else
        setsid dbus-run-session -- xfwm4 --compositor=on --sm-client-disable >/dev/null 2>&1 &
    fi
    wm_pid=$!
    sleep 2
    xlogo -geometry 400x300+300+300 &
    logo_pid=$!
    sleep 1
}

# One build's session on the running desktop: prints "idle_vesk idle_x median p90 wm_median missed drag_vesk drag_x shapes/move moved".
measure_build() { # build
    local data=$work/data.$RANDOM
    mkdir -p "$data/applications"
    printf '[Desktop Entry]\nType=Application\nName=xlogo\nExec=xlogo\nStartupWMClass=XLogo\n' \
        >"$data/applications/xlogo.desktop"
    QT_QPA_PLATFORM=xcb XDG_DATA_HOME=$data XDG_DATA_DIRS=$data/none GSETTINGS_BACKEND=memory XDG_CURRENT_DESKTOP= \
        VESK_LOGS_DIR=$data/logs setsid "$1/benchmarks/session_load" --desktop x11 --apps xlogo \
        --warm-up 1 --seconds 600 >"$data/out" 2>&1 &
    local vesk=$!
    if ! "$probe" wait-overlay --pid "$vesk" --seconds 60; then
        echo "no overlay: $(cat "$data/out")" >&2
        kill -KILL -- -"$vesk" 2>/dev/null; wait "$vesk" 2>/dev/null
        return 1
    fi
    pkill -KILL -P "$vesk" 2>/dev/null
    sleep 3
    local idle_out latency_out drag_out
    idle_out=$("$probe" cpu "$vesk" "$server_pid" --seconds "$idle")
    latency_out=$("$probe" latency --pid "$vesk" --class XLogo --moves "$moves")
    drag_out=$("$probe" drag --pid "$vesk" --class XLogo --seconds "$drag" --cpu "$vesk" "$server_pid")
    kill -KILL -- -"$vesk" 2>/dev/null
    wait "$vesk" 2>/dev/null
    field() { echo "$1" | awk -v k="$2" -v n="${3:-2}" '$1 == k { print $n; exit }'; }
    local idle_vesk idle_x drag_vesk drag_x
    idle_vesk=$(echo "$idle_out" | awk -v p="$vesk" '$2 == p { print $3 }')
    idle_x=$(echo "$idle_out" | awk -v p="$server_pid" '$2 == p { print $3 }')
    drag_vesk=$(echo "$drag_out" | awk -v p="$vesk" '$1 == "drag_cpu" && $2 == p { print $3 }')
    drag_x=$(echo "$drag_out" | awk -v p="$server_pid" '$1 == "drag_cpu" && $2 == p { print $3 }')
    local dmoves dshapes
    dmoves=$(field "$drag_out" drag_moves)
    dshapes=$(field "$drag_out" drag_shape_changes)
    printf '%s %s %s %s %s %s %s %s %s %s\n' "$idle_vesk" "$idle_x" "$(field "$latency_out" latency_median_ms)" \
        "$(field "$latency_out" latency_p90_ms)" "$(field "$latency_out" manager_median_ms)" \
        "$(field "$latency_out" latency_missed)" "$drag_vesk" "$drag_x" \
        "$(awk -v s="${dshapes:-0}" -v m="${dmoves:-1}" 'BEGIN { printf "%.2f", s / m }')" \
        "$(field "$drag_out" drag_window_moved)"
}

printf '%-8s %-6s %-9s %9s %7s %10s %8s %7s %6s %10s %8s %12s %5s\n' wm layout build "vesk%" "x%" "median_ms" \
    "p90_ms" "wm_ms" missed "drag_vesk%" "drag_x%" shapes/move moved
for wm in $wms; do
    for layout in $layouts; do
        start_desktop "$wm" "$layout" || { cleanup; continue; }
        for side in baseline new; do
            build=$baseline
            [ $side = new ] && build=$new
            if row=$(measure_build "$build"); then
                # shellcheck disable=SC2086
                printf '%-8s %-6s %-9s %9s %7s %10s %8s %7s %6s %10s %8s %12s %5s\n' "$wm" "$layout" "$side" $row
            else
                printf '%-8s %-6s %-9s failed\n' "$wm" "$layout" "$side"
            fi
        done
        cleanup
    done
done
