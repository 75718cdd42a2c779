# tessel_version_units(TARGET TABLE MACRO TEMPLATE...): the compile units of each version of a
# family's version table. For every row "MACRO(N, ..." of the .def file TABLE, each TEMPLATE
# (a .cpp.in file) is configured with @VERSION@ = N into the build tree and compiled into
# TARGET, so that adding a row adds its units.
function(tessel_version_units target table macro)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table} ${ARGN})
  file(STRINGS ${table} rows REGEX "^${macro}\\( *[0-9]+,")
  if(NOT rows)
    message(FATAL_ERROR "${table} has no ${macro} row")
  endif()
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^${macro}\\( *([0-9]+)," _ "${row}")
    set(VERSION ${CMAKE_MATCH_1})
    foreach(template IN LISTS ARGN)
      get_filename_component(unit ${template} NAME_WLE)
      set(generated ${PROJECT_BINARY_DIR}/version_units/${target}/v${VERSION}/${unit})
      configure_file(${template} ${generated} @ONLY)
      target_sources(${target} PRIVATE ${generated})
    endforeach()
  endforeach()
endfunction()
