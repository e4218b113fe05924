# The package.deb test, run with cmake -P (see tests/CMakeLists.txt): builds the Debian packages of this build
# with CPack into a scratch folder, checks their fields and contents, runs lintian (an error fails),
# desktop-file-validate and appstreamcli on them, unpacks them into one staging root and runs the staged
# dotforge-cli. Any failing step fails the test.
cmake_minimum_required(VERSION 3.25)

foreach(setting BUILD_DIR WORK_DIR VERSION DEBIAN_VERSION APP_ID WITH_WINDOW)
    if("${${setting}}" STREQUAL "")
        message(FATAL_ERROR "build_and_check_debs.cmake needs -D${setting}=...")
    endif()
endforeach()

# cpack beside the cmake that runs this script, the rest from the path.
get_filename_component(cmake_dir ${CMAKE_COMMAND} DIRECTORY)
foreach(tool cpack dpkg dpkg-deb lintian desktop-file-validate appstreamcli)
    string(MAKE_C_IDENTIFIER "${tool}" variable)
    find_program(${variable}_COMMAND ${tool} HINTS ${cmake_dir})
    if(NOT ${variable}_COMMAND)
        message(FATAL_ERROR "${tool} not found: scripts/setup.sh test installs what this test needs")
    endif()
endforeach()

# Left over from the last run, a package or staged file that is no longer made would hide its loss.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(root ${WORK_DIR}/root)

function(run_step what)
    message(STATUS "${what}")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "${what} failed (${status}):\n${output}")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

