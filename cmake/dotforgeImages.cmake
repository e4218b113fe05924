# dotforge_add_images(<target>
#     [MODULE module] [FORMAT format] [ATTRIBUTE text] [OUTPUT_DIR dir] [OPTIONS args...]
#     [CHECK_AGAINST dir] FILES picture...)
#
# Converts each picture with dotforge-cli at build time, one custom command a picture, and gives <target> the
# results. MODULE is any of dotforge-cli's -m names (default color), FORMAT any of its -f names (default header,
# which any number of translation units may include), ATTRIBUTE the header's --attribute (PROGMEM, say). A header
# or a C listing is written as <name>.h, an Asm listing as <name>.inc, binary data as <name>.bin, an X BitMap as
# <name>.xbm, Intel HEX as <name>.hex, Python as <name>.py, Rust as <name>.rs (a format without an extension of
# its own here as <name>.<format>), each in OUTPUT_DIR (default: a folder of <target>'s own in the current binary
# folder), which is added to <target>'s include folders. An installed package checks MODULE and FORMAT against the
# names its dotforge-cli takes (dotforgeNames.cmake, written by its build from the core's tables) when the project
# is configured; taken in through FetchContent, before that program is built, the conversion's own usage error
# tells of a wrong one, naming the names it takes. <name> is the picture's file name without its last extension,
# with every character that a C name may not hold made '_' (and a '_' in front of a leading digit); it also names
# the array or label. Two pictures that
# give one name in the same OUTPUT_DIR are an error at configure time, and so is every picture the build could
# not convert or follow: one whose name dotforge-cli would refuse (a keyword of C or GNU C; over 63 characters;
# reserved for the compiler, __x or _X, which a file name that begins with a Chinese character, say, gives), one
# whose path it would refuse to name in its depfile (a character GNU make or Ninja cannot read back, such as
# ' & ; = [), or one CMake itself would lose on the way (']', ':', '\' outside Windows; '#' and '$' in the build
# folder or the palette).
#
# The conversion runs in the folder of the CMakeLists.txt that calls the function, so relative paths in OPTIONS
# (--palette colours.gpl) mean the files beside it, as FILES do. A --palette file is a dependency of each picture.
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
# DOTFORGE_MODULES and DOTFORGE_FORMATS, where the package was built and installed.
include(${CMAKE_CURRENT_LIST_DIR}/dotforgeNames.cmake OPTIONAL)

# The file name extension of a format's output.
function(_dotforge_extension out format)
    set(extensions c=.h header=.h asm=.inc bin=.bin xbm=.xbm ihex=.hex python=.py rust=.rs)
    set(extension .${format})
    foreach(pair IN LISTS extensions)
        if(pair MATCHES "^${format}=(.*)$")
            set(extension ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out} ${extension} PARENT_SCOPE)
endfunction()

# Stops the configuration when VALUE, given as WHAT, is not one of the names that follow, saying which they are;
# without names (a package not installed) the conversion checks it.
function(_dotforge_check_name what value)
    if(NOT ARGN OR value IN_LIST ARGN)
        return()
    endif()
    list(POP_BACK ARGN last)
    list(JOIN ARGN ", " names)
    message(FATAL_ERROR "dotforge_add_images: ${what} is ${names} or ${last}, not ${value}")
endfunction()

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

# Why dotforge-cli would refuse NAME as -n, as string(MAKE_C_IDENTIFIER) makes names: too long, a keyword of C or
# GNU C, or reserved for the compiler (IsListingName in core/write/, which says why). Empty when it takes it.
# The test images.rules keeps the two in step.
function(_dotforge_name_problem out name)
    set(keywords alignas alignof auto bool break case char const constexpr continue default do double else enum
        extern false float for goto if inline int long nullptr register restrict return short signed sizeof static
        static_assert struct switch thread_local true typedef typeof typeof_unqual union unsigned void volatile while
        asm i386 linux unix)
    string(LENGTH "${name}" length)
    set(problem "")
    if(length GREATER 63)
        set(problem "is longer than 63 characters")
    elseif(name MATCHES "^(__|_[A-Z])")
        set(problem "is reserved for the compiler (a leading __, or _ and a capital letter)")
    elseif(name IN_LIST keywords)
        set(problem "is taken by C or GNU C (a keyword, or a macro gcc and clang predefine)")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Every control character, C0 and DEL, for a regular expression's [...].
function(_dotforge_controls out)
    set(codes "")
    foreach(code RANGE 1 31)
        list(APPEND codes ${code})
    endforeach()
    string(ASCII ${codes} 127 controls)
    set(${out} "${controls}" PARENT_SCOPE)
