# Installs the build at BUILD_DIR into a scratch prefix under WORK_DIR, then
# configures, builds and runs against it, built like this build: the
# project at CONSUMER_DIR on the vur_cli package, and the one
# docs/consumer.md shows on the engine's own package, vur_cmdline.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/consumer_common.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
# The libraries are named for the project, not generically.
file(GLOB_RECURSE archives RELATIVE ${prefix} ${prefix}/*.a)
list(SORT archives)
foreach(archive vur_cmdline vur_cmdline_complete vur_cmdline_man vur_cmdline_markdown vur_cli)
  list(FILTER archives EXCLUDE REGEX "/lib${archive}\\.a$")
endforeach()
if(archives)
  message(FATAL_ERROR "installed libraries of other names: ${archives}")
endif()
foreach(archive vur_cmdline vur_cmdline_complete vur_cmdline_man vur_cmdline_markdown vur_cli)
  file(GLOB_RECURSE found ${prefix}/*/lib${archive}.a)
  if(NOT found)
    message(FATAL_ERROR "not installed: lib${archive}.a")
  endif()
endforeach()
# Only the scratch prefix may provide the package: no registry, no build tree.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build ${like_this_build}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
# vur_cli finds the engine's package, vur_cmdline, itself.
foreach(package vur_cli vur_cmdline)
  file(STRINGS ${WORK_DIR}/build/CMakeCache.txt found REGEX "^${package}_DIR:")
  if(NOT found MATCHES "^${package}_DIR:PATH=${prefix}/")
    message(FATAL_ERROR "${package} was not found in the installed prefix: ${found}")
  endif()
endforeach()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
if(NOT output STREQUAL consumer_output)
  message(FATAL_ERROR "the consumer printed: ${output}")
endif()

# The page's project, C++20, on the engine's package alone.
lay_out_docs_project(find_package ${WORK_DIR}/greet)
run(${CMAKE_COMMAND} -S ${WORK_DIR}/greet -B ${WORK_DIR}/greet/build ${like_this_build}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
file(STRINGS ${WORK_DIR}/greet/build/CMakeCache.txt found REGEX "^vur_cli_DIR:")
if(found)
  message(FATAL_ERROR "the engine's package looked for vur_cli: ${found}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/greet/build)
check_greet(${WORK_DIR}/greet/build/greet)

# The program, its completion scripts and its manual page are installed too.
run(${prefix}/bin/vur --version)
if(NOT output STREQUAL "vur 1.10.13\n")
  message(FATAL_ERROR "the installed vur printed: ${output}")
endif()
foreach(file share/bash-completion/completions/vur share/zsh/site-functions/_vur
             share/fish/vendor_completions.d/vur.fish share/man/man1/vur.1)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The manual page names where this install put the completion scripts.
file(READ ${prefix}/share/man/man1/vur.1 page)
string(REPLACE "\\-" "-" page "${page}") # roff's hyphens read as hyphens
string(FIND "${page}" "${prefix}/share/bash-completion/completions/vur" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed manual page does not name the installed completion scripts")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
