# SPDX-License-Identifier: GPL-3.0-or-later
# Run with -P and -DSOURCE_DIR=<the repository>: every C and C++ source of
# the program, its tests and benchmarks opens with the licence's SPDX line.
set(line "// SPDX-License-Identifier: GPL-3.0-or-later")
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.c
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.c
     ${SOURCE_DIR}/benchmarks/*.h ${SOURCE_DIR}/benchmarks/*.cpp)
set(missing "")
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${source} first LIMIT_COUNT 1)
  if(NOT first STREQUAL line)
    list(APPEND missing ${source})
  endif()
endforeach()
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "No sources found under ${SOURCE_DIR}")
endif()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "Without \"${line}\" as their first line:\n  ${text}")
endif()
