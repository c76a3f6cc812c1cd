# Installs the build at BUILD_DIR into a scratch prefix under WORK_DIR, then
# configures, builds and runs the project at CONSUMER_DIR against it with the
# same generator, compiler, flags and configuration (a sanitizer build's
# library links only into a program built with the same sanitizer).
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGV}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
# Only the scratch prefix may provide the package: no registry, no build tree.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${CONFIG}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
file(STRINGS ${WORK_DIR}/build/CMakeCache.txt found REGEX "^vur_cli_DIR:")
if(NOT found MATCHES "^vur_cli_DIR:PATH=${prefix}/")
  message(FATAL_ERROR "vur_cli was not found in the installed prefix: ${found}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
if(NOT output STREQUAL "Send { target: \"alice\", from: None, reply_to: Some(\"bob\"), deferred: false }\n")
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
file(REMOVE_RECURSE ${WORK_DIR})
