# The test docs.readme_samples, run with cmake -P (see tests/CMakeLists.txt): the README's samples under "Use it in
# your build", taken from README.md as it stands, run as a user would run them against an install of this build.
#
# - The Make rule, with GNU make, on a palette picture whose name holds a '-' (debian-logo.png), a picture in true
#   colour (photo.png) and one whose name starts with a digit (2nd-icon.png): each header is what dotforge-cli
#   writes for it, and a second make does nothing.
# - The CMake project, configured with CMAKE_PREFIX_PATH as the README says: it builds, its CHECK_AGAINST test
#   runs and passes against copies of the headers, and fails once a copy is stale.
cmake_minimum_required(VERSION 3.25)

foreach(setting BUILD_DIR SOURCE_DIR WORK_DIR GENERATOR)
    if("${${setting}}" STREQUAL "")
        message(FATAL_ERROR "readme_samples.cmake needs -D${setting}=...")
    endif()
endforeach()
find_program(MAKE_COMMAND NAMES gmake make REQUIRED)

set(work ${WORK_DIR})
set(prefix ${work}/prefix)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/make ${work}/firmware/images ${work}/firmware/committed)

include(${CMAKE_CURRENT_LIST_DIR}/../support/steps.cmake)

# The README's fenced block in LANGUAGE within its section "Use it in your build".
file(READ ${SOURCE_DIR}/README.md readme)
function(readme_sample language out)
    string(FIND "${readme}" "\n## Use it in your build\n" section)
    string(SUBSTRING "${readme}" ${section} -1 text)
    string(FIND "${text}" "\n## " next REVERSE)
    string(FIND "${text}" "\n```${language}\n" start)
    if(section LESS 0 OR start LESS 0)
        message(FATAL_ERROR "README.md has no ```${language} block under \"Use it in your build\"")
    endif()
    string(LENGTH "\n```${language}\n" skip)
    math(EXPR start "${start} + ${skip}")
    string(SUBSTRING "${text}" ${start} -1 text)
    string(FIND "${text}" "\n```" end)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${text}" 0 ${end} text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The command and the core's package, as the package dotforge-cli holds them.
foreach(component Runtime Development)
    run_step("Staging the install of ${component} in ${prefix}"
        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ${component})
endforeach()
set(cli ${prefix}/bin/dotforge-cli)

# A palette picture and one in true colour, of the repository's sample: decoded from its listing, and its preview.
run_step("Making the sample's listing" ${cli} -f c -o ${work}/sample.c ${SOURCE_DIR}/docs/sample.bmp)
run_step("Making a palette picture" ${cli} decode -m color -o ${work}/palette.png ${work}/sample.c)
run_step("Making a picture in true colour" ${cli} preview -m color --scale 1 -o ${work}/photo.png
    ${SOURCE_DIR}/docs/sample.bmp)

# ---- Make
readme_sample(make makefile)
file(WRITE ${work}/make/Makefile "${makefile}")
file(COPY_FILE ${work}/palette.png ${work}/make/debian-logo.png)
file(COPY_FILE ${work}/palette.png ${work}/make/2nd-icon.png)
file(COPY_FILE ${work}/photo.png ${work}/make/photo.png)
set(path "${prefix}/bin:$ENV{PATH}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${path}" ${MAKE_COMMAND} -r debian-logo.h photo.h 2nd-icon.h
    WORKING_DIRECTORY ${work}/make RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "The README's Make rule failed:\n${makefile}\n${log}")
endif()
expect_same_as_cli(${work}/make/debian-logo.h -m mono -n debian_logo ${work}/make/debian-logo.png)
expect_same_as_cli(${work}/make/2nd-icon.h -m mono -n _2nd_icon ${work}/make/2nd-icon.png)
expect_same_as_cli(${work}/make/photo.h -m mono --dither floyd-steinberg --fit 128x64 -n photo ${work}/make/photo.png)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${path}" ${MAKE_COMMAND} -r debian-logo.h photo.h 2nd-icon.h
    WORKING_DIRECTORY ${work}/make RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status STREQUAL "0" OR log MATCHES "dotforge-cli")
    message(FATAL_ERROR "A second make should have done nothing:\n${log}")
endif()

# ---- CMake
readme_sample(cmake project)
file(WRITE ${work}/firmware/CMakeLists.txt "${project}")
file(WRITE ${work}/firmware/main.c
    "#include \"logo.h\"\n#include \"_2nd_icon.h\"\n\nint main(void) {\n    return logo[0] == _2nd_icon[0] ? 0 : 0;\n}\n")
file(COPY_FILE ${work}/photo.png ${work}/firmware/images/logo.png)
file(COPY_FILE ${SOURCE_DIR}/docs/sample.bmp ${work}/firmware/images/2nd-icon.bmp)
set(build ${work}/firmware/build)
run_step("Configuring the README's project" ${CMAKE_COMMAND} -S ${work}/firmware -B ${build} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run_step("Building the README's project" ${CMAKE_COMMAND} --build ${build})
file(GLOB generated ${build}/dotforge/firmware/*.h)
list(LENGTH generated count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "The README's project made ${count} headers, not 2: ${generated}")
endif()
file(COPY ${generated} DESTINATION ${work}/firmware/committed)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} --no-tests=error
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status STREQUAL "0" OR NOT log MATCHES "dotforge\\.check\\.firmware\\.logo")
    message(FATAL_ERROR "The README's project's CHECK_AGAINST test did not pass:\n${log}")
endif()
file(APPEND ${work}/firmware/committed/logo.h " ")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} --no-tests=error
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(status STREQUAL "0")
    message(FATAL_ERROR "The README's project's CHECK_AGAINST test passed against a stale copy:\n${log}")
endif()
