# What is installed beside the programs (manual pages, shell completions, the desktop entry, AppStream metadata
# and icons), and the Debian packages that `make package` builds from the install rules with CPack:
#
#   dotforge-cli  the components Runtime (the command, its manual page, its completions) and Development (the
#                 core library, its headers and the CMake package in lib/cmake/dotforge), whose exported targets
#                 name both, so they travel together
#   dotforge      the component Window
#
# Each package also gets its Debian copyright file and changelog, in components that a plain `cmake --install`
# leaves out: outside a Debian package they are noise.

set(DOTFORGE_MAINTAINER "Dotforge 開發小組 <dev@dotforge.invalid>")
set(DOTFORGE_DEBIAN_RELEASE 1)
set(DOTFORGE_DEBIAN_VERSION ${PROJECT_VERSION}-${DOTFORGE_DEBIAN_RELEASE})
# The date of this version, for the AppStream release entry; the changelogs carry it in their own form.
set(DOTFORGE_RELEASE_DATE 2026-12-15)

# ---- Generated files: manual pages and changelogs, gzipped as Debian keeps them -----------------------------
set(dotforge_generated ${PROJECT_BINARY_DIR}/packaging)
set(dotforge_gzipped "")

# Configures SOURCE (@ONLY) into the packaging folder and gzips it into NAME.gz there.
function(dotforge_configure_gzipped source name)
    configure_file(${source} ${dotforge_generated}/${name} @ONLY)
    add_custom_command(
        OUTPUT ${dotforge_generated}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${dotforge_generated}/${name} -DTARGET=${dotforge_generated}/${name}.gz
                -P ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
        DEPENDS ${dotforge_generated}/${name} ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
        COMMENT "Compressing ${name}"
        VERBATIM)
    set(dotforge_gzipped ${dotforge_gzipped} ${dotforge_generated}/${name}.gz PARENT_SCOPE)
endfunction()

set(DEBIAN_VERSION ${DOTFORGE_DEBIAN_VERSION})
set(DEBIAN_MAINTAINER ${DOTFORGE_MAINTAINER})
dotforge_configure_gzipped(man/dotforge-cli.1 dotforge-cli.1)
dotforge_configure_gzipped(packaging/dotforge-cli.changelog.in dotforge-cli/changelog.Debian)
if(DOTFORGE_BUILD_GUI)
    dotforge_configure_gzipped(man/dotforge.1 dotforge.1)
    dotforge_configure_gzipped(packaging/dotforge.changelog.in dotforge/changelog.Debian)
endif()

