# Installs the build at BUILD_DIR into a scratch prefix under WORK_DIR, then
# configures, builds and runs the project at CONSUMER_DIR against it, built
# like this build.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/consumer_common.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
# Only the scratch prefix may provide the package: no registry, no build tree.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build ${like_this_build}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
file(STRINGS ${WORK_DIR}/build/CMakeCache.txt found REGEX "^vur_cli_DIR:")
if(NOT found MATCHES "^vur_cli_DIR:PATH=${prefix}/")
  message(FATAL_ERROR "vur_cli was not found in the installed prefix: ${found}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
if(NOT output STREQUAL consumer_output)
  message(FATAL_ERROR "the consumer printed: ${output}")
endif()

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
