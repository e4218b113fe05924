# The desktop window: the units Main and About, the entry routine Dotforge.cpp and the thin platform layer
# over Qt 6 Widgets in platform/. Included from the top-level CMakeLists.txt when DOTFORGE_BUILD_GUI is ON.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
include(GNUInstallDirs)

# ---- Settings of the About box ------------------------------------------------------------------------------
set(DOTFORGE_WEB_ADDRESS "https://dotforge.example.org/" CACHE STRING
    "The maker's web page that the About box's link opens (http or https)")
set(DOTFORGE_WEB_HOST "dotforge.example.org" CACHE STRING "The host name the About box's link shows")
set(DOTFORGE_OWNER_NOTICE "版權所有 (C)" CACHE STRING "First half of the About box's owner notice")
set(DOTFORGE_OWNER_NAME "Dotforge 開發小組" CACHE STRING "Second half of the owner notice: the owner's name")

# The program opens nothing but web pages; refuse any other address at the start rather than at the click.
if(NOT DOTFORGE_WEB_ADDRESS MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://[^/?#]+")
    message(FATAL_ERROR "DOTFORGE_WEB_ADDRESS must be an http:// or https:// address, not '${DOTFORGE_WEB_ADDRESS}'")
endif()

foreach(setting DOTFORGE_WEB_ADDRESS DOTFORGE_WEB_HOST DOTFORGE_OWNER_NOTICE DOTFORGE_OWNER_NAME)
    string(REPLACE "\\" "\\\\" literal "${${setting}}")
    string(REPLACE "\"" "\\\"" literal "${literal}")
    set(${setting}_LITERAL "${literal}")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/AboutSettings.h.in ${PROJECT_BINARY_DIR}/generated/AboutSettings.h @ONLY)

# ---- Libraries: each source compiled once, linked by the program and the tests ----------------------------
add_library(dotforge_platform STATIC
    platform/Buttons.cpp
    platform/Dialogs.cpp
    platform/ExtCtrls.cpp
    platform/Forms.cpp
    platform/Graphics.cpp
    platform/StdCtrls.cpp
    platform/WinApi.cpp
)
set_target_properties(dotforge_platform PROPERTIES AUTOMOC ON)
target_include_directories(dotforge_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(dotforge_platform PUBLIC Qt6::Widgets dotforge_core)

add_library(dotforge_about STATIC About.cpp)
target_include_directories(dotforge_about PUBLIC ${PROJECT_BINARY_DIR}/generated)
target_link_libraries(dotforge_about PUBLIC dotforge_platform)

add_library(dotforge_main STATIC Main.cpp)
target_link_libraries(dotforge_main PUBLIC dotforge_about dotforge_platform dotforge_core)

add_library(dotforge_entry OBJECT Dotforge.cpp)
target_link_libraries(dotforge_entry PUBLIC dotforge_platform)

# ---- The program --------------------------------------------------------------------------------------------
add_executable(dotforge)
target_link_libraries(dotforge PRIVATE dotforge_entry dotforge_main)
set_source_files_properties(resources/dotforge.xpm PROPERTIES QT_RESOURCE_ALIAS MAINICON)
qt_add_resources(dotforge mainicon PREFIX "/" FILES resources/dotforge.xpm)
# Both programs land at the top of the build folder.
set_target_properties(dotforge PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The icon as PNG for the desktop's icon theme.
add_executable(dotforge_icon_png resources/icon_png.cpp)
target_link_libraries(dotforge_icon_png PRIVATE Qt6::Gui)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/dotforge.png
    COMMAND dotforge_icon_png ${PROJECT_SOURCE_DIR}/resources/dotforge.xpm ${PROJECT_BINARY_DIR}/dotforge.png
    DEPENDS dotforge_icon_png ${PROJECT_SOURCE_DIR}/resources/dotforge.xpm
    COMMENT "Writing the program icon as PNG"
    VERBATIM)
add_custom_target(dotforge_icon ALL DEPENDS ${PROJECT_BINARY_DIR}/dotforge.png)

install(TARGETS dotforge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/dotforge.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/dotforge.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

# ---- Tests --------------------------------------------------------------------------------------------------
if(DOTFORGE_BUILD_TESTS)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
    enable_testing()

    # Window tests run on Qt's offscreen platform: real widgets, no display needed.
    function(dotforge_window_test name)
        add_executable(${name} tests/window/${name}.cpp tests/window/fixtures.h tests/window/windows.h ${ARGN})
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/window ${PROJECT_SOURCE_DIR}/tests)
        target_link_libraries(${name} PRIVATE dotforge_main Qt6::Test)
        target_compile_definitions(${name} PRIVATE DOTFORGE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
        add_test(NAME window.${name} COMMAND ${name})
        set_tests_properties(window.${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME=;LC_ALL=C.UTF-8")
    endfunction()

    # The offscreen window tests again under valgrind's memcheck, labelled so that `make test` leaves them out
    # and `make test-valgrind` runs them: no error and no definite leak. Qt's regular expressions run without
    # their JIT there, whose generated code memcheck cannot follow.
    find_program(VALGRIND_COMMAND valgrind)
    function(dotforge_window_test_under_valgrind name)
        if(VALGRIND_COMMAND AND NOT DOTFORGE_SANITIZE)
            add_test(NAME valgrind.window.${name}
                COMMAND ${VALGRIND_COMMAND} --quiet --error-exitcode=99 --leak-check=full
                        --errors-for-leak-kinds=definite --show-leak-kinds=definite
                        --suppressions=${PROJECT_SOURCE_DIR}/tests/valgrind.supp $<TARGET_FILE:${name}>)
            set_tests_properties(valgrind.window.${name} PROPERTIES LABELS valgrind TIMEOUT 600
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME=;LC_ALL=C.UTF-8;QT_ENABLE_REGEXP_JIT=0")
        endif()
    endfunction()

    foreach(name tst_mainform tst_aboutbox tst_platform)
        dotforge_window_test(${name})
        dotforge_window_test_under_valgrind(${name})
    endforeach()

    # The real entry routine with stand-in windows that fail on demand, run by tst_startup.
    add_executable(dotforge_failing_start tests/window/failing_forms.cpp)
    target_link_libraries(dotforge_failing_start PRIVATE dotforge_entry dotforge_platform)
    dotforge_window_test(tst_startup)
    dotforge_window_test_under_valgrind(tst_startup)
    target_compile_definitions(tst_startup PRIVATE DOTFORGE_FAILING_START="$<TARGET_FILE:dotforge_failing_start>")
    add_dependencies(tst_startup dotforge_failing_start)

    # The real program in a real X server (Xvfb), driven by xdotool's key presses.
    dotforge_window_test(tst_endtoend)
    target_compile_definitions(tst_endtoend PRIVATE DOTFORGE_PROGRAM="$<TARGET_FILE:dotforge>")
    add_dependencies(tst_endtoend dotforge)
endif()
