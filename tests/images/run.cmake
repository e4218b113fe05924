# The images.* tests, run with cmake -P (see tests/CMakeLists.txt): a project that converts its pictures with
# dotforge_add_images, configured and built against a staged install of this build (or through FetchContent of
# the repository), and held to what the function promises: the right bytes, a build after an unchanged build
# doing nothing, a touched picture converted again without rebuilding what uses it, a changed picture or palette
# rebuilding exactly what depends on it, the check test failing on a stale copy, two pictures of one name refused,
# the default header included from two files of one program, and a module or format the program does not name
# refused with the names it takes: when configuring against an installed package, or by the conversion through
# FetchContent.
cmake_minimum_required(VERSION 3.25)

foreach(setting DOTFORGE_BUILD_DIR DOTFORGE_SOURCE_DIR DOTFORGE_WORK_DIR DOTFORGE_GENERATOR DOTFORGE_MODE)
    if("${${setting}}" STREQUAL "")
        message(FATAL_ERROR "run.cmake needs -D${setting}=...")
    endif()
endforeach()

set(work ${DOTFORGE_WORK_DIR})
set(prefix ${work}/prefix)
set(pictures ${work}/pictures)
set(build ${work}/build)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${pictures}/sub ${pictures}/committed)

include(${CMAKE_CURRENT_LIST_DIR}/../support/steps.cmake)

run_step("Staging the install in ${prefix}" ${CMAKE_COMMAND} --install ${DOTFORGE_BUILD_DIR} --prefix ${prefix})
set(cli ${prefix}/bin/dotforge-cli)

# The pictures, made by decoding listings: WIDTH x HEIGHT values from FIRST up by STEP, modulo 256.
function(make_picture path width height first step)
    math(EXPR count "${width} * ${height}")
    set(values "")
    set(value ${first})
    foreach(i RANGE 1 ${count})
        math(EXPR value "(${value} + ${step}) % 256")
        math(EXPR hex "${value}" OUTPUT_FORMAT HEXADECIMAL)
        string(APPEND values "${hex},")
    endforeach()
    file(WRITE ${work}/listing.c "const unsigned char P[${count}]={ /* ${width} x ${height} */\n${values}};\n")
    run_step("Making ${path}" ${cli} decode -m color -o ${path} ${work}/listing.c)
endfunction()
make_picture(${pictures}/logo.bmp 16 8 0 37)
make_picture(${pictures}/2nd-icon.bmp 8 8 5 101)
make_picture(${pictures}/sub/tile.png 4 4 9 17)
make_picture(${pictures}/sub/logo.png 4 2 1 1)
# The project is copied, so that a palette can stand beside its CMakeLists.txt, named there without a folder.
set(consumer ${work}/consumer)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/consumer/ DESTINATION ${consumer})
set(palette ${consumer}/colours.gpl)
file(WRITE ${palette} "GIMP Palette\n0 0 0\n255 255 255\n")

# Builds, and returns the build's output in `out`.
function(build_consumer out)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE status OUTPUT_VARIABLE log
        ERROR_VARIABLE log)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "Building the consumer failed:\n${log}")
    endif()
    set(${out} "${log}" PARENT_SCOPE)
endfunction()

function(expect_in log what)
    if(NOT log MATCHES "${what}")
        message(FATAL_ERROR "The build should have done '${what}', but its output was:\n${log}")
    endif()
endfunction()
function(expect_not_in log what)
    if(log MATCHES "${what}")
        message(FATAL_ERROR "The build should not have done '${what}', but its output was:\n${log}")
    endif()
endfunction()

