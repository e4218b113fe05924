# The test cli.catalogues, run with cmake -P (see tests/CMakeLists.txt): every message id in dotforge-cli's
# sources has a translation in each language's catalogue, none of them fuzzy or empty, each with exactly the fields
# ({0}, ...) of its id, and msgfmt takes each catalogue with its checks. A message added to the CLI without a
# translation fails here.
cmake_minimum_required(VERSION 3.25)

foreach(setting SOURCE_DIR WORK_DIR)
    if("${${setting}}" STREQUAL "")
        message(FATAL_ERROR "check.cmake needs -D${setting}=...")
    endif()
endforeach()
foreach(tool msgcmp msgfmt msgcat)
    find_program(${tool}_COMMAND ${tool})
    if(NOT ${tool}_COMMAND)
        message(FATAL_ERROR "${tool} not found: scripts/setup.sh build installs gettext")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(template ${WORK_DIR}/dotforge-cli.pot)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT=${template}
        -P ${SOURCE_DIR}/po/extract.cmake
    RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "Extracting the message ids failed")
endif()

# The sorted fields of a text: "{0};{2}".
function(fields_of text out)
    string(REGEX MATCHALL "{[0-9]}" found "${text}")
    list(REMOVE_DUPLICATES found)
    list(SORT found)
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(failures "")
file(GLOB catalogues ${SOURCE_DIR}/po/*.po)
if(NOT catalogues)
    message(FATAL_ERROR "No catalogue in ${SOURCE_DIR}/po")
endif()
set(languages "")
foreach(catalogue IN LISTS catalogues)
    get_filename_component(language ${catalogue} NAME_WE)
    list(APPEND languages ${language})
    # Each id of the template translated (msgcmp takes a fuzzy or empty translation for none).
    execute_process(COMMAND ${msgcmp_COMMAND} ${catalogue} ${template} RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status STREQUAL "0")
        string(APPEND failures "${language}: messages without a translation:\n${errors}\n")
    endif()
    execute_process(COMMAND ${msgfmt_COMMAND} --check --output-file=${WORK_DIR}/${language}.mo ${catalogue}
        RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status STREQUAL "0")
        string(APPEND failures "${language}: msgfmt --check refuses the catalogue:\n${errors}\n")
    endif()

    # One line a string, and nothing of CMake's list syntax in them: only the fields matter here.
    execute_process(COMMAND ${msgcat_COMMAND} --no-wrap --no-location ${catalogue} OUTPUT_VARIABLE text
        RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "msgcat cannot read ${catalogue}")
    endif()
    string(REGEX REPLACE "[][;\\\\]" "_" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(id "")
    set(id_fields "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^msgid \"(.*)\"$")
            set(id "${CMAKE_MATCH_1}")
            fields_of("${id}" id_fields)
        elseif(line MATCHES "^msgid_plural \"(.*)\"$")
            fields_of("${CMAKE_MATCH_1}" plural_fields)
            list(APPEND id_fields ${plural_fields})
            list(REMOVE_DUPLICATES id_fields)
            list(SORT id_fields)
        elseif(line MATCHES "^msgstr(_[0-9]_)? \"(.*)\"$" AND NOT id STREQUAL "")
            fields_of("${CMAKE_MATCH_2}" translated_fields)
            if(NOT translated_fields STREQUAL id_fields)
                string(APPEND failures "${language}: \"${id}\" has the fields '${id_fields}', its translation "
                                       "'${translated_fields}'\n")
            endif()
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "Every message of dotforge-cli is translated in: ${languages}")
