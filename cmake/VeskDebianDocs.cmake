# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the staged files before it makes the .deb
# (CPACK_PRE_BUILD_SCRIPTS in VeskPackage.cmake): the documents as Debian
# keeps them. The machine-readable copyright file stands in place of LICENSE
# (the GPL, which Debian keeps in /usr/share/common-licenses), the Debian
# changelog and the README are compressed, the program loses the sections
# dh_strip removes, and the manual page is made from the program's own --help.

set(usr "${CPACK_TEMPORARY_DIRECTORY}/usr")
set(doc "${usr}/share/doc/vesk")
set(man "${usr}/share/man/man1")
if(NOT EXISTS "${usr}/bin/vesk")
  message(FATAL_ERROR "No staged program at ${usr}/bin/vesk")
endif()

function(vesk_gzip file)
  # -n: no name or time stamp inside, so that the same file packs the same.
  execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# copyright: the machine-readable file, whose licence paragraph points to the
# GPL's text in /usr/share/common-licenses; LICENSE, the same text, is not
# shipped a second time.
configure_file("${CPACK_VESK_DEBIAN_DIR}/copyright.in" "${doc}/copyright" COPYONLY)
file(REMOVE "${doc}/LICENSE")

# The Debian changelog of a native package (the packaging is Vesk's own, the
# version has no Debian revision) is named changelog.gz.
file(STRINGS "${CPACK_VESK_DEBIAN_DIR}/changelog" latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^vesk \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "The Debian changelog's latest entry (${latest}) is not for version ${CPACK_PACKAGE_VERSION}")
endif()
configure_file("${CPACK_VESK_DEBIAN_DIR}/changelog" "${doc}/changelog" COPYONLY)
vesk_gzip("${doc}/changelog")
vesk_gzip("${doc}/README.md")

# CPack has stripped the program; what else dh_strip takes away goes too.
execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${usr}/bin/vesk"
                COMMAND_ERROR_IS_FATAL ANY)

# The manual page, dated by the release rather than by the day the package is built.
file(MAKE_DIRECTORY "${man}")
execute_process(COMMAND date -u -d "${CPACK_VESK_RELEASE_DATE}" +%s OUTPUT_VARIABLE release_epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
          SOURCE_DATE_EPOCH=${release_epoch}
          help2man --no-info --section=1 --include=${CPACK_VESK_DEBIAN_DIR}/vesk.h2m --output=${man}/vesk.1
          "${usr}/bin/vesk"
  COMMAND_ERROR_IS_FATAL ANY)
vesk_gzip("${man}/vesk.1")
