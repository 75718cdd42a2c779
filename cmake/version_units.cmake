# The rows of a family's version table (its versions.def) as the build hands them to the units it
# generates: each version's unit is given its own row, and the columns that documents need for
# every version are written to a small .def of their own, so that editing any other column of a
# row recompiles that row's unit and what reads the whole table, nothing else.

# tessel_version_rows(TABLE MACRO PREFIX): reads the rows "MACRO(N, ...)" of the .def file TABLE,
# a row running on over the indented lines after its first. Sets PREFIX_VERSIONS (each row's
# version, in order), PREFIX_ROW_N (row N's text, joined into one line), PREFIX_DEFINES (the
# table's own #define lines, the macros its rows use) and PREFIX_UNDEFINES (their #undef lines).
# A row holds no semicolon and no square bracket.
function(tessel_version_rows table macro prefix)
  file(READ ${table} text)
  # Each line an element of a list: the comments' semicolons and brackets are set aside.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<bracket>" text "${text}")
  string(REPLACE "]" "<closing bracket>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(versions)
  set(defines)
  set(current "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${macro}\\( *([0-9]+),")
      set(current ${CMAKE_MATCH_1})
      list(APPEND versions ${current})
      set(row_${current} "${line}")
    elseif(NOT current STREQUAL "" AND line MATCHES "^[ \t]+([^ \t].*)$")
      string(APPEND row_${current} " ${CMAKE_MATCH_1}")
    else()
      set(current "")
      if(line MATCHES "^#define ")
        string(REPLACE "<semicolon>" ";" line "${line}")
        string(REPLACE "<bracket>" "[" line "${line}")
        string(REPLACE "<closing bracket>" "]" line "${line}")
        string(APPEND defines "${line}\n")
      endif()
    endif()
  endforeach()
  if(NOT versions)
    message(FATAL_ERROR "${table} has no ${macro} row")
  endif()
  foreach(version IN LISTS versions)
    if(row_${version} MATCHES "<semicolon>|<bracket>|<closing bracket>")
      message(FATAL_ERROR "${table}: the row of version ${version} holds a semicolon or a square bracket")
    endif()
    string(REGEX REPLACE "[ \t]+$" "" row "${row_${version}}")
    set(${prefix}_ROW_${version} "${row}" PARENT_SCOPE)
  endforeach()
  string(REGEX MATCHALL "#define [A-Za-z_][A-Za-z0-9_]*" names "${defines}")
  set(undefines "")
  foreach(name IN LISTS names)
    string(REPLACE "#define " "#undef " undefine "${name}")
    string(APPEND undefines "${undefine}\n")
  endforeach()
  set(${prefix}_VERSIONS ${versions} PARENT_SCOPE)
  set(${prefix}_DEFINES "${defines}" PARENT_SCOPE)
  set(${prefix}_UNDEFINES "${undefines}" PARENT_SCOPE)
endfunction()

# tessel_row_columns(ROW RESULT): the columns of ROW, the text "MACRO(a, b, ...)", as a list. A
# column holds no comma outside its quotes.
function(tessel_row_columns row result)
  string(REGEX REPLACE "^[A-Z_]+\\((.*)\\)$" "\\1" inner "${row}")
  # Commas inside quotes are set aside while the row is split.
  set(hidden "")
  while(inner MATCHES "^([^\"]*)(\"([^\"\\\\]|\\\\.)*\")(.*)$")
    set(quoted "${CMAKE_MATCH_2}")
    set(rest "${CMAKE_MATCH_4}")
    string(REPLACE "," "<comma>" quoted "${quoted}")
    string(APPEND hidden "${CMAKE_MATCH_1}${quoted}")
    set(inner "${rest}")
  endwhile()
  string(APPEND hidden "${inner}")
  string(REPLACE "," ";" columns "${hidden}")
  set(trimmed)
  foreach(column IN LISTS columns)
    string(STRIP "${column}" column)
    string(REPLACE "<comma>" "," column "${column}")
    list(APPEND trimmed "${column}")
  endforeach()
  set(${result} "${trimmed}" PARENT_SCOPE)
endfunction()

# tessel_picked_columns(ROW RESULT COLUMN...): the columns COLUMN... of ROW (1 is the version, LAST
# the last one), joined by ", ".
function(tessel_picked_columns row result)
  tessel_row_columns("${row}" columns)
  list(LENGTH columns count)
  set(picked)
  foreach(column IN LISTS ARGN)
    if(column STREQUAL "LAST")
      math(EXPR index "${count} - 1")
    else()
      math(EXPR index "${column} - 1")
    endif()
    list(GET columns ${index} value)
    list(APPEND picked "${value}")
  endforeach()
  list(JOIN picked ", " picked)
  set(${result} "${picked}" PARENT_SCOPE)
endfunction()

# tessel_version_columns(TARGET TABLE MACRO FILE SHAPE_MACRO COLUMN...): writes FILE, a .def of
# one line "SHAPE_MACRO(column, ...)" per row of TABLE with the columns COLUMN... (1 is the
# version, LAST the last one), under the table's own #defines, into the build tree's
# version_rows/ folder, which TARGET's users find headers in. The file is rewritten only when
# its text changes, so that editing another column leaves what includes it as it is.
function(tessel_version_columns target table macro file shape_macro)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  tessel_version_rows(${table} ${macro} rows)
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${table})
  list(JOIN ARGN ", " picked_columns)
  set(content "// Generated by the build from the rows of ${source}: their columns ${picked_columns}.\n")
  string(APPEND content "${rows_DEFINES}\n")
  foreach(version IN LISTS rows_VERSIONS)
    tessel_picked_columns("${rows_ROW_${version}}" picked ${ARGN})
    string(APPEND content "${shape_macro}(${picked})\n")
  endforeach()
  string(APPEND content "${rows_UNDEFINES}#undef ${shape_macro}\n")
  set(output ${PROJECT_BINARY_DIR}/version_rows/${file})
  file(CONFIGURE OUTPUT ${output} CONTENT "${content}" @ONLY)
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/version_rows)
endfunction()

