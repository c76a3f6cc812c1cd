# Runs two programs on the same words, each under the same name NAME (a link
# in WHERE), and fails unless they write the same to standard output and to
# standard error and exit with the same status:
#   cmake -DFIRST=a -DSECOND=b -DNAME=n -DWHERE=dir -P same_output.cmake -- words...
set(words "")
set(after_dashes OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(after_dashes)
    list(APPEND words "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_dashes ON)
  endif()
endforeach()

foreach(which FIRST SECOND)
  file(MAKE_DIRECTORY "${WHERE}/${which}")
  file(CREATE_LINK "${${which}}" "${WHERE}/${which}/${NAME}" SYMBOLIC)
  execute_process(COMMAND "${WHERE}/${which}/${NAME}" ${words}
                  OUTPUT_VARIABLE out_${which} ERROR_VARIABLE err_${which} RESULT_VARIABLE status_${which})
  if(NOT status_${which} MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${${which}} did not run: ${status_${which}}")
  endif()
endforeach()

foreach(what out err status)
  if(NOT "${${what}_FIRST}" STREQUAL "${${what}_SECOND}")
    message(FATAL_ERROR "the two differ in ${what}:\n--- ${FIRST}\n${${what}_FIRST}\n--- ${SECOND}\n${${what}_SECOND}")
  endif()
endforeach()
message(STATUS "the same: status ${status_FIRST}, ${out_FIRST}${err_FIRST}")
