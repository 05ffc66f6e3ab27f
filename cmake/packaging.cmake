# Installation and the Debian package (cpack -G DEB).
#
# The package carries the dynamically linked program, so that a C library update reaches it:
# configure its build with -DMIXCALC_STATIC=OFF (cpack refuses a static one). Builds from clean
# trees with the same SOURCE_DATE_EPOCH give byte-identical packages.
include(GNUInstallDirs)
install(TARGETS mixcalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Installed stripped, as the package has it: the symbols serve debugging in the build tree only.
# The package's program also loses the compilers' version notes (.comment), which lintian calls
# unneeded.
set(mixcalc_strip_options "")
if(mixcalc_hardened)
  set(mixcalc_strip_options --remove-section=.comment)
endif()
if(CMAKE_STRIP)
  install(CODE "execute_process(COMMAND [[${CMAKE_STRIP}]] ${mixcalc_strip_options}
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:mixcalc>\"
    COMMAND_ERROR_IS_FATAL ANY)")
endif()

# The manual page and the changelog, compressed as Debian installs them: no name or time stamp in
# the gzip header.
foreach(document mixcalc.1 changelog)
  add_custom_command(
    OUTPUT ${document}.gz
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/doc/${document} > ${document}.gz
    DEPENDS doc/${document}
    VERBATIM)
endforeach()
add_custom_target(mixcalc_manual ALL DEPENDS mixcalc.1.gz changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/mixcalc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The texts read here are checked again whenever they change.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
             ${PROJECT_SOURCE_DIR}/doc/copyright ${PROJECT_SOURCE_DIR}/doc/changelog)

# The changelog's newest entry names the version being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/changelog changelog_head LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
if(NOT changelog_head MATCHES "^mixcalc \\(${version_pattern}\\) ")
  message(FATAL_ERROR "doc/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()

# LICENSE holds the licence's one text: the package's copyright file must carry the same holder
# and the same words, there indented as its format wants.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
file(READ ${PROJECT_SOURCE_DIR}/doc/copyright copyright_text)
string(REGEX MATCH "\nCopyright: ([^\n]*)\n" copyright_line "${copyright_text}")
set(copyright_holder "${CMAKE_MATCH_1}")
string(FIND "${copyright_text}" "\nLicense: Expat\n" licence_start REVERSE)
string(SUBSTRING "${copyright_text}" ${licence_start} -1 copyright_licence)
string(REPLACE "\nLicense: Expat\n" "\n" copyright_licence "${copyright_licence}")
string(REPLACE "\n .\n" "\n\n" copyright_licence "${copyright_licence}")
string(REPLACE "\n " "\n" copyright_licence "${copyright_licence}")
if(NOT licence_text STREQUAL "Copyright ${copyright_holder}\n${copyright_licence}")
  message(FATAL_ERROR "LICENSE and the Expat licence of doc/copyright differ")
endif()

set(MIXCALC_PACKAGE_MAINTAINER "mixcalc maintainers <maintainers@mixcalc.example>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mixcalc)
set(CPACK_PACKAGE_CONTACT "${MIXCALC_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "volume and temperature of a mixture of two liquids")
# Wrapped to fit the 80 columns of a package description.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A console calculator that asks, in Russian, for the volume and the"
  "temperature of two portions of liquid and answers with the volume and the"
  "temperature of their mixture, both with two decimals. It reads figures"
  "from standard input, writes its prompts in code page 1251 (shown in"
  "Cyrillic on a terminal) to standard output and reports every fault on"
  "standard error.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's architecture, not the build machine's, which cpack would take: Debian's name for
# the compiler's multiarch triplet (the processor alone does not tell armel from armhf).
set(mixcalc_deb_architectures " x86_64-linux-gnu:amd64 aarch64-linux-gnu:arm64 i386-linux-gnu:i386 \
arm-linux-gnueabi:armel arm-linux-gnueabihf:armhf mipsel-linux-gnu:mipsel \
mips64el-linux-gnuabi64:mips64el powerpc64le-linux-gnu:ppc64el s390x-linux-gnu:s390x \
riscv64-linux-gnu:riscv64 ")
if(CMAKE_LIBRARY_ARCHITECTURE AND
   mixcalc_deb_architectures MATCHES " ${CMAKE_LIBRARY_ARCHITECTURE}:([a-z0-9]+) ")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_MATCH_1})
endif()
# Where this system's Debian lacks the architecture, its libraries' packages from a release that
# has it, unpacked by tools/debian_libraries.sh: their symbols files give the Depends.
set(MIXCALC_DEB_LIBRARIES "" CACHE PATH
    "Folder of tools/debian_libraries.sh whose packages' symbols files give the package's Depends")
set(CPACK_MIXCALC_DEB_LIBRARIES "${MIXCALC_DEB_LIBRARIES}")
# For the checks of cmake/package_checks.cmake: the program as built, whatever the flags said.
set(CPACK_MIXCALC_PROGRAM ${PROJECT_BINARY_DIR}/mixcalc${CMAKE_EXECUTABLE_SUFFIX})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_checks.cmake)
include(CPack)