# tessel_version_headers(TARGET TABLE MACRO FOLDER TEMPLATE SHAPE_MACRO COLUMN...): a header of
# each row of TABLE, which that version's units include instead of a list of every version, so
# that adding a row leaves them as they are: tessel_write_version_headers into the build tree's
# version_rows/ folder, which TARGET's users find headers in.
function(tessel_version_headers target table macro folder template)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table} ${template})
  tessel_write_version_headers(${table} ${macro} ${PROJECT_BINARY_DIR}/version_rows ${folder} ${template} ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/version_rows)
endfunction()

# tessel_write_version_headers(TABLE MACRO ROOT FOLDER TEMPLATE SHAPE_MACRO COLUMN...): for each
# version N of TABLE, TEMPLATE (a .hpp.in) configured into ROOT/FOLDER/vN.hpp with @VERSION@ = N,
# @COLUMNS@ = the columns COLUMN... of N's row (as tessel_version_columns picks them), @ROWS@ =
# those of the rows up to N's, one "SHAPE_MACRO(column, ...)" a line (for columns that say what
# changes from the row before), and @DEFINES@ and @UNDEFINES@, the table's own #defines and their
# #undefs; ROOT/FOLDER/all.hpp includes every row's header, for what reads every version. A header
# is rewritten only when its text changes, and that of a row since removed goes.
function(tessel_write_version_headers table macro root folder template shape_macro)
  tessel_version_rows(${table} ${macro} rows)
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${table})
  set(DEFINES "${rows_DEFINES}")
  set(UNDEFINES "${rows_UNDEFINES}")
  set(ROWS "")
  set(all "// Generated by the build: the header of each row of ${source}.\n#pragma once\n\n")
  foreach(VERSION IN LISTS rows_VERSIONS)
    tessel_picked_columns("${rows_ROW_${VERSION}}" COLUMNS ${ARGN})
    string(APPEND ROWS "${shape_macro}(${COLUMNS})\n")
    configure_file(${template} ${root}/${folder}/v${VERSION}.hpp @ONLY)
    string(APPEND all "#include \"${folder}/v${VERSION}.hpp\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${root}/${folder}/all.hpp CONTENT "${all}" @ONLY)
  file(GLOB headers ${root}/${folder}/v*.hpp)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME_WE)
    string(SUBSTRING "${name}" 1 -1 version)
    list(FIND rows_VERSIONS "${version}" index)
    if(index EQUAL -1)
      file(REMOVE ${header})
    endif()
  endforeach()
endfunction()

# tessel_configure_units(TARGET FOLDER TEMPLATE...): each TEMPLATE (a .cpp.in file) configured
# with the caller's variables into the build tree's version_units/TARGET/FOLDER/ and compiled
# into TARGET.
function(tessel_configure_units target folder)
  foreach(template IN LISTS ARGN)
    get_filename_component(unit ${template} NAME_WLE)
    set(generated ${PROJECT_BINARY_DIR}/version_units/${target}/${folder}/${unit})
    configure_file(${template} ${generated} @ONLY)
    target_sources(${target} PRIVATE ${generated})
  endforeach()
