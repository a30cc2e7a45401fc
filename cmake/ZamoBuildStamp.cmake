# Writes the build stamp header: the commit the tree was built from and that
# commit's time, read from git at every build (and rewritten only when they
# change, so an unchanged tree rebuilds nothing). Outside a git checkout the
# commit is "unknown" and the time SOURCE_DATE_EPOCH's, or 0.
# Usage: cmake -DSOURCE_DIR=<tree> -DOUTPUT=<header> -P ZamoBuildStamp.cmake
set(commit "unknown")
set(seconds "0")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(seconds "$ENV{SOURCE_DATE_EPOCH}")
endif()
find_program(GIT git)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%h%n%ct
    OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0 AND out MATCHES "^([0-9a-f]+)\n([0-9]+)$")
    set(commit "${CMAKE_MATCH_1}")
    set(seconds "${CMAKE_MATCH_2}")
  endif()
endif()
set(text "#pragma once\n// Written by cmake/ZamoBuildStamp.cmake at build time.\n#define ZAMO_BUILD_COMMIT \"${commit}\"\n#define ZAMO_BUILD_UNIX_SECONDS ${seconds}LL\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
