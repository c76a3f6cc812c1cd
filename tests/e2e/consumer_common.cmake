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
