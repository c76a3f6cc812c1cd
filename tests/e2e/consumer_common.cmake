# What the consumer tests share (consumer_test.cmake, fetchcontent_test.cmake).
# They get GENERATOR, CXX_COMPILER, CXX_FLAGS, LINKER_FLAGS and CONFIG from
# the build that runs them.

# run(COMMAND...): runs the command, stops the test with its output when it
# fails, and leaves what it printed in `output`.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGV}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# A consumer is configured like the build that tests it: the same generator,
# compiler, flags and configuration (a sanitizer build's library links only
# into a program built with the same sanitizer).
set(like_this_build
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${CONFIG}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")

# What the consumer program prints: one parsed command line, rendered.
set(consumer_output "Send { target: \"alice\", from: None, reply_to: Some(\"bob\"), deferred: false }\n")

# lay_out_docs_project(WAY DIR): the project docs/consumer.md shows for WAY
# (find_package, fetchcontent, add_subdirectory), its CMakeLists.txt and
# main.cpp side by side in DIR, as a reader copies them.
set(docs_consumer ${CMAKE_CURRENT_LIST_DIR}/../../docs/consumer)
function(lay_out_docs_project way dir)
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${docs_consumer}/${way}/CMakeLists.txt ${docs_consumer}/main.cpp DESTINATION ${dir})
endfunction()

# check_greet(PROGRAM): the page's program parses, refuses, and writes its
# completion script and manual page.
function(check_greet program)
  run(${program} world --times 2)
  if(NOT output STREQUAL "Hello, world.\nHello, world.\n")
    message(FATAL_ERROR "greet printed: ${output}")
  endif()
  execute_process(COMMAND ${program} world --times 11 RESULT_VARIABLE status ERROR_VARIABLE out OUTPUT_QUIET)
  if(NOT status EQUAL 2 OR NOT out MATCHES "^error: invalid value '11' for '--times <TIMES>'")
    message(FATAL_ERROR "greet refused --times 11 with status ${status}: ${out}")
  endif()
  run(${CMAKE_COMMAND} -E env GREET_COMPLETE=bash ${program})
  if(NOT output MATCHES "complete -F _greet")
    message(FATAL_ERROR "greet wrote no bash completion script: ${output}")
  endif()
  run(${CMAKE_COMMAND} -E env GREET_MAN=1 ${program})
  if(NOT output MATCHES "^\\.TH \"GREET\" \"1\"")
    message(FATAL_ERROR "greet wrote no manual page: ${output}")
  endif()
endfunction()
