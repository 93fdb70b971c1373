# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (`cpack -G DEB`, see scripts/package.sh): what
# cmake --install puts under /usr, with the libraries the program links found
# by dpkg-shlibdeps and the plugins Qt loads at run time named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vesk developers")
set(CPACK_PACKAGE_CONTACT "The Vesk developers <packages@vesk.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Focus sessions on the desktop")
# One paragraph, its lines at most 80 characters with the space that
# indents them in the control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Vesk runs focus sessions: you pick the applications you need, a duration\n"
       "and a goal, and Vesk blacks out every display except the allowed windows,\n"
       "swallows input outside them and counts down. Afterwards it asks for a\n"
       "short reflection and keeps a history.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vesk.app/)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so dpkg-shlibdeps does not see them: the store's SQLite
# driver. The platform plugins (xcb, offscreen) come with libqt6gui6 and the
# sound backends with libqt6multimedia6, both linked.
# libsodium, which checks the updates' signatures, is linked and so found by
# dpkg-shlibdeps with the rest.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, fonts-dejavu-core")
# The copyright file, the Debian changelog, the compressed README and the
# manual page are put into the staged files by VeskDebianDocs.cmake.
set(CPACK_VESK_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_VESK_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/resources/linux/debian)
set(CPACK_VESK_RELEASE_DATE ${VESK_RELEASE_DATE})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/VeskDebianDocs.cmake)
include(CPack)