endfunction()

# tessel_table_units(TARGET TABLE MACRO COLUMN NAME [COLUMN NAME...] [HEADERS FOLDER] TEMPLATE...):
# the compile units of each distinct value of one column, or each distinct combination of values of
# several columns, of a family's version table. For every distinct combination of whole numbers in
# the columns COLUMN (1 is the version) of the rows "MACRO(N, ..." of the .def file TABLE, each
# TEMPLATE is configured with @NAME@ = that column's number, @EACH_VERSION@ = one line
# "EACH_VERSION(N)" for each version N of the rows with those values and, with HEADERS,
# @VERSION_HEADERS@ = one line '#include "FOLDER/vN.hpp"' for each of them (the headers of
# tessel_version_headers), into the folder of the names in lower case, each followed by its number,
# joined by "_" (family9, family9_keys8), so that adding a row adds the units its values need and
# changes only those of its own values.
function(tessel_table_units target table macro)
  set(columns)
  set(names)
  set(templates ${ARGN})
  list(GET templates 0 column)
  while(column MATCHES "^[0-9]+$")
    list(GET templates 1 name)
    list(APPEND columns ${column})
    list(APPEND names ${name})
    list(REMOVE_AT templates 0 1)
    list(GET templates 0 column)
  endwhile()
  set(headers "")
  if(column STREQUAL "HEADERS")
    list(GET templates 1 headers)
    list(REMOVE_AT templates 0 1)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table} ${templates})
  tessel_version_rows(${table} ${macro} rows)
  set(combinations)
  foreach(version IN LISTS rows_VERSIONS)
    tessel_picked_columns("${rows_ROW_${version}}" picked ${columns})
    string(REPLACE ", " ";" values "${picked}")
    foreach(column value IN ZIP_LISTS columns values)
      if(NOT value MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${table}: column ${column} of \"${rows_ROW_${version}}\" is no number")
      endif()
    endforeach()
    list(JOIN values "_" combination)
    list(APPEND combinations ${combination})
    string(APPEND versions_${combination} "EACH_VERSION(${version})\n")
    if(headers)
      string(APPEND headers_${combination} "#include \"${headers}/v${version}.hpp\"\n")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES combinations)
  foreach(combination IN LISTS combinations)
    set(EACH_VERSION "${versions_${combination}}")
    set(VERSION_HEADERS "${headers_${combination}}")
    string(REPLACE "_" ";" values "${combination}")
    set(folders)
    foreach(name value IN ZIP_LISTS names values)
      set(${name} ${value})
      string(TOLOWER ${name} folder)
      list(APPEND folders ${folder}${value})
    endforeach()
    list(JOIN folders "_" folder)
    tessel_configure_units(${target} ${folder} ${templates})
  endforeach()
endfunction()

# tessel_version_units(TARGET TABLE MACRO TEMPLATE...): the compile units of each version (row)
# of the table, each TEMPLATE configured with @VERSION@ = the row's version, @ROW@ = the row's
# text on one line and @DEFINES@ and @UNDEFINES@, the table's own #defines, which the row's
# text uses, and their #undefs.
function(tessel_version_units target table macro)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table} ${ARGN})
  tessel_version_rows(${table} ${macro} rows)
  set(DEFINES "${rows_DEFINES}")
  set(UNDEFINES "${rows_UNDEFINES}")
  foreach(VERSION IN LISTS rows_VERSIONS)
    set(ROW "${rows_ROW_${VERSION}}")
    tessel_configure_units(${target} version${VERSION} ${ARGN})
  endforeach()
endfunction()

# tessel_rows_unit(TARGET TABLE MACRO TEMPLATE): one unit of TARGET, TEMPLATE configured with
# @ROWS@ = every row's text, one a line, as the version units are given them, @DEFINES@ and
# @UNDEFINES@: the unit that checks them against the table the preprocessor reads from TABLE.
function(tessel_rows_unit target table macro template)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table} ${template})
  tessel_version_rows(${table} ${macro} rows)
  set(DEFINES "${rows_DEFINES}")
  set(UNDEFINES "${rows_UNDEFINES}")
  set(ROWS "")
  foreach(version IN LISTS rows_VERSIONS)
    string(APPEND ROWS "${rows_ROW_${version}}\n")
  endforeach()
  get_filename_component(unit ${template} NAME_WLE)
  set(generated ${PROJECT_BINARY_DIR}/version_units/${target}/${unit})
  configure_file(${template} ${generated} @ONLY)
  target_sources(${target} PRIVATE ${generated})
endfunction()