set(configure_args -S ${consumer} -G ${DOTFORGE_GENERATOR} -DPICTURES=${pictures}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
if(DOTFORGE_MODE STREQUAL "fetch")
    # Through FetchContent of the repository, with no installed copy to find: the CLI is built in the project.
    list(APPEND configure_args -DDOTFORGE_FETCH_FROM=${DOTFORGE_SOURCE_DIR})
elseif(DOTFORGE_MODE STREQUAL "fetch-installed")
    # Through FetchContent, but an installed copy is there: it wins, and nothing of the repository is built.
    list(APPEND configure_args -DDOTFORGE_FETCH_FROM=${DOTFORGE_SOURCE_DIR} -DCMAKE_PREFIX_PATH=${prefix})
elseif(DOTFORGE_MODE STREQUAL "cross")
    # Cross-compiling: the function must run the host's dotforge-cli (here a copy of the installed one, on the
    # PATH) rather than the package's, which would be built for the target.
    file(COPY ${cli} DESTINATION ${work}/host-bin)
    file(WRITE ${work}/toolchain.cmake "set(CMAKE_SYSTEM_NAME Linux)\nset(CMAKE_SYSTEM_PROCESSOR ${CMAKE_HOST_SYSTEM_PROCESSOR})\n")
    list(APPEND configure_args -DCMAKE_TOOLCHAIN_FILE=${work}/toolchain.cmake -DCMAKE_PREFIX_PATH=${prefix})
    set(ENV{PATH} "${work}/host-bin:$ENV{PATH}")
else()
    list(APPEND configure_args -DCMAKE_PREFIX_PATH=${prefix})
endif()
run_step("Configuring the consumer (${DOTFORGE_GENERATOR}, ${DOTFORGE_MODE})" ${CMAKE_COMMAND} ${configure_args} -B ${build})

build_consumer(log)
expect_in("${log}" "Converting ${pictures}/logo.bmp")
if(DOTFORGE_MODE STREQUAL "fetch")
    expect_in("${log}" "dotforge-cli")
elseif(DOTFORGE_MODE STREQUAL "fetch-installed")
    expect_not_in("${log}" "dotforge-cli")
endif()
set(show ${build}/dotforge/show)
expect_same_as_cli(${show}/logo.h -m mono -f c -n logo --invert ${pictures}/logo.bmp)
expect_same_as_cli(${show}/_2nd_icon.h -m mono -f c -n _2nd_icon --invert ${pictures}/2nd-icon.bmp)
expect_same_as_cli(${build}/data/logo.bin -f bin -n logo ${pictures}/logo.bmp)
expect_same_as_cli(${build}/data/tile.bin -f bin --palette ${palette} ${pictures}/sub/tile.png)
execute_process(COMMAND ${build}/show OUTPUT_VARIABLE shown RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT shown STREQUAL "logo 16 icon 8\n")
    message(FATAL_ERROR "The consumer printed '${shown}' (${status})")
endif()

# The header, by default, for rgb565 with an attribute: what dotforge-cli writes, and a program of two files that
# include it prints the bytes of the binary data, aligned.
set(two ${build}/dotforge/two)
expect_same_as_cli(${two}/logo.h -m rgb565 -f header --attribute "__attribute__((aligned(4)))" -n logo
    ${pictures}/logo.bmp)
run_step("Converting logo.bmp for rgb565 as binary data" ${cli} -m rgb565 -f bin -o ${work}/logo565.bin
    ${pictures}/logo.bmp)
file(READ ${work}/logo565.bin bin_hex HEX)
execute_process(COMMAND ${build}/two OUTPUT_VARIABLE shown RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT shown STREQUAL "16 x 8, 256 bytes, aligned, the same in both\n${bin_hex}\n")
    message(FATAL_ERROR "The program of two files printed '${shown}' (${status}), not the bytes\n${bin_hex}")
endif()

if(DOTFORGE_MODE STREQUAL "cross")
    file(GLOB scripts ${build}/dotforge-work/show/*.cmake)
    list(GET scripts 0 script)
    file(READ ${script} text)
    expect_in("${text}" "${work}/host-bin/dotforge-cli")
endif()

# Nothing to do after a build.
build_consumer(log)
expect_not_in("${log}" "Converting")
expect_not_in("${log}" "Building C object")
expect_not_in("${log}" "Linking")

# A picture touched but not changed: converted again, its file left alone, nothing rebuilt; then nothing again.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
file(TOUCH ${pictures}/logo.bmp)
build_consumer(log)
expect_in("${log}" "Converting ${pictures}/logo.bmp")
expect_not_in("${log}" "2nd-icon")
expect_not_in("${log}" "Building C object")
expect_not_in("${log}" "Linking")
build_consumer(log)
expect_not_in("${log}" "Converting")

# A picture changed: it alone converted, and what includes it rebuilt.
make_picture(${pictures}/2nd-icon.bmp 8 8 254 1) # its first pixel now index 255: unlit
build_consumer(log)
expect_in("${log}" "Converting ${pictures}/2nd-icon.bmp")
expect_not_in("${log}" "logo.bmp")
expect_in("${log}" "Building C object.*main.c")
expect_same_as_cli(${show}/_2nd_icon.h -m mono -f c -n _2nd_icon --invert ${pictures}/2nd-icon.bmp)

# The palette changed: only the picture that reads it, found through the depfile.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
file(WRITE ${palette} "GIMP Palette\n255 255 255\n0 0 0\n")
build_consumer(log)
expect_in("${log}" "Converting ${pictures}/sub/tile.png")
expect_not_in("${log}" "logo.bmp")
expect_same_as_cli(${build}/data/tile.bin -f bin --palette ${palette} ${pictures}/sub/tile.png)

# The check test: passes against up-to-date copies, fails on a stale one.
file(COPY ${show}/logo.h ${show}/_2nd_icon.h DESTINATION ${pictures}/committed)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} -R "^dotforge\\.check\\." --output-on-failure
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status STREQUAL "0" OR NOT log MATCHES "0 tests failed out of 2")
    message(FATAL_ERROR "The check tests should pass against fresh copies:\n${log}")
endif()
file(APPEND ${pictures}/committed/logo.h " ")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} -R "^dotforge\\.check\\." --output-on-failure
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(status STREQUAL "0" OR NOT log MATCHES "committed/logo.h: would change")
    message(FATAL_ERROR "The check test should fail on a stale copy:\n${log}")
endif()

# Two pictures of one name in one folder: refused when the project is configured.
execute_process(COMMAND ${CMAKE_COMMAND} ${configure_args} -B ${work}/clash -DCLASH=ON
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(status STREQUAL "0" OR NOT log MATCHES "both[ \n]+give[ \n]+the[ \n]+name[ \n]+logo")
    message(FATAL_ERROR "Two pictures named logo should be refused at configure time:\n${log}")
endif()
# A module or a format that dotforge-cli does not name, told with the names it takes (from its own help): when
# the project is configured against an installed package, and by the conversion's usage error through
# FetchContent, whose program is not built yet when the project is configured.
execute_process(COMMAND ${cli} --help OUTPUT_VARIABLE help)
foreach(option module format)
    if(NOT help MATCHES "--${option} ([-a-z0-9|]+)")
        message(FATAL_ERROR "No names of --${option} in dotforge-cli --help:\n${help}")
    endif()
    set(names_of_${option} "${CMAKE_MATCH_1}")
endforeach()
foreach(case "BAD_MODULE|mono-rowz|MODULE|${names_of_module}|--module"
        "BAD_FORMAT|hdr|FORMAT|${names_of_format}|--format")
    string(REPLACE "|" ";" case "${case}")
    list(POP_FRONT case variable value what)
    list(POP_BACK case option)
    if(DOTFORGE_MODE STREQUAL "fetch")
        # The program's own words: "--module: mono-rowz not in {color,mono,...}".
        list(JOIN case "," names)
        set(expected "${option}: ${value} not in {${names}}")
        run_step("Configuring the consumer with ${what} ${value}" ${CMAKE_COMMAND} ${configure_args} -B ${build}
            -D${variable}=${value})
        execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C LANGUAGE= ${CMAKE_COMMAND} --build ${build}
            RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
        run_step("Configuring the consumer again" ${CMAKE_COMMAND} ${configure_args} -B ${build} -U${variable})
    else()
        list(POP_BACK case last)
        list(JOIN case ", " names)
        set(expected "${what} is ${names} or ${last}, not ${value}")
        execute_process(COMMAND ${CMAKE_COMMAND} ${configure_args} -B ${work}/bad-${what} -D${variable}=${value}
            RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
    endif()
    expect_failure_saying("${what} ${value}" "${status}" "${log}" "${expected}")
endforeach()
message(STATUS "All held")
