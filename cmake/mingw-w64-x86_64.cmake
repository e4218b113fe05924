# Cross-building for 64-bit Windows with Debian's mingw-w64 toolchain (scripts/setup.sh windows installs it).
#
# The posix flavour of the compilers: its C++ library has std::thread, std::mutex and the rest of <thread> on
# winpthreads, which the win32 flavour of GCC 12 lacks. Everything is linked statically (libstdc++, libgcc,
# winpthreads, zlib, libpng), so a program is one .exe that needs no DLL beside it.
#
# Libraries are searched in the toolchain's own folder (zlib from libz-mingw-w64-dev) and in build-windows-deps/,
# where scripts/setup.sh windows puts libpng, GoogleTest and CLI11 made or copied from Debian's packages; never in
# this machine's folders. Programs built here run under wine64 (tests, and any other use of the emulator), with
# a wine prefix in the build folder, quiet and without a display.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DOTFORGE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DOTFORGE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DOTFORGE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DOTFORGE_MINGW_TRIPLE}-windres)

get_filename_component(DOTFORGE_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-windows-deps/prefix" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${DOTFORGE_MINGW_TRIPLE} ${DOTFORGE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib's static archive rather than its import library for zlib1.dll, which libz-mingw-w64-dev ships as well.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The binary folder of the project being configured holds the wine prefix: nothing lands in the user's home.
# The first program run there creates it (some ten seconds); later ones reuse it. Wine is told not to offer its
# .NET and HTML engines (which it would download) and not to make desktop menu entries.
find_program(DOTFORGE_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(DOTFORGE_WINE64 wine64)
if(DOTFORGE_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d DISPLAY=
            ${DOTFORGE_WINE64})
endif()