endfunction()

# The character as dotforge-cli's messages name it.
function(_dotforge_shown out c)
    _dotforge_controls(controls)
    if(c STREQUAL "\n" OR c STREQUAL "\r")
        set(shown "a line end")
    elseif(c STREQUAL "\t")
        set(shown "a tab")
    elseif(c STREQUAL " ")
        set(shown "a space")
    elseif(c STREQUAL "'")
        set(shown "\"'\"")
    elseif(c MATCHES "^[${controls}]$")
        string(HEX "${c}" hex)
        string(TOUPPER "${hex}" hex)
        set(shown "the control character 0x${hex}")
    else()
        set(shown "'${c}'")
    endif()
    set(${out} "${shown}" PARENT_SCOPE)
endfunction()

# Why dotforge-cli would refuse to name PATH in its depfile, as the target when ROLE is TARGET (else as a file it
# was made from); empty when it names it. The same rules in the same order as DepfileProblem in cli/depfile.cpp,
# which says why each one holds; the test images.rules keeps the two in step.
function(_dotforge_depfile_problem out path role)
    _dotforge_controls(controls)
    set(problem "")
    if(path STREQUAL "")
    elseif(path MATCHES "[${controls}]")
        _dotforge_shown(c "${CMAKE_MATCH_0}")
        set(problem "Ninja cannot read ${c} in a depfile")
    elseif(path MATCHES "['\"&*?;<>|^`]")
        _dotforge_shown(c "${CMAKE_MATCH_0}")
        set(problem "Ninja cannot read ${c} in a depfile")
    elseif(path MATCHES "=")
        set(problem "GNU make reads '=' as an assignment")
    elseif(path MATCHES "\\[")
        set(problem "GNU make reads '[' as a wildcard")
    elseif(path MATCHES "\\\\([#$:])")
        _dotforge_shown(c "${CMAKE_MATCH_1}")
        set(problem "GNU make and Ninja read '\\' before ${c} differently")
    elseif(path MATCHES " $")
        set(problem "GNU make cannot read a space at the end")
    elseif(path MATCHES ":$")
        set(problem "Ninja cannot read ':' at the end")
    elseif(path MATCHES "\\\\$")
        set(problem "GNU make and Ninja cannot read '\\' at the end")
    elseif(path MATCHES "^~")
        set(problem "GNU make reads '~' at the start as a home folder")
    elseif(path MATCHES "^[^(]+\\(.*\\)$")
        set(problem "GNU make reads a name that ends in '(...)' as an archive member")
    elseif(path MATCHES "^\\.[A-Z_]+$")
        set(problem "GNU make keeps names such as '${path}' for itself")
    elseif(path STREQUAL "define" OR path STREQUAL "undefine")
        set(problem "GNU make reads '${path}' as the start of a variable")
    elseif(role STREQUAL "TARGET" AND path MATCHES "%")
        set(problem "GNU make reads '%' in a target as a pattern")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# PATH escaped for a depfile as dotforge-cli escapes it (DependencyLine in cli/depfile.cpp): a space behind a
# backslash, with the backslashes just before it doubled; '#' and ':' (but a drive letter's, on Windows) behind a
# backslash; '$' doubled.
function(_dotforge_depfile_escaped out path)
    string(REGEX REPLACE "(\\\\*) " "\\1\\1\\\\ " path "${path}")
    string(REPLACE "#" "\\#" path "${path}")
    if(CMAKE_HOST_WIN32 AND path MATCHES "^[A-Za-z]:")
        string(SUBSTRING "${path}" 0 2 drive)
        string(SUBSTRING "${path}" 2 -1 path)
    else()
        set(drive "")
    endif()
    string(REPLACE ":" "\\:" path "${path}")
    string(REPLACE "$" "$$" path "${path}")
    set(${out} "${drive}${path}" PARENT_SCOPE)
endfunction()

