# dotforge_add_images(<target>
#     [MODULE color|mono] [FORMAT c|asm|bin] [OUTPUT_DIR dir] [OPTIONS args...]
#     [CHECK_AGAINST dir] FILES picture...)
#
# Converts each picture with dotforge-cli at build time, one custom command a picture, and gives <target> the
# results: a C listing as <name>.h, an Asm listing as <name>.inc, binary data as <name>.bin, each in OUTPUT_DIR
# (default: a folder of <target>'s own in the current binary folder), which is added to <target>'s include
# folders. <name> is the picture's file name without its last extension, with every character that a C name may
# not hold made '_' (and a '_' in front of a leading digit); it also names the array or label. Two pictures that
# give one name in the same OUTPUT_DIR are an error at configure time.
#
# A picture is converted again only when it, a file the conversion read (a palette, through the depfile) or the
# program changes. A conversion that gives the bytes already there leaves the file alone, so nothing that uses
# it is built again.
#
# CHECK_AGAINST dir adds a test, "dotforge.check.<target>.<name>", that fails when dir/<file> (the same file
# name) does not hold exactly what the picture converts to: committed copies kept in step with their pictures.
#
# The program: DOTFORGE_CLI_EXECUTABLE when set; when cross-compiling, the dotforge-cli on this machine's PATH (a
# program built for the target may not run here); otherwise the dotforge::cli target.
include_guard(GLOBAL)

function(_dotforge_cli_command out_command out_depends)
    if(DOTFORGE_CLI_EXECUTABLE)
        set(${out_command} "${DOTFORGE_CLI_EXECUTABLE}" PARENT_SCOPE)
        set(${out_depends} "${DOTFORGE_CLI_EXECUTABLE}" PARENT_SCOPE)
    elseif(CMAKE_CROSSCOMPILING)
        # On the program path of this machine only: the prefixes a cross build searches hold the target's files.
        find_program(DOTFORGE_HOST_CLI dotforge-cli NO_PACKAGE_ROOT_PATH NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH
            NO_CMAKE_INSTALL_PREFIX NO_CMAKE_FIND_ROOT_PATH DOC "dotforge-cli for the machine that runs the build")
        if(NOT DOTFORGE_HOST_CLI)
            message(FATAL_ERROR "dotforge_add_images: cross-compiling, and no dotforge-cli for this machine was "
                                "found; install it or set DOTFORGE_CLI_EXECUTABLE")
        endif()
        set(${out_command} "${DOTFORGE_HOST_CLI}" PARENT_SCOPE)
        set(${out_depends} "${DOTFORGE_HOST_CLI}" PARENT_SCOPE)
    elseif(TARGET dotforge::cli)
        set(${out_command} "$<TARGET_FILE:dotforge::cli>" PARENT_SCOPE)
        # A program built here is named by its target, which orders the builds too; an installed one by its file.
        get_target_property(built dotforge::cli ALIASED_TARGET)
        if(built)
            set(${out_depends} ${built} PARENT_SCOPE)
        else()
            set(${out_depends} "$<TARGET_FILE:dotforge::cli>" PARENT_SCOPE)
        endif()
    else()
        message(FATAL_ERROR "dotforge_add_images: no dotforge::cli; use find_package(dotforge) first")
    endif()
endfunction()

