# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers. Everything is linked
# statically, so the programs need no ARM libraries on the build machine: with qemu-user-static
# registered through binfmt_misc they start by their path, and CTest, the death tests and the
# end-to-end tests run them as if they were native.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Keep the host's headers and libraries out of the cross build; GoogleTest comes from its sources.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
