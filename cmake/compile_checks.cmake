# tessel_compile_checks(PREFIX SOURCE [CASE MESSAGE]...): the compile-time checks of a table, each
# a CTest test that compiles SOURCE (syntax only) with -DCASE and passes when the compile fails
# with MESSAGE in its diagnostics; PREFIX.compiles compiles SOURCE without a case and passes when
# it succeeds, so that a failing case fails on its own row.
function(tessel_compile_checks prefix source)
  set(run ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DINCLUDE=${PROJECT_SOURCE_DIR}/src -DSOURCE=${source})
  add_test(NAME ${prefix}.compiles COMMAND ${run} -P ${PROJECT_SOURCE_DIR}/cmake/compile_check.cmake)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs case message)
    string(REGEX REPLACE "^CASE_" "" name ${case})
    string(TOLOWER ${name} name)
    add_test(NAME ${prefix}.${name}
             COMMAND ${run} -DCASE=${case} "-DMESSAGE=${message}" -P ${PROJECT_SOURCE_DIR}/cmake/compile_check.cmake)
  endwhile()
endfunction()
