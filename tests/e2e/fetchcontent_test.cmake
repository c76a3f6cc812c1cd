# Configures, builds and runs the project docs/consumer.md shows taking the
# sources with FetchContent (or, with WAY=add_subdirectory, in a folder of
# its own), in WORK_DIR, on the sources at SOURCE_DIR, built like this build
# and with GoogleTest and Google Benchmark out of reach: a project that takes
# the library need not have them.
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/consumer_common.cmake)

lay_out_docs_project(${WAY} ${WORK_DIR})
if(WAY STREQUAL "fetchcontent")
  # The page's Git address is a stand-in: FetchContent takes the sources
  # from SOURCE_DIR instead, and downloads nothing.
  set(sources -DFETCHCONTENT_SOURCE_DIR_VUR_CMDLINE=${SOURCE_DIR} -DFETCHCONTENT_FULLY_DISCONNECTED=ON)
else()
  file(MAKE_DIRECTORY ${WORK_DIR}/third_party)
  file(CREATE_LINK ${SOURCE_DIR} ${WORK_DIR}/third_party/vur SYMBOLIC)
  set(sources)
endif()
run(${CMAKE_COMMAND} -S ${WORK_DIR} -B ${WORK_DIR}/build ${like_this_build} ${sources}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    # In batches, as the default preset builds: the engine's files share
    # their headers, and parsing those is most of the work.
    -DCMAKE_UNITY_BUILD=ON)
# None of the project's own tests, benchmarks or tools come along, and only
# what the program links is built: the engine's sources and its own.
file(STRINGS ${WORK_DIR}/build/CMakeCache.txt options REGEX "^VUR_(BUILD_[A-Z]+|INSTALL):BOOL=ON$")
if(options)
  message(FATAL_ERROR "on for a project that only takes the library: ${options}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build --target greet -- -n)
if(output MATCHES "src/cli/")
  message(FATAL_ERROR "building the program would build the vur grammar too:\n${output}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build --target greet)
check_greet(${WORK_DIR}/build/greet)
file(REMOVE_RECURSE ${WORK_DIR})