# Text between [==[ and ]==], so that any argument reaches the program as it was given.
function(_dotforge_quoted out)
    set(text "")
    foreach(arg IN LISTS ARGN)
        string(APPEND text " [==[${arg}]==]")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(dotforge_add_images target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "MODULE;FORMAT;OUTPUT_DIR;CHECK_AGAINST" "OPTIONS;FILES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "dotforge_add_images: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT TARGET ${target})
        message(FATAL_ERROR "dotforge_add_images: ${target} is not a target")
    endif()
    if(NOT arg_FILES)
        message(FATAL_ERROR "dotforge_add_images: no FILES given")
    endif()
    if(NOT arg_MODULE)
        set(arg_MODULE color)
    endif()
    if(NOT arg_FORMAT)
        set(arg_FORMAT c)
    endif()
    if(NOT arg_MODULE MATCHES "^(color|mono)$")
        message(FATAL_ERROR "dotforge_add_images: MODULE is color or mono, not ${arg_MODULE}")
    endif()
    if(arg_FORMAT STREQUAL "c")
        set(extension .h)
    elseif(arg_FORMAT STREQUAL "asm")
        set(extension .inc)
    elseif(arg_FORMAT STREQUAL "bin")
        set(extension .bin)
    else()
        message(FATAL_ERROR "dotforge_add_images: FORMAT is c, asm or bin, not ${arg_FORMAT}")
    endif()
    if(NOT arg_OUTPUT_DIR)
        set(arg_OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/dotforge/${target})
    endif()
    cmake_path(ABSOLUTE_PATH arg_OUTPUT_DIR BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/dotforge-work/${target})
    file(MAKE_DIRECTORY ${arg_OUTPUT_DIR} ${work})
    _dotforge_cli_command(cli cli_depends)

    foreach(picture IN LISTS arg_FILES)
        cmake_path(ABSOLUTE_PATH picture BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        cmake_path(GET picture STEM LAST_ONLY stem)
        string(MAKE_C_IDENTIFIER "${stem}" name)
        # Names are claimed per output folder, across calls too: the files would overwrite each other.
        get_property(claimed GLOBAL PROPERTY "dotforge_name:${arg_OUTPUT_DIR}/${name}")
        if(claimed AND NOT claimed STREQUAL picture)
            message(FATAL_ERROR "dotforge_add_images: ${claimed} and ${picture} both give the name ${name} in "
                                "${arg_OUTPUT_DIR}; rename one of them or give it another OUTPUT_DIR")
        endif()
        set_property(GLOBAL PROPERTY "dotforge_name:${arg_OUTPUT_DIR}/${name}" "${picture}")

        set(output ${arg_OUTPUT_DIR}/${name}${extension})
        set(stamp ${work}/${name}.stamp)
        set(depfile ${work}/${name}.d)
        set(script ${work}/${name}.cmake)
        set(args -m ${arg_MODULE} -f ${arg_FORMAT} -n ${name} -o ${output} --depfile ${depfile}.new ${arg_OPTIONS}
                 ${picture})
        _dotforge_quoted(quoted ${args})
        # The program's depfile names the file it wrote; the build knows the command by its stamp, so the
        # dependencies are handed on under the stamp's name. The stamp is touched on every run, the output only
        # when its bytes change.
        string(REPLACE "$" "$$" stamp_in_depfile "${stamp}")
        string(REPLACE " " "\\ " stamp_in_depfile "${stamp_in_depfile}")
        string(REPLACE "#" "\\#" stamp_in_depfile "${stamp_in_depfile}")
        file(GENERATE OUTPUT ${script} CONTENT "execute_process(COMMAND [==[${cli}]==]${quoted}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR [==[dotforge-cli could not convert ${picture}]==])
endif()
file(READ [==[${depfile}.new]==] dependencies)
string(FIND \"\${dependencies}\" \": \" colon)
string(SUBSTRING \"\${dependencies}\" \${colon} -1 inputs)
file(WRITE [==[${depfile}]==] [==[${stamp_in_depfile}]==] \"\${inputs}\")
file(REMOVE [==[${depfile}.new]==])
file(TOUCH [==[${stamp}]==])
")
        add_custom_command(
            OUTPUT ${stamp}
            BYPRODUCTS ${output}
            COMMAND ${CMAKE_COMMAND} -P ${script}
            DEPENDS ${picture} ${cli_depends} ${script}
            DEPFILE ${depfile}
            COMMENT "Converting ${picture} for the ${arg_MODULE} module"
            VERBATIM)
        target_sources(${target} PRIVATE ${stamp} ${output})
        set_source_files_properties(${output} PROPERTIES HEADER_FILE_ONLY ON GENERATED ON)

        if(arg_CHECK_AGAINST)
            set(committed ${arg_CHECK_AGAINST})
            cmake_path(ABSOLUTE_PATH committed BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
            add_test(NAME dotforge.check.${target}.${name}
                COMMAND ${cli} --check -m ${arg_MODULE} -f ${arg_FORMAT} -n ${name} -o ${committed}/${name}${extension}
                        ${arg_OPTIONS} ${picture})
        endif()
    endforeach()
    target_include_directories(${target} PRIVATE ${arg_OUTPUT_DIR})
endfunction()
