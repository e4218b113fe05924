# The test images.rules, run with cmake -P: dotforge_add_images decides at configure time, without running
# dotforge-cli, which pictures the program would refuse, so the program's rules are written twice, in C++ and in
# CMake. This asks both for their verdict on every name and path that matters and fails where they differ: the
# names in either keyword list and around the reserved and length limits for -n, and every ASCII character (and a
# Chinese one) at the start, inside and at the end of a path, as a depfile's target and as a file it was made from.
cmake_minimum_required(VERSION 3.25)

foreach(setting CLI SOURCE_DIR WORK_DIR)
    if("${${setting}}" STREQUAL "")
        message(FATAL_ERROR "rules.cmake needs -D${setting}=...")
    endif()
endforeach()
include(${SOURCE_DIR}/cmake/dotforgeImages.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(missing ${WORK_DIR}/missing.bmp) # never made: a run the options pass fails on it with 1, a refusal is 2

set(differences "")

# The words of both keyword lists, as their sources spell them.
# C's list is the first kKeywords of the file that checks the listings' names (names.cpp, or listings.cpp where
# there is no names.cpp).
set(cpp_file ${SOURCE_DIR}/core/write/names.cpp)
if(NOT EXISTS ${cpp_file})
    set(cpp_file ${SOURCE_DIR}/core/write/listings.cpp)
endif()
file(READ ${cpp_file} text)
string(REGEX MATCH "kKeywords\\[\\] = {[^}]*}" cpp_list "${text}")
string(REGEX MATCHALL "\"[A-Za-z0-9_]+\"" cpp_words "${cpp_list}")
string(REPLACE "\"" "" cpp_words "${cpp_words}")
file(READ ${SOURCE_DIR}/cmake/dotforgeImages.cmake text)
string(REGEX MATCH "set\\(keywords [^)]*\\)" cmake_list "${text}")
string(REGEX REPLACE "^set\\(keywords|\\)$" "" cmake_words "${cmake_list}")
string(REGEX MATCHALL "[A-Za-z0-9_]+" cmake_words "${cmake_words}")
list(LENGTH cpp_words cpp_count)
list(LENGTH cmake_words cmake_count)
if(cpp_count LESS 40 OR cmake_count LESS 40)
    message(FATAL_ERROR "Found ${cpp_count} keywords in ${cpp_file} and ${cmake_count} in dotforgeImages.cmake: "
                        "has the form of either list changed?")
endif()
string(REPEAT a 63 longest)
set(names ${cpp_words} ${cmake_words} PIC logo _2nd_icon _x __x _X __ ___ x__ _ asmx Asm LINUX ${longest}
    ${longest}a)
list(REMOVE_DUPLICATES names)
foreach(name IN LISTS names)
    execute_process(COMMAND ${CLI} -n ${name} -o ${WORK_DIR}/out.c ${missing} RESULT_VARIABLE status
        OUTPUT_QUIET ERROR_QUIET)
    _dotforge_name_problem(problem "${name}")
    if(NOT (status EQUAL 2 AND problem) AND NOT (status EQUAL 1 AND NOT problem))
        string(APPEND differences "  -n ${name}: dotforge-cli exits with ${status}, CMake says '${problem}'\n")
    endif()
endforeach()

# Paths: every ASCII character but NUL, and one beyond it, where each rule looks. Each path is passed quoted all
# the way, as a CMake list would take ';' (and an unmatched '[') for its own.
set(path_count 0)
function(compare path)
    foreach(role TARGET PREREQUISITE)
        if(role STREQUAL "TARGET")
            execute_process(COMMAND ${CLI} "--output=${path}" --depfile ${WORK_DIR}/out.d -- ${missing}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
        else()
            execute_process(COMMAND ${CLI} -o ${WORK_DIR}/out.c --depfile ${WORK_DIR}/out.d -- "${path}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
        endif()
        _dotforge_depfile_problem(problem "${path}" ${role})
        if(status EQUAL 2 AND problem)
            string(FIND "${err}" ": ${problem}; rename it" at)
            if(at LESS 0)
                string(APPEND differences "  ${role} '${path}': dotforge-cli says\n${err}  CMake says '${problem}'\n")
            endif()
        elseif(NOT (status EQUAL 1 AND NOT problem))
            string(APPEND differences "  ${role} '${path}': dotforge-cli exits with ${status}, CMake says '${problem}'\n")
        endif()
    endforeach()
    math(EXPR path_count "${path_count} + 1")
    set(path_count ${path_count} PARENT_SCOPE)
    set(differences "${differences}" PARENT_SCOPE)
endfunction()
function(compare_forms c)
    foreach(form "x${c}y.bmp" "${c}xy.bmp" "xy.bmp${c}")
        compare("${form}")
    endforeach()
    set(path_count ${path_count} PARENT_SCOPE)
    set(differences "${differences}" PARENT_SCOPE)
endfunction()
foreach(code RANGE 1 127)
    string(ASCII ${code} c)
    compare_forms("${c}")
endforeach()
compare_forms("標")
foreach(path "~" "x(1)" "(1)" "x(1).bmp" ".PHONY" ".WAIT" ".x" "define" "undefine" "a\\#b" "a\\$b" "a\\:b" "a\\ b"
        "a\\\\ b" "a  b" "C:/x.bmp")
    compare("${path}")
endforeach()

if(differences)
    message(FATAL_ERROR "dotforge-cli and dotforge_add_images disagree:\n${differences}")
endif()
list(LENGTH names name_count)
message(STATUS "${name_count} names and ${path_count} paths in two roles: the same verdicts")
