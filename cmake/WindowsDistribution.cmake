# The two ways the Windows programs are handed out, made with every Windows build: the installer
# dotforge-setup-VERSION.exe (NSIS's makensis, packaging/windows/dotforge.nsi) and the portable
# dotforge-VERSION-windows-x64.zip with the two programs and nothing else, both at the top of the build folder.
find_program(DOTFORGE_MAKENSIS makensis)
if(NOT DOTFORGE_MAKENSIS)
    message(NOTICE "Dotforge: the Windows installer is left out, makensis not found (scripts/setup.sh windows "
                   "installs nsis).")
endif()

# Known to the tests as well (tests/cross/windows_tests.cmake).
set(DOTFORGE_SETUP ${PROJECT_BINARY_DIR}/dotforge-setup-${PROJECT_VERSION}.exe CACHE INTERNAL "The installer")
set(DOTFORGE_PORTABLE ${PROJECT_BINARY_DIR}/dotforge-${PROJECT_VERSION}-windows-x64.zip CACHE INTERNAL
    "The portable zip")
set(dotforge_portable_dir ${PROJECT_BINARY_DIR}/portable)

set(dotforge_distribution ${DOTFORGE_PORTABLE})
add_custom_command(OUTPUT ${DOTFORGE_PORTABLE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dotforge_portable_dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dotforge_portable_dir}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:dotforge> $<TARGET_FILE:dotforge-cli> ${dotforge_portable_dir}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${DOTFORGE_PORTABLE}
    COMMAND ${CMAKE_COMMAND} -E chdir ${dotforge_portable_dir}
            ${CMAKE_COMMAND} -E tar cf ${DOTFORGE_PORTABLE} --format=zip dotforge.exe dotforge-cli.exe
    DEPENDS dotforge dotforge-cli
    COMMENT "The portable zip of both programs"
    VERBATIM)
if(DOTFORGE_MAKENSIS)
    list(APPEND dotforge_distribution ${DOTFORGE_SETUP})
    add_custom_command(OUTPUT ${DOTFORGE_SETUP}
        COMMAND ${DOTFORGE_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DCLI=$<TARGET_FILE:dotforge-cli>
                -DWINDOW=$<TARGET_FILE:dotforge> -DOUTFILE=${DOTFORGE_SETUP}
                ${PROJECT_SOURCE_DIR}/packaging/windows/dotforge.nsi
        DEPENDS dotforge dotforge-cli ${PROJECT_SOURCE_DIR}/packaging/windows/dotforge.nsi
        COMMENT "The installer dotforge-setup-${PROJECT_VERSION}.exe"
        VERBATIM)
endif()
add_custom_target(windows-distribution ALL DEPENDS ${dotforge_distribution})
