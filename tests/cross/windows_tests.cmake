# The Windows build's tests besides its core and CLI suites (tests/CMakeLists.txt includes this there).

# Its dotforge-cli writes what the Linux build's writes, byte for byte: `make windows` builds the Linux program
# first and names it here.
set(DOTFORGE_LINUX_CLI "" CACHE FILEPATH
    "dotforge-cli built for Linux, whose output the Windows build's must match byte for byte")
if(DOTFORGE_LINUX_CLI)
    add_test(NAME cross.same_bytes
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cross/same_bytes.sh ${DOTFORGE_LINUX_CLI}
                ${CMAKE_CURRENT_BINARY_DIR}/same_bytes ${PROJECT_SOURCE_DIR}/docs
                -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:dotforge-cli>)
    set_tests_properties(cross.same_bytes PROPERTIES LABELS cross TIMEOUT 300 FIXTURES_REQUIRED emulator_prefix)
else()
    message(NOTICE "Dotforge: the comparison with the Linux program's output is left out; give "
                   "-DDOTFORGE_LINUX_CLI=PATH (make windows does).")
endif()

# The window and the installer under wine on a virtual display (Xvfb), driven by xdotool: one prefix for the run,
# made afresh first with the font links the captions need, then shared by the tests after it, one at a time.
if(TARGET dotforge)
    set(dotforge_desktop_prefix ${CMAKE_BINARY_DIR}/wine-desktop)
    add_test(NAME cross.desktop_prefix
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cross/wine_prefix.sh ${dotforge_desktop_prefix}
                ${CMAKE_CURRENT_BINARY_DIR}/desktop_prefix)
    set_tests_properties(cross.desktop_prefix PROPERTIES LABELS cross TIMEOUT 300 FIXTURES_SETUP wine_desktop
        RESOURCE_LOCK wine_desktop)
    add_test(NAME cross.platform_layer
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cross/on_display.sh ${dotforge_desktop_prefix}
                ${CMAKE_CURRENT_BINARY_DIR}/platform_layer $<TARGET_FILE:platform_layer_tests> --gtest_brief=1)
    set_tests_properties(cross.platform_layer PROPERTIES LABELS cross TIMEOUT 300 FIXTURES_REQUIRED wine_desktop
        RESOURCE_LOCK wine_desktop)
    if(DOTFORGE_LINUX_CLI)
        add_test(NAME cross.window_keys
            COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cross/window_keys.sh $<TARGET_FILE:dotforge> ${DOTFORGE_LINUX_CLI}
                    ${PROJECT_SOURCE_DIR}/docs/sample.bmp ${dotforge_desktop_prefix}
                    ${CMAKE_CURRENT_BINARY_DIR}/window_keys)
        set_tests_properties(cross.window_keys PROPERTIES LABELS cross TIMEOUT 300 FIXTURES_REQUIRED wine_desktop
            RESOURCE_LOCK wine_desktop)
    endif()
    set(DOTFORGE_LINUX_WINDOW "" CACHE FILEPATH "The Linux dotforge, whose window the Windows one's is compared with")
    set(DOTFORGE_LINUX_FRAMES "" CACHE FILEPATH "window_frames built for Linux (tests/cross/frames.cpp)")
    if(DOTFORGE_LINUX_WINDOW AND DOTFORGE_LINUX_FRAMES)
        add_test(NAME cross.screens
            COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cross/screens.sh $<TARGET_FILE:dotforge> ${DOTFORGE_LINUX_WINDOW}
                    ${DOTFORGE_LINUX_FRAMES} ${dotforge_desktop_prefix} ${CMAKE_CURRENT_BINARY_DIR}/screens)
        set_tests_properties(cross.screens PROPERTIES LABELS cross TIMEOUT 300 FIXTURES_REQUIRED wine_desktop
            RESOURCE_LOCK wine_desktop)
    else()
        message(NOTICE "Dotforge: the comparison with the Linux window is left out; give -DDOTFORGE_LINUX_WINDOW=PATH "
                       "and -DDOTFORGE_LINUX_FRAMES=PATH (make windows does).")
    endif()
    if(DOTFORGE_LINUX_CLI AND DOTFORGE_MAKENSIS)
        add_test(NAME cross.installer
            COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cross/installer.sh ${DOTFORGE_SETUP} ${DOTFORGE_PORTABLE}
                    ${DOTFORGE_LINUX_CLI} ${PROJECT_SOURCE_DIR}/docs/sample.bmp ${dotforge_desktop_prefix}
                    ${CMAKE_CURRENT_BINARY_DIR}/installer)
        set_tests_properties(cross.installer PROPERTIES LABELS cross TIMEOUT 300 FIXTURES_REQUIRED wine_desktop
            RESOURCE_LOCK wine_desktop)
    endif()
endif()
