#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes (once per machine) a Debian 13 root with the newer Wayland compositors
# users run (sway 1.10, KWin 6.3, GNOME Shell 48), so that the tests try Vesk,
# built on this Debian 12 machine, against them too: the compositor runs inside
# the root and Vesk connects to its sockets, which are only files in the shared
# /tmp.
#
# The root lives outside the checkout, in $VESK_DEBIAN13_ROOT
# (/var/cache/vesk/debian13 by default). Run as root; it prints the root's path.
# With --mount it also mounts what a compositor inside needs (/proc, /dev,
# /dev/shm and the host's /tmp); the mounts stay for the next run.
set -euo pipefail
root_dir="${VESK_DEBIAN13_ROOT:-/var/cache/vesk/debian13}"
# GNOME Shell headless needs Mesa's software renderer and a font; gnome-shell
# brings gsettings, dconf and gnome-extensions itself.
packages=(sway grim foot kwin-wayland dbus xwayland
  gnome-shell libgl1-mesa-dri libegl-mesa0 fonts-cantarell)
# The stamp holds the package list the root was made with: a root made with
# fewer gets the rest on the next run.
stamp="$root_dir/.vesk-root-complete"

make_root() {
  local partial="$root_dir.partial"
  rm -rf --one-file-system "$partial"
  mkdir -p "$(dirname "$root_dir")"
  debootstrap --variant=minbase trixie "$partial" >&2
  install_packages "$partial"
  rm -rf --one-file-system "$root_dir"
  mv "$partial" "$root_dir"
}

install_packages() {
  local root="$1"
  chroot "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${packages[@]}" >&2
  chroot "$root" apt-get clean >&2
  printf '%s\n' "${packages[@]}" >"$root/.vesk-root-complete"
}

complete_root() {
  chroot "$root_dir" apt-get update -qq >&2
  install_packages "$root_dir"
}

mount_into_root() {
  local target
  for target in proc dev dev/shm tmp; do
    mountpoint -q "$root_dir/$target" && continue
    case "$target" in
      proc) mount -t proc proc "$root_dir/proc" ;;
      *) mount --bind "/$target" "$root_dir/$target" ;;
    esac
  done
}

if [ "$(id -u)" -ne 0 ]; then
  echo "debian13-root.sh: run as root (it uses debootstrap, chroot and mount)" >&2
  exit 1
fi
if [ ! -f "$stamp" ]; then
  command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >&2
  make_root
elif [ "$(cat "$stamp")" != "$(printf '%s\n' "${packages[@]}")" ]; then
  complete_root
fi
[ "${1:-}" = "--mount" ] && mount_into_root
echo "$root_dir"
