# gzip -9n SOURCE into TARGET, as Debian keeps manual pages and changelogs: -n leaves out the name and the time,
# so that the same text always gives the same bytes. Run with cmake -DSOURCE=... -DTARGET=... -P Gzip.cmake.
cmake_minimum_required(VERSION 3.25)

find_program(GZIP_COMMAND gzip REQUIRED)
execute_process(COMMAND ${GZIP_COMMAND} -9n -c ${SOURCE} OUTPUT_FILE ${TARGET}.tmp RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    file(REMOVE ${TARGET}.tmp)
    message(FATAL_ERROR "gzip ${SOURCE} failed: ${status}")
endif()
# Whole or not at all: an interrupted run must not leave a cut-off TARGET that looks up to date.
file(RENAME ${TARGET}.tmp ${TARGET})
