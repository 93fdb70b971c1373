#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Vesk and runs the whole test suite headless.
#
# With --sanitize it builds into its own folder (build-sanitize/, or
# $VESK_SANITIZE_BUILD_DIR) with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the suite there (all but what sanitizer_leaves_out names), leak
# checks included: the first finding ends the test that met it, with its stack. Qt and the system libraries are not
# instrumented; what they alone leak is suppressed in tests/sanitizers/.
#
# With --all (what CI runs, and the default when CI=true) it does both: the
# sanitizer build goes on, at a low priority, while the normal suite runs, and
# the sanitizer suite follows. It fails when either suite fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
normal_build="${VESK_BUILD_DIR:-$root/build}"
sanitize_build="${VESK_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
reports="$sanitize_build/sanitizer-reports"
suppressions="$root/tests/sanitizers"
export QT_QPA_PLATFORM=offscreen
# CTest gives each test its environment, the input watchdog's longer
# fail-open time included, and its time limit (cmake/VeskTargets.cmake).

build_normal() {
  "$root/scripts/build.sh"
}

build_sanitize() {
  if [ ! -f "$sanitize_build/build.ninja" ]; then
    # -O1 with line tables only: what the sanitizers and their stack traces
    # need, at a fraction of the normal build's compile time.
    cmake -S "$root" -B "$sanitize_build" -G Ninja -DVESK_SANITIZE=address,undefined \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  fi
  cmake --build "$sanitize_build"
}

# What an earlier run left there would otherwise be named as this run's.
forget_failed_tests() {
  rm -f "$1/Testing/Temporary/LastTestsFailed.log"
}

run_normal_suite() {
  forget_failed_tests "$normal_build"
  ctest --test-dir "$normal_build" --output-on-failure -j "$(nproc)"
}

# The sanitizers look for faults in Vesk's own memory, which the same code
# meets under any window manager and in any one kill: the X11 tests run under
# openbox only (the normal suite runs them under all five), the Wayland tests
# under sway 1.7 and GNOME Shell, whose side of Vesk is code of its own (the
# normal suite runs them under every compositor), and the sweeps that kill and relaunch Vesk at every moment run in the normal
# suite alone.
sanitizer_leaves_out='/(xfwm4|i3|mutter|kwin)( |$)|/(sway_1_10|kwin_5_27|kwin_6_3)( |$)|KillSweepTest|KillRecoverySweepTest'

# The Wayland tests try the newer compositors of a Debian 13 root too: made
# once per machine (a few minutes, from Debian's archive), mounted before each
# run (quick). It takes root's rights; without them, or offline on a machine
# that has no root yet, those tests skip, saying so. CI must try them: there a
# root that cannot be made fails the run.
prepare_debian13_root() {
  if [ "$(id -u)" -eq 0 ]; then
    if ! "$root/scripts/debian13-root.sh" --mount > /dev/null; then
      echo "No Debian 13 root: the tests under sway 1.10, KWin 6.3 and GNOME Shell 48 skip." >&2
      [ "${CI:-}" != "true" ]
    fi
  elif [ "${CI:-}" = "true" ]; then
    echo "CI runs as root, to make the Debian 13 root for the tests under sway 1.10, KWin 6.3 and GNOME Shell 48." >&2
    return 1
  fi
}

run_sanitize_suite() {
  # Every finding is also written to a file of its own in the build folder,
  # so that one in a process whose status no test reads (a vesk a test
  # started and ended, say) still fails the suite.
  rm -rf "$reports" && mkdir -p "$reports"
  forget_failed_tests "$sanitize_build"
  local status=0
  ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:log_path=$reports/asan" \
  LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp:log_path=$reports/ubsan" \
    ctest --test-dir "$sanitize_build" --output-on-failure -j "$(nproc)" -E "$sanitizer_leaves_out" || status=$?
  if [ -n "$(ls -A "$reports")" ]; then
    echo "Sanitizer findings (in $reports):" >&2
    cat "$reports"/* >&2
    status=1
  fi
  return $status
}

name_failed_tests() {
  local suite=$1 build=$2 status=$3
  local failed="$build/Testing/Temporary/LastTestsFailed.log"
  if [ "$status" -ne 0 ] && [ -s "$failed" ]; then
    echo "$suite, failed tests:"
    sed 's/^/  /' "$failed"
  fi
}

# CI runs both suites.
mode="${1:-}"
if [ -z "$mode" ] && [ "${CI:-}" = true ]; then
  mode=--all
fi

case "$mode" in
  "")
    build_normal
    prepare_debian13_root
    run_normal_suite
    ;;
  --sanitize)
    "$root/scripts/deps.sh"
    build_sanitize
    prepare_debian13_root
    run_sanitize_suite
    ;;
  --all)
    build_normal
    mkdir -p "$sanitize_build"
    # Below the normal suite's priority: its tests wait on real servers, and a
    # build that takes the machine from them makes them the longest path.
    (renice -n 19 -p $BASHPID > /dev/null; build_sanitize) > "$sanitize_build/build.log" 2>&1 &
    sanitize_builder=$!
    prepare_debian13_root
    normal=0
    run_normal_suite || normal=$?
    if ! wait $sanitize_builder; then
      cat "$sanitize_build/build.log" >&2
      echo "The sanitizer build failed." >&2
      exit 1
    fi
    tail -n 1 "$sanitize_build/build.log"
    sanitize=0
    run_sanitize_suite || sanitize=$?
    # The sanitizer suite's output comes after the normal suite's: name what
    # failed once more at the very end, where a reader of the tail sees it.
    name_failed_tests "Normal suite" "$normal_build" $normal
    name_failed_tests "Sanitizer suite" "$sanitize_build" $sanitize
    echo "Normal suite: $([ $normal -eq 0 ] && echo passed || echo FAILED)." \
         "Sanitizer suite: $([ $sanitize -eq 0 ] && echo passed || echo FAILED)."
    [ $normal -eq 0 ] && [ $sanitize -eq 0 ]
    ;;
  *)
    echo "usage: scripts/test.sh [--sanitize | --all]" >&2
    exit 2
    ;;
esac
