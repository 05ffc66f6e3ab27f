# Cross build for 32-bit x86 Linux with Debian's i686-linux-gnu compilers (package
# g++-i686-linux-gnu), figures on the x87 unit. Everything is linked statically, so that the
# programs need no i386 libraries: .ci/i386.sh runs them inside a full-system emulator, the one
# place here where x87 exceptions trap in 32-bit code.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

# Keep the host's headers and libraries out of the cross build; GoogleTest comes from its sources.
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Lists the tests of a program (GoogleTest's discovery) on a kernel that runs no 32-bit program.
# User mode raises no x87 exception, so the tests themselves run in the full-system emulator.
find_program(MIXCALC_QEMU_I386 qemu-i386-static)
if(MIXCALC_QEMU_I386)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MIXCALC_QEMU_I386})
endif()
