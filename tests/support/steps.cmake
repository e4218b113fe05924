# Shared by the test scripts run with cmake -P: one step of a test, which fails the test when it fails.
function(run_step what)
    message(STATUS "${what}")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "${what} failed: ${status}")
    endif()
endfunction()

# The file is what dotforge-cli writes for the picture by itself, given the same options: ${cli} is the program
# and ${work} a folder for its output.
function(expect_same_as_cli generated)
    execute_process(COMMAND ${cli} ${ARGN} -o ${work}/expected RESULT_VARIABLE status)
    file(SHA256 ${work}/expected want)
    file(SHA256 ${generated} got)
    if(NOT status STREQUAL "0" OR NOT want STREQUAL got)
        message(FATAL_ERROR "${generated} is not what dotforge-cli ${ARGN} writes")
    endif()
endfunction()

# The step failed (status not 0) and its output says EXPECTED, as CMake and the programs wrap it, or the test
# fails telling WHAT.
function(expect_failure_saying what status log expected)
    string(REGEX REPLACE "[ \n]+" " " flat "${log}")
    string(REGEX REPLACE "[ \n]+" " " expected "${expected}")
    string(FIND "${flat}" "${expected}" at)
    if(status STREQUAL "0" OR at LESS 0)
        message(FATAL_ERROR "${what} should have failed, saying '${expected}':\n${log}")
    endif()
endfunction()
