# Cross build for Linux on one of the other processors that Debian releases for, with Debian's
# cross compilers (g++-<triplet>). The preset names the compilers' triplet and the processor in
# two cache variables, so that one file serves them all:
#
#   MIXCALC_CROSS_TRIPLET    arm-linux-gnueabi, arm-linux-gnueabihf, mipsel-linux-gnu,
#                            mips64el-linux-gnuabi64, powerpc64le-linux-gnu, s390x-linux-gnu,
#                            riscv64-linux-gnu
#   MIXCALC_CROSS_PROCESSOR  arm, mipsel, mips64el, ppc64le, s390x, riscv64 (platform/CMakeLists.txt
#                            picks the signal context by it)
#
# The test presets link statically, so that with qemu-user-static registered through binfmt_misc
# the programs start by their path and need none of the target's libraries.
if(NOT MIXCALC_CROSS_TRIPLET OR NOT MIXCALC_CROSS_PROCESSOR)
  message(FATAL_ERROR "cmake/linux-cross.cmake needs MIXCALC_CROSS_TRIPLET and "
                      "MIXCALC_CROSS_PROCESSOR (a preset gives both)")
endif()
# The checks that compile a test program read this file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MIXCALC_CROSS_TRIPLET MIXCALC_CROSS_PROCESSOR)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${MIXCALC_CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${MIXCALC_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MIXCALC_CROSS_TRIPLET}-g++)

# Keep the host's headers and libraries out of the cross build; GoogleTest comes from its sources.
set(CMAKE_FIND_ROOT_PATH /usr/${MIXCALC_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
