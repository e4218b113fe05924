# The images.names.* tests, run with cmake -P (see tests/CMakeLists.txt): dotforge_add_images on pictures with
# awkward names, in the project in names/. Each name the function takes is converted, a build after a build does
# nothing, and a touched picture (or palette) is converted again, with either generator; each name it refuses
# stops the configuration with the picture's path, as do a palette and a build folder it cannot name.
cmake_minimum_required(VERSION 3.25)

foreach(setting DOTFORGE_CLI DOTFORGE_SOURCE_DIR DOTFORGE_WORK_DIR DOTFORGE_GENERATOR)
    if("${${setting}}" STREQUAL "")
        message(FATAL_ERROR "names.cmake needs -D${setting}=...")
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/../support/steps.cmake)

set(work ${DOTFORGE_WORK_DIR})
set(pictures ${work}/pictures)
set(build ${work}/build)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${pictures})
file(WRITE ${work}/listing.c "const unsigned char P[8]={ /* 4 x 2 */\n0x00,0x10,0x20,0x30,0x40,0x50,0x60,0xFF,};\n")
run_step("Making a picture" ${DOTFORGE_CLI} decode -m color -o ${work}/picture.bmp ${work}/listing.c)

# Names the function takes: spaces, characters that make and Ninja read escaped ('#', '$', and '%' where it
# is no target), characters each reads as they are, and Chinese after a letter.
set(taken "Tom and Jerry.png" "hash#1.png" "a$b.png" "100%.png" "x(1).png" "t~x.png" "a,b!c@d+e{f}.png"
    "logo標誌.png" "two  spaces.png")
set(picture_paths "")
foreach(name IN LISTS taken)
    file(COPY_FILE ${work}/picture.bmp "${pictures}/${name}")
    list(APPEND picture_paths "${pictures}/${name}")
endforeach()
set(palette "${pictures}/colours (warm) 100%.gpl")
file(WRITE "${palette}" "GIMP Palette\n0 0 0\n255 255 255\n")
file(COPY_FILE ${work}/picture.bmp ${pictures}/paletted.png)

# The list the project includes: every path in brackets, so that none is read as CMake's.
function(write_list)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "PALETTE;REFUSED" "")
    set(text "set(PICTURES")
    foreach(path IN LISTS picture_paths)
        string(APPEND text " [==[${path}]==]")
    endforeach()
    string(APPEND text ")\nset(PALETTE [==[${arg_PALETTE}]==])\nset(PALETTED [==[${pictures}/paletted.png]==])\n")
    if(DEFINED arg_REFUSED)
        string(APPEND text "set(REFUSED [==[${arg_REFUSED}]==])\n")
    endif()
    file(WRITE ${work}/pictures.cmake "${text}")
endfunction()

set(configure_args -S ${CMAKE_CURRENT_LIST_DIR}/names -G ${DOTFORGE_GENERATOR} -DPICTURE_LIST=${work}/pictures.cmake
    -DDOTFORGE_SOURCE_DIR=${DOTFORGE_SOURCE_DIR} -DDOTFORGE_CLI_EXECUTABLE=${DOTFORGE_CLI})
write_list(PALETTE "${palette}")
run_step("Configuring (${DOTFORGE_GENERATOR})" ${CMAKE_COMMAND} ${configure_args} -B ${build})

# Builds, and returns the pictures the build converted, in `out`.
function(build_converting out)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE status OUTPUT_VARIABLE log
        ERROR_VARIABLE log)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "Building failed:\n${log}")
    endif()
    string(REGEX MATCHALL "Converting [^\n]* for the color module" lines "${log}")
    list(TRANSFORM lines REPLACE "^Converting (.*) for the color module$" "\\1")
    list(SORT lines)
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()
function(expect_converted what got)
    set(want "${ARGN}")
    list(SORT want)
    if(NOT got STREQUAL want)
        list(JOIN want "\n  " want)
        list(JOIN got "\n  " got)
        message(FATAL_ERROR "${what}, the build should have converted\n  ${want}\nbut it converted\n  ${got}")
    endif()
endfunction()

build_converting(converted)
expect_converted("On the first build" "${converted}" ${picture_paths} ${pictures}/paletted.png)
foreach(path IN LISTS picture_paths)
    cmake_path(GET path STEM stem)
    string(MAKE_C_IDENTIFIER "${stem}" name)
    if(NOT EXISTS ${build}/dotforge/show/${name}.bin)
        message(FATAL_ERROR "${path} gave no ${build}/dotforge/show/${name}.bin")
    endif()
endforeach()
build_converting(converted)
expect_converted("With nothing changed" "${converted}")

execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
foreach(path IN LISTS picture_paths)
    file(TOUCH "${path}")
endforeach()
build_converting(converted)
expect_converted("With every picture touched" "${converted}" ${picture_paths})
build_converting(converted)
expect_converted("After that, with nothing changed" "${converted}")

file(TOUCH "${palette}")
build_converting(converted)
expect_converted("With the palette touched" "${converted}" ${pictures}/paletted.png)
build_converting(converted)
expect_converted("After that, with nothing changed" "${converted}")

# Configures with the list as it stands, which should fail and name `path`.
function(expect_refused what path)
    execute_process(COMMAND ${CMAKE_COMMAND} ${configure_args} -B ${ARGN} RESULT_VARIABLE status
        OUTPUT_VARIABLE log ERROR_VARIABLE log)
    expect_failure_saying("${what}, in the configuration," "${status}" "${log}" "${path} cannot be used")
endfunction()

# Names the function refuses: what Ninja cannot read in a depfile, what make takes for its own, what CMake loses,
# and names the program would refuse with -n.
string(REPEAT x 70 long)
foreach(name "Tom's logo.png" "R&D.png" "x|y.png" "a=b.png" "logo[1].png" "a:b.png" "a\\b.png" "a]b.png"
        "continue.png" "asm.png" "標誌.png" "${long}.png")
    file(COPY_FILE ${work}/picture.bmp "${pictures}/${name}")
    write_list(PALETTE "${palette}" REFUSED "${pictures}/${name}")
    if(name MATCHES "^(continue|asm|標誌|x+)\\.png$")
        # Refused for the name it gives, with the same path in the message.
        execute_process(COMMAND ${CMAKE_COMMAND} ${configure_args} -B ${build} RESULT_VARIABLE status
            OUTPUT_VARIABLE log ERROR_VARIABLE log)
        expect_failure_saying("${name}, in the configuration," "${status}" "${log}"
            "${pictures}/${name} gives the name")
    else()
        expect_refused("The picture ${name}" "${pictures}/${name}" ${build})
    endif()
endforeach()

# A palette and a build folder whose name CMake would hand on to Ninja unescaped.
file(WRITE "${pictures}/colours#2.gpl" "GIMP Palette\n0 0 0\n255 255 255\n")
write_list(PALETTE "${pictures}/colours#2.gpl")
expect_refused("The palette colours#2.gpl" "${pictures}/colours#2.gpl" ${build})
write_list(PALETTE "${palette}")
expect_refused("The build folder build$1" "${work}/build$1/dotforge-work/show/Tom_and_Jerry.stamp" "${work}/build$1")
message(STATUS "All held")
