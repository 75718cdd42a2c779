# tessel_table_units(TARGET TABLE MACRO COLUMN NAME TEMPLATE...): the compile units of each
# distinct value of a column of a family's version table. For every distinct whole number in
# column COLUMN (1 is the version) of the rows "MACRO(N, ..." of the .def file TABLE, each
# TEMPLATE (a .cpp.in file) is configured with @NAME@ = that number into the build tree and
# compiled into TARGET, so that adding a row adds the units its values need.
function(tessel_table_units target table macro column name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table} ${ARGN})
  file(STRINGS ${table} rows REGEX "^${macro}\\( *[0-9]+,")
  if(NOT rows)
    message(FATAL_ERROR "${table} has no ${macro} row")
  endif()
  math(EXPR skipped "${column} - 1")
  string(REPEAT " *[^,]+," ${skipped} before)
  set(values)
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^${macro}\\(${before} *([0-9]+),")
      message(FATAL_ERROR "${table}: column ${column} of \"${row}\" is no number")
    endif()
    list(APPEND values ${CMAKE_MATCH_1})
  endforeach()
  list(REMOVE_DUPLICATES values)
  string(TOLOWER ${name} folder)
  foreach(value IN LISTS values)
    set(${name} ${value})
    foreach(template IN LISTS ARGN)
      get_filename_component(unit ${template} NAME_WLE)
      set(generated ${PROJECT_BINARY_DIR}/version_units/${target}/${folder}${value}/${unit})
      configure_file(${template} ${generated} @ONLY)
      target_sources(${target} PRIVATE ${generated})
    endforeach()
  endforeach()
endfunction()

# tessel_version_units(TARGET TABLE MACRO TEMPLATE...): the compile units of each version
# (row) of the table, each TEMPLATE configured with @VERSION@ = the row's version.
function(tessel_version_units target table macro)
  tessel_table_units(${target} ${table} ${macro} 1 VERSION ${ARGN})
endfunction()
