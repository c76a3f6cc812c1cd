# Writes the completion script of each shell into OUT by running the vur
# program VUR with VUR_COMPLETE set.
file(MAKE_DIRECTORY ${OUT})
foreach(pair "bash;vur.bash" "zsh;_vur" "fish;vur.fish")
  list(GET pair 0 shell)
  list(GET pair 1 name)
  set(ENV{VUR_COMPLETE} ${shell})
  execute_process(COMMAND ${VUR} OUTPUT_FILE ${OUT}/${name} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${VUR} wrote no ${shell} completion (exit ${status})")
  endif()
endforeach()
