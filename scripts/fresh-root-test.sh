#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole test suite on a fresh Debian 12, as a newcomer's machine has
# it: a minimal bookworm made with debootstrap in a temporary folder, this
# checkout's HEAD (git archive) copied in, only what scripts/deps.sh installs,
# then scripts/test.sh RUNS times in a row (default 3), each run's result and
# duration reported. Needs root.
#
#   scripts/fresh-root-test.sh [RUNS]
#
# The tests run in namespaces of their own: proc, sys, dev, a private
# dev/pts and dev/shm mounted for them alone, a network with only the
# loopback, and the root's own /tmp and /root; nothing of the host's /tmp or
# home is shared. Every mount vanishes with its namespace, and the root is
# removed at the end. The logs of the runs stay in a folder named at the end.
#
# Environment:
#   DEBIAN_MIRROR           the Debian archive (default: the one this machine's
#                           apt sources name, else http://deb.debian.org/debian)
#   DEBIAN_SECURITY_MIRROR  the security archive (likewise, debian-security)
#   VESK_FRESH_ROOT_SOURCE  "worktree" copies the work tree as it is (tracked
#                           and untracked files git does not ignore) instead of HEAD
#   VESK_FRESH_ROOT_CCACHE  a ccache folder to build with: ccache is installed
#                           in the root after scripts/deps.sh and the folder is
#                           mounted there; the caller's CCACHE_* settings apply
#   VESK_FRESH_ROOT_PARENT  where the root is made (default /var/tmp)
#   VESK_FRESH_ROOT_LOGS    where the runs' logs go (default a new folder in /tmp)
set -euo pipefail
checkout="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-3}"

if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fresh-root-test.sh [RUNS]" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/fresh-root-test.sh needs root (debootstrap, chroot, mounts)." >&2
  exit 2
fi

# The first archive of that name this machine's apt sources use.
machine_archive() {
  local name="$1"
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null \
    | grep -E '^[[:space:]]*(deb|URIs:)[[:space:]]' \
    | grep -oE "https?://[^[:space:]]+/${name}/?([[:space:]]|\$)" | head -n 1 | tr -d '[:space:]' || true
}
mirror="${DEBIAN_MIRROR:-$(machine_archive debian)}"
mirror="${mirror:-http://deb.debian.org/debian}"
security="${DEBIAN_SECURITY_MIRROR:-$(machine_archive debian-security)}"
security="${security:-http://deb.debian.org/debian-security}"
ccache_dir="${VESK_FRESH_ROOT_CCACHE:-}"

if ! command -v debootstrap > /dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap > /dev/null
fi

root="$(mktemp -d "${VESK_FRESH_ROOT_PARENT:-/var/tmp}/vesk-fresh-root.XXXXXX")"
logs="${VESK_FRESH_ROOT_LOGS:-$(mktemp -d /tmp/vesk-fresh-root-logs.XXXXXX)}"
mkdir -p "$logs"

cleanup() {
  # Every mount lives in a namespace that has ended; one still seen here
  # would take the host's files with the root, so the root stays then.
  if grep -q " $root/" /proc/mounts; then
    echo "$root is still mounted; left in place." >&2
  else
    rm -rf "$root"
  fi
}
trap cleanup EXIT

# Runs a command in the root, in a mount, PID, IPC and UTS namespace of its
# own (every process the command leaves is ended with it). With --offline the
# network is the loopback alone.
in_root() {
  local offline=""
  if [ "$1" = --offline ]; then
    offline=--net
    shift
  fi
  local environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
                     USER=root LOGNAME=root SHELL=/bin/bash TERM="${TERM:-dumb}")
  if [ -n "$ccache_dir" ]; then
    while IFS= read -r setting; do environment+=("$setting"); done < <(env | grep '^CCACHE_' || true)
    environment+=(CCACHE_DIR=/ccache CCACHE_BASEDIR=/work CCACHE_NOHASHDIR=1 CCACHE_COMPILERCHECK=content)
  fi
  unshare --mount --pid --ipc --uts --fork --kill-child $offline /bin/bash -euc '
    root="$1" ccache_dir="$2" offline="$3"; shift 3
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    if [ -n "$ccache_dir" ]; then
      mkdir -p "$root/ccache"
      mount --bind "$ccache_dir" "$root/ccache"
    fi
    if [ -n "$offline" ]; then ip link set lo up; fi
    # This shell is the namespace'"'"'s first process: it waits for the command
    # and, as an init does, collects every process the command leaves behind.
    chroot "$root" /usr/bin/env -i "$@" &
    wait $!
  ' in-root "$root" "$ccache_dir" "$offline" "${environment[@]}" "$@"
}

started=$(date +%s)
echo "Making a fresh Debian 12 (bookworm, minbase) in $root from $mirror"
unshare --mount debootstrap --variant=minbase bookworm "$root" "$mirror" > "$logs/debootstrap.log" 2>&1 \
  || { tail -n 20 "$logs/debootstrap.log" >&2; exit 1; }
cat > "$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Packages are installed in the root, their services are not started.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

mkdir -p "$root/work/vesk"
if [ "${VESK_FRESH_ROOT_SOURCE:-}" = worktree ]; then
  echo "Copying the work tree of $checkout"
  git -C "$checkout" ls-files -z --cached --others --exclude-standard \
    | (cd "$checkout" && xargs -0 tar --ignore-failed-read -cf - --) | tar -xf - -C "$root/work/vesk"
else
  echo "Copying $(git -C "$checkout" rev-parse --short HEAD) of $checkout"
  git -C "$checkout" archive --format=tar HEAD | tar -xf - -C "$root/work/vesk"
fi

echo "Installing what scripts/deps.sh installs"
in_root /work/vesk/scripts/deps.sh > "$logs/deps.log" 2>&1 || { tail -n 30 "$logs/deps.log" >&2; exit 1; }
if [ -n "$ccache_dir" ]; then
  echo "Building with ccache ($ccache_dir)"
  in_root /bin/bash -euc '
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ccache > /dev/null
    cmake -S /work/vesk -B /work/vesk/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache > /dev/null
  ' >> "$logs/deps.log" 2>&1 || { tail -n 30 "$logs/deps.log" >&2; exit 1; }
fi
echo "The root is ready after $(( $(date +%s) - started )) s; logs in $logs"

failed=0
summary=()
for run in $(seq 1 "$runs"); do
  log="$logs/run-$run.log"
  begin=$(date +%s)
  status=0
  in_root --offline /bin/bash -c 'cd /work/vesk && scripts/test.sh' > "$log" 2>&1 || status=$?
  seconds=$(( $(date +%s) - begin ))
  counts="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)"
  line="Run $run: $([ $status -eq 0 ] && echo passed || echo "FAILED (status $status)"), $((seconds / 60))m$((seconds % 60))s: ${counts:-no test summary, see $log}"
  echo "$line"
  summary+=("$line")
  if [ $status -ne 0 ]; then
    failed=$((failed + 1))
    sed -n '/The following tests FAILED/,$p' "$log"
  fi
done

echo
printf '%s\n' "${summary[@]}"
echo "Logs: $logs"
[ $failed -eq 0 ]
