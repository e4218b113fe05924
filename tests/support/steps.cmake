# Shared by the test scripts run with cmake -P: one step of a test, which fails the test when it fails.
function(run_step what)
    message(STATUS "${what}")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "${what} failed: ${status}")
    endif()
endfunction()
