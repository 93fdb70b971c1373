#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Vesk needs to build and test, when any is missing
# (an X server with its tools and five window managers for the tests of the
# desktop on a display; the
# icon renderer, the validators of the desktop entry and metainfo, and for
# the package dpkg-shlibdeps, dpkg-buildflags, help2man for its manual page
# and lintian; libsodium for the updates' signatures and openssl for
# scripts/sign-update.sh).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-tools-dev qt6-l10n-tools libqt6sql6-sqlite
  zlib1g-dev libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3
  librsvg2-bin desktop-file-utils appstream dpkg-dev help2man lintian
  fonts-inter fonts-dejavu-core
  xvfb xdotool x11-apps x11-utils x11-xserver-utils wmctrl openbox
  # Heads joined by Xinerama, as a multi-head card gives them: Xephyr on Xvfb.
  xserver-xephyr
  # The other window managers a session is tried under, each on a session bus of its own.
  xfwm4 i3-wm mutter kwin-x11 dbus
  # GIO's GSettings for the desktop's settings; the tests' schemas and their
  # comparison with the desktop's own `gsettings` tool.
  libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas
  # The keys by their place and new keymaps (XKB); for the keyboard tests setxkbmap and keys pressed by keycode (XTEST).
  libxcb-xkb-dev x11-xkb-utils libxcb-xtest0-dev
  libxcb-ewmh-dev libxcb-icccm4-dev libxcb-xinput-dev libxcb-randr0-dev libxcb-xinerama0-dev libxcb-xfixes0-dev
  # X-Resource: which process a window's client is.
  libxcb-res0-dev
  libsodium-dev openssl
  # Wayland: the client library and protocols, and the compositors a session is
  # tried under headless (sway, KWin), with grim for sway's pixels, wtype for
  # keys and foot as a program that runs there; debootstrap makes the Debian 13
  # root with their newer releases (scripts/debian13-root.sh).
  libwayland-dev wayland-protocols libxkbcommon-dev sway grim wtype foot kwin-wayland debootstrap
  # Qt's Wayland platform: Vesk's own windows in a session of sway or KDE Plasma on Wayland.
  qt6-wayland
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
