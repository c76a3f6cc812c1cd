# Runs Doxygen on the public headers and fails when it warns: a public name
# without a comment, or a comment it cannot read. The warnings are printed,
# one a line, each naming its header and line.
#   cmake -DDOXYGEN=doxygen -DDOXYFILE=<build>/docs/api/Doxyfile -DOUT=<dir> -P check_api_docs.cmake
# Without DOXYGEN it says so, which the test takes as skipped.
if(NOT DOXYGEN)
  message("Doxygen not found: the API reference is not checked (scripts/install-deps.sh doxygen)")
  return()
endif()
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(READ ${DOXYFILE} config)
string(APPEND config "\nOUTPUT_DIRECTORY = ${OUT}\nWARN_LOGFILE = ${OUT}/warnings.log\n")
file(WRITE ${OUT}/Doxyfile "${config}")
execute_process(COMMAND ${DOXYGEN} ${OUT}/Doxyfile WORKING_DIRECTORY ${OUT} RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "doxygen failed (${status}):\n${output}")
endif()
file(READ ${OUT}/warnings.log warnings)
if(NOT warnings STREQUAL "")
  string(REGEX MATCHALL "[^\n]+" lines "${warnings}")
  list(LENGTH lines count)
  message(FATAL_ERROR "the API reference has ${count} warnings (a public name without a comment is one):\n${warnings}")
endif()
message(STATUS "the API reference has no warnings")
