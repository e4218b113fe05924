# Extracts dotforge-cli's message ids from its sources into a template, with xgettext; run with cmake -P:
#
#   cmake -DSOURCE_DIR=<repository> -DOUTPUT=<file.pot> -P po/extract.cmake
#
# The ids are the strings in _() and N_() and both of Plural()'s, with the TRANSLATORS: comments above them. The
# CLI fills its fields ({0}, ...) itself (cli/messages.h); a '%' marks no format.
cmake_minimum_required(VERSION 3.25)

foreach(setting SOURCE_DIR OUTPUT)
    if("${${setting}}" STREQUAL "")
        message(FATAL_ERROR "extract.cmake needs -D${setting}=...")
    endif()
endforeach()
find_program(XGETTEXT xgettext)
if(NOT XGETTEXT)
    message(FATAL_ERROR "xgettext not found: scripts/setup.sh build installs gettext")
endif()
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(GLOB sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/cli/*.cpp)
list(SORT sources)
execute_process(
    COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_ --keyword=Plural:1,2
            --add-comments=TRANSLATORS: --package-name=dotforge-cli --msgid-bugs-address=dev@dotforge.invalid
            --no-location --sort-output --output=${OUTPUT} ${sources}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "xgettext failed:\n${errors}")
endif()
