# cmake -DGENERATOR=<program> -DSOURCE=<file> -P holds_generated_text.cmake
# Fails unless SOURCE holds, verbatim, everything that GENERATOR prints, and GENERATOR prints
# something: an empty text is found in any file.
execute_process(COMMAND ${GENERATOR} OUTPUT_VARIABLE generated RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${result}")
endif()
string(STRIP "${generated}" generated_text)
if(generated_text STREQUAL "")
  message(FATAL_ERROR "${GENERATOR} printed nothing to look for in ${SOURCE}")
endif()
file(READ ${SOURCE} source)
string(FIND "${source}" "${generated}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} does not hold what ${GENERATOR} prints; paste its output in")
endif()
