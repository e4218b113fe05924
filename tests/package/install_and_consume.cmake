# The package.find_package test, run with cmake -P (see tests/CMakeLists.txt): installs the build into a fresh
# prefix, configures, builds and runs the consumer beside this script against it, and runs the installed
# dotforge-cli as the consumer finds it. Any failing step fails the test.
cmake_minimum_required(VERSION 3.25)

foreach(setting DOTFORGE_BUILD_DIR DOTFORGE_WORK_DIR DOTFORGE_CONSUMER_DIR DOTFORGE_VERSION DOTFORGE_GENERATOR
                DOTFORGE_CXX_COMPILER)
    if("${${setting}}" STREQUAL "")
        message(FATAL_ERROR "install_and_consume.cmake needs -D${setting}=...")
    endif()
endforeach()

set(prefix ${DOTFORGE_WORK_DIR}/prefix)
set(consumer ${DOTFORGE_WORK_DIR}/consumer)
# Left over from the last run, an installed file that is no longer installed would hide its loss.
file(REMOVE_RECURSE ${DOTFORGE_WORK_DIR})
file(MAKE_DIRECTORY ${DOTFORGE_WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../support/steps.cmake)

foreach(component Development Runtime)
    run_step("Installing ${component} into ${prefix}"
        ${CMAKE_COMMAND} --install ${DOTFORGE_BUILD_DIR} --prefix ${prefix} --component ${component})
endforeach()

set(configure_args -S ${DOTFORGE_CONSUMER_DIR} -B ${consumer} -G ${DOTFORGE_GENERATOR}
    -DCMAKE_CXX_COMPILER=${DOTFORGE_CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DDOTFORGE_EXPECTED_PREFIX=${prefix}
    -DDOTFORGE_EXPECTED_VERSION=${DOTFORGE_VERSION})
if(DOTFORGE_MAKE_PROGRAM)
    list(APPEND configure_args -DCMAKE_MAKE_PROGRAM=${DOTFORGE_MAKE_PROGRAM})
endif()
if(DOTFORGE_BUILD_TYPE)
    list(APPEND configure_args -DCMAKE_BUILD_TYPE=${DOTFORGE_BUILD_TYPE})
endif()
run_step("Configuring the consumer" ${CMAKE_COMMAND} ${configure_args})
run_step("Building the consumer" ${CMAKE_COMMAND} --build ${consumer})
run_step("Running the consumer" ${consumer}/bin/dotforge_consumer)

# The program behind dotforge::cli, where the consumer's build found it.
file(READ ${consumer}/dotforge-cli-path.txt cli)
message(STATUS "Running ${cli} --version")
execute_process(COMMAND ${cli} --version RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "." "\\." version_pattern "${DOTFORGE_VERSION}")
if(NOT status STREQUAL "0" OR NOT output MATCHES " ${version_pattern}\n?$")
    message(FATAL_ERROR "${cli} --version gave ${status} and \"${output}\", not version ${DOTFORGE_VERSION}")
endif()
cmake_path(IS_PREFIX prefix "${cli}" NORMALIZE cli_in_prefix)
if(NOT cli_in_prefix)
    message(FATAL_ERROR "dotforge::cli is ${cli}, outside ${prefix}")
endif()
