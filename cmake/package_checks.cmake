# Read by cpack before it packs: Debian wants the program linked dynamically.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_MIXCALC_STATIC_PROGRAM)
  message(FATAL_ERROR "The Debian package takes the dynamically linked program: "
                      "configure its build with -DMIXCALC_STATIC=OFF")
endif()