# The palette in OPTIONS (--palette FILE or --palette=FILE) made absolute, a relative one from the folder of the
# CMakeLists.txt that calls the function, as the user sees it beside the pictures: `out_palette` (empty without
# one), and OPTIONS with that path in its place in `out_options`.
function(_dotforge_palette out_palette out_options)
    set(palette "")
    set(options "")
    set(next OFF)
    foreach(arg IN LISTS ARGN)
        if(next OR arg MATCHES "^--palette=(.*)$")
            if(next)
                set(palette "${arg}")
            else()
                set(palette "${CMAKE_MATCH_1}")
            endif()
            cmake_path(ABSOLUTE_PATH palette BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
            if(next)
                list(APPEND options "${palette}")
            else()
                list(APPEND options "--palette=${palette}")
            endif()
            set(next OFF)
        else()
            list(APPEND options "${arg}")
            if(arg STREQUAL "--palette")
                set(next ON)
            endif()
        endif()
    endforeach()
    set(${out_palette} "${palette}" PARENT_SCOPE)
    set(${out_options} "${options}" PARENT_SCOPE)
endfunction()

# Why CMake itself (3.25) would lose PATH on its way into the build where dotforge-cli's rules let it through;
# empty when it would not. Its lists take ']' for their own; it makes a '\' a folder separator, which outside
# Windows it is not; its Makefiles generator writes a ':' in a dependency as it is, which GNU make reads as a
# rule's; and from a depfile that a command hands on (HANDED_ON: the stamp, a palette), its reading keeps "\:" as
# it is, and what it writes for Ninja leaves '#' and '$' unescaped, where Ninja ends the name.
function(_dotforge_cmake_problem out path role)
    set(rest "${path}")
    if(CMAKE_HOST_WIN32 AND rest MATCHES "^[A-Za-z]:")
        string(SUBSTRING "${rest}" 2 -1 rest) # a drive letter's colon is CMake's own
    endif()
    set(problem "")
    if(rest MATCHES "]")
        set(problem "CMake's lists cannot hold ']'")
    elseif(rest MATCHES "\\\\" AND NOT CMAKE_HOST_WIN32)
        set(problem "CMake takes '\\' for a folder separator")
    elseif(rest MATCHES ":")
        set(problem "CMake's Makefiles and its depfile reading cannot hold ':'")
    elseif(role STREQUAL "HANDED_ON" AND rest MATCHES "[#$]")
        set(problem "CMake hands '${CMAKE_MATCH_0}' in a depfile on to Ninja unescaped")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Stops the configuration when dotforge-cli would refuse PATH in its depfile, as the target (AS: TARGET) or a file
# read (PREREQUISITE), or when CMake would lose it (WAY: its role for _dotforge_cmake_problem), saying what PATH is
# and what to do.
function(_dotforge_check_path path as way what todo)
    _dotforge_depfile_problem(problem "${path}" ${as})
    if(NOT problem)
        _dotforge_cmake_problem(problem "${path}" ${way})
    endif()
    if(problem)
        message(FATAL_ERROR "dotforge_add_images: ${what} ${path} cannot be used: ${problem}; ${todo}")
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
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "MODULE;FORMAT;ATTRIBUTE;OUTPUT_DIR;CHECK_AGAINST" "OPTIONS;FILES")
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
        set(arg_FORMAT header)
    endif()
    _dotforge_check_name(MODULE "${arg_MODULE}" ${DOTFORGE_MODULES})
    _dotforge_check_name(FORMAT "${arg_FORMAT}" ${DOTFORGE_FORMATS})
    # A name that is no word would pass a file name or an option through; the program's names are words.
    foreach(what MODULE FORMAT)
        if(NOT arg_${what} MATCHES "^[a-z0-9][-a-z0-9]*$")
            message(FATAL_ERROR "dotforge_add_images: ${what} is a name of dotforge-cli's, not ${arg_${what}}")
        endif()
    endforeach()
    _dotforge_extension(extension ${arg_FORMAT})
    # The conversion's options of the module and format, for the build and the check alike.
    set(selection -m ${arg_MODULE} -f ${arg_FORMAT})
    if(DEFINED arg_ATTRIBUTE)
        list(APPEND selection --attribute "${arg_ATTRIBUTE}")
    endif()
    if(NOT arg_OUTPUT_DIR)
        set(arg_OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/dotforge/${target})
    endif()
    cmake_path(ABSOLUTE_PATH arg_OUTPUT_DIR BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/dotforge-work/${target})
    file(MAKE_DIRECTORY ${arg_OUTPUT_DIR} ${work})
    _dotforge_cli_command(cli cli_depends)
    # A name or a path that the program would refuse, or CMake lose, stops the configuration here rather than
    # every build later.
    _dotforge_palette(palette arg_OPTIONS ${arg_OPTIONS})
    if(palette)
        _dotforge_check_path("${palette}" PREREQUISITE HANDED_ON "the palette" "rename it")
    endif()

    foreach(given IN LISTS arg_FILES)
        # As given, before CMake makes a '\' in it a '/' and so names another file.
        _dotforge_cmake_problem(problem "${given}" DEPENDED_ON)
        if(problem)
            message(FATAL_ERROR "dotforge_add_images: the picture ${given} cannot be used: ${problem}; rename it")
        endif()
        set(picture "${given}")
        cmake_path(ABSOLUTE_PATH picture BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        cmake_path(GET picture STEM LAST_ONLY stem)
        string(MAKE_C_IDENTIFIER "${stem}" name)
        _dotforge_name_problem(problem "${name}")
        if(problem)
            message(FATAL_ERROR "dotforge_add_images: ${picture} gives the name ${name}, which ${problem}; rename "
                                "the picture")
        endif()
        _dotforge_check_path("${picture}" PREREQUISITE DEPENDED_ON "the picture" "rename it")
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
        _dotforge_check_path("${output}" TARGET DEPENDED_ON "the output" "choose another OUTPUT_DIR")
        _dotforge_check_path("${stamp}" TARGET HANDED_ON "the stamp" "choose another build folder")
        set(args ${selection} -n ${name} -o ${output} --depfile ${depfile}.new ${arg_OPTIONS} ${picture})
        _dotforge_quoted(quoted ${args})
        # The program's depfile names the file it wrote and the files it read. The build knows the command by its
        # stamp and depends on the picture directly, so the depfile handed on names the stamp and, of the files
        # read, only the others (a palette): CMake reads it, for either generator, and loses more on the way than
        # the program's rules allow for (see _dotforge_cmake_problem), which a picture's name is spared. The
        # script stands in for the picture: with no file named after the colon, CMake gives Ninja an empty
        # depfile, which Ninja takes for a missing one, and runs the command on every build. The stamp is
        # touched on every run, the output only when its bytes change.
        _dotforge_depfile_escaped(escaped_output "${output}")
        _dotforge_depfile_escaped(escaped_picture "${picture}")
        _dotforge_depfile_escaped(escaped_stamp "${stamp}")
        _dotforge_depfile_escaped(escaped_script "${script}")
        # Run where the CMakeLists.txt is, so that any other path in OPTIONS means what the user sees there.
        file(GENERATE OUTPUT ${script} CONTENT "execute_process(COMMAND [==[${cli}]==]${quoted}
    WORKING_DIRECTORY [==[${CMAKE_CURRENT_SOURCE_DIR}]==] RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR [==[dotforge-cli could not convert ${picture}]==])
endif()
file(READ [==[${depfile}.new]==] dependencies)
string(FIND \"\${dependencies}\" [==[${escaped_output}: ${escaped_picture}]==] at)
if(NOT at EQUAL 0)
    message(FATAL_ERROR [==[${depfile}.new does not begin with the output and the picture: does ${cli} belong to ]==]
                        [==[another version of dotforge?]==])
endif()
string(LENGTH [==[${escaped_output}: ${escaped_picture}]==] named)
string(SUBSTRING \"\${dependencies}\" \${named} -1 others)
file(WRITE [==[${depfile}]==] [==[${escaped_stamp}: ${escaped_script}]==] \"\${others}\")
file(REMOVE [==[${depfile}.new]==])
file(TOUCH [==[${stamp}]==])
")
        # Under the policies of a CMake before 3.20, Ninja would get the depfile as it is, naming the stamp by its
        # full path where Ninja knows it by a relative one, and would run the command on every build.
        cmake_policy(PUSH)
        cmake_policy(SET CMP0116 NEW)
        add_custom_command(
            OUTPUT ${stamp}
            BYPRODUCTS ${output}
            COMMAND ${CMAKE_COMMAND} -P ${script}
            DEPENDS ${picture} ${palette} ${cli_depends} ${script}
            DEPFILE ${depfile}
            COMMENT "Converting ${picture} for the ${arg_MODULE} module"
            VERBATIM)
        cmake_policy(POP)
        target_sources(${target} PRIVATE ${stamp} ${output})
        set_source_files_properties(${output} PROPERTIES HEADER_FILE_ONLY ON GENERATED ON)

        if(arg_CHECK_AGAINST)
            set(committed ${arg_CHECK_AGAINST})
            cmake_path(ABSOLUTE_PATH committed BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
            add_test(NAME dotforge.check.${target}.${name}
                COMMAND ${cli} --check ${selection} -n ${name} -o ${committed}/${name}${extension} ${arg_OPTIONS}
                        ${picture}
                WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
        endif()
    endforeach()
    target_include_directories(${target} PRIVATE ${arg_OUTPUT_DIR})
endfunction()
