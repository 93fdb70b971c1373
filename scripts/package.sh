#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Vesk: the program with its desktop entry,
# metainfo, icons, manual page and documents under /usr, and the packages it
# needs declared (see cmake/VeskPackage.cmake). The program is built with
# Debian's flags (dpkg-buildflags, hardening in full) in a folder of its own,
# build-package/ (or $VESK_PACKAGE_BUILD_DIR). The .deb goes to build/package/
# (or $VESK_BUILD_DIR/package/); install it with `sudo apt install ./vesk_*.deb`.
# The build fails when lintian finds an error or a warning in the package, or
# a program built without the hardening flags.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VESK_BUILD_DIR:-$root/build}"
package_build="${VESK_PACKAGE_BUILD_DIR:-$root/build-package}"

"$root/scripts/deps.sh"
cd "$root"   # dpkg-buildflags maps the folder it is asked in to "." in the debug information
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake takes no CPPFLAGS (_FORTIFY_SOURCE is there): they go with the compiler's flags.
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$root" -B "$package_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    >/dev/null
cmake --build "$package_build" --target vesk

mkdir -p "$build/package"
rm -f "$build"/package/*.deb
(cd "$package_build" && cpack -G DEB -B "$build/package")
package="$(ls "$build"/package/vesk_*.deb)"
# No error and no warning; the info and pedantic notes show too, and a
# hardening note among them (no -z now, no _FORTIFY_SOURCE) fails as well.
lintian --pedantic --display-info --fail-on error,warning "$package" | tee "$package_build/lintian.txt"
if grep -q ' hardening-' "$package_build/lintian.txt"; then
  echo "The program in $package is not built with Debian's hardening flags." >&2
  exit 1
fi
echo "$package"
