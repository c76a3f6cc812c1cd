# Configures, builds and runs the project at CONSUMER_DIR, which takes the
# sources at SOURCE_DIR through FetchContent, with the same generator,
# compiler, flags and configuration as this build, and with GoogleTest and
# Google Benchmark out of reach: a project that takes the library need not
# have them.
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGV}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${CONFIG}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DVUR_SOURCE_DIR=${SOURCE_DIR}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    # The library alone: none of the project's own tests, benchmarks or tools.
    -DVUR_BUILD_TESTS=OFF -DVUR_BUILD_BENCH=OFF -DVUR_BUILD_TOOLS=OFF)
run(${CMAKE_COMMAND} --build ${WORK_DIR} --target consumer)
run(${WORK_DIR}/consumer)
if(NOT output STREQUAL "Send { target: \"alice\", from: None, reply_to: Some(\"bob\"), deferred: false }\n")
  message(FATAL_ERROR "the consumer printed: ${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
