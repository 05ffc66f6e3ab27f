# Read by cpack before it packs. Debian wants the program linked dynamically, and built for the
# architecture that the package names: both are read from the program file itself, so that no
# linker flag (a toolchain's or a preset's -static) can slip past.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

find_program(MIXCALC_FILE_EXECUTABLE file)
if(NOT MIXCALC_FILE_EXECUTABLE)
  message(FATAL_ERROR "The Debian package needs the program file (Debian: package file)")
endif()
execute_process(COMMAND ${MIXCALC_FILE_EXECUTABLE} -bL ${CPACK_MIXCALC_PROGRAM}
                OUTPUT_VARIABLE program_kind OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT program_kind MATCHES "dynamically linked")
  message(FATAL_ERROR "The Debian package takes the dynamically linked program: configure its "
                      "build with -DMIXCALC_STATIC=OFF and no -static among the linker flags "
                      "(presets package, deb-amd64, deb-arm64). ${CPACK_MIXCALC_PROGRAM} is: "
                      "${program_kind}")
endif()

# `file`'s word for each package architecture's processor.
set(machine_amd64 "x86-64")
set(machine_arm64 "ARM aarch64")
set(machine_i386 "Intel 80386")
set(machine_armel "ARM")
set(machine_armhf "ARM")
set(machine_mipsel "MIPS")
set(machine_mips64el "MIPS")
set(machine_ppc64el "64-bit PowerPC or cisco 7500")
set(machine_s390x "IBM S/390")
set(machine_riscv64 "UCB RISC-V")
set(architecture ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
if(architecture AND NOT program_kind MATCHES ", ${machine_${architecture}},")
  message(FATAL_ERROR "The package for ${architecture} would hold a program for another "
                      "processor: ${program_kind}")
endif()

# dpkg-shlibdeps computes Depends from the libraries of the package's architecture, found in that
# architecture's multiarch folders; the cross compiler's own copies belong to packages with other
# names, and their shlibs files name those or an architecture-qualified libc6.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE build_architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(CPACK_MIXCALC_DEB_LIBRARIES)
  # Packages that dpkg cannot install here: dpkg-shlibdeps reads each as a package build tree.
  file(GLOB library_packages LIST_DIRECTORIES true "${CPACK_MIXCALC_DEB_LIBRARIES}/*/DEBIAN")
  if(NOT library_packages)
    message(FATAL_ERROR "No unpacked packages in ${CPACK_MIXCALC_DEB_LIBRARIES}: make them with "
                        "tools/debian_libraries.sh SUITE ${architecture} FOLDER")
  endif()
  set(search_options "")
  foreach(control IN LISTS library_packages)
    cmake_path(GET control PARENT_PATH package_tree)
    list(APPEND search_options -S${package_tree})
  endforeach()
  # dpkg-shlibdeps reads the source package's control file from the folder it runs in.
  set(shlibdeps_folder "${CPACK_PACKAGE_DIRECTORY}/shlibdeps")
  file(REMOVE_RECURSE "${shlibdeps_folder}")
  file(WRITE "${shlibdeps_folder}/debian/control" "")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${architecture}
                          dpkg-shlibdeps ${search_options} -O ${CPACK_MIXCALC_PROGRAM}
                  WORKING_DIRECTORY "${shlibdeps_folder}"
                  OUTPUT_VARIABLE substitution OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT substitution MATCHES "^shlibs:Depends=([^\n]+)$")
    message(FATAL_ERROR "dpkg-shlibdeps gave no Depends: ${substitution}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
elseif(architecture AND NOT architecture STREQUAL build_architecture)
  execute_process(COMMAND dpkg-query -W -f=\${db:Status-Status} libc6:${architecture}
                  OUTPUT_VARIABLE libc_status ERROR_QUIET)
  if(NOT libc_status STREQUAL "installed")
    message(FATAL_ERROR "The ${architecture} package's Depends come from the ${architecture} "
                        "libraries: dpkg --add-architecture ${architecture} && apt-get update && "
                        "apt-get install libc6:${architecture} libstdc++6:${architecture}")
  endif()
  set(ENV{DEB_HOST_ARCH} ${architecture})
endif()