# ---- dotforge-cli: the command's manual page and completions ------------------------------------------------
install(FILES ${dotforge_generated}/dotforge-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
# The completions are made from the core's tables at build time (completions/CMakeLists.txt), and installed there.
add_subdirectory(completions)

# What a stripped install (CPACK_STRIP_FILES) leaves behind and Debian's packages leave out: the compilers'
# .comment notes in the programs, and the debug information of the core (built RelWithDebInfo), which
# CPACK_STRIP_FILES does not touch since it strips only programs and shared libraries.
function(dotforge_strip_more component installed tool)
    # A toolchain without the tool leaves the extra stripping out rather than failing every stripped install.
    if(NOT tool)
        return()
    endif()
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${tool}\" ${ARGN} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\"
                RESULT_VARIABLE status)
            if(NOT status STREQUAL \"0\")
                message(FATAL_ERROR \"Stripping ${installed} failed: \${status}\")
            endif()
        endif()"
        COMPONENT ${component})
endfunction()
dotforge_strip_more(Runtime ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:dotforge-cli> ${CMAKE_OBJCOPY}
    --remove-section=.comment)
dotforge_strip_more(Development ${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:dotforge_core> ${CMAKE_STRIP}
    --strip-debug --remove-section=.comment --enable-deterministic-archives)

install(FILES packaging/copyright ${dotforge_generated}/dotforge-cli/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dotforge-cli
    COMPONENT CliDebian
    EXCLUDE_FROM_ALL)

# ---- dotforge: the window's manual page, desktop entry, AppStream metadata and icons ------------------------
set(DOTFORGE_APP_ID org.example.dotforge)
if(DOTFORGE_BUILD_GUI)
    string(REPLACE "&" "&amp;" DOTFORGE_WEB_ADDRESS_XML "${DOTFORGE_WEB_ADDRESS}")
    configure_file(packaging/${DOTFORGE_APP_ID}.metainfo.xml ${dotforge_generated}/${DOTFORGE_APP_ID}.metainfo.xml
        @ONLY)

    # The icon in the sizes that are whole multiples of its 32 x 32 design, each pixel repeated so that the dots
    # stay sharp; the hand-drawn SVG of the same design serves every other size.
    add_executable(dotforge_icon_png resources/icon_png.cpp)
    target_link_libraries(dotforge_icon_png PRIVATE Qt6::Gui)
    set(icon_pngs "")
    foreach(size 32 64 128 256)
        set(icon ${dotforge_generated}/icons/${size}x${size}/${DOTFORGE_APP_ID}.png)
        add_custom_command(
            OUTPUT ${icon}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dotforge_generated}/icons/${size}x${size}
            COMMAND dotforge_icon_png ${PROJECT_SOURCE_DIR}/resources/dotforge.xpm ${icon} ${size}
            DEPENDS dotforge_icon_png ${PROJECT_SOURCE_DIR}/resources/dotforge.xpm
            COMMENT "Writing the program icon as a PNG of ${size} x ${size}"
            VERBATIM)
        list(APPEND icon_pngs ${icon})
        install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT Window)
    endforeach()
    add_custom_target(dotforge_icon ALL DEPENDS ${icon_pngs})
    install(FILES resources/${DOTFORGE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT Window)

    dotforge_strip_more(Window ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:dotforge> ${CMAKE_OBJCOPY}
        --remove-section=.comment)

    install(FILES ${dotforge_generated}/dotforge.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Window)
    install(FILES resources/${DOTFORGE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT Window)
    install(FILES ${dotforge_generated}/${DOTFORGE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT Window)

    install(FILES packaging/copyright ${dotforge_generated}/dotforge/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dotforge
        COMPONENT WindowDebian
        EXCLUDE_FROM_ALL)
endif()

add_custom_target(dotforge_packaging_files ALL DEPENDS ${dotforge_gzipped})

# ---- The Debian packages ------------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dotforge)
set(CPACK_PACKAGE_VENDOR "Dotforge 開發小組")
set(CPACK_PACKAGE_CONTACT ${DOTFORGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# Folders that the install rules make on their own would otherwise follow the umask of whoever packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL Runtime Development CliDebian)
if(DOTFORGE_BUILD_GUI)
    list(APPEND CPACK_COMPONENTS_ALL Window WindowDebian)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DOTFORGE_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DOTFORGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, and their versions, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(DOTFORGE_BUILD_GUI)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DOTFORGE_WEB_ADDRESS})
endif()

set(CPACK_DEBIAN_CLI_PACKAGE_NAME dotforge-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION graphics)
# The CMake package finds libpng again for the core's users.
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS "cmake, libpng-dev")
set(CPACK_DEBIAN_CLI_DESCRIPTION "convert bitmaps into data for graphic LCD modules
dotforge-cli turns 8-bit BMP pictures and palette or greyscale PNG pictures
of at most 320 x 200 pixels into the bytes that a graphic LCD module shows,
and writes them as a C array, an assembler listing or raw binary data, for a
256-colour module or a monochrome one. Pictures in true colour are converted
by a threshold, dithering or a palette. It also draws a preview of what the
module will show and reads module data back into a picture.

The package also holds the conversion core, a static C++20 library with its
headers, and its CMake package: find_package(dotforge) gives dotforge::core
and dotforge::cli.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME dotforge)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION graphics)
# The captions are Traditional Chinese.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS dotforge-cli)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "convert bitmaps into data for graphic LCD modules (window)
Dotforge turns an 8-bit BMP picture, or a palette or greyscale PNG picture,
of at most 320 x 200 pixels into the bytes that a graphic LCD module shows,
and writes them as a C array, an assembler listing or raw binary data, for a
256-colour module or a monochrome one.

This package holds the desktop window, whose captions are Traditional
Chinese. The command dotforge-cli, in its own package, writes the same bytes
for build rules and batch work.")

include(CPack)
cpack_add_component_group(cli)
cpack_add_component_group(window)
cpack_add_component(Runtime GROUP cli)
cpack_add_component(Development GROUP cli)
cpack_add_component(CliDebian GROUP cli)
cpack_add_component(Window GROUP window)
cpack_add_component(WindowDebian GROUP window)
