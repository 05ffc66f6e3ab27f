# Cross build for 32-bit Windows with the Debian MinGW-w64 compilers (posix-thread variants, static
# runtime). Tests run under Wine's 32-bit loader (package wine32:i386): a PE32 file needs it, and a
# missing loader fails every test loudly rather than passing one that expects a failure.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# Keep the host's headers and libraries (its GoogleTest above all) out of the cross build.
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run under Wine's loader, which Debian keeps beside Wine's libraries, off the PATH;
# without it the program still builds.
find_program(MIXCALC_WINE_LOADER wine HINTS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MIXCALC_WINE_LOADER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MIXCALC_WINE_LOADER})
endif()
