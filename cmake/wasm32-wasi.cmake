# Cross build for WebAssembly under WASI (preview 1) with Debian 12's packages: clang-14, lld-14,
# wasi-libc, libclang-rt-14-dev-wasm32, libc++-14-dev-wasm32 and libc++abi-14-dev-wasm32. The
# programs are .wasm modules; CTest runs them under node's WASI through tools/run_wasi.mjs.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake 3.25 knows no WASI: its platform file is cmake/Platform/WASI.cmake.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The wasm32 runtime libraries carry no exception tables, and nothing here throws.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# The stack first, below the data: a stack that overflows then leaves linear memory and traps,
# instead of overwriting the program's data.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--stack-first -Wl,-z,stack-size=1048576")

# Keep the host's headers and libraries (its GoogleTest above all) out of the cross build.
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Node runs the tests, and only the tests: the program builds without it.
find_program(MIXCALC_NODE node)
if(MIXCALC_NODE)
  # Node 18 needs the flag for WASI; node 20 accepts it. --no-warnings keeps node's notes off
  # standard error.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MIXCALC_NODE} --no-warnings
      --experimental-wasi-unstable-preview1 ${CMAKE_CURRENT_LIST_DIR}/../tools/run_wasi.mjs)
endif()