run_step("Building the packages" ${cpack_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/packages)
run_step("Asking dpkg for the architecture" ${dpkg_COMMAND} --print-architecture)
string(STRIP "${step_output}" architecture)

set(packages dotforge-cli)
if(WITH_WINDOW)
    list(APPEND packages dotforge)
endif()
file(GLOB made RELATIVE ${WORK_DIR}/packages ${WORK_DIR}/packages/*.deb)
set(expected "")
set(debs "")
foreach(package IN LISTS packages)
    list(APPEND expected ${package}_${DEBIAN_VERSION}_${architecture}.deb)
    list(APPEND debs ${WORK_DIR}/packages/${package}_${DEBIAN_VERSION}_${architecture}.deb)
endforeach()
list(SORT made)
list(SORT expected)
if(NOT made STREQUAL expected)
    message(FATAL_ERROR "CPack made \"${made}\", not \"${expected}\"")
endif()

# Each package's own files, as a plain install of its components puts them: every one must be in the package,
# wherever a component's install rules put it, so a file added to a component later is checked too.
set(dotforge-cli_components Runtime Development)
set(dotforge_components Window)
# The libraries each program links, as dpkg-shlibdeps must have found them, and what must not be there: the
# window links the core itself and needs no dotforge-cli, and the command needs no Qt.
set(dotforge-cli_depends "libc6 " "libpng16-16 " "libstdc\\+\\+6 ")
set(dotforge-cli_not_depends "libqt6" "dotforge")
set(dotforge_depends "libc6 " "libpng16-16 " "libqt6widgets6 " "libqt6gui6 " "libqt6core6 ")
set(dotforge_not_depends "dotforge-cli")
foreach(package IN LISTS packages)
    set(deb ${WORK_DIR}/packages/${package}_${DEBIAN_VERSION}_${architecture}.deb)

    run_step("Reading the fields of ${package}" ${dpkg_deb_COMMAND} --field ${deb} Package Version Depends)
    set(fields "${step_output}")
    if(NOT fields MATCHES "Package: ${package}\n" OR NOT fields MATCHES "Version: ${DEBIAN_VERSION}\n")
        message(FATAL_ERROR "${package}: wrong name or version:\n${fields}")
    endif()
    foreach(library IN LISTS ${package}_depends)
        if(NOT fields MATCHES "Depends: (.*, )?${library}\\(>= [^)]+\\)")
            message(FATAL_ERROR "${package} does not depend on a version of ${library}:\n${fields}")
        endif()
    endforeach()
    foreach(library IN LISTS ${package}_not_depends)
        if(fields MATCHES "Depends: (.*, )?${library}")
            message(FATAL_ERROR "${package} should not depend on ${library}:\n${fields}")
        endif()
    endforeach()

    # Owned by root, folders and programs 0755, everything else 0644, and all of it under /usr: whoever built
    # the package and whatever their umask.
    run_step("Listing ${package}" ${dpkg_deb_COMMAND} --contents ${deb})
    string(REPLACE ";" "," listing "${step_output}")
    string(REPLACE "\n" ";" listing "${listing}")
    foreach(entry IN LISTS listing)
        if(entry STREQUAL "")
            continue()
        endif()
        if(NOT entry MATCHES "^([-d][-rwx]+) +([^ ]+) +[0-9]+ +[^ ]+ +[^ ]+ +\\./(.*)$")
            message(FATAL_ERROR "${package}: cannot read the listing line \"${entry}\"")
        endif()
        set(mode ${CMAKE_MATCH_1})
        set(owner ${CMAKE_MATCH_2})
        set(path ${CMAKE_MATCH_3})
        if(path MATCHES "^usr/bin/[^/]+$")
            set(expected_mode "-rwxr-xr-x")
        elseif(path MATCHES "/$")
            set(expected_mode "drwxr-xr-x")
        else()
            set(expected_mode "-rw-r--r--")
        endif()
        if(NOT owner STREQUAL "root/root" OR NOT mode STREQUAL expected_mode OR NOT path MATCHES "^usr/")
            message(FATAL_ERROR "${package}: ${mode} ${owner} ./${path}, not ${expected_mode} root/root under usr/")
        endif()
    endforeach()

    run_step("Unpacking ${package}" ${dpkg_deb_COMMAND} --extract ${deb} ${root})

    set(components_prefix ${WORK_DIR}/components/${package})
    foreach(component IN LISTS ${package}_components)
        run_step("Installing the component ${component} alone"
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${components_prefix} --component ${component})
    endforeach()
    file(GLOB_RECURSE own_files LIST_DIRECTORIES false RELATIVE ${components_prefix} ${components_prefix}/*)
    list(APPEND own_files share/doc/${package}/copyright share/doc/${package}/changelog.Debian.gz)
    foreach(file IN LISTS own_files)
        if(NOT EXISTS ${root}/usr/${file})
            message(FATAL_ERROR "${package} lacks /usr/${file}")
        endif()
    endforeach()
endforeach()

# Errors fail; warnings are shown in the test's output.
run_step("Running lintian" ${lintian_COMMAND} --allow-root --fail-on error ${debs})
message(STATUS "lintian:\n${step_output}")

if(WITH_WINDOW)
    run_step("Validating the desktop entry"
        ${desktop_file_validate_COMMAND} ${root}/usr/share/applications/${APP_ID}.desktop)
    run_step("Validating the AppStream metadata"
        ${appstreamcli_COMMAND} validate --no-net ${root}/usr/share/metainfo/${APP_ID}.metainfo.xml)
endif()

set(cli ${root}/usr/bin/dotforge-cli)
run_step("Running the staged dotforge-cli --version" ${cli} --version)
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT step_output MATCHES "^dotforge-cli ${version_pattern}\n?$")
    message(FATAL_ERROR "${cli} --version printed \"${step_output}\", not version ${VERSION}")
endif()

# Its Traditional Chinese catalogue, found at its place beside the program as unpacked (../share/locale from
# usr/bin), not where the build would install it: asked for that language, the usage error is told in it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=zh_TW.UTF-8 ${cli} --no-such-option
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE told)
if(NOT status STREQUAL "2" OR NOT told MATCHES "\n用法：")
    message(FATAL_ERROR "The staged dotforge-cli, asked for Traditional Chinese (LC_ALL=zh_TW.UTF-8), said:\n${told}"
                        "Is the zh_TW.UTF-8 locale there? scripts/setup.sh test makes it.")
endif()
