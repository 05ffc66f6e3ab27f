# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers. How the programs link
# is the build's choice, not the toolchain's: the test build (preset aarch64) links everything
# statically, so that with qemu-user-static registered through binfmt_misc its programs start by
# their path, needing no ARM libraries; the Debian package (preset deb-arm64) takes the program
# linked dynamically against the cross C library.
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
