# Configures, builds and runs the project at CONSUMER_DIR, which takes the
# sources at SOURCE_DIR through FetchContent, built like this build and with
# GoogleTest and Google Benchmark out of reach: a project that takes the
# library need not have them.
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/consumer_common.cmake)

run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR} ${like_this_build}
    -DVUR_SOURCE_DIR=${SOURCE_DIR}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    # In batches, as the default preset builds: the engine's files share
    # their headers, and parsing those is most of the work.
    -DCMAKE_UNITY_BUILD=ON
    # The library alone: none of the project's own tests, benchmarks or tools.
    -DVUR_BUILD_TESTS=OFF -DVUR_BUILD_BENCH=OFF -DVUR_BUILD_TOOLS=OFF)
# Only what the consumer links is built: the engine's sources and its own.
run(${CMAKE_COMMAND} --build ${WORK_DIR} --target consumer -- -n)
if(output MATCHES "src/cli/|cmdline_complete|cmdline_man")
  message(FATAL_ERROR "building the consumer would build more than the engine:\n${output}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR} --target consumer)
run(${WORK_DIR}/consumer)
if(NOT output STREQUAL "greet world 2 times\n")
  message(FATAL_ERROR "the consumer printed: ${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
